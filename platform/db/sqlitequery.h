// TSQLiteQuery: the rows of an SQL query on an SQLite database file.
#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>

#include "platform/db/customquery.h"

struct sqlite3;
struct sqlite3_stmt;

namespace scribpak {

// The database is opened read-only; a file that does not exist is an error, never a new
// database. Rows come from the statement one step at a time, so a large result is never held
// whole. Field types follow the columns' declared types (INTEGER: ftLargeint; REAL, FLOAT,
// DOUBLE: ftFloat; DATETIME, TIMESTAMP: ftDateTime; DATE: ftDate; TIME: ftTime; BOOLEAN:
// ftBoolean; anything else, and expressions: ftString), while each value keeps its own storage
// class: an integer in a REAL column reads as a number, a text that is not a date in a DATE
// column reads as that text, NULL reads as Null. RecordCount runs the query once more as a
// count and is -1 when that fails: from Open, beside the rows, on a connection of its own (with a
// Master, the first time it is asked, on the query's connection). Past the first rows
// of a run, the rows are stepped and read on a thread of their own, a few blocks ahead; those
// of records that setWantedRecords leaves out are stepped over unread.
// Registered in the class registry.
class TSQLiteQuery : public TCustomQuery {
public:
    explicit TSQLiteQuery(TComponent* owner = nullptr);
    ~TSQLiteQuery() override;

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    // Published "DatabaseName": the database file's path.
    const AnsiString& DatabaseName() const { return databaseName_; }
    void setDatabaseName(const AnsiString& value) { databaseName_ = value; }

protected:
    void DoOpen() override;
    void DoClose() override;
    bool DoFirst() override;
    bool DoNext() override;
    int DoRecordCount() const override;
    FieldValue GetFieldValue(int index) const override;
    AnsiString GetFieldText(int index, TFieldType type) const override;
    void DoRequery() override;

private:
    void Bind(sqlite3_stmt* statement) const;  // the parameter values, to statement
    bool Step();
    FieldValue ColumnValue(int index, TFieldType type) const;  // of the row stepped to
    void StopReading();                                        // the cursor is this thread's again
    void CheckMade(int index) const;  // EDatabaseError on a row read ahead without its cells
    // EDatabaseError with SQLite's message on db (the query's connection unless given).
    [[noreturn]] void Fail(const AnsiString& what, sqlite3* db = nullptr) const;
    int Count(sqlite3* db) const;
    void StartCount(const std::string& path);
    void EndCount() const;  // stops a count still running and closes its connection

    AnsiString databaseName_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    std::string sql_;  // of the open statement, for the count
    std::vector<std::string> paramNames_;  // as the SQL writes them, ":id"
    std::vector<std::string> BareParamNames() const;
    std::vector<std::string> paramValues_;
    std::vector<std::optional<FieldValue>> paramKinds_;  // the master's values, by parameter
    std::vector<TFieldType> types_;                      // of the columns, for the reading thread
    std::unique_ptr<class ReadAhead> ahead_;  // made when a run first reads past its first rows
    TFormatSettings formats_;  // the texts read ahead are made with, as they were at the start
    bool reading_ = false;     // ahead_ holds the cursor
    int stepped_ = 0;          // rows of this run stepped on this thread
    std::function<bool(int)> wanted_;  // WantedRecords as it was at First, for the reading thread
    // The count started at Open; taken by the first RecordCount.
    mutable sqlite3* countDb_ = nullptr;
    mutable std::future<int> counted_;
    mutable std::atomic<bool> stopCount_{false};
};

}  // namespace scribpak
