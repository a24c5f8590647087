// Zip package costs: making many documents from one template (parts copied without inflating,
// or inflated and deflated again), streaming a large part, and opening a real document.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "platform/word/package.h"

namespace {

using scribpak::word::Package;
using scribpak::word::PackageWriter;

const std::string kTemplate = std::string(SCRIBPAK_CORPUS_DIR) + "/dx-tables.docx";

std::string out_path() { return "/tmp/bench_package_" + std::to_string(::getpid()) + ".docx"; }

void CopyUnchangedParts(benchmark::State& state) {
    auto source = Package::open_file(kTemplate);
    for (auto _ : state) {
        PackageWriter writer(out_path());
        for (const auto& name : source->part_names()) writer.copy_part(*source, name);
        writer.commit();
    }
    ::unlink(out_path().c_str());
}
BENCHMARK(CopyUnchangedParts)->Unit(benchmark::kMillisecond);

void InflateAndDeflateParts(benchmark::State& state) {
    auto source = Package::open_file(kTemplate);
    for (auto _ : state) {
        PackageWriter writer(out_path());
        for (const auto& name : source->part_names()) writer.add_part(name, source->read(name));
        writer.commit();
    }
    ::unlink(out_path().c_str());
}
BENCHMARK(InflateAndDeflateParts)->Unit(benchmark::kMillisecond);

void StreamLargePart(benchmark::State& state) {
    std::string rows;
    for (int i = 0; rows.size() < (1 << 20); ++i)
        rows += "<w:tr><w:tc><w:p><w:r><w:t>Row " + std::to_string(i) +
                "</w:t></w:r></w:p></w:tc></w:tr>";
    const int megabytes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        PackageWriter writer(out_path());
        auto stream = writer.begin_part("word/document.xml");
        for (int i = 0; i < megabytes; ++i) stream.write(rows);
        stream.close();
        writer.commit();
    }
    state.SetBytesProcessed(state.iterations() * megabytes * static_cast<std::int64_t>(rows.size()));
    ::unlink(out_path().c_str());
}
BENCHMARK(StreamLargePart)->Arg(64)->Unit(benchmark::kMillisecond);

void OpenAndReadAll(benchmark::State& state) {
    for (auto _ : state) {
        auto package = Package::open_file(kTemplate);
        for (const auto& name : package->part_names()) benchmark::DoNotOptimize(package->read(name));
    }
}
BENCHMARK(OpenAndReadAll)->Unit(benchmark::kMillisecond);

}  // namespace
