// The whole report run with the automatic fill: TScribix::Execute over an in-memory dataset of
// 6 fields into a 2-row, 6-column template (the LibreOffice-made one, and the peers' plain
// cells), printed to a folder under TMPDIR (the document saved there, checked, then removed).
// Table mode at 1,000 to 1,000,000 records, each size in its own child process so that peak
// memory (ru_maxrss) is that size's alone; page mode with 1,000 records, one printed document
// each. The progress window runs on the quiet terminal widgetset, as `scribix run --quiet`;
// WidgetsetCost runs 1,000,000 records on the headless and on the Qt widgetset (offscreen), to
// show what the live progress window costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/child_run.h"
#include "bench/saved_rows.h"
#include "bench/temp_folder.h"
#include "platform/db/memdataset.h"
#include "platform/ole/automation.h"
#include "platform/widgetset/headless.h"
#include "platform/widgetset/qt/qt_widgetset.h"
#include "platform/widgetset/terminal.h"
#include "platform/word/server/word_server.h"
#include "report/Scribix.h"

using namespace scribpak;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

const std::string kTemplates = SCRIBPAK_SOURCE_DIR "/bench/templates/";

std::string OutputDir(const std::string& name) {
    fs::path dir = fs::path(bench::temp_folder()) / name;
    fs::create_directories(dir);
    return dir.string();
}

enum class Screen { QuietTerminal, Headless, Qt };

void UseScreen(Screen screen) {
    switch (screen) {
        case Screen::QuietTerminal: {
            TerminalOptions quiet;
            quiet.Quiet = true;
            UseTerminalWidgetset(quiet);
            break;
        }
        case Screen::Headless: UseHeadlessWidgetset(); break;
        case Screen::Qt:
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            UseQtWidgetset();
            break;
    }
}

void UseWord(const std::string& printDir) {
    word::PrintSettings settings;
    settings.mode = word::PrintMode::Folder;
    settings.print_dir = printDir;
    word::register_word_server(settings);
}

// Sales-like records: text in Chinese and ASCII, integers (some 0), prices, dates, notes.
void Fill(TMemDataSet& data, int records) {
    data.AddField(u8"日期", ftString);
    data.AddField(u8"地区", ftString);
    data.AddField(u8"产品", ftString);
    data.AddField(u8"数量", ftInteger);
    data.AddField(u8"单价", ftFloat);
    data.AddField(u8"备注", ftString);
    const char8_t* regions[] = {u8"华东", u8"华北", u8"华南", u8"west"};
    const char8_t* products[] = {u8"笔记本电脑 X1", u8"USB 数据线", u8"Monitor 27\"", u8"键盘 K8"};
    for (int i = 0; i < records; ++i)
        data.AppendRecord({AnsiString::FromAnsiBytes("2026-0" + std::to_string(1 + i % 9) + "-1" +
                                                     std::to_string(i % 10)),
                           regions[i % 4], products[i % 4], i % 17 == 0 ? 0 : i % 120,
                           1.5 + (i % 100) * 10.25,
                           i % 3 ? FieldValue(u8"加急 R&D") : FieldValue()});
    data.Open();
}

double Run(const std::string& templateName, int records, bool perRecord, const std::string& printDir,
           Screen screen) {
    UseWord(printDir);
    UseScreen(screen);
    TMemDataSet data;
    Fill(data, records);
    const auto start = Clock::now();
    {
        TScribix report(nullptr);
        report.setFILEName(AnsiString::FromUtf8(kTemplates + templateName));
        report.setDataset(&data);
        report.setautoprint(true);
        report.settitleauto(true);
        report.setpageperrecord(perRecord);
        report.Execute();
        if (!report.LastFailure().empty()) throw std::runtime_error(report.LastFailure());
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the run printed: one document per record, each of the template's 2 rows, or one document
// with the title row and a row per record.
void Check(const std::string& dir, int records, bool perRecord) {
    std::vector<fs::path> printed;
    for (const auto& entry : fs::directory_iterator(dir)) printed.push_back(entry.path());
    const std::size_t documents = perRecord ? records : 1;
    const int rows = perRecord ? 2 : records + 1;
    bool right = printed.size() == documents;
    for (std::size_t i = 0; right && i < printed.size(); i += perRecord ? 97 : 1)
        right = bench::saved_rows(printed[i].string()).starts.size() == static_cast<std::size_t>(rows);
    if (!right) throw std::runtime_error(dir + " does not hold the documents of " + std::to_string(records) + " records");
}

void Measure(benchmark::State& state, const std::string& templateName, int records, bool perRecord,
             Screen screen = Screen::QuietTerminal) {
    const std::string dir = OutputDir((perRecord ? "pages-" : "table-") + std::to_string(records) + "-" +
                                      std::to_string(static_cast<int>(screen)));
    double total = 0, peak = 0;
    for (auto _ : state) {
        bench::ChildRun run;
        try {
            run = bench::run_in_child("fill of " + std::to_string(records) + " records",
                                      [&] { return Run(templateName, records, perRecord, dir, screen); });
            // In a child as well, so that reading the documents leaves the next child's peak alone.
            bench::run_in_child("check of " + dir, [&] { return Check(dir, records, perRecord), 0.0; });
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        state.SetIterationTime(run.seconds);
        total += run.seconds;
        peak = std::max(peak, run.peak_mb);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    state.counters["us_per_record"] = total * 1e6 / records / static_cast<double>(state.iterations());
    state.counters["peak_MB"] = peak;
}

void TableMode(benchmark::State& state) {
    Measure(state, "table-2x6.docx", static_cast<int>(state.range(0)), false);
}
BENCHMARK(TableMode)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void PlainTableMode(benchmark::State& state) {
    Measure(state, "table-plain-2x6.docx", static_cast<int>(state.range(0)), false);
}
BENCHMARK(PlainTableMode)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void PageMode(benchmark::State& state) { Measure(state, "table-2x6.docx", 1000, true); }
BENCHMARK(PageMode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void WidgetsetCost(benchmark::State& state) {
    Measure(state, "table-2x6.docx", 1000000, false, state.range(0) ? Screen::Qt : Screen::Headless);
    state.SetLabel(state.range(0) ? "qt offscreen" : "headless");
}
BENCHMARK(WidgetsetCost)->ArgName("qt")->Arg(0)->Arg(1)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
