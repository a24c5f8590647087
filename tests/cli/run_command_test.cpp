// scribix run, end to end on the bundled example and on small data made here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/word/document.h"
#include "platform/word/process.h"
#include "tests/cli/scribix_child.h"
#include "tests/support/temp_dir.h"

namespace {

using scribpak::testing::ScribixChild;
using scribpak::testing::TempDir;
using scribpak::word::Document;
using scribpak::word::ProcessResult;
using scribpak::word::run_process;

const std::string kExample = SCRIBPAK_SOURCE_DIR "/examples/sales/";
const std::string kReport = SCRIBPAK_SOURCE_DIR "/tests/fixtures/report.docx";

ProcessResult scribix(std::vector<std::string> args) {
    args.insert(args.begin(), "run");
    return run_process(SCRIBIX_PATH, args);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(RunCommand, BundledReportInTableMode) {
    TempDir dir;
    ProcessResult r = scribix({kExample + "sales.dfm", "--out", dir.file("out"), "--field", "rq=2026-12-22", "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(Lines(r.out), std::vector<std::string>{dir.file("out") + "/0001-Document1.docx"});
    auto doc = Document::open(dir.file("out") + "/0001-Document1.docx");
    EXPECT_EQ(doc->row_count(1), 1 + 300);
    EXPECT_EQ(doc->cell_text(1, 1, 2), "地区");  // titles from the field names
    EXPECT_EQ(doc->field_result(1), "2026-12-22");
}

TEST(RunCommand, PathsInAReportAreTakenFromItsFolder) {
    TempDir dir;
    for (const char* f : {"sales.dfm", "sales.docx", "sales.db"})
        std::filesystem::copy_file(kExample + f, dir.file(f));
    const std::string relative = std::filesystem::relative(dir.file("sales.dfm")).string();
    ProcessResult r = scribix({relative, "--out", dir.file("out"), "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Document::open(dir.file("out") + "/0001-Document1.docx")->row_count(1), 1 + 300);
}

// The report's components on a form, as a designer saves it: a TForm, or the application's own
// form class, with the form's own properties and a handler whose code is not here.
TEST(RunCommand, AReportOnAForm) {
    TempDir dir;
    for (const char* f : {"sales.docx", "sales.db"}) std::filesystem::copy_file(kExample + f, dir.file(f));
    for (const std::string className : {"TForm", "TForm1"}) {
        WriteFile(dir.file("form.dfm"), "object Form1: " + className + "\n"
                                        "  Left = 192\n  Top = 107\n  Caption = 'Sales'\n  ClientHeight = 300\n"
                                        "  OldCreateOrder = False\n  OnCreate = FormCreate\n  PixelsPerInch = 96\n"
                                        "  object Report: TScribix\n    autoprint = True\n    FILEName = 'sales.docx'\n"
                                        "    Dataset = Sales\n  end\n"
                                        "  object Sales: TSQLiteQuery\n    DatabaseName = 'sales.db'\n"
                                        "    SQL = 'select * from sales'\n  end\nend\n");
        ProcessResult r = scribix({dir.file("form.dfm"), "--out", dir.file(className), "--quiet"});
        ASSERT_EQ(r.exit_code, 0) << className << ": " << r.err;
        EXPECT_EQ(Document::open(dir.file(className) + "/0001-Document1.docx")->row_count(1), 1 + 300);
    }
}

TEST(RunCommand, PerRecordFromCsvWithMergedFields) {
    TempDir dir;
    WriteFile(dir.file("data.csv"), "Title,region,qty\n\"Q1, east\",华东,0\nQ2,\"multi\nline\",7\n");
    ProcessResult r = scribix({"--template", kReport, "--csv", dir.file("data.csv"), "--per-record",
                               "--merge-fields", "--field", "rq=today", "--out", dir.file("out"), "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(Lines(r.out).size(), 2u);
    auto first = Document::open(dir.file("out") + "/0001-Document1.docx");
    auto second = Document::open(dir.file("out") + "/0002-Document2.docx");
    EXPECT_EQ(first->field_result(2), "Q1, east");
    EXPECT_EQ(second->field_result(2), "Q2");
    EXPECT_EQ(first->field_result(1), "today");
    EXPECT_EQ(first->cell_text(1, 2, 2), "华东");
    EXPECT_EQ(first->cell_text(1, 2, 3), "0");  // "0" is written in per-record mode
    EXPECT_EQ(second->cell_text(1, 2, 2), "multi\rline");
}

TEST(RunCommand, SqliteParametersAreBoundAndTitlesWritten) {
    TempDir dir;
    ProcessResult r = scribix({"--template", kExample + "sales.docx", "--db", kExample + "sales.db", "--sql",
                               "select * from sales where 地区 = :r", "--param", "r=华东' or '1'='1",
                               "--titles", "--out", dir.file("out"), "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto doc = Document::open(dir.file("out") + "/0001-Document1.docx");
    EXPECT_EQ(doc->row_count(1), 2);  // no sale matches the whole text: one empty data row
    EXPECT_EQ(doc->cell_text(1, 1, 1), "日期");
}

TEST(RunCommand, ExitCodesAndReasons) {
    TempDir dir;
    const std::string out = dir.file("out");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string said;  // part of standard error
    };
    const std::vector<Case> cases = {
        {{}, 2, "usage: scribix run"},
        {{"--template", kReport}, 2, "needs one source"},
        {{"--template", kReport, "--csv", "x.csv", "--table", "0"}, 2, "--table"},
        {{"--template", kReport, "--db", "x.db"}, 2, "need --sql"},
        {{"--template", kReport, "--csv", "x.csv", "--merge-fields"}, 2, "--per-record"},
        {{"--template", dir.file("none.docx"), "--csv", kExample + "make_example.py", "--out", out}, 1,
         "template not found"},
        {{"--template", kReport, "--db", dir.file("none.db"), "--sql", "select 1", "--out", out}, 1,
         "none.db"},
        {{"--template", kReport, "--db", kExample + "sales.db", "--sql", "select nope from sales", "--out", out},
         1, "no such column"},
        {{"--template", kReport, "--db", kExample + "sales.db", "--sql", "select * from sales", "--table", "5",
          "--out", out, "--quiet"},
         1, "5"},
        {{"--template", kReport, "--db", kExample + "sales.db", "--sql", "select 1", "--out", "/proc/x/out"},
         1, "/proc/x/out"},
    };
    for (const Case& c : cases) {
        ProcessResult r = scribix(c.args);
        EXPECT_EQ(r.exit_code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << "expected '" << c.said << "' in: " << r.err;
    }
}

// Ctrl-C during a long fill cancels it at the next record: exit 3, the document kept and listed.
TEST(RunCommand, InterruptCancelsAndKeepsTheDocument) {
    TempDir dir;
    {
        std::ofstream csv(dir.file("big.csv"));
        csv << "a,b,c\n";
        for (int i = 0; i < 200000; ++i) csv << i << ",x" << i << ",y\n";
    }
    ScribixChild child({"run", "--template", kReport, "--csv", dir.file("big.csv"), "--out", dir.file("out")});
    child.ReadErrorUntil("10%");  // the first progress line: the fill runs
    child.Signal(SIGINT);
    ASSERT_EQ(child.Wait(), 3) << child.Error();
    const std::string& err = child.Error();
    const std::string& out = child.Output();
    EXPECT_NE(err.find("cancelled"), std::string::npos) << err;
    ASSERT_EQ(Lines(out), std::vector<std::string>{dir.file("out") + "/0001-Document1.docx"});
    auto doc = Document::open(dir.file("out") + "/0001-Document1.docx");
    EXPECT_GT(doc->row_count(1), 2);
    EXPECT_LT(doc->row_count(1), 200001);
}

}  // namespace
