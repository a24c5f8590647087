// The report component's workload on the Word engine, every step a late-bound call as the
// component makes it: a table filled record by record and saved, one document per record, form
// fields written by name, and the cost of one call on a cell's chain.
//
// FillTable runs each iteration in a child process, so its peak memory (peak_MB, the child's
// ru_maxrss) belongs to that record count alone. us_per_record should stay flat across sizes.
// FillPlainTable does the same on the peers' template (plain cells, see compare_peers.py).
// Documents are saved in a folder under TMPDIR, and every save is synced to disk;
// TMPDIR=/dev/shm shows the cost without the disk. The folder goes when the bench ends.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/child_run.h"
#include "bench/saved_rows.h"
#include "bench/temp_folder.h"
#include "platform/ole/automation.h"
#include "platform/word/server/word_server.h"

namespace {

using namespace scribpak;
using Clock = std::chrono::steady_clock;

const std::string kTemplates = SCRIBPAK_SOURCE_DIR "/bench/templates/";

// Microseconds per iteration of a loop that started at start.
double micros_per_iteration(const benchmark::State& state, Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
           static_cast<double>(state.iterations());
}

const std::string& output_dir() { return bench::temp_folder(); }

// A server that never prints: the benches save with SaveAs.
OleVariant start_word() {
    word::PrintSettings settings;
    settings.print_dir = output_dir() + "/printed";
    settings.preview_dir = output_dir() + "/preview";
    return word::word_application(std::make_shared<word::Server>(settings));
}

OleVariant add_document(const OleVariant& app, const std::string& template_name) {
    OleVariant path(AnsiString::FromUtf8(kTemplates + template_name));
    app.OleFunction("Documents").OleProcedure("Add", OleVariant::ByRef(path));
    return app.OleFunction("ActiveDocument");
}

// doc.Tables.Item(1).Cell(row, column).Range.Text = value, arguments by reference.
void write_cell(const OleVariant& doc, int row, int column, OleVariant value) {
    OleVariant table(1), r(row), c(column);
    doc.OleFunction("Tables")
        .OleFunction("Item", OleVariant::ByRef(table))
        .OleFunction("Cell", OleVariant::ByRef(r), OleVariant::ByRef(c))
        .OleFunction("Range")
        .OlePropertySet("Text", OleVariant::ByRef(value));
}

void add_row(const OleVariant& doc) {
    OleVariant table(1);
    doc.OleFunction("Tables").OleFunction("Item", OleVariant::ByRef(table)).OleFunction("Rows").OleProcedure("Add");
}

// Field values of a record, as a dataset hands them over: ANSI text and numbers.
struct Values {
    std::array<AnsiString, 8> names{u8"张三 Zhang San",   u8"李四",           u8"王小明 Wang Xiaoming",
                                    u8"欧阳修",           u8"Chen Jing 陈静", u8"赵敏",
                                    u8"Liu Yang",         u8"孙悦 Sun Yue"};
    std::array<AnsiString, 4> departments{u8"销售部", u8"研发中心 R&D", u8"财务处 Finance", u8"人力资源部"};
    std::array<AnsiString, 4> remarks{u8"第一季度报表，已审核。", u8"pending review / 待复核",
                                      u8"客户要求加急处理，请于本周内完成发货",
                                      u8"OK"};
    AnsiString date = "2026-12-22";
};

void write_record(const OleVariant& doc, const Values& v, int record, int row) {
    write_cell(doc, row, 1, record);
    write_cell(doc, row, 2, v.names[record % v.names.size()]);
    write_cell(doc, row, 3, v.departments[record % v.departments.size()]);
    write_cell(doc, row, 4, 1234.5 + record * 0.01);
    write_cell(doc, row, 5, v.date);
    write_cell(doc, row, 6, v.remarks[record % v.remarks.size()]);
}

// Starts Word, fills one record per row of the 2-row template (each record written into the
// last row, then a row appended), saves to out, quits; returns the seconds it took.
double fill_table(const std::string& template_name, int records, const std::string& out_path) {
    auto start = Clock::now();
    OleVariant app = start_word();
    OleVariant doc = add_document(app, template_name);
    Values values;
    for (int record = 0; record < records; ++record) {
        write_record(doc, values, record, record + 2);
        add_row(doc);
    }
    OleVariant out(AnsiString::FromUtf8(out_path));
    doc.OleProcedure("SaveAs", OleVariant::ByRef(out));
    app.OleProcedure("Quit", false);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A saved fill has the template's 2 rows and one per record, the last record in the row before
// the last.
void check_fill(const std::string& path, int records) {
    const bench::SavedRows rows = bench::saved_rows(path);
    const std::size_t n = rows.starts.size();
    const std::string last = "<w:t>" + std::to_string(records - 1) + "</w:t>";
    if (n != static_cast<std::size_t>(records) + 2 || rows.xml.find(last, rows.starts[n - 2]) > rows.starts[n - 1])
        throw std::runtime_error(path + " does not hold the " + std::to_string(records) + " records written");
}

void measure_fill(benchmark::State& state, const std::string& template_name) {
    const int records = static_cast<int>(state.range(0));
    const std::string out = output_dir() + "/table-" + std::to_string(records) + ".docx";
    double total = 0, peak = 0;
    for (auto _ : state) {
        bench::ChildRun run;
        try {
            run = bench::run_in_child("fill of " + std::to_string(records) + " records",
                                      [&] { return fill_table(template_name, records, out); });
            // In a child as well, so that reading the document leaves the next child's peak alone.
            bench::run_in_child("check of " + out, [&] { return check_fill(out, records), 0.0; });
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        std::filesystem::remove(out);
        state.SetIterationTime(run.seconds);
        total += run.seconds;
        peak = std::max(peak, run.peak_mb);
    }
    state.counters["us_per_record"] = total * 1e6 / records / static_cast<double>(state.iterations());
    state.counters["peak_MB"] = peak;
}

void FillTable(benchmark::State& state) { measure_fill(state, "table-2x6.docx"); }
BENCHMARK(FillTable)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

void FillPlainTable(benchmark::State& state) { measure_fill(state, "table-plain-2x6.docx"); }
BENCHMARK(FillPlainTable)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

// The page layout: one document per record, each saved and closed.
void DocumentPerRecord(benchmark::State& state) {
    constexpr int kDocuments = 1000;
    OleVariant app = start_word();
    Values values;
    auto start = Clock::now();
    for (auto _ : state) {
        for (int record = 0; record < kDocuments; ++record) {
            OleVariant doc = add_document(app, "table-2x6.docx");
            write_record(doc, values, record, 2);
            OleVariant out(AnsiString::FromUtf8(output_dir() + "/doc-" + std::to_string(record) + ".docx"));
            doc.OleProcedure("SaveAs", OleVariant::ByRef(out));
            doc.OleProcedure("Close", false);
        }
    }
    state.counters["us_per_document"] = micros_per_iteration(state, start) / kDocuments;
    app.OleProcedure("Quit", false);
}
BENCHMARK(DocumentPerRecord)->Unit(benchmark::kMillisecond);

// Each write as the component makes it: count the fields, read every field's name, then write
// the field of the wanted name.
void FormFieldByName(benchmark::State& state) {
    OleVariant app = start_word();
    OleVariant doc = add_document(app, "fields-200.docx");
    AnsiString text(u8"二〇二六年十二月 report 2026");
    int writes = 0;
    auto start = Clock::now();
    for (auto _ : state) {
        int count = static_cast<int>(doc.OleFunction("FormFields").OleFunction("Count").AsInteger());
        int pick = writes++ % count + 1;
        AnsiString wanted;
        for (int i = 1; i <= count; ++i) {
            AnsiString name = doc.OleFunction("FormFields").OleFunction("Item", i).OleFunction("Name").AsAnsiString();
            if (i == pick) wanted = name;
        }
        OleVariant name(wanted), value(text);
        doc.OleFunction("FormFields").OleFunction("Item", OleVariant::ByRef(name))
            .OlePropertySet("Result", OleVariant::ByRef(value));
    }
    state.counters["us_per_write"] = micros_per_iteration(state, start);
    app.OleProcedure("Quit", false);
}
BENCHMARK(FormFieldByName)->Unit(benchmark::kMicrosecond);

// One cell write is five late-bound calls: Tables, Item, Cell, Range, Text.
void CellRangeTextChain(benchmark::State& state) {
    OleVariant app = start_word();
    OleVariant doc = add_document(app, "table-2x6.docx");
    AnsiString value(u8"张三 Zhang San");
    int column = 0;
    auto start = Clock::now();
    for (auto _ : state) write_cell(doc, 2, column++ % 6 + 1, value);
    state.counters["ns_per_call"] = micros_per_iteration(state, start) * 1000 / 5;
    app.OleProcedure("Quit", false);
}
BENCHMARK(CellRangeTextChain);

}  // namespace
