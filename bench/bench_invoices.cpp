// Invoices against plain per-record documents: 10,000 orders of a SQLite source, each made into
// its own document by `scribix run --per-record`, once with its 1 to 20 lines filled from a
// detail query (--detail-sql, one prepared statement for all orders), once as the plain run
// (one row per document, the order's fields merged), and once with the detail rows and a logo
// in a picture content control (one image part per document).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/scribix_process.h"
#include "bench/sqlite_file.h"
#include "bench/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kExample = SCRIBPAK_SOURCE_DIR "/examples/invoices/";
constexpr int kOrders = 10000;

// Orders with a customer and 1 to 20 lines each (10.5 on average), made once.
std::string Source() {
    const fs::path path = fs::path(scribpak::bench::temp_folder()) / "orders.db";
    if (fs::exists(path)) return path.string();
    fs::copy_file(kExample + "logo.png", path.parent_path() / "logo.png");
    const std::string sql =
        "create table orders as with recursive n(i) as (select 1 union all select i + 1 from n "
        "where i < " +
        std::to_string(kOrders) +
        ") select i as id, '客户 ' || (i % 997) as customer, '北京' as city, '2026-12-01' as day, "
        "printf('%.2f', i * 1.5) as total from n;"
        "create table lines as with recursive n(i) as (select 1 union all select i + 1 from n "
        "where i < " +
        std::to_string(kOrders) +
        "), k(j) as (select 1 union all select j + 1 from k where j < 20) "
        "select i as order_id, '商品 ' || j as 品名, j as 数量, printf('%.2f', 3.5 * j) as 单价, "
        "printf('%.2f', 3.5 * j * j) as 金额 from n, k where j <= 1 + (i * 7919) % 20;"
        "create index lines_order on lines (order_id);";
    scribpak::bench::make_sqlite_file(path.string(), sql);
    return path.string();
}

struct Run {
    double seconds = 0, cpu = 0, peak_mb = 0;
};

Run Scribix(const std::vector<std::string>& options) {
    const fs::path out = fs::path(scribpak::bench::temp_folder()) / "out";
    fs::remove_all(out);
    std::vector<std::string> args = {"run",   "--template", kExample + "invoice.docx",
                                     "--db",  Source(),     "--per-record",
                                     "--out", out.string(), "--quiet"};
    args.insert(args.end(), options.begin(), options.end());
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = scribpak::bench::start_scribix(args, true);
    const scribpak::bench::ProcessUsage used = scribpak::bench::wait_for_process(pid);
    if (!used.succeeded) throw std::runtime_error("scribix run failed");
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = used.cpu;
    run.peak_mb = used.peak_mb;
    return run;
}

const char* kDetail =
    "select 品名, 数量, 单价, 金额 from lines where order_id = :id order by rowid";

void Measure(benchmark::State& state, const std::vector<std::string>& options) {
    Run run;
    for (auto _ : state) {
        run = Scribix(options);
        state.SetIterationTime(run.seconds);
    }
    state.counters["docs_per_s"] = kOrders / run.seconds;
    state.counters["cpu_s"] = run.cpu;
    state.counters["peak_MB"] = run.peak_mb;
}

void PlainPerRecord(benchmark::State& state) {
    Measure(state, {"--sql", "select id, customer, city, day, total from orders order by id",
                    "--merge-fields"});
}
void InvoicesWithLines(benchmark::State& state) {
    Measure(state, {"--sql", "select id, customer, city, day, total from orders order by id",
                    "--detail-sql", kDetail, "--titles"});
}
void InvoicesWithLinesAndLogo(benchmark::State& state) {
    Measure(state,
            {"--sql",
             "select id, customer, city, day, total, 'logo.png' as logo from orders order by id",
             "--detail-sql", kDetail, "--titles"});
}
BENCHMARK(PlainPerRecord)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(InvoicesWithLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(InvoicesWithLinesAndLogo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
