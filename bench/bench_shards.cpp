// Per-record runs split into N shards on one machine: N `scribix run --shard K/N` processes
// together make the 10,000 documents of a SQLite source, for N from 1 up to the number of cores.
// The wall time should fall as 1/N while cores are free, and the CPU time of all shards together
// should stay that of one run: a shard only reads the records it skips. SkippedRecords measures
// that read: one shard of 1,000 (10 documents) against a run over just those 10 records.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/scribix_process.h"
#include "bench/sqlite_file.h"
#include "bench/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kTemplate = SCRIBPAK_SOURCE_DIR "/bench/templates/table-2x6.docx";
constexpr int kRecords = 10000;

fs::path Folder() { return scribpak::bench::temp_folder(); }

// A SQLite file of records rows of 6 fields, made once per size.
std::string Source(int records) {
    const fs::path path = Folder() / ("source-" + std::to_string(records) + ".db");
    if (fs::exists(path)) return path.string();
    const std::string sql =
        "create table statements as with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
        std::to_string(records) +
        ") select i as id, 'customer ' || (i % 997) as customer, '华东' as region, i * 7 as amount, "
        "1.5 + i % 100 as rate, 'note ' || i as note from n";
    scribpak::bench::make_sqlite_file(path.string(), sql);
    return path.string();
}

struct Shards {
    double seconds = 0;   // wall time of all of them
    double cpu = 0;       // user + system time, all shards together
    double peak_mb = 0;   // the largest shard's peak
};

// Runs shards shard processes over source at once, each making its shard into out.
Shards RunShards(const std::string& source, int shards, int only = -1) {
    const fs::path out = Folder() / "out";
    fs::remove_all(out);
    const auto start = Clock::now();
    std::vector<pid_t> children;
    for (int k = 0; k < shards; ++k) {
        if (only >= 0 && k != only) continue;
        children.push_back(scribpak::bench::start_scribix(
            {"run", "--template", kTemplate, "--db", source, "--sql",
             "select * from statements order by id", "--per-record", "--shard",
             std::to_string(k) + "/" + std::to_string(shards), "--out", out.string(), "--quiet"},
            false));
    }
    Shards result;
    for (pid_t pid : children) {
        const scribpak::bench::ProcessUsage used = scribpak::bench::wait_for_process(pid);
        if (!used.succeeded) throw std::runtime_error("a shard failed");
        result.cpu += used.cpu;
        result.peak_mb = std::max(result.peak_mb, used.peak_mb);
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

void ShardsTogether(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string source = Source(kRecords);
    static double one_run = 0;
    Shards run;
    for (auto _ : state) {
        run = RunShards(source, n);
        state.SetIterationTime(run.seconds);
    }
    if (n == 1) one_run = run.seconds;
    state.counters["speedup"] = one_run > 0 ? one_run / run.seconds : 0;
    state.counters["cpu_s_all_shards"] = run.cpu;
    state.counters["cpu_s_per_shard"] = run.cpu / n;
    state.counters["cpu_s_per_1000_docs"] = run.cpu / kRecords * 1000;
    state.counters["peak_MB"] = run.peak_mb;  // of the largest shard
}
BENCHMARK(ShardsTogether)
    ->Apply([](benchmark::internal::Benchmark* b) {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        for (int n = 1; n <= cores; n *= 2) b->Arg(n);
        if ((cores & (cores - 1)) != 0) b->Arg(cores);
    })
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void SkippedRecords(benchmark::State& state) {
    const std::string all = Source(kRecords), ten = Source(kRecords / 1000);
    Shards skipping, alone;
    for (auto _ : state) {
        skipping = RunShards(all, 1000, 0);  // 10 documents, 10,000 records read
        alone = RunShards(ten, 1);           // the same 10 documents, 10 records read
        state.SetIterationTime(skipping.seconds);
    }
    state.counters["alone_ms"] = alone.seconds * 1e3;
    state.counters["us_per_skipped_record"] = (skipping.seconds - alone.seconds) / (kRecords - 10) * 1e6;
}
BENCHMARK(SkippedRecords)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
