// Runs the built scribix program, as a user does, and checks what it prints and returns.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "platform/word/programs/detail/process.h"
#include "tests/cli/scribix_program.h"
#include "tests/support/corpus_dir.h"
#include "tests/support/docx.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace scribpak::testing;
using scribpak::word::ProcessResult;
using scribpak::word::run_process;

const std::string kLegacyForms = scribpak::testing::corpus_dir() + "/dx-LegacyForms.docx";

// A package whose only form field has the given name (UTF-8, written into XML as it stands).
std::string docx_with_field(const std::string& xml_name) {
    return docx_with_body(
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"" + xml_name +
        "\"/><w:textInput/></w:ffData></w:fldChar></w:r>"
        "<w:r><w:instrText> FORMTEXT </w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
        "<w:r><w:t>x</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>");
}

TEST(InspectCommand, JsonOfTablesAndTextFields) {
    ProcessResult r = scribix({"inspect", kReport, "--json"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "{\"tables\":[{\"number\":1,\"rows\":2,\"columns\":3,\"first_row\":[\"T1\",\"T2\",\"T3\"]},"
        "{\"number\":2,\"rows\":2,\"columns\":2,\"first_row\":[\"b11\",\"b12\"]}],"
        "\"formfields\":[{\"number\":1,\"name\":\"rq\",\"kind\":\"text\"},"
        "{\"number\":2,\"name\":\"Title\",\"kind\":\"text\"}]}\n");
    EXPECT_EQ(r.err, "");
}

TEST(InspectCommand, JsonOfCheckBoxAndDropDown) {
    SKIP_WITHOUT_CORPUS();
    ProcessResult r = scribix({"inspect", "--json", kLegacyForms});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"tables\":[],\"formfields\":[{\"number\":1,\"name\":\"Text1\",\"kind\":\"text\"},"
              "{\"number\":2,\"name\":\"Check1\",\"kind\":\"checkbox\"},"
              "{\"number\":3,\"name\":\"Dropdown1\",\"kind\":\"dropdown\"}]}\n");
}

TEST(InspectCommand, JsonEscapesNamesAndKeepsThemUtf8) {
    TempDir dir;
    std::string path = dir.path() + "/模板 \"quoted\".docx";
    write_file(path, docx_with_field("名称 &quot;a\\b&quot;&#9;"));
    ProcessResult r = scribix({"inspect", path, "--json"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"tables\":[],\"formfields\":[{\"number\":1,\"name\":\"名称 \\\"a\\\\b\\\"\\t\",\"kind\":\"text\"}]}\n");
}

TEST(InspectCommand, ReadableText) {
    ProcessResult r = scribix({"inspect", kReport});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Tables: 2\n"
              "  1: 2 rows, 3 columns: T1 | T2 | T3\n"
              "  2: 2 rows, 2 columns: b11 | b12\n"
              "Form fields: 2\n"
              "  1: rq (text)\n"
              "  2: Title (text)\n");
}

// The invoices example's picture controls, by tag and title, as text and as JSON.
TEST(InspectCommand, PictureControls) {
    const std::string invoice = SCRIBPAK_SOURCE_DIR "/examples/invoices/invoice.docx";
    ProcessResult r = scribix({"inspect", invoice});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("Picture controls: 2\n  1: tag 'logo', title 'Logo'\n  2: tag 'picture', "
                         "title 'Picture'\n"),
              std::string::npos)
        << r.out;
    r = scribix({"inspect", "--json", invoice});
    EXPECT_NE(
        r.out.find("\"picturecontrols\":[{\"number\":1,\"tag\":\"logo\",\"title\":\"Logo\"},"),
        std::string::npos)
        << r.out;
}

TEST(InspectCommand, FileItCannotOpenFailsWithTheReason) {
    TempDir dir;
    std::string not_word = dir.path() + "/notes.docx";
    write_file(not_word, "plain text, not a package");
    struct Case {
        std::string path;
        std::string reason;
    };
    for (const Case& c : {Case{dir.path() + "/missing.docx", "No such file or directory"},
                          Case{not_word, "neither a Word document"}}) {
        SCOPED_TRACE(c.path);
        ProcessResult r = scribix({"inspect", c.path, "--json"});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("scribix inspect: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.path), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

// A FIFO would keep a reader waiting for a writer that never comes, and a folder has no text:
// every command refuses them at once, saying what the name is not.
TEST(Scribix, ReadsOnlyRegularFiles) {
    TempDir dir;
    const std::string fifo = dir.path() + "/report.dfm";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<const char*, std::string> commands[] = {
        {"inspect", "scribix inspect: cannot read "},
        {"run", "scribix run: cannot read form file "},
        {"design", "scribix design: cannot read form file "},
    };
    for (const std::string& path : {fifo, dir.path()}) {
        for (const auto& [command, said] : commands) {
            SCOPED_TRACE(std::string(command) + " " + path);
            ProcessResult r = run_process(SCRIBIX_PATH, {command, path}, {.timeout = std::chrono::seconds(20)});
            EXPECT_FALSE(r.timed_out);
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_EQ(r.err, said + path + ": it is not a regular file\n");
        }
    }
}

TEST(Scribix, BadUsagePrintsTheUsage) {
    const std::string general = "usage: scribix --version\n";
    const std::string inspect = "usage: scribix inspect TEMPLATE [--json]\n";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, general},
        {{"frobnicate", kReport}, general},
        {{"--version", "extra"}, general},
        {{"inspect"}, inspect},
        {{"inspect", "--json"}, inspect},
        {{"inspect", kReport, kReport}, inspect},
        {{"inspect", kReport, "--xml"}, inspect},
    };
    for (const auto& [args, usage] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        ProcessResult r = scribix(args);
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(usage, 0), 0u) << r.err;
    }
}

TEST(Scribix, Version) {
    ProcessResult r = scribix({"--version"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "scribix 1.0.0.0\n");
}

}  // namespace
