// Zip package costs: making many documents from one template (parts copied without inflating,
// or inflated and deflated again), streaming a large part, opening a real document, and opening it
// as a template (every XML part read and checked once, the main document parsed and indexed).
//
// StreamLargePart writes a main part of table rows like a filled report's, deflated on every core
// the process may use (taskset -c 0,1 shows two); it is saved under TMPDIR and synced, so
// TMPDIR=/dev/shm shows the deflate without the disk.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/temp_folder.h"
#include "platform/word/model/detail/template.h"
#include "platform/word/package/package.h"
#include "tests/support/corpus_dir.h"

namespace {

using scribpak::word::Package;
using scribpak::word::PackageWriter;

const std::string kTemplate = scribpak::testing::corpus_dir() + "/dx-tables.docx";

std::string out_path() { return scribpak::bench::temp_folder() + "/package.docx"; }

void CopyUnchangedParts(benchmark::State& state) {
    auto source = Package::open_file(kTemplate);
    for (auto _ : state) {
        PackageWriter writer(out_path());
        for (const auto& name : source->part_names()) writer.copy_part(*source, name);
        writer.commit();
    }
}
BENCHMARK(CopyUnchangedParts)->Unit(benchmark::kMillisecond);

void InflateAndDeflateParts(benchmark::State& state) {
    auto source = Package::open_file(kTemplate);
    for (auto _ : state) {
        PackageWriter writer(out_path());
        for (const auto& name : source->part_names()) writer.add_part(name, source->read(name));
        writer.commit();
    }
}
BENCHMARK(InflateAndDeflateParts)->Unit(benchmark::kMillisecond);

void StreamLargePart(benchmark::State& state) {
    // A megabyte of rows whose cells vary as a dataset's do; the window of deflate is 32 KiB, so
    // repeating the megabyte compresses no better than new rows would.
    const char* names[] = {"张三 Zhang San", "李四", "王小明 Wang Xiaoming", "Chen Jing 陈静", "OK"};
    std::string rows;
    for (int i = 0; rows.size() < (1 << 20); ++i) {
        rows += "<w:tr>";
        for (const std::string& cell : {std::to_string(i), std::string(names[i % 5]), std::to_string(i * 7919 % 100000) +
                                        "." + std::to_string(i % 100), "2026-" + std::to_string(1 + i % 12) + "-" + std::to_string(1 + i % 28)})
            rows += "<w:tc><w:tcPr><w:tcW w:w=\"1596\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>" + cell +
                    "</w:t></w:r></w:p></w:tc>";
        rows += "</w:tr>";
    }
    const int megabytes = static_cast<int>(state.range(0));
    for (auto _ : state) {
        PackageWriter writer(out_path());
        auto stream = writer.begin_part("word/document.xml");
        for (int i = 0; i < megabytes; ++i) stream.write(rows);
        stream.close();
        writer.commit();
    }
    state.SetBytesProcessed(state.iterations() * megabytes * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(StreamLargePart)->Arg(4)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

void OpenAndReadAll(benchmark::State& state) {
    for (auto _ : state) {
        auto package = Package::open_file(kTemplate);
        for (const auto& name : package->part_names()) benchmark::DoNotOptimize(package->read(name));
    }
}
BENCHMARK(OpenAndReadAll)->Unit(benchmark::kMillisecond);

// The largest documents of the corpus, by their parts' inflated size: mostly XML, mostly images.
const char* const kTemplates[] = {"dx-tables.docx", "dx-Docx4j_GettingStarted.docx",
                                  "dx-Images.docx"};

void OpenTemplate(benchmark::State& state) {
    const std::string path = scribpak::testing::corpus_dir() + "/" + kTemplates[state.range(0)];
    state.SetLabel(kTemplates[state.range(0)]);
    for (auto _ : state) benchmark::DoNotOptimize(scribpak::word::Template::open_file(path));
}
BENCHMARK(OpenTemplate)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
