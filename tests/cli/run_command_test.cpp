// scribix run, end to end on the bundled example and on small data made here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/stop_signals.h"
#include "platform/word/model/document.h"
#include "platform/word/package/package.h"
#include "platform/word/programs/detail/process.h"
#include "platform/word/programs/libreoffice.h"
#include "tests/cli/output_lines.h"
#include "tests/cli/scribix_child.h"
#include "tests/cli/scribix_program.h"
#include "tests/db/pg_server.h"
#include "tests/support/temp_dir.h"
#include "tests/word/fake_program.h"

namespace {

using scribpak::testing::kReport;
using scribpak::testing::scribix_run;
using scribpak::testing::Lines;
using scribpak::SignalName;
using scribpak::testing::ScribixChild;
using scribpak::testing::TempDir;
using scribpak::word::Document;
using scribpak::word::ProcessResult;
using scribpak::word::run_process;
using scribpak::word::testing::ScopedEnv;

const std::string kExample = SCRIBPAK_SOURCE_DIR "/examples/sales/";

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(RunCommand, BundledReportInTableMode) {
    TempDir dir;
    ProcessResult r = scribix_run({kExample + "sales.dfm", "--out", dir.file("out"), "--field", "rq=2026-12-22", "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(Lines(r.out), std::vector<std::string>{dir.file("out") + "/0001-Document1.docx"});
    auto doc = Document::open(dir.file("out") + "/0001-Document1.docx");
    EXPECT_EQ(doc->row_count(1), 1 + 300);
    EXPECT_EQ(doc->cell_text(1, 1, 2), "地区");  // titles from the field names
    EXPECT_EQ(doc->field_result(1), "2026-12-22");
}

// The bundled report is laid out as a report: its title row repeats on every page, no row splits
// across pages, the columns are as wide as their content and the numbers right-aligned, and the
// sales come in date order. Read from the document's table, and from its PDF where LibreOffice
// is installed.
TEST(RunCommand, BundledReportReadsAsAReport) {
    TempDir dir;
    const bool pdf = scribpak::word::libreoffice::available();
    std::vector<std::string> args = {kExample + "sales.dfm", "--out", dir.file("out"), "--quiet"};
    if (pdf) args.push_back("--pdf");
    ProcessResult r = scribix_run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string docx = dir.file("out") + "/0001-Document1.docx";
    const std::string xml = scribpak::word::Package::open_file(docx)->read("word/document.xml");
    std::vector<std::string> rows;
    for (std::size_t at = 0; (at = xml.find("<w:tr>", at)) != std::string::npos; ++at)
        rows.push_back(xml.substr(at, xml.find("</w:tr>", at) - at));
    ASSERT_EQ(rows.size(), 301u);
    EXPECT_NE(rows[0].find("<w:tblHeader"), std::string::npos);
    for (const std::string& row : rows)
        EXPECT_NE(row.find("<w:cantSplit"), std::string::npos) << row;
    // 日期 wider than 地区, and 数量, 单价 (columns 4 and 5) right-aligned.
    std::vector<int> grid;
    for (std::size_t at = 0; (at = xml.find("<w:gridCol w:w=\"", at)) != std::string::npos; ++at)
        grid.push_back(std::stoi(xml.substr(at + 16)));
    ASSERT_EQ(grid.size(), 6u);
    EXPECT_GT(grid[0], grid[1]);
    EXPECT_GT(grid[2], grid[1]);
    auto doc = Document::open(docx);
    std::string previous;
    for (int row = 2; row <= 301; ++row) {
        EXPECT_LE(previous, doc->cell_text(1, row, 1)) << "row " << row;
        previous = doc->cell_text(1, row, 1);
    }
    std::size_t right = 0;
    for (std::size_t at = 0;
         (at = rows[5].find("<w:jc w:val=\"right\"/>", at)) != std::string::npos; ++at)
        ++right;
    EXPECT_EQ(right, 2u) << rows[5];
    if (!pdf) GTEST_SKIP() << "LibreOffice is not installed: the PDF's layout is not checked";

    // Each page starts with the title row and holds whole rows only: every other line of the
    // table is a sale, dated.
    ProcessResult text =
        run_process("pdftotext", {"-layout", dir.file("out") + "/0001-Document1.pdf", "-"});
    ASSERT_EQ(text.exit_code, 0) << text.err;
    std::size_t pages = 0, sales = 0;
    for (std::size_t start = 0; start < text.out.size();) {
        const std::size_t end = std::min(text.out.find('\f', start), text.out.size());
        const std::string page = text.out.substr(start, end - start);
        start = end + 1;
        if (page.find_first_not_of(" \n") == std::string::npos) continue;
        ++pages;
        const std::size_t titles = page.find("备注");  // only the title row holds it
        ASSERT_NE(titles, std::string::npos) << "page " << pages << " has no title row: " << page;
        std::size_t at = page.find('\n', titles) + 1;
        for (std::size_t next; at < page.size(); at = next + 1) {
            next = std::min(page.find('\n', at), page.size());
            const std::string line = page.substr(at, next - at);
            if (line.find_first_not_of(' ') == std::string::npos) continue;
            EXPECT_TRUE(line.size() > 10 && line.substr(0, 5) == "2026-" && line[10] == ' ')
                << "page " << pages << ": " << line;
            ++sales;
        }
    }
    EXPECT_GT(pages, 1u);
    EXPECT_EQ(sales, 300u);
}

TEST(RunCommand, PathsInAReportAreTakenFromItsFolder) {
    TempDir dir;
    for (const char* f : {"sales.dfm", "sales.docx", "sales.db"})
        std::filesystem::copy_file(kExample + f, dir.file(f));
    const std::string relative = std::filesystem::relative(dir.file("sales.dfm")).string();
    ProcessResult r = scribix_run({relative, "--out", dir.file("out"), "--quiet"});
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
        ProcessResult r = scribix_run({dir.file("form.dfm"), "--out", dir.file(className), "--quiet"});
        ASSERT_EQ(r.exit_code, 0) << className << ": " << r.err;
        EXPECT_EQ(Document::open(dir.file(className) + "/0001-Document1.docx")->row_count(1), 1 + 300);
    }
}

TEST(RunCommand, PerRecordFromCsvWithMergedFields) {
    TempDir dir;
    WriteFile(dir.file("data.csv"), "Title,region,qty\n\"Q1, east\",华东,0\nQ2,\"multi\nline\",7\n");
    ProcessResult r = scribix_run({"--template", kReport, "--csv", dir.file("data.csv"), "--per-record",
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
    ProcessResult r = scribix_run({"--template", kExample + "sales.docx", "--db", kExample + "sales.db", "--sql",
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
        {{"--template", dir.file("none.docx"), "--csv", kExample + "make_example.py", "--out", out},
         1,
         "template not found"},
        {{"--template", kReport, "--db", dir.file("none.db"), "--sql", "select 1", "--out", out},
         1,
         "none.db"},
        {{"--template", kReport, "--db", kExample + "sales.db", "--sql", "select nope from sales",
          "--out", out},
         1,
         "no such column"},
        {{"--template", kReport, "--db", kExample + "sales.db", "--sql", "select * from sales",
          "--table", "5", "--out", out, "--quiet"},
         1,
         "您没有安装Microsoft word！\nscribix run: reason: Tables.Item: the document has no table "
         "5 (it has 2)\n"},
        {{"--template", kReport, "--db", kExample + "sales.db", "--sql", "select 1", "--out",
          "/proc/x/out"},
         1,
         "/proc/x/out"},
    };
    for (const Case& c : cases) {
        ProcessResult r = scribix_run(c.args);
        EXPECT_EQ(r.exit_code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << "expected '" << c.said << "' in: " << r.err;
    }
}

// Failures of the source name it as the user gave it and say what to do about them; a --param
// that the SQL does not use is one warning.
TEST(RunCommand, SourceFailuresGiveAdvice) {
    TempDir dir;
    WriteFile(dir.file("gbk.csv"), "a,b\n\xb1\xe0,x\n");
    const std::string db = kExample + "sales.db";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;  // the whole of standard error
    };
    const std::vector<Case> cases = {
        {{"--csv", dir.file("gbk.csv")},
         1,
         "scribix run: cannot read --csv " + dir.file("gbk.csv") +
             ", line 2: it holds bytes that are not valid UTF-8; for a file in another encoding, "
             "name it with "
             "--encoding (GBK, GB18030, BIG5...)\n"},
        {{"--csv", dir.file("gbk.csv"), "--encoding", "GBK"}, 0, ""},
        {{"--db", db, "--sql", "select 地区 from sales where 地区 = :region"},
         1,
         "scribix run: cannot open --db " + db +
             ": parameter 'region' has no value: give it with --param "
             "region=VALUE\n"},
        {{"--db", db, "--sql", "select 地区 from sales limit 1", "--param", "a=1", "--param",
          "b=2"},
         0,
         "scribix run: warning: --param a, --param b: the SQL has no such parameters; not used\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--template", kReport, "--quiet", "-o",
                                         dir.file("out.docx")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult r = scribix_run(args);
        EXPECT_EQ(r.exit_code, c.code) << r.err;
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(RunCommand, MissingTemplateShowsTheComponentsMessageThenTheReason) {
    TempDir dir;
    ProcessResult r = scribix_run({"--template", dir.file("none.docx"), "--csv", kExample + "make_example.py",
                               "--out", dir.file("out")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(Lines(r.err), (std::vector<std::string>{"请输入正确的模板文件！",
                                                      "scribix run: reason: template not found: " +
                                                          dir.file("none.docx")}));
}

// A SCRIBPAK_* value the variable does not take is bad usage, told with the variable's values.
TEST(RunCommand, BadSettingsAreBadUsage) {
    TempDir dir;
    WriteFile(dir.file("a-file"), "x");
    const struct {
        std::vector<std::string> env;
        std::string said;
    } cases[] = {
        {{"SCRIBPAK_PRINT=bogus"}, "SCRIBPAK_PRINT is \"bogus\"; it takes folder, printer or memory"},
        {{"SCRIBPAK_PRINT_PDF=yes"}, "SCRIBPAK_PRINT_PDF is \"yes\"; it takes 0 or 1"},
        {{"SCRIBPAK_PRINT_DIR=" + dir.file("a-file")}, "SCRIBPAK_PRINT_DIR is"},
        {{"SCRIBPAK_PREVIEW_DIR=" + dir.file("a-file")}, "SCRIBPAK_PREVIEW_DIR is"},
        {{"SCRIBPAK_PRINTER=front desk"}, "SCRIBPAK_PRINTER is \"front desk\"; it takes a CUPS printer name"},
        {{"SCRIBPAK_VIEWER=/no/such/viewer"}, "SCRIBPAK_VIEWER is \"/no/such/viewer\"; it takes a program"},
        {{"SCRIBPAK_PRINT_PDF=1", "SCRIBPAK_SOFFICE=/no/such/soffice"}, "SCRIBPAK_SOFFICE is \"/no/such/soffice\""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.env;
        args.insert(args.end(), {SCRIBIX_PATH, "run", "--template", kReport, "--db", kExample + "sales.db", "--sql",
                                 "select 1", "--out", dir.file("out")});
        ProcessResult r = run_process("env", args);
        EXPECT_EQ(r.exit_code, 2) << c.env[0] << ": " << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << "expected '" << c.said << "' in: " << r.err;
    }
}

// SCRIBPAK_PRINT_DIR is the output folder when --out is not given; --out wins over it.
TEST(RunCommand, PrintDirIsTheOutputFolderWithoutOut) {
    TempDir dir;
    const std::vector<std::string> run = {SCRIBIX_PATH, "run",      "--template",
                                          kReport,      "--db",     kExample + "sales.db",
                                          "--sql",      "select 1", "--quiet"};
    std::vector<std::string> args = {"--chdir=" + dir.path(),
                                     "SCRIBPAK_PRINT_DIR=" + dir.file("printed")};
    args.insert(args.end(), run.begin(), run.end());
    ProcessResult r = run_process("env", args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Lines(r.out), std::vector<std::string>{dir.file("printed") + "/0001-Document1.docx"});
    args.insert(args.end(), {"--out", dir.file("given")});
    r = run_process("env", args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Lines(r.out), std::vector<std::string>{dir.file("given") + "/0001-Document1.docx"});
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
}

// A CSV on standard input, with a record shorter than the header: read with empty values and
// counted in one warning, with the warnings about options that write nothing.
TEST(RunCommand, CsvFromStandardInputShortRecordsAndWarnings) {
    TempDir dir;
    ScribixChild child({"run", "--template", kReport, "--csv", "-", "--field", "rq=x", "--field", "nope=1",
                        "--out", dir.file("out"), "--quiet"});
    child.Answer("a,b,c,d,e\n1,2,3\n4,5,6,7,8\n9\n");
    ASSERT_EQ(child.Wait(), 0) << child.Error();
    EXPECT_EQ(Lines(child.Error()),
              (std::vector<std::string>{
                  "scribix run: warning: no form field is named 'nope'; --field nope is not written",
                  "scribix run: warning: table 1 has 3 columns and the dataset 5 fields; these are not written: d, e",
                  "scribix run: warning: 2 records of standard input have fewer fields than the header (the first "
                  "on line 2); the missing values are empty"}));
    auto doc = Document::open(dir.file("out") + "/0001-Document1.docx");
    EXPECT_EQ(doc->row_count(1), 4);
    EXPECT_EQ(doc->cell_text(1, 2, 3), "3");
    EXPECT_EQ(doc->cell_text(1, 4, 1), "9");
    EXPECT_EQ(doc->cell_text(1, 4, 2), "");

    // A longer record stays an error naming its line; no temporary copy of the input is left.
    std::filesystem::create_directory(dir.file("tmp"));
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string saved = tmpdir ? tmpdir : "";
    setenv("TMPDIR", dir.file("tmp").c_str(), 1);
    ScribixChild longer({"run", "--template", kReport, "--csv", "-", "--out", dir.file("out2"), "--quiet"});
    if (tmpdir) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
    longer.Answer("a,b\n1,2\n3,4,5\n");
    EXPECT_EQ(longer.Wait(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp")));
    EXPECT_NE(longer.Error().find("--csv -, line 3: it has 3 fields where the header has 2"),
              std::string::npos)
        << longer.Error();
}

TEST(RunCommand, MergeFieldsMatchingNoFormFieldWarns) {
    TempDir dir;
    WriteFile(dir.file("data.csv"), "x,y\n1,2\n");
    ProcessResult r = scribix_run({"--template", kReport, "--csv", dir.file("data.csv"), "--per-record", "--merge-fields",
                               "--out", dir.file("out"), "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err,
              "scribix run: warning: --merge-fields: no form field or merge field is named as a "
              "dataset field\n");
}

// PostgreSQL through libpq's PG* variables (--pg ""), timestamptz in the zone of TZ.
TEST(RunCommand, PostgresFromTheEnvironmentInTheLocalZone) {
    scribpak::testing::PgServer server;
    if (!server.SkipReason().empty()) GTEST_SKIP() << server.SkipReason();
    ASSERT_EQ(server.Failure(), "");
    ASSERT_EQ(server.Execute("CREATE TABLE t (at timestamptz, name text);"
                             "INSERT INTO t VALUES ('2026-01-01 10:00+08', '上海');"),
              "");
    TempDir dir;
    ProcessResult r = run_process("env", {"TZ=Asia/Shanghai", "PGHOST=" + server.SocketDir(), "PGUSER=postgres",
                                          "PGDATABASE=postgres", SCRIBIX_PATH, "run", "--template", kReport, "--pg", "",
                                          "--sql", "select at, name from t", "--out", dir.file("out"), "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto doc = Document::open(dir.file("out") + "/0001-Document1.docx");
    EXPECT_EQ(doc->cell_text(1, 2, 1), "2026-01-01 10:00:00");
    EXPECT_EQ(doc->cell_text(1, 2, 2), "上海");
}

void WriteRecords(const std::string& path, int count) {
    std::ofstream csv(path);
    csv << "a,b,c\n";
    for (int i = 0; i < count; ++i) csv << i << ",x" << i << ",y\n";
}

// Two runs started together into one folder: every document of each is on disk, and each lists
// exactly its own.
TEST(RunCommand, ConcurrentRunsIntoOneFolderKeepEveryDocument) {
    TempDir dir;
    WriteRecords(dir.file("data.csv"), 150);
    const std::vector<std::string> args = {"run", "--template", kReport, "--csv", dir.file("data.csv"),
                                           "--per-record", "--out", dir.file("out"), "--quiet"};
    ScribixChild first(args), second(args);
    ASSERT_EQ(first.Wait(), 0) << first.Error();
    ASSERT_EQ(second.Wait(), 0) << second.Error();
    std::set<std::string> listed;
    for (const ScribixChild* run : {&first, &second}) {
        const auto lines = Lines(run->Output());
        EXPECT_EQ(lines.size(), 150u);
        listed.insert(lines.begin(), lines.end());
    }
    EXPECT_EQ(listed.size(), 300u);
    std::set<std::string> on_disk;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("out"))) on_disk.insert(e.path().string());
    EXPECT_EQ(on_disk, listed);
}

// Each run lists what it wrote, also files of the same name an earlier run wrote, and says that
// it replaced them.
TEST(RunCommand, PreviewListsItsFilesEveryRun) {
    TempDir dir;
    WriteRecords(dir.file("data.csv"), 2);
    const std::string file = dir.file("out") + "/preview/Document1.docx";
    for (int run = 0; run < 2; ++run) {
        ProcessResult r = scribix_run({"--template", kReport, "--csv", dir.file("data.csv"), "--preview",
                                   "--out", dir.file("out"), "--quiet"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(Lines(r.out), std::vector<std::string>{file});
        EXPECT_EQ(r.err, run == 0 ? ""
                                  : "scribix run: warning: the preview replaces the earlier " +
                                        file + "\n");
    }
}

// Documents are listed in print order, whatever their names; a source with no records warns.
TEST(RunCommand, ListedInPrintOrderAndNoRecordsWarns) {
    TempDir dir;
    WriteFile(dir.file("ids.csv"), "id,b\n9990,x\n999,y\n1,z\n");
    ProcessResult r =
        scribix_run({"--template", kReport, "--csv", dir.file("ids.csv"), "--per-record", "--name",
                     "{id}", "--out", dir.file("out"), "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Lines(r.out),
              (std::vector<std::string>{dir.file("out/9990.docx"), dir.file("out/999.docx"),
                                        dir.file("out/1.docx")}));
    WriteFile(dir.file("header.csv"), "a,b,c\n");
    r = scribix_run({"--template", kReport, "--csv", dir.file("header.csv"), "--out",
                     dir.file("out"), "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "scribix run: warning: --csv " + dir.file("header.csv") +
                         " has no records; the documents hold none\n");
}

// --pdf (or SCRIBPAK_PRINT_PDF=1) with a LibreOffice that fails: exit 1 with the reason, the
// documents listed. A batch that fails during the fill (the 50th document) ends it with the
// component's message; the last batch fails after it.
TEST(RunCommand, PdfThatCannotBeMadeFailsTheRun) {
    TempDir dir;
    WriteRecords(dir.file("data.csv"), 60);
    WriteRecords(dir.file("few.csv"), 3);
    ScopedEnv soffice("SCRIBPAK_SOFFICE", "/bin/false");
    struct Case {
        bool by_flag;
        std::string csv;
        std::size_t listed;
        bool component_message;
    };
    for (const Case& c : {Case{true, "data.csv", 50, true}, Case{false, "few.csv", 3, false}}) {
        ScopedEnv pdf("SCRIBPAK_PRINT_PDF", c.by_flag ? "0" : "1");
        const std::string out = dir.file(c.csv + ".out");
        std::vector<std::string> args = {"--template", kReport, "--csv", dir.file(c.csv), "--per-record",
                                         "--out", out, "--quiet"};
        if (c.by_flag) args.push_back("--pdf");
        ProcessResult r = scribix_run(args);
        EXPECT_EQ(r.exit_code, 1) << r.err;
        const std::string reason = c.component_message ? "scribix run: reason: " : "scribix run: ";
        EXPECT_NE(r.err.find(reason + "LibreOffice could not convert " + out +
                             "/0001-Document1.docx to pdf"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("您没有安装Microsoft word！") != std::string::npos, c.component_message) << r.err;
        EXPECT_EQ(Lines(r.out).size(), c.listed) << r.out;
    }
}

TEST(RunCommand, PdfsOfEveryDocumentAreListed) {
    if (!scribpak::word::libreoffice::available()) GTEST_SKIP() << "LibreOffice is not installed";
    TempDir dir;
    WriteRecords(dir.file("data.csv"), 2);
    // A relative --out: documents and PDFs are listed alike, each PDF after its document.
    ProcessResult r = run_process("env", {"--chdir=" + dir.path(), SCRIBIX_PATH, "run", "--template", kReport, "--csv",
                                          "data.csv", "--per-record", "--pdf", "--out", "out", "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"out/0001-Document1.docx", "out/0001-Document1.pdf",
                                                      "out/0002-Document2.docx", "out/0002-Document2.pdf"}));
}

// Ctrl-C during a long fill cancels it at the next record: exit 3, the document kept and listed.
TEST(RunCommand, InterruptCancelsAndKeepsTheDocument) {
    TempDir dir;
    WriteRecords(dir.file("big.csv"), 200000);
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

// Names in folder starting with prefix.
std::vector<std::string> Starting(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().filename().string().rfind(prefix, 0) == 0) names.push_back(e.path().filename().string());
    return names;
}

// Waits (up to five minutes: sanitizer builds are slow) until folder holds a name with prefix.
void WaitFor(const std::string& folder, const std::string& prefix) {
    for (int i = 0; i < 300000 && Starting(folder, prefix).empty(); ++i) usleep(1000);
}

// Waits until process pid has a file open in folder (one still unnamed shows as "#inode").
void WaitForOpenFile(pid_t pid, const std::string& folder) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (int i = 0; i < 300000; ++i, usleep(1000)) {
        std::error_code ec;
        for (const auto& fd : std::filesystem::directory_iterator(fds, ec)) {
            const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
            if (target.rfind(folder + "/", 0) == 0) return;
        }
    }
}

// A signal that ends the run while the document is being saved leaves no temporary file.
TEST(RunCommand, SignalDuringASaveLeavesNoTemporaryFile) {
    TempDir dir;
    WriteRecords(dir.file("big.csv"), 20000);  // a save that lasts a while
    // SIGTERM as SIGHUP; SIGINT through the terminal's catcher: the fill is over, nothing to cancel.
    for (int signal : {SIGTERM, SIGINT}) {
        const std::string out = dir.file("out" + std::to_string(signal));
        ScribixChild child({"run", "--template", kReport, "--csv", dir.file("big.csv"), "--out", out, "--quiet"});
        WaitForOpenFile(child.Pid(), out);  // the save under way, before it takes its name
        child.Signal(signal);
        EXPECT_EQ(child.Wait(), -1) << child.Error();
        EXPECT_EQ(Starting(out, "."), std::vector<std::string>{}) << SignalName(signal);
        EXPECT_EQ(Starting(out, "0001-"), std::vector<std::string>{});  // it was stopped half-way
    }
}

// Ctrl-C or SIGTERM while LibreOffice converts a batch: LibreOffice is stopped, its folders
// are removed, the documents written are listed; Ctrl-C exits 3, SIGTERM ends the run as it does.
TEST(RunCommand, SignalDuringAConversionStopsLibreOfficeAndCleansUp) {
    if (!scribpak::word::libreoffice::available()) GTEST_SKIP() << "LibreOffice is not installed";
    TempDir dir;
    WriteRecords(dir.file("data.csv"), 60);  // the first batch of PDFs is made at record 50
    for (int signal : {SIGINT, SIGTERM}) {
        const std::string out = dir.file("out" + std::to_string(signal));
        const std::string tmp = dir.file("tmp" + std::to_string(signal));
        std::filesystem::create_directory(tmp);
        ScopedEnv tmpdir("TMPDIR", tmp);
        ScribixChild child({"run", "--template", kReport, "--csv", dir.file("data.csv"), "--per-record", "--pdf",
                            "--out", out, "--quiet"});
        WaitFor(out, ".scribpak-convert-");
        WaitFor(tmp, "scribpak-soffice-");
        usleep(300000);  // LibreOffice has started
        child.Signal(signal);
        EXPECT_EQ(child.Wait(), signal == SIGINT ? 3 : -1) << child.Error();
        EXPECT_NE(child.Error().find("stopped by " + SignalName(signal)), std::string::npos) << child.Error();
        EXPECT_EQ(Lines(child.Output()).size(), 50u);
        EXPECT_EQ(Starting(out, "."), std::vector<std::string>{});
        EXPECT_EQ(Starting(tmp, ""), std::vector<std::string>{});
        // No LibreOffice of this run is left: each names its profile in its arguments.
        for (const auto& proc : std::filesystem::directory_iterator("/proc")) {
            std::ifstream cmdline(proc.path() / "cmdline");
            std::string text((std::istreambuf_iterator<char>(cmdline)), {});
            EXPECT_EQ(text.find(tmp), std::string::npos) << proc.path();
        }
    }
}

}  // namespace
