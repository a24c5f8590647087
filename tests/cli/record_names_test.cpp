// scribix run --name and -o: documents named from their records, safe whatever the data holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/word/model/document.h"
#include "platform/word/programs/detail/process.h"
#include "platform/word/programs/libreoffice.h"
#include "tests/cli/output_lines.h"
#include "tests/cli/scribix_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace scribpak::testing;
using scribpak::word::Document;
using scribpak::word::ProcessResult;
using scribpak::word::run_process;

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Each record names its document; what the names become, in record order.
TEST(RecordNames, HostileValuesStayInTheFolderAndNeverOverwrite) {
    TempDir dir;
    const std::string out = dir.file("out");
    const std::string chinese300 = Repeat("中", 300);
    {
        std::ofstream csv(dir.file("data.csv"), std::ios::binary);
        csv << "id,customer\n"
            << "1,../x\n"
            << "2,-rf\n"
            << "3,\"a\x01" "b\x7f" "c\xc2\x85" "d\ne\"\n"  // C0, DEL, C1 (NEL) and a newline
            << "4," << chinese300 << "\n"
            << "5,.hidden\n"
            << "6,same\n"
            << "7,same\n"
            << "8,\n"
            << "9,/etc/passwd\n";
    }
    fs::create_directories(out);
    std::ofstream(out + "/_rf.docx") << "not a document";  // already there: kept, never overwritten
    ProcessResult r = scribix_run({"--template", kReport, "--csv", dir.file("data.csv"), "--per-record", "--name",
                               "{customer}.docx", "--out", out, "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<std::string> expected = {
        "_._x.docx", "_rf-2.docx", "a_b_c_d_e.docx", Repeat("中", 40) + ".docx", "_hidden.docx",
        "same.docx", "same-2.docx", "_.docx", "_etc_passwd.docx"};
    std::set<std::string> listed;
    for (const std::string& line : Lines(r.out)) {
        EXPECT_EQ(fs::path(line).parent_path(), fs::path(out)) << line;
        listed.insert(fs::path(line).filename().string());
    }
    EXPECT_EQ(listed, std::set<std::string>(expected.begin(), expected.end()));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Document::open(out + "/" + expected[i])->cell_text(1, 2, 1), std::to_string(i + 1)) << expected[i];
    std::ifstream kept(out + "/_rf.docx");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "not a document");

    // A name taken by an earlier run gets a suffix.
    r = scribix_run({"--template", kReport, "--csv", dir.file("data.csv"), "--per-record", "--name", "{id}",
                 "--out", out, "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fs::exists(out + "/1.docx"));
    r = scribix_run({"--template", kReport, "--csv", dir.file("data.csv"), "--per-record", "--name", "{id}",
                 "--out", out, "--quiet"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Lines(r.out).size(), expected.size());
    EXPECT_NE(r.out.find(out + "/1-2.docx\n"), std::string::npos) << r.out;
}

TEST(RecordNames, OutputFileOfTableMode) {
    TempDir dir;
    std::ofstream(dir.file("data.csv")) << "a,b,c\n1,2,3\n4,5,6\n";
    const std::string file = dir.file("reports/month.docx");
    for (int run = 0; run < 2; ++run) {  // the second run replaces the file, as -o does
        ProcessResult r = scribix_run({"--template", kReport, "--csv", dir.file("data.csv"), "-o", file,
                                   "--out", dir.file("out"), "--quiet"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(Lines(r.out), std::vector<std::string>{file});
    }
    EXPECT_EQ(Document::open(file)->row_count(1), 3);
    EXPECT_FALSE(fs::exists(dir.file("out")));  // nothing else was written
}

// -o - writes the document to standard output; nothing else is listed there.
TEST(RecordNames, OutputToStandardOutput) {
    TempDir dir;
    std::ofstream(dir.file("data.csv")) << "a,b,c\n1,2,3\n4,5,6\n";
    ProcessResult r =
        run_process("sh", {"-c", std::string(SCRIBIX_PATH) + " run --template '" + kReport +
                                     "' --csv '" + dir.file("data.csv") + "' -o - --quiet > '" +
                                     dir.file("piped.docx") + "'"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Document::open(dir.file("piped.docx"))->row_count(1), 3);
    EXPECT_FALSE(fs::exists(dir.file("-")));
}

// The extension of -o chooses the output; a bare name is in the current folder.
TEST(RecordNames, OutputFileExtensionChoosesWordOrPdf) {
    if (!scribpak::word::libreoffice::available()) GTEST_SKIP() << "LibreOffice is not installed";
    TempDir dir;
    std::ofstream(dir.file("data.csv")) << "a,b,c\n1,2,3\n";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> listed;
        std::vector<std::string> absent;
    };
    for (const Case& c : std::vector<Case>{
             {{"-o", "bare.docx", "--pdf"}, {"bare.docx", "bare.pdf"}, {}},
             {{"-o", "report.pdf"}, {"report.pdf"}, {"report.docx"}},
             {{"-o", "sub/kept.pdf", "--keep-docx"}, {"sub/kept.docx", "sub/kept.pdf"}, {}},
         }) {
        std::vector<std::string> args = {"--chdir=" + dir.path(),
                                         SCRIBIX_PATH,
                                         "run",
                                         "--template",
                                         kReport,
                                         "--csv",
                                         "data.csv",
                                         "--quiet"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult r = run_process("env", args);
        ASSERT_EQ(r.exit_code, 0) << c.args[1] << ": " << r.err;
        EXPECT_EQ(Lines(r.out), c.listed);
        for (const std::string& file : c.listed) {
            std::ifstream in(dir.file(file), std::ios::binary);
            std::string head(4, '\0');
            in.read(head.data(), 4);
            EXPECT_EQ(head, file.ends_with(".pdf") ? "%PDF" : "PK\x03\x04") << file;
        }
        for (const std::string& file : c.absent) EXPECT_FALSE(fs::exists(dir.file(file))) << file;
    }
}

TEST(RecordNames, BadUsage) {
    TempDir dir;
    std::ofstream(dir.file("data.csv")) << "id,customer\n1,x\n";
    const std::vector<std::string> source = {"--template", kReport, "--csv", dir.file("data.csv"),
                                             "--out", dir.file("out")};
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    const std::vector<Case> cases = {
        {{"--per-record", "--name", "{nope}.docx"}, "no such field (its fields: id, customer)"},
        {{"--per-record", "--name", "{id"}, "has a { with no }"},
        {{"--per-record", "--name", "a}b"}, "}}"},
        {{"--per-record", "--name", "{}"}, "empty {}"},
        {{"--name", "{id}"}, "--name needs --per-record"},
        {{"--per-record", "-o", dir.file("x.docx")}, "use --name"},
        {{"-o", dir.file("x.txt")},
         "x.txt: the extension chooses what is written: .docx, .docm, .dotx or .pdf"},
        {{"-o", dir.file("x")}, "the extension chooses"},
        {{"-o", "-", "--pdf"}, "for a PDF give -o FILE.pdf"},
        {{"-o", dir.file("x.docx"), "--keep-docx"}, "--keep-docx goes with -o FILE.pdf"},
        {{"--per-record", "--name", "{id}", "--preview"}, "--preview"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = source;
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult r = scribix_run(args);
        EXPECT_EQ(r.exit_code, 2) << c.args.back() << ": " << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << "expected '" << c.said << "' in: " << r.err;
    }
}

}  // namespace
