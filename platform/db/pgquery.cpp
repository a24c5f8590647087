#include "platform/db/pgquery.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/db/detail/datetext.h"
#include "platform/db/detail/fieldname.h"
#include "platform/db/detail/pgparams.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/typinfo.h"

namespace scribpak {

const TClassInfo& TPgQuery::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TPgQuery, TCustomQuery>("TPgQuery")
        .Property("ConnInfo", &TPgQuery::ConnInfo, &TPgQuery::setConnInfo);
    return info;
}

namespace {

[[maybe_unused]] const bool registered = (RegisterClass(TPgQuery::ClassInfo()), true);

constexpr int kBatchRows = 1000;
constexpr const char* kCursor = "report_rows";
constexpr const char* kStatement = "report_requery";
// One snapshot for the rows and their count; a report only reads.
constexpr const char* kBegin = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";

// Type OIDs of the built-in types read as something other than text.
enum : Oid {
    kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701,
    kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184, kTimeTz = 1266,
};

TFieldType FieldTypeOf(Oid type) {
    switch (type) {
        case kBool: return ftBoolean;
        case kInt2:
        case kInt4: return ftInteger;
        case kInt8: return ftLargeint;
        case kFloat4:
        case kFloat8: return ftFloat;
        case kDate: return ftDate;
        case kTime:
        case kTimeTz: return ftTime;
        case kTimestamp:
        case kTimestampTz: return ftDateTime;
        default: return ftString;
    }
}

// A connection-text value as libpq reads it back: quoted when it is empty or holds a space,
// a quote or a backslash.
std::string Quoted(std::string_view value) {
    if (!value.empty() && value.find_first_of(" '\\") == std::string_view::npos) return std::string(value);
    std::string quoted = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

// The time zone of this machine as the server names zones: TZ (without a leading ':' or the
// zoneinfo folder), else the zone /etc/localtime links to, else /etc/timezone's; "" when it
// cannot be named.
std::string LocalZoneName() {
    std::string zone;
    if (const char* tz = std::getenv("TZ")) {
        zone = *tz ? tz : "UTC";  // an empty TZ is UTC
        if (zone.front() == ':') zone.erase(0, 1);
    } else {
        std::error_code ec;
        zone = std::filesystem::read_symlink("/etc/localtime", ec).string();
        if (zone.empty()) std::getline(std::ifstream("/etc/timezone"), zone);
    }
    if (const auto at = zone.find("zoneinfo/"); at != std::string::npos) zone.erase(0, at + 9);
    return zone.starts_with("/") ? std::string() : zone;
}

// Whether the connection chose its own time zone: PGTZ, or TimeZone among its options.
bool ZoneChosen(PGconn* conn) {
    if (std::getenv("PGTZ")) return true;
    bool chosen = false;
    PQconninfoOption* options = PQconninfo(conn);
    for (const PQconninfoOption* o = options; o && o->keyword; ++o)
        if (std::strcmp(o->keyword, "options") == 0 && o->val && strcasestr(o->val, "timezone")) chosen = true;
    PQconninfoFree(options);
    return chosen;
}

std::string WithoutTrailingNewlines(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// The server's message about the cursor's statement quotes it ("LINE 1: DECLARE report_rows
// ... FOR select ...", a caret below): the user wrote only the query, so the message shows
// that, the caret moved with it.
std::string WithoutCursorStatement(std::string message, const std::string& prefix) {
    const auto at = message.find(prefix);
    if (at == std::string::npos) return message;
    message.erase(at, prefix.size());
    const auto caret_line = message.find('\n', at);
    if (caret_line == std::string::npos) return message;
    const auto caret = message.find('^', caret_line);
    if (caret != std::string::npos && caret - caret_line - 1 >= prefix.size() &&
        message.find_first_not_of(' ', caret_line + 1) == caret)
        message.erase(caret_line + 1, prefix.size());
    return message;
}

}  // namespace

void TPgQuery::ResultFree::operator()(pg_result* result) const { PQclear(result); }

TPgQuery::TPgQuery(TComponent* owner) : TCustomQuery(owner) {}

TPgQuery::~TPgQuery() { Close(); }

AnsiString TPgQuery::ShownConnInfo() const {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connInfo_.ToUtf8().c_str(), &error);
    PQfreemem(error);
    if (!options) return "an unreadable ConnInfo";
    std::string shown;
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val || std::strstr(o->keyword, "password")) continue;
        if (!shown.empty()) shown += ' ';
        shown += std::string(o->keyword) + "=" + Quoted(o->val);
    }
    PQconninfoFree(options);
    return AnsiString::FromUtf8(shown);
}

void TPgQuery::Fail(const AnsiString& what, const pg_result* result) const {
    const char* message = result ? PQresultErrorMessage(result) : "";
    if (!*message) message = conn_ ? PQerrorMessage(conn_) : "out of memory";
    const std::string shown = WithoutCursorStatement(
        message, std::string("DECLARE ") + kCursor + " NO SCROLL CURSOR FOR ");
    throw EDatabaseError(what + " " + Described() + " (" + ShownConnInfo() +
                         "): " + AnsiString::FromUtf8(WithoutTrailingNewlines(shown)));
}

std::vector<const char*> TPgQuery::ParamPointers() const {
    std::vector<const char*> values;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const bool null = i < kinds_.size() && kinds_[i] && kinds_[i]->IsNull();
        values.push_back(null ? nullptr : values_[i].c_str());  // a master's Null is NULL
    }
    return values;
}

TPgQuery::Result TPgQuery::Exec(const std::string& sql, bool withParams) const {
    std::vector<const char*> values;
    if (withParams) values = ParamPointers();
    return Result(PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0));
}

TPgQuery::Result TPgQuery::Run(const std::string& sql, int expected, const AnsiString& what,
                               bool withParams) const {
    Result result = Exec(sql, withParams);
    if (PQresultStatus(result.get()) != expected) Fail(what, result.get());
    return result;
}

void TPgQuery::DoOpen() {
    const AnsiString where = AnsiString("cannot open ") + Described();
    // libpq's message about a text it cannot read may quote that text, password and all.
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connInfo_.ToUtf8().c_str(), &error);
    PQfreemem(error);
    if (!options) throw EDatabaseError(where + ": its ConnInfo is not a valid connection text");
    PQconninfoFree(options);

    NumberedSql numbered = NumberParams(SqlText(), where);
    values_ = ParamValues(numbered.names, &kinds_);
    names_ = std::move(numbered.names);
    sql_ = std::move(numbered.sql);
    try {
        conn_ = PQconnectdb(connInfo_.ToUtf8().c_str());
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) Fail("cannot open", nullptr);
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);  // no prints to stderr
        if (PQsetClientEncoding(conn_, "UTF8") != 0) Fail("cannot open", nullptr);
        Run("SET DateStyle TO ISO, YMD", PGRES_COMMAND_OK, "cannot open");
        UseLocalZone();
        Run(kBegin, PGRES_COMMAND_OK, "cannot open");
        Declare("cannot open");
        declared_ = true;
        Result described(PQdescribePortal(conn_, kCursor));
        if (PQresultStatus(described.get()) != PGRES_COMMAND_OK)
            Fail("cannot open", described.get());
        for (int i = 0; i < PQnfields(described.get()); ++i) {
            types_.push_back(PQftype(described.get(), i));
            DefineField(FreeFieldName(*this, AnsiString::FromUtf8(PQfname(described.get(), i)), i + 1),
                        FieldTypeOf(types_.back()));
        }
    } catch (...) {
        DoClose();
        throw;
    }
}

// timestamptz values come as the session's time zone shows them; the session takes this
// machine's zone, as psql's users expect, unless the connection chose one. A zone the server
// does not know leaves the server's own.
void TPgQuery::UseLocalZone() const {
    if (ZoneChosen(conn_)) return;
    const std::string zone = LocalZoneName();
    if (zone.empty()) return;
    const char* values[] = {zone.c_str()};
    Result(PQexecParams(conn_, "SELECT set_config('TimeZone', $1, false)", 1, nullptr, values, nullptr, nullptr, 0));
}

void TPgQuery::DoClose() {
    batch_.reset();
    PQfinish(conn_);  // ends the transaction and its cursor
    conn_ = nullptr;
    sql_.clear();
    names_.clear();
    values_.clear();
    kinds_.clear();
    types_.clear();
    declared_ = false;
    prepared_ = false;
    ForgetCount();
}

void TPgQuery::Declare(const AnsiString& what) {
    Run(std::string("DECLARE ") + kCursor + " NO SCROLL CURSOR FOR " + sql_, PGRES_COMMAND_OK, what, true);
}

bool TPgQuery::Fetch() {
    batch_ = Run(std::string("FETCH FORWARD ") + std::to_string(kBatchRows) + " FROM " + kCursor,
                 PGRES_TUPLES_OK, "cannot read");
    row_ = 0;
    return PQntuples(batch_.get()) > 0;
}

void TPgQuery::Recover() {
    if (PQtransactionStatus(conn_) != PQTRANS_INERROR) return;
    Run("ROLLBACK", PGRES_COMMAND_OK, "cannot read");
    Run(kBegin, PGRES_COMMAND_OK, "cannot read");
}

bool TPgQuery::DoFirst() {
    if (prepared_) return RunPrepared();
    if (!declared_) {
        batch_.reset();
        // A failed fetch ended the transaction's use, and its cursor with it: start again.
        if (PQtransactionStatus(conn_) == PQTRANS_INERROR)
            Recover();
        else
            Run(std::string("CLOSE ") + kCursor, PGRES_COMMAND_OK, "cannot read");
        Declare("cannot read");
    }
    declared_ = false;
    return Fetch();
}

void TPgQuery::DoRequery() {
    values_ = ParamValues(names_, &kinds_);
    if (prepared_) return;
    Recover();
    Result result(
        PQprepare(conn_, kStatement, sql_.c_str(), static_cast<int>(names_.size()), nullptr));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) Fail("cannot prepare", result.get());
    prepared_ = true;
}

bool TPgQuery::RunPrepared() {
    std::vector<const char*> values = ParamPointers();
    Recover();
    batch_.reset(PQexecPrepared(conn_, kStatement, static_cast<int>(values.size()), values.data(),
                                nullptr, nullptr, 0));
    if (PQresultStatus(batch_.get()) != PGRES_TUPLES_OK) {
        Result failed = std::move(batch_);
        Fail("cannot read", failed.get());
    }
    row_ = 0;
    return PQntuples(batch_.get()) > 0;
}

bool TPgQuery::DoNext() {
    if (prepared_) {
        if (row_ + 1 >= PQntuples(batch_.get())) return false;
        ++row_;
        return true;
    }
    // row_ stays on the last row when the next batch fails, as the dataset stays on its record.
    if (row_ + 1 < PQntuples(batch_.get())) {
        ++row_;
        return true;
    }
    return PQntuples(batch_.get()) == kBatchRows && Fetch();
}

int TPgQuery::DoRecordCount() const {
    return CachedCount([this] { return Count(); });
}

int TPgQuery::Count() const {
    // In a savepoint, so that a count that fails leaves the transaction and its cursor usable.
    if (PQresultStatus(Exec("SAVEPOINT counting", false).get()) != PGRES_COMMAND_OK) return -1;
    Result result = Exec(CountSql(sql_), true);
    std::int64_t count = -1;
    if (PQresultStatus(result.get()) == PGRES_TUPLES_OK && PQntuples(result.get()) == 1) {
        const char* text = PQgetvalue(result.get(), 0, 0);
        std::from_chars(text, text + std::strlen(text), count);
        Exec("RELEASE SAVEPOINT counting", false);
    } else {
        Exec("ROLLBACK TO SAVEPOINT counting", false);
    }
    return count <= std::numeric_limits<int>::max() ? static_cast<int>(count) : -1;
}

FieldValue TPgQuery::GetFieldValue(int index) const {
    const pg_result* batch = batch_.get();
    if (PQgetisnull(batch, row_, index)) return {};
    const std::string_view text(PQgetvalue(batch, row_, index),
                                static_cast<std::size_t>(PQgetlength(batch, row_, index)));
    const Oid type = types_[index];
    switch (type) {
        case kBool: return FieldValue(text == "t");
        case kInt2:
        case kInt4:
        case kInt8: {
            std::int64_t value = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec == std::errc() && end == text.data() + text.size()) return FieldValue(value);
            break;
        }
        case kFloat4:
        case kFloat8: {
            double value = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec == std::errc() && end == text.data() + text.size()) return FieldValue(value);
            break;
        }
        case kDate:
        case kTime:
        case kTimeTz:
        case kTimestamp:
        case kTimestampTz: return DateTimeFromText(text, FieldTypeOf(type));
        default: break;
    }
    return FieldValue(AnsiString::FromUtf8(text));
}

}  // namespace scribpak
