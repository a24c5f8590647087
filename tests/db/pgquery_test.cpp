#include "platform/db/pgquery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/detail/pgparams.h"
#include "platform/db/memdataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/typinfo.h"
#include "tests/db/pg_server.h"
#include "tests/db/requery.h"
#include "tests/db/walk.h"
#include "tests/support/expect_error.h"

namespace scribpak {
namespace {

using testing::PgServer;
using testing::Rows;
using testing::Walk;

TEST(NumberParams, NamesOutsideQuotesAndComments) {
    struct Case {
        const char* sql;
        const char* numbered;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"SELECT :a, :b, :a", "SELECT $1, $2, $1", {"a", "b"}},
        {"SELECT id::text FROM t WHERE x = :x_1", "SELECT id::text FROM t WHERE x = $1", {"x_1"}},
        {"SELECT ':a', E'\\':b', \":c\" -- :d\n, /* :e /* :f */ */ :g",
         "SELECT ':a', E'\\':b', \":c\" -- :d\n, /* :e /* :f */ */ $1", {"g"}},
        {"SELECT $$ :a $$, $q$ :b $q$, :c", "SELECT $$ :a $$, $q$ :b $q$, $1", {"c"}},
        {"SELECT 'it''s :a', :城市", "SELECT 'it''s :a', $1", {"城市"}},
        {"SELECT a[1:2], f(x := 1)", "SELECT a[1:2], f(x := 1)", {}},
    };
    for (const Case& c : cases) {
        const NumberedSql numbered = NumberParams(c.sql, "query");
        EXPECT_EQ(numbered.sql, c.numbered) << c.sql;
        EXPECT_EQ(numbered.names, c.names) << c.sql;
    }
    EXPECT_THROW(NumberParams("SELECT $1, :a", "query"), EDatabaseError);
}

class PgOrders : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new PgServer;
        if (!server->SkipReason().empty() || !server->Failure().empty()) return;
        setupError = server->Execute(
            "CREATE TABLE orders (id int4, small int2, big int8, amount float8, ratio float4,"
            "  price numeric(10, 2), paid bool, day date, stamp timestamp, stamptz timestamptz,"
            "  at time, customer text, code varchar(10));"
            "INSERT INTO orders VALUES (1, 0, 9000000000, 12.5, 0.25, 12.50, true, '2024-05-01',"
            "  '2024-05-01 10:30:00.123456', '2024-05-01 10:30:00+00', '08:15:00', '北京商店', 'A1');"
            "INSERT INTO orders (id) VALUES (2);"
            "INSERT INTO orders VALUES (3, 0, 0, 0, 0, 0, false, '2024-12-31', '2024-12-31 00:00:00',"
            "  'infinity', '00:00:00', 'x''; DROP TABLE orders; --', '');");
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!server->SkipReason().empty()) GTEST_SKIP() << server->SkipReason();
        ASSERT_EQ(server->Failure(), "");
        ASSERT_EQ(setupError, "");
        query.setName("Orders");
        query.setConnInfo(
            AnsiString::FromAnsiBytes(server->ConnInfo() + " options='-c TimeZone=UTC'"));
    }

    // The message of the EDatabaseError that opening raises.
    std::string OpenError() {
        try {
            query.Open();
        } catch (const EDatabaseError& e) {
            EXPECT_FALSE(query.Active());
            return e.what();
        }
        ADD_FAILURE() << "no exception";
        return "";
    }

    static PgServer* server;
    static std::string setupError;
    TPgQuery query;
};

PgServer* PgOrders::server = nullptr;
std::string PgOrders::setupError;

// timestamptz in this machine's zone unless the connection chose one; an empty ConnInfo takes
// libpq's PG* variables.
TEST_F(PgOrders, TimestampsWithZoneInTheLocalZone) {
    const char* old_tz = std::getenv("TZ");
    const std::string saved = old_tz ? old_tz : "";
    setenv("TZ", "Asia/Shanghai", 1);
    setenv("PGHOST", server->SocketDir().c_str(), 1);
    setenv("PGUSER", "postgres", 1);
    setenv("PGDATABASE", "postgres", 1);
    struct Case {
        std::string conninfo;
        const char* shown;
    };
    for (const Case& c : {Case{server->ConnInfo(), "2026-01-01 10:00:00"},
                          Case{"", "2026-01-01 10:00:00"},
                          Case{server->ConnInfo() + " options='-c TimeZone=UTC'", "2026-01-01 02:00:00"}}) {
        query.setConnInfo(AnsiString::FromAnsiBytes(c.conninfo));
        query.setSQL("SELECT '2026-01-01 10:00+08'::timestamptz AS t");
        query.Open();
        EXPECT_EQ(query.Fields(0)->AsString(), AnsiString::FromAnsiBytes(c.shown)) << c.conninfo;
        query.Close();
    }
    for (const char* name : {"PGHOST", "PGUSER", "PGDATABASE"}) unsetenv(name);
    if (old_tz) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
}

TEST_F(PgOrders, RequeryTakesTheMastersRecord) { testing::ExpectRequeryFollowsTheMaster(query); }

// The session's prepared statements, as the query itself sees them: one, however many records.
TEST_F(PgOrders, RequeryPreparesOneStatement) {
    TMemDataSet master;
    testing::OpenNumberedMaster(master, 3);
    query.setMaster(&master);
    query.setSQL("SELECT count(*) AS c FROM pg_prepared_statements WHERE :n::int > 0");
    query.Open();
    EXPECT_EQ(query.Fields(0)->AsString(),
              AnsiString("0"));  // the first record, through the cursor
    for (master.Next(); !master.Eof(); master.Next()) {
        query.Requery();
        EXPECT_EQ(query.Fields(0)->AsString(), AnsiString("1"));
    }
}

TEST_F(PgOrders, FieldTypesAndValues) {
    query.setSQL("SELECT * FROM orders ORDER BY id;");
    query.Open();
    const std::vector<TFieldType> types = {ftInteger, ftInteger, ftLargeint, ftFloat, ftFloat,
                                           ftString, ftBoolean, ftDate, ftDateTime, ftDateTime,
                                           ftTime, ftString, ftString};
    ASSERT_EQ(query.FieldCount(), static_cast<int>(types.size()));
    for (int i = 0; i < query.FieldCount(); ++i)
        EXPECT_EQ(query.Fields(i)->DataType(), types[i]) << query.Fields(i)->FieldName().ToUtf8();
    EXPECT_EQ(query.Fields(12)->DisplayName(), AnsiString("code"));

    EXPECT_EQ(query.RecordCount(), 3);
    const Rows expected = {
        {"1", "0", "9000000000", "12.5", "0.25", "12.50", "True", "2024-05-01",
         "2024-05-01 10:30:00", "2024-05-01 10:30:00", "08:15:00", AnsiString(u8"北京商店"), "A1"},
        {"2", "", "", "", "", "", "", "", "", "", "", "", ""},
        {"3", "0", "0", "0", "0", "0.00", "False", "2024-12-31", "2024-12-31 00:00:00", "infinity",
         "00:00:00", "x'; DROP TABLE orders; --", ""}};
    EXPECT_EQ(Walk(query), expected);
    EXPECT_EQ(Walk(query), expected);  // First declares the cursor again
    query.First();
    query.Next();
    EXPECT_TRUE(query.FieldByName("amount")->IsNull());
    EXPECT_TRUE(query.FieldByName("customer")->IsNull());
    query.Next();
    EXPECT_FALSE(query.FieldByName("code")->IsNull());  // an empty text is not Null
    EXPECT_EQ(query.FieldByName("big")->Value(), FieldValue(std::int64_t{0}));
}

TEST_F(PgOrders, ParametersAreBoundValues) {
    query.setSQL("SELECT id FROM orders WHERE customer = :customer AND id::text <> ':customer' -- :note");
    for (const auto& [customer, id] : std::vector<std::pair<AnsiString, int>>{
             {AnsiString("x'; DROP TABLE orders; --"), 3}, {AnsiString(u8"北京商店"), 1}}) {
        query.Params().Clear();
        query.Params().Add("customer=" + customer);
        query.Open();
        EXPECT_EQ(query.RecordCount(), 1);
        EXPECT_EQ(query.Fields(0)->AsInteger(), id);
        query.Next();
        EXPECT_TRUE(query.Eof());
        query.Close();
    }
    EXPECT_EQ(server->Execute("SELECT 1 FROM orders"), "");  // still there
}

TEST_F(PgOrders, StreamsRowsOfAnEndlessQuery) {
    // An endless query can only be walked when its rows are not fetched up front.
    query.setSQL("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n");
    query.Open();
    while (query.RecNo() < 100000) query.Next();
    EXPECT_EQ(query.Fields(0)->AsInteger(), 100000);
    query.Close();
}

TEST_F(PgOrders, FirstAfterAFailedFetchStartsAgain) {
    // The first batch of rows is fine; the second fails at row 1500.
    query.setSQL("SELECT 1500 / (1500 - i) AS n FROM generate_series(1, 2000) AS i");
    query.Open();
    for (int walk = 0; walk < 2; ++walk) {
        query.First();
        while (query.RecNo() < 1000) query.Next();
        EXPECT_ERROR(query.Next(), EDatabaseError, HasSubstr("division by zero"));
        EXPECT_EQ(query.RecNo(), 1000);
        EXPECT_EQ(query.Fields(0)->AsInteger(), 3);  // still row 1000: 1500 / 500
        if (walk == 0) {
            EXPECT_EQ(query.RecordCount(), -1);  // nothing runs in the failed transaction
        }
    }
}

TEST_F(PgOrders, FailuresSayWhatAndWhere) {
    query.setSQL("SELECT * FROM invoices");
    std::string message = OpenError();
    EXPECT_NE(message.find("dataset 'Orders'"), std::string::npos) << message;
    EXPECT_NE(message.find("relation \"invoices\" does not exist"), std::string::npos) << message;

    // The message quotes the query as written, its caret under the fault.
    query.setSQL("SELECT * FORM orders");
    message = OpenError();
    EXPECT_EQ(message.find("DECLARE"), std::string::npos) << message;
    EXPECT_NE(message.find("LINE 1: SELECT * FORM order"), std::string::npos) << message;
    EXPECT_NE(message.find("\n                 ^"), std::string::npos) << message;

    query.setSQL("SELECT :city");
    EXPECT_NE(OpenError().find("'city' has no value"), std::string::npos);
    query.setSQL("SELECT 1");
    query.Params().Add("city=x");
    EXPECT_NE(OpenError().find("does not use"), std::string::npos);
    query.Params().Clear();

    // The password stays out of the message; the rest of the connection text is shown.
    std::string conninfo = server->ConnInfo();
    conninfo.replace(conninfo.find("dbname=postgres"), 15, "dbname=nosuchdb");
    const struct {
        std::string conninfo;
        const char* password;
        std::vector<const char*> shown;
    } cases[] = {
        {conninfo + " password=secret123", "secret123", {"dbname=nosuchdb", "does not exist"}},
        {"postgresql://postgres:secret456@/nosuchdb?host=" + server->SocketDir(),
         "secret456",
         {"dbname=nosuchdb"}},
        {"host=/tmp password secret123", "secret123", {"not a valid connection text"}},
    };
    for (const auto& c : cases) {
        query.setConnInfo(AnsiString::FromAnsiBytes(c.conninfo));
        message = OpenError();
        EXPECT_EQ(message.find(c.password), std::string::npos) << message;
        for (const char* text : c.shown)
            EXPECT_NE(message.find(text), std::string::npos) << message;
    }
}

TEST_F(PgOrders, PublishedAndRegistered) {
    const TClassInfo& info = FindClass("TPgQuery");
    EXPECT_EQ(&info, &TPgQuery::ClassInfo());
    for (const char* name : {"Active", "SQL", "Params", "ConnInfo"})
        EXPECT_NE(info.FindProperty(name), nullptr) << name;
    std::unique_ptr<TComponent> made(info.Create(nullptr));
    SetPropValue(made.get(), "ConnInfo", AnsiString::FromAnsiBytes(server->ConnInfo()));
    SetPropValue(made.get(), "SQL", AnsiString("SELECT count(*) AS n FROM orders"));
    SetPropValue(made.get(), "Active", true);
    EXPECT_EQ(static_cast<TPgQuery*>(made.get())->FieldByName("n")->AsInteger(), 3);
}

}  // namespace
}  // namespace scribpak
