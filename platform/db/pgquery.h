// TPgQuery: the rows of an SQL query on a PostgreSQL server, through libpq.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/db/customquery.h"

struct pg_conn;
struct pg_result;

namespace scribpak {

// Open connects with ConnInfo (libpq's connection text or URI), starts a read-only transaction
// (REPEATABLE READ, so the rows and their count come from one snapshot) and declares a cursor
// for the SQL; the rows come from it a batch at a time, so a large result is never held whole.
// First declares the cursor again. Field types follow the column types: bool: ftBoolean;
// int2, int4: ftInteger; int8: ftLargeint; float4, float8: ftFloat; date: ftDate; time,
// timetz: ftTime; timestamp, timestamptz: ftDateTime (the wall time in the session's zone,
// which is this machine's zone (TZ, else /etc/localtime) unless PGTZ or a TimeZone among the
// connection's options chose another);
// numeric and every other type: ftString, holding the server's text unchanged (numeric keeps
// all its digits). RecordCount counts the rows with a second query, the first time it is asked
// after Open, and is -1 when that fails. Requery prepares the SQL as a statement the first time
// and runs it with the new values each time, reading its rows whole (the rows of one master
// record). An empty ConnInfo leaves everything to libpq's PG*
// variables and service file. Error messages show ConnInfo without its passwords.
// Registered in the class registry.
class TPgQuery : public TCustomQuery {
public:
    explicit TPgQuery(TComponent* owner = nullptr);
    ~TPgQuery() override;

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    // Published "ConnInfo". It may hold a password: it is never written to a message.
    const AnsiString& ConnInfo() const { return connInfo_; }
    void setConnInfo(const AnsiString& value) { connInfo_ = value; }

protected:
    void DoOpen() override;
    void DoClose() override;
    bool DoFirst() override;
    bool DoNext() override;
    int DoRecordCount() const override;
    FieldValue GetFieldValue(int index) const override;
    void DoRequery() override;

private:
    struct ResultFree {
        void operator()(pg_result* result) const;
    };
    using Result = std::unique_ptr<pg_result, ResultFree>;

    Result Exec(const std::string& sql, bool withParams) const;
    std::vector<const char*> ParamPointers() const;  // of values_, for libpq
    // Exec, and EDatabaseError saying `what` failed unless the result has the status expected.
    Result Run(const std::string& sql, int expected, const AnsiString& what,
               bool withParams = false) const;
    void UseLocalZone() const;
    void Declare(const AnsiString& what);
    // Starts the transaction again when a failed command ended its use.
    void Recover();
    bool RunPrepared();
    bool Fetch();
    int Count() const;
    AnsiString ShownConnInfo() const;
    [[noreturn]] void Fail(const AnsiString& what, const pg_result* result) const;

    AnsiString connInfo_;
    pg_conn* conn_ = nullptr;
    std::string sql_;                  // with numbered parameters
    std::vector<std::string> names_;   // of the parameters, names_[n - 1] is $n
    std::vector<std::string> values_;  // of the parameters
    std::vector<std::optional<FieldValue>> kinds_;  // the master's values, by parameter
    std::vector<unsigned> types_;      // the type of each field
    Result batch_;
    int row_ = 0;
    bool declared_ = false;  // the cursor is declared and nothing fetched yet
    bool prepared_ = false;  // Requery prepared the statement: rows come from it, not the cursor
};

}  // namespace scribpak
