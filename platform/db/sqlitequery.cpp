#include "platform/db/sqlitequery.h"

#include <sqlite3.h>

#include <limits>

#include "platform/db/detail/datetext.h"
#include "platform/db/detail/fieldname.h"
#include "platform/db/detail/readahead.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"

namespace scribpak {

const TClassInfo& TSQLiteQuery::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TSQLiteQuery, TCustomQuery>("TSQLiteQuery")
        .Property("DatabaseName", &TSQLiteQuery::DatabaseName, &TSQLiteQuery::setDatabaseName);
    return info;
}

namespace {

[[maybe_unused]] const bool registered = (RegisterClass(TSQLiteQuery::ClassInfo()), true);

// The field type of a declared column type, found by the words in it as SQLite finds affinities.
TFieldType DeclaredType(const char* declared) {
    if (!declared) return ftString;
    std::string type(declared);
    for (char& c : type)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    auto has = [&](const char* word) { return type.find(word) != std::string::npos; };
    if (has("INT")) return ftLargeint;
    if (has("REAL") || has("FLOA") || has("DOUB")) return ftFloat;
    if (has("DATETIME") || has("TIMESTAMP")) return ftDateTime;
    if (has("DATE")) return ftDate;
    if (has("TIME")) return ftTime;
    if (has("BOOL")) return ftBoolean;
    return ftString;
}

bool IsDateType(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime; }

// Opens the database file read-only for one thread at a time (the query's connection is used by
// this thread or by the reading thread while it reads ahead, so no lock around every column
// read), waiting for a writer's commit, which holds the file for a moment, rather than failing.
// False when it cannot be opened; db then holds SQLite's handle for the message, if any.
bool OpenReadOnly(const std::string& path, sqlite3*& db) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
        return false;
    sqlite3_busy_timeout(db, 5000);
    return true;
}

// Rows of a run read on this thread before a thread of its own reads on: a small result (a
// detail query's rows of one master record) never waits for a thread.
constexpr int kRowsBeforeReadAhead = 128;

}  // namespace

TSQLiteQuery::TSQLiteQuery(TComponent* owner) : TCustomQuery(owner) {}

TSQLiteQuery::~TSQLiteQuery() { Close(); }

void TSQLiteQuery::Fail(const AnsiString& what, sqlite3* db) const {
    if (!db) db = db_;
    const char* message = db ? sqlite3_errmsg(db) : "out of memory";
    throw EDatabaseError(what + " " + Described() + " on database '" + databaseName_ +
                         "': " + AnsiString::FromUtf8(message));
}

void TSQLiteQuery::DoOpen() {
    const AnsiString where = AnsiString("cannot open ") + Described();
    if (databaseName_.IsEmpty()) throw EDatabaseError(where + ": its DatabaseName is empty");
    if (!FileExists(databaseName_))
        throw EDatabaseError(where + ": database file '" + databaseName_ + "' does not exist");
    const std::string sql = SqlText();
    try {
        std::string path = databaseName_.ToUtf8();
        if (path.starts_with("file:")) path = "./" + path;  // a plain name, not a URI
        if (!OpenReadOnly(path, db_)) Fail("cannot open");

        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement_, &tail) !=
            SQLITE_OK)
            Fail("cannot open");
        if (!statement_) throw EDatabaseError(where + ": its SQL holds no statement");
        sqlite3_stmt* next = nullptr;
        const int rest = static_cast<int>(sql.data() + sql.size() - tail);
        sqlite3_prepare_v2(db_, tail, rest, &next, nullptr);
        if (next) {
            sqlite3_finalize(next);
            throw EDatabaseError(where + ": its SQL holds more than one statement");
        }
        if (sqlite3_column_count(statement_) == 0)
            throw EDatabaseError(where + ": its SQL is not a query (it gives no columns)");
        sql_.assign(sql.data(), tail);

        for (int i = 1; i <= sqlite3_bind_parameter_count(statement_); ++i) {
            const char* name = sqlite3_bind_parameter_name(statement_, i);
            if (!name || name[0] == '?')
                throw EDatabaseError(where + ": its SQL has a parameter without a name; write :name");
            paramNames_.emplace_back(name);
        }
        paramValues_ = ParamValues(BareParamNames(), &paramKinds_);
        Bind(statement_);

        for (int i = 0; i < sqlite3_column_count(statement_); ++i) {
            const char* name = sqlite3_column_name(statement_, i);
            types_.push_back(DeclaredType(sqlite3_column_decltype(statement_, i)));
            DefineField(FreeFieldName(*this, AnsiString::FromUtf8(name ? name : ""), i + 1),
                        types_.back());
        }
        if (!Master()) StartCount(path);
    } catch (...) {
        DoClose();
        throw;
    }
}

std::vector<std::string> TSQLiteQuery::BareParamNames() const {
    std::vector<std::string> bare;
    for (const std::string& name : paramNames_) bare.push_back(name.substr(1));
    return bare;
}

void TSQLiteQuery::DoRequery() {
    std::vector<std::optional<FieldValue>> kinds;
    std::vector<std::string> values = ParamValues(BareParamNames(), &kinds);
    EndCount();
    StopReading();
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    paramValues_ = std::move(values);
    paramKinds_ = std::move(kinds);
    Bind(statement_);
}

void TSQLiteQuery::Bind(sqlite3_stmt* statement) const {
    for (std::size_t i = 0; i < paramNames_.size(); ++i) {
        const std::string& value = paramValues_[i];
        const int index = sqlite3_bind_parameter_index(statement, paramNames_[i].c_str());
        const std::optional<FieldValue>& master = paramKinds_[i];
        using Kind = FieldValue::Kind;
        const Kind kind = master ? master->kind() : Kind::String;
        int rc = SQLITE_OK;
        if (kind == Kind::Null)
            rc = sqlite3_bind_null(statement, index);
        else if (kind == Kind::Integer || kind == Kind::Boolean)
            rc = sqlite3_bind_int64(statement, index, master->ToInteger());
        else if (kind == Kind::Float)
            rc = sqlite3_bind_double(statement, index, master->ToFloat());
        // The values stay in paramValues_ while the statements that use them live.
        else
            rc = sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()),
                                   SQLITE_STATIC);
        if (rc != SQLITE_OK) Fail("cannot bind the parameters of", sqlite3_db_handle(statement));
    }
}

void TSQLiteQuery::DoClose() {
    EndCount();
    ahead_.reset();
    reading_ = false;
    types_.clear();
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    sql_.clear();
    paramNames_.clear();
    paramValues_.clear();
    paramKinds_.clear();
    ForgetCount();
}

bool TSQLiteQuery::Step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail("cannot read");
}

void TSQLiteQuery::StopReading() {
    if (reading_) ahead_->Stop();
    reading_ = false;
}

bool TSQLiteQuery::DoFirst() {
    StopReading();
    sqlite3_reset(statement_);
    stepped_ = 1;
    wanted_ = WantedRecords();
    return Step();
}

bool TSQLiteQuery::DoNext() {
    if (reading_) return ahead_->Next();
    if (stepped_++ < kRowsBeforeReadAhead) return Step();
    if (!ahead_)
        ahead_ = std::make_unique<ReadAhead>(
            static_cast<int>(types_.size()), [this] { return Step(); },
            [this](int index) {
                ReadAhead::Cell cell{ColumnValue(index, types_[index]), {}};
                if (cell.value.kind() != FieldValue::Kind::String)
                    cell.text = cell.value.ToString(types_[index], formats_);
                return cell;
            },
            [this](int recNo) { return !wanted_ || wanted_(recNo); });
    formats_ = FormatSettings;
    ahead_->Start(stepped_);  // stepped_ is now the number of the row it reads first
    reading_ = true;
    return ahead_->Next();
}

int TSQLiteQuery::DoRecordCount() const {
    return CachedCount([this] {
        if (counted_.valid()) {
            const int count = counted_.get();
            EndCount();
            return count;
        }
        // On the query's connection, which the reading thread must leave alone meanwhile.
        if (!reading_) return Count(db_);
        ahead_->Pause();
        const int count = Count(db_);
        ahead_->Resume();
        return count;
    });
}

// The count runs on a thread of its own while the rows are read; a count that cannot start is
// made on demand instead.
void TSQLiteQuery::StartCount(const std::string& path) {
    if (!OpenReadOnly(path, countDb_)) {
        EndCount();
        return;
    }
    // A count reads each page once: a small cache spares the memory of a second full one.
    sqlite3_exec(countDb_, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr);
    stopCount_ = false;
    sqlite3_progress_handler(
        countDb_, 1000,
        [](void* stop) { return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0; },
        &stopCount_);
    counted_ = std::async(std::launch::async, [this] { return Count(countDb_); });
}

void TSQLiteQuery::EndCount() const {
    if (counted_.valid()) {
        stopCount_ = true;
        counted_.wait();
        counted_ = {};
    }
    sqlite3_close_v2(countDb_);
    countDb_ = nullptr;
}

int TSQLiteQuery::Count(sqlite3* db) const {
    const std::string sql = CountSql(sql_);
    sqlite3_stmt* statement = nullptr;
    std::int64_t count = -1;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) ==
        SQLITE_OK) {
        try {
            Bind(statement);
            if (sqlite3_step(statement) == SQLITE_ROW) count = sqlite3_column_int64(statement, 0);
        } catch (const EDatabaseError&) {
            // Parameters that do not bind: the count stays unknown (-1), as the query itself
            // reports the failure when it is opened.
        }
    }
    sqlite3_finalize(statement);
    return count <= std::numeric_limits<int>::max() ? static_cast<int>(count) : -1;
}

void TSQLiteQuery::CheckMade(int index) const {
    if (!ahead_->Made())
        throw EDatabaseError("cannot read field '" + Fields(index)->FieldName() + "' of record " +
                             IntToStr(RecNo()) + " of " + Described() +
                             ": its records to be read leave this one out");
}

FieldValue TSQLiteQuery::GetFieldValue(int index) const {
    if (!reading_) return ColumnValue(index, Fields(index)->DataType());
    CheckMade(index);
    return ahead_->At(index).value;
}

AnsiString TSQLiteQuery::GetFieldText(int index, TFieldType type) const {
    if (!reading_) return TCustomQuery::GetFieldText(index, type);
    CheckMade(index);
    const ReadAhead::Cell& cell = ahead_->At(index);
    using Kind = FieldValue::Kind;
    const Kind kind = cell.value.kind();
    if (kind == Kind::String) return cell.value.Text();
    // The text of a number or a date read ahead holds while the formats it was made with still do.
    if ((kind != Kind::Float && kind != Kind::DateTime) || formats_ == FormatSettings)
        return cell.text;
    return cell.value.ToString(type);
}

FieldValue TSQLiteQuery::ColumnValue(int index, TFieldType type) const {
    switch (sqlite3_column_type(statement_, index)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 value = sqlite3_column_int64(statement_, index);
            if (type == ftBoolean) return FieldValue(value != 0);
            if (type == ftFloat) return FieldValue(static_cast<double>(value));
            return FieldValue(static_cast<std::int64_t>(value));
        }
        case SQLITE_FLOAT: return FieldValue(sqlite3_column_double(statement_, index));
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
            const std::string_view utf8 =
                text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, index)))
                     : std::string_view();
            if (IsDateType(type)) return DateTimeFromText(utf8, type);
            FieldValue value(AnsiString::FromUtf8(utf8));
            if (type == ftBoolean) {
                try {
                    return value.ConvertTo(ftBoolean);
                } catch (const EConvertError&) {
                    // Not a Boolean text: the value stays the text it is.
                }
            }
            return value;
        }
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, index));
            if (!bytes) return FieldValue(AnsiString());
            return FieldValue(AnsiString::FromAnsiBytes(std::string(
                bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, index)))));
        }
        default: return {};
    }
}

}  // namespace scribpak
