// Letters merged one document per record: a template of six merge fields (the first also in the
// header, the last in the footer), each letter made, merged with its record and saved, beside
// the same letters saved without merging (a plain per-record run of the same template).
// Documents are saved in a folder under TMPDIR; TMPDIR=/dev/shm leaves the disk out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/temp_folder.h"
#include "platform/word/model/detail/merge.h"
#include "platform/word/model/detail/template.h"
#include "platform/word/model/document.h"
#include "platform/word/model/new_template.h"

namespace {

using namespace scribpak;

const std::vector<std::string> kFields = {"Name", "Street", "City", "Amount", "Due", "Agent"};

const std::string& letter_template() {
    static const std::string path = [] {
        const std::string p = bench::temp_folder() + "/letter.docx";
        word::TemplateLayout layout;
        layout.heading = "Letter";
        layout.merge_fields = kFields;
        word::write_new_template(p, layout);
        return p;
    }();
    return path;
}

word::MergeValues record(int n) {
    word::MergeValues v;
    const std::string id = std::to_string(n);
    v.add("Name", "Customer " + id);
    v.add("Street", id + " Long Road");
    v.add("City", "Wuhan");
    v.add("Amount", std::to_string(n * 7) + ".25");
    v.add("Due", "2027-02-01");
    v.add("Agent", "Agent " + std::to_string(n % 17));
    return v;
}

void letters(benchmark::State& state, bool merge) {
    const auto letter = word::Template::open_file(letter_template());
    const int count = static_cast<int>(state.range(0));
    const std::string folder = bench::temp_folder() + (merge ? "/merged-" : "/plain-");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            word::Document doc(letter);
            if (merge) doc.merge_fields(record(i));
            doc.save(folder + std::to_string(i) + ".docx");
        }
    }
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_letter"] = us / (static_cast<double>(state.iterations()) * count);
}

void PlainPerRecord(benchmark::State& state) { letters(state, false); }
void MergePerRecord(benchmark::State& state) { letters(state, true); }

BENCHMARK(PlainPerRecord)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MergePerRecord)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
