#include "platform/db/sqlitequery.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/memdataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formfile.h"
#include "platform/rtl/sysutils.h"
#include "tests/db/requery.h"
#include "tests/db/walk.h"
#include "tests/support/temp_dir.h"

namespace scribpak {
namespace {

using scribpak::testing::TempDir;
using testing::Rows;
using testing::Walk;

void Execute(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

struct SQLiteOrders : ::testing::Test {
    SQLiteOrders() {
        Execute(path,
                "CREATE TABLE orders (id INTEGER, customer TEXT, amount REAL, day DATE,"
                "  stamp DATETIME, paid BOOLEAN, note);"
                "INSERT INTO orders VALUES (1, '北京商店', 12.5, '2024-05-01', '2024-05-01 10:30:00', 1, 'x');"
                "INSERT INTO orders VALUES (2, NULL, 0, NULL, '2024-05-02T08:00:00.250Z', 0, 3);"
                "INSERT INTO orders VALUES (3, 'x''; DROP TABLE orders; --', 7, 'soon', NULL, NULL, 2.5);");
        query.setName("Orders");
        query.setDatabaseName(AnsiString::FromAnsiBytes(path));
        query.setSQL("SELECT * FROM orders ORDER BY id");
    }

    TempDir dir;
    std::string path = dir.file("orders.db");
    TSQLiteQuery query;
};

TEST_F(SQLiteOrders, FieldsFollowTheDeclaredTypes) {
    query.Open();
    const std::vector<std::pair<const char*, TFieldType>> expected = {
        {"id", ftLargeint}, {"customer", ftString}, {"amount", ftFloat}, {"day", ftDate},
        {"stamp", ftDateTime}, {"paid", ftBoolean}, {"note", ftString}};
    ASSERT_EQ(query.FieldCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < query.FieldCount(); ++i) {
        EXPECT_EQ(query.Fields(i)->FieldName(), AnsiString::FromAnsiBytes(expected[i].first));
        EXPECT_EQ(query.Fields(i)->DisplayName(), AnsiString::FromAnsiBytes(expected[i].first));
        EXPECT_EQ(query.Fields(i)->DataType(), expected[i].second) << expected[i].first;
    }
}

TEST_F(SQLiteOrders, WalksEveryRowTwice) {
    query.Open();
    const Rows expected = {
        {"1", AnsiString(u8"北京商店"), "12.5", "2024-05-01", "2024-05-01 10:30:00", "True", "x"},
        {"2", "", "0", "", "2024-05-02 08:00:00", "False", "3"},
        {"3", "x'; DROP TABLE orders; --", "7", "soon", "", "", "2.5"}};
    EXPECT_EQ(Walk(query), expected);
    EXPECT_EQ(query.RecNo(), 3);
    EXPECT_TRUE(query.Fields(0)->IsNull());  // past the last row
    EXPECT_EQ(Walk(query), expected);             // First runs the statement again
    EXPECT_EQ(query.RecordCount(), 3);
}

TEST_F(SQLiteOrders, ValuesKeepTheirStorageClass) {
    query.Open();
    query.Next();
    EXPECT_TRUE(query.FieldByName("customer")->IsNull());
    EXPECT_TRUE(query.FieldByName("day")->IsNull());
    EXPECT_EQ(query.FieldByName("amount")->Value(), FieldValue(0.0));
    EXPECT_EQ(query.FieldByName("note")->Value(), FieldValue(std::int64_t{3}));
    EXPECT_EQ(query.FieldByName("paid")->Value(), FieldValue(false));
    EXPECT_EQ(query.FieldByName("stamp")->Value().kind(), FieldValue::Kind::DateTime);
    EXPECT_NEAR(query.FieldByName("stamp")->AsDateTime(), EncodeDate(2024, 5, 2) + EncodeTime(8, 0, 0, 250), 1e-9);
    query.Next();
    EXPECT_EQ(query.FieldByName("note")->Value(), FieldValue(2.5));
    EXPECT_EQ(query.FieldByName("day")->Value(), FieldValue("soon"));  // not a date: kept as text
}

TEST_F(SQLiteOrders, ParametersAreBoundValues) {
    query.setSQL("SELECT id FROM orders WHERE customer = :customer");
    for (const auto& [customer, id] : std::vector<std::pair<AnsiString, int>>{
             {AnsiString("x'; DROP TABLE orders; --"), 3}, {AnsiString(u8"北京商店"), 1}}) {
        query.Params().Clear();
        query.Params().Add("customer=" + customer);
        query.Open();
        EXPECT_EQ(query.Fields(0)->AsInteger(), id);
        EXPECT_EQ(query.RecordCount(), 1);  // the count binds them too
        query.Next();
        EXPECT_TRUE(query.Eof());
        query.Close();
    }
    query.setSQL("SELECT count(*) FROM orders");
    query.Params().Clear();
    query.Open();
    EXPECT_EQ(query.Fields(0)->AsInteger(), 3);
}

TEST_F(SQLiteOrders, RequeryTakesTheMastersRecord) {
    testing::ExpectRequeryFollowsTheMaster(query);
}

// The statement's own run count, as SQLite's statement table shows it: one statement runs again.
TEST_F(SQLiteOrders, RequeryRunsOneStatementAgain) {
    TMemDataSet master;
    testing::OpenNumberedMaster(master, 3);
    query.setMaster(&master);
    query.setSQL(
        "SELECT run FROM sqlite_stmt WHERE sql LIKE 'SELECT run FROM sqlite_stmt%' AND :n > 0");
    try {
        query.Open();
    } catch (const EDatabaseError& e) {
        GTEST_SKIP() << "this SQLite has no statement table (SQLITE_ENABLE_STMTVTAB): " << e.what();
    }
    for (int runs = 1; !master.Eof(); master.Next(), ++runs) {
        if (runs > 1) query.Requery();
        EXPECT_EQ(query.Fields(0)->AsInteger(), runs);
    }
}

TEST_F(SQLiteOrders, CountsOncePerOpen) {
    query.setSQL("SELECT id FROM orders -- every order");
    query.Open();
    EXPECT_EQ(query.RecordCount(), 3);
    while (!query.Eof()) query.Next();
    Execute(path, "INSERT INTO orders (id) VALUES (4)");
    EXPECT_EQ(query.RecordCount(), 3);
    query.Close();
    query.Open();
    EXPECT_EQ(query.RecordCount(), 4);
    query.Close();
    query.setSQL("PRAGMA table_info(orders)");  // a statement that cannot be counted
    query.Open();
    EXPECT_EQ(query.RecordCount(), -1);
    EXPECT_EQ(query.Fields(1)->AsString(), AnsiString("id"));
}

TEST_F(SQLiteOrders, FailuresSayWhatAndWhere) {
    struct Case {
        const char* name;
        std::string database;
        const char* sql;
        std::vector<AnsiString> params;
        std::vector<std::string> said;
    };
    const std::string missing = dir.file("missing.db");
    const std::vector<Case> cases = {
        {"missing file", missing, "SELECT 1", {}, {"missing.db", "does not exist"}},
        {"SQL error", path, "SELECT * FROM invoices", {}, {"orders.db", "no such table: invoices"}},
        {"unknown parameter", path, "SELECT 1", {"city=x"}, {"'city'", "does not use"}},
        {"missing parameter", path, "SELECT :city", {}, {"'city'", "no value"}},
        {"two statements", path, "SELECT 1; SELECT 2", {}, {"more than one statement"}},
        {"not a query", path, "PRAGMA user_version = 3", {}, {"not a query"}},
        {"empty SQL", path, " ; ", {}, {"SQL is empty"}},
        {"nameless parameter", path, "SELECT ?", {}, {"without a name"}},
    };
    for (const Case& c : cases) {
        query.setDatabaseName(AnsiString::FromAnsiBytes(c.database));
        query.setSQL(AnsiString::FromAnsiBytes(c.sql));
        query.Params().Clear();
        for (const AnsiString& line : c.params) query.Params().Add(line);
        try {
            query.Open();
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const EDatabaseError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("dataset 'Orders'"), std::string::npos) << message;
            for (const std::string& part : c.said)
                EXPECT_NE(message.find(part), std::string::npos) << c.name << ": " << message;
        }
        EXPECT_FALSE(query.Active()) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(missing));  // never made
}

TEST_F(SQLiteOrders, StreamsRowsOfAnEndlessQuery) {
    // An endless query can only be walked when its rows are not fetched up front; its count,
    // started at Open, never ends and is stopped by Close.
    query.setSQL("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n");
    query.Open();
    while (query.RecNo() < 100000) query.Next();
    EXPECT_EQ(query.Fields(0)->AsInteger(), 100000);
    query.Close();
}

// Rows past the first hundred or so are read on a thread of their own: the walk is the same at
// every length around the blocks it reads, and First, Requery, RecordCount and Close mid-way
// take the rows from the start, count them all and stop the thread.
TEST_F(SQLiteOrders, ReadsAheadAsItWalks) {
    const auto rows = [](int count) {
        return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
               std::to_string(count) + ") SELECT i, 'row ' || i AS name, i * 0.5 AS half FROM n";
    };
    for (int count : {127, 128, 129, 130, 384, 385, 3000}) {
        query.Close();
        query.setSQL(AnsiString::FromAnsiBytes(rows(count)));
        query.Open();
        const Rows walked = Walk(query);
        ASSERT_EQ(static_cast<int>(walked.size()), count);
        for (int i : {0, count / 2, count - 1}) {
            const std::string n = std::to_string(i + 1);
            EXPECT_EQ(walked[i], (std::vector<AnsiString>{AnsiString::FromAnsiBytes(n),
                                                          AnsiString::FromAnsiBytes("row " + n),
                                                          FloatToStr((i + 1) * 0.5)}))
                << count;
        }
        EXPECT_TRUE(query.Fields(0)->IsNull());
    }
    query.First();
    for (int mid = 0; mid < 1000; ++mid) query.Next();
    EXPECT_EQ(query.RecordCount(), 3000);
    EXPECT_EQ(query.Fields(0)->AsInteger(), 1001);
    query.Next();
    EXPECT_EQ(query.Fields(0)->AsInteger(), 1002);
    query.First();
    EXPECT_EQ(query.Fields(0)->AsInteger(), 1);
    for (int mid = 0; mid < 500; ++mid) query.Next();
    query.Requery();
    EXPECT_EQ(query.RecNo(), 1);
    EXPECT_EQ(static_cast<int>(Walk(query).size()), 3000);
    query.First();
    for (int mid = 0; mid < 1000; ++mid) query.Next();
    query.Close();  // the thread is still reading ahead
    EXPECT_FALSE(query.Active());
}

// A failure on a row read ahead comes once the rows before it are taken, at each Next.
TEST_F(SQLiteOrders, ARowReadAheadFailsInItsTurn) {
    query.setSQL(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)"
        " SELECT CASE WHEN i = 2000 THEN abs(-9223372036854775807 - 1) ELSE i END FROM n");
    query.Open();
    while (query.RecNo() < 1999) query.Next();
    EXPECT_EQ(query.Fields(0)->AsInteger(), 1999);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            query.Next();
            ADD_FAILURE() << "no exception";
        } catch (const EDatabaseError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("dataset 'Orders'"), std::string::npos) << message;
            EXPECT_NE(message.find("integer overflow"), std::string::npos) << message;
        }
        EXPECT_EQ(query.RecNo(), 1999);
    }
    query.First();
    EXPECT_EQ(query.Fields(0)->AsInteger(), 1);
}

// Records left out by setWantedRecords are stepped over unread once the rows are read ahead:
// the wanted ones read as ever, across the blocks and after First and Requery, and a field of
// another raises, naming it; the promise holds from the next First and is lifted the same way.
TEST_F(SQLiteOrders, RecordsNotWantedAreSteppedOverUnread) {
    query.setSQL(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
        " SELECT i, 'row ' || i AS name FROM n");
    query.Open();
    query.setWantedRecords([](int recNo) { return recNo % 7 == 3; });
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0)
            query.First();
        else
            query.Requery();
        int wanted = 0;
        for (; !query.Eof(); query.Next())
            if (query.RecNo() % 7 == 3) {
                ++wanted;
                ASSERT_EQ(query.Fields(0)->AsInteger(), query.RecNo());
                ASSERT_EQ(query.Fields(1)->AsString(),
                          AnsiString::FromAnsiBytes("row " + std::to_string(query.RecNo())));
            }
        EXPECT_EQ(wanted, 429);
    }
    query.First();
    while (query.RecNo() < 1000) query.Next();
    try {
        query.Fields(1)->AsString();
        ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(),
                     "cannot read field 'name' of record 1000 of dataset 'Orders': its records to "
                     "be read leave this one out");
    }
    query.setWantedRecords({});
    query.First();
    while (query.RecNo() < 1000) query.Next();
    EXPECT_EQ(query.Fields(0)->AsInteger(), 1000);
}

// A number's or a date's text read ahead is made with the formats of the start; a change of them
// mid-way holds from the next text asked for.
TEST_F(SQLiteOrders, TextsReadAheadFollowTheFormats) {
    Execute(path,
            "CREATE TABLE days (half REAL, day DATE);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
            " INSERT INTO days SELECT i + 0.5, date('2024-01-01', '+' || (i % 300) || ' days') "
            "FROM n;");
    query.setSQL("SELECT * FROM days");
    query.Open();
    while (query.RecNo() < 1000) query.Next();
    EXPECT_EQ(query.Fields(0)->AsString(), AnsiString("1000.5"));
    EXPECT_EQ(query.Fields(1)->AsString(), AnsiString("2024-04-10"));
    const TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = ',';
    FormatSettings.ShortDateFormat = "dd.mm.yyyy";
    EXPECT_EQ(query.Fields(0)->AsString(), AnsiString("1000,5"));
    query.Next();
    EXPECT_EQ(query.Fields(0)->AsString(), AnsiString("1001,5"));
    EXPECT_EQ(query.Fields(1)->AsString(), AnsiString("11.04.2024"));
    FormatSettings = saved;
    EXPECT_EQ(query.Fields(0)->AsString(), AnsiString("1001.5"));
}

TEST_F(SQLiteOrders, ReadFromAFormFile) {
    const std::string form = "object Orders2: TSQLiteQuery\n"
                             "  Active = True\n"
                             "  SQL = 'SELECT customer FROM orders WHERE id = :id'\n"
                             "  Params = (\n"
                             "    'id=1')\n"
                             "  DatabaseName = '" + path + "'\n"
                             "end\n";
    std::unique_ptr<TComponent> read(ReadComponentText(form, nullptr));
    auto* orders = dynamic_cast<TSQLiteQuery*>(read.get());
    ASSERT_NE(orders, nullptr);
    ASSERT_TRUE(orders->Active());
    EXPECT_EQ(orders->Fields(0)->AsString(), AnsiString(u8"北京商店"));
    EXPECT_EQ(WriteComponentText(*orders), form);
}

}  // namespace
}  // namespace scribpak
