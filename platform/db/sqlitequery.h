// TSQLiteQuery: the rows of an SQL query on an SQLite database file.
#pragma once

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
// count, the first time it is asked after Open, and is -1 when that fails.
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
    void DoRequery() override;

private:
    void Bind(sqlite3_stmt* statement) const;  // the parameter values, to statement
    bool Step();
    [[noreturn]] void Fail(const AnsiString& what) const;
    int Count() const;

    AnsiString databaseName_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    std::string sql_;  // of the open statement, for the count
    std::vector<std::string> paramNames_;  // as the SQL writes them, ":id"
    std::vector<std::string> BareParamNames() const;
    std::vector<std::string> paramValues_;
    std::vector<std::optional<FieldValue>> paramKinds_;  // the master's values, by parameter
};

}  // namespace scribpak
