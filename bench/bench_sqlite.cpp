// TSQLiteQuery at report size: 100,000 rows of 6 columns walked as the automatic fill walks
// them (every field as text, RecordCount asked on every record).
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/db/sqlitequery.h"

namespace {

using namespace scribpak;

constexpr int kRows = 100'000;

// A database file of kRows orders in a temporary folder, removed again at the end.
class OrdersFile {
public:
    OrdersFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "scribpak-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        path_ = dir_ + "/orders.db";
        sqlite3* db = nullptr;
        sqlite3_open(path_.c_str(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE orders (id INTEGER, customer TEXT, city TEXT, amount REAL,"
                     "  paid BOOLEAN, day DATE);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT 100000)"
                     "INSERT INTO orders SELECT i, 'customer ' || i, '北京', i * 0.25, i % 2,"
                     "  date('2024-01-01', '+' || (i % 365) || ' days') FROM n;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ~OrdersFile() { std::filesystem::remove_all(dir_); }
    const std::string& path() const { return path_; }

private:
    std::string dir_;
    std::string path_;
};

void BM_WalkAsString(benchmark::State& state) {
    OrdersFile file;
    TSQLiteQuery query;
    query.setDatabaseName(AnsiString::FromAnsiBytes(file.path()));
    query.setSQL("SELECT * FROM orders");
    query.Open();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (query.First(); !query.Eof(); query.Next()) {
            benchmark::DoNotOptimize(query.RecordCount());
            for (int f = 0; f < query.FieldCount(); ++f) bytes += query.Fields(f)->AsString().Length();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_WalkAsString)->Unit(benchmark::kMillisecond);

}  // namespace
