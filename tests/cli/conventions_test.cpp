// The conventions of the command line: help and the version on every command, on standard
// output; errors that name what was wrong, with the usage, on standard error and exit 2; both
// --opt=value and --opt value; and the bash completion made from the same definitions.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/word/programs/detail/process.h"
#include "platform/word/programs/print_variables.h"
#include "tests/cli/scribix_program.h"
#include "tests/support/temp_dir.h"

namespace {

using scribpak::testing::kReport;
using scribpak::testing::TempDir;
using scribpak::word::ProcessResult;
using scribpak::word::run_process;

struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;  // what standard output starts with ("" for nothing)
    std::string err;  // a part of standard error ("" for nothing)
};

TEST(Conventions, CommandLinesAgainstOutputAndExitCode) {
    const std::vector<Case> cases = {
        {{"-h"}, 0, "Word reports from a template and a dataset\nusage: scribix --version\n", ""},
        {{"--help"}, 0, "Word reports", ""},
        {{"run", "-h"}, 0, "Fill a template", ""},
        {{"run", "--help"}, 0, "Fill a template", ""},
        {{"run", "--template", kReport, "-h"},
         0,
         "Fill a template",
         ""},  // help wins over a missing source
        {{"inspect", "-h"},
         0,
         "Show the tables, form fields, merge fields and picture controls of a template\nusage: "
         "scribix inspect",
         ""},
        {{"design", "--help"}, 0, "List the palette", ""},
        {{"template", "new", "-h"}, 0, "Write a ready template", ""},
        {{"template", "-h"}, 0, "Make templates", ""},
        {{"--version"}, 0, "scribix 1.0.0.0\n", ""},
        {{"run", "--version"}, 0, "scribix 1.0.0.0\n", ""},
        {{"inspect", "--version"}, 0, "scribix 1.0.0.0\n", ""},
        {{"design", "--version"}, 0, "scribix 1.0.0.0\n", ""},
        {{"template", "new", "--version"}, 0, "scribix 1.0.0.0\n", ""},
        {{"bogus"}, 2, "", "scribix: unknown command 'bogus'"},
        {{"--jsn"}, 2, "", "scribix: unknown option '--jsn'"},
        {{"inspect", kReport, "--jsn"},
         2,
         "",
         "usage: scribix inspect TEMPLATE [--json]\nscribix inspect: unknown option '--jsn'"},
        {{"inspect", kReport, "x"}, 2, "", "scribix inspect: unexpected argument 'x'"},
        {{"run", "--template", kReport, "--csv", "a.csv", "--tabel", "2"},
         2,
         "",
         "scribix run: unknown option '--tabel'"},
        {{"run", "--template", kReport, "--csv", "a.csv", "--table=x"},
         2,
         "",
         "--table: takes a table number from 1: x"},
        {{"run", "--template", kReport, "--csv", "a.csv", "--field", "novalue"},
         2,
         "",
         "--field: takes NAME=VALUE"},
        {{"run", "--template", kReport, "--out"}, 2, "", "scribix run: --out needs a value"},
        {{"run", "--template", "", "--csv", "a.csv"}, 2, "", "--template: needs a value"},
        {{"run", "--template", kReport, "--csv", "a.csv", "--db", "b.db", "--sql", "x"},
         2,
         "",
         "one source"},
        {{"template", "new", "x.docx", "--columns", "a", "--csv", "a.csv"},
         2,
         "",
         "either --columns or a source"},
        {{"template"}, 2, "", "scribix template: a command is needed: new"},
        {{"shards", "check", "-h"},
         0,
         "Say whether every record of a sharded run has its document",
         ""},
        {{"shards"}, 2, "", "scribix shards: a command is needed: check"},
        {{"shards", "check"}, 2, "", "scribix shards check: the output folder is needed"},
        {{"design", "f.dfm", "--edti", "x"}, 2, "", "scribix design: unknown option '--edti'"},
        // "--" ends the options: what follows is an argument, also when it starts with a dash.
        {{"inspect", "--", kReport}, 0, "Tables: 2\n", ""},
        {{"inspect", "--json", "--", kReport}, 0, "{\"tables\"", ""},
        {{"inspect", "--", "--json"}, 1, "", "--json"},
        {{"inspect", "--"}, 2, "", "scribix inspect: a template is needed"},
        {{"--"}, 2, "", "scribix: a command is needed"},
        {{"shards", "check", "--", "-no-such"}, 1, "", "-no-such"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ProcessResult r = run_process(SCRIBIX_PATH, c.args);
        EXPECT_EQ(r.exit_code, c.code) << r.err;
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
        if (c.out.empty()) {
            EXPECT_EQ(r.out, "");
        }
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        }
    }
}

// --opt=value and --opt value reach the command alike.
TEST(Conventions, ValuesAfterAnEqualsSignOrAsTheNextArgument) {
    TempDir dir;
    const std::vector<std::vector<std::string>> calls = {
        {"template", "new", dir.file("a.docx"), "--columns=x,y", "--field-names=f"},
        {"template", "new", dir.file("b.docx"), "--columns", "x,y", "--field-names", "f"},
    };
    for (const std::vector<std::string>& args : calls) {
        ProcessResult made = run_process(SCRIBIX_PATH, args);
        ASSERT_EQ(made.exit_code, 0) << made.err;
        ProcessResult r = run_process(SCRIBIX_PATH, {"inspect", "--json", args[2]});
        EXPECT_EQ(
            r.out,
            "{\"tables\":[{\"number\":1,\"rows\":2,\"columns\":2,\"first_row\":[\"x\",\"y\"]}],"
            "\"formfields\":[{\"number\":1,\"name\":\"f\",\"kind\":\"text\"}]}\n");
    }
}

// The settings that run's help and the printing guide list are the ones the server reads, and
// only those.
TEST(Conventions, EnvironmentListedIsTheOneRead) {
    const std::string help = scribpak::testing::scribix({"run", "--help"}).out;
    std::ifstream in(SCRIBPAK_SOURCE_DIR "/docs/printing.md");
    const std::string guide((std::istreambuf_iterator<char>(in)), {});
    for (const scribpak::word::SettingVariable* v : scribpak::word::kPrintVariables) {
        EXPECT_NE(help.find("\n  " + std::string(v->name) + " "), std::string::npos) << v->name;
        EXPECT_NE(guide.find("| `" + std::string(v->name)), std::string::npos) << v->name;
    }
    std::size_t listed = 0;
    for (std::size_t at = 0; (at = help.find("\n  SCRIBPAK_", at)) != std::string::npos; ++at)
        ++listed;
    EXPECT_EQ(listed, std::size(scribpak::word::kPrintVariables)) << help;
}

// Each manual page tells the exit status and gives examples; run's lists its environment.
TEST(Conventions, ManualPagesHaveExitStatusEnvironmentAndExamples) {
    const std::string completion = SCRIBIX_COMPLETION;
    const std::string man1 = completion.substr(0, completion.rfind("/bash-completion/")) + "/man1/";
    for (const char* page :
         {"scribix", "scribix-run", "scribix-inspect", "scribix-design", "scribix-template",
          "scribix-template-new", "scribix-shards", "scribix-shards-check"}) {
        std::ifstream in(man1 + page + ".1");
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        ASSERT_FALSE(text.empty()) << page;
        EXPECT_NE(text.find(".SH EXIT STATUS\n"), std::string::npos) << page;
        // The installed guide is named once, at the end; no page sends the reader to "the README".
        EXPECT_EQ(text.find("README"), text.rfind("README")) << page;
        EXPECT_NE(text.find("The full guide: "), std::string::npos) << page;
        if (std::string(page) != "scribix-shards") {
            EXPECT_NE(text.find(".SH EXAMPLES\n"), std::string::npos) << page;
        }
    }
    std::ifstream run(man1 + "scribix-run.1");
    const std::string text((std::istreambuf_iterator<char>(run)), {});
    EXPECT_NE(text.find(".SH ENVIRONMENT\n.TP\n\\fBSCRIBPAK_PRINT\\fR"), std::string::npos);
    std::ifstream top(man1 + "scribix.1");
    const std::string scribix((std::istreambuf_iterator<char>(top)), {});
    EXPECT_NE(scribix.find(".TP\n\\fB3\\fR\nscribix run was cancelled"), std::string::npos);
}

// The completion script, sourced into bash, completes commands, options and file names.
TEST(Conventions, BashCompletion) {
    struct Completion {
        std::string words;  // the command line so far; the last word is completed
        std::string expected;
    };
    for (const Completion& c : std::vector<Completion>{
             {"scribix ins", "inspect"},
             {"scribix template n", "new"},
             {"scribix run --per", "--per-record"},
             {"scribix run --sha", "--shard\n--shards"},
             {"scribix shards c", "check"},
             {"scribix template new x.docx --field-", "--field-names"},
             {"scribix run --out " SCRIBPAK_SOURCE_DIR "/tests/fixt",
              SCRIBPAK_SOURCE_DIR "/tests/fixtures"},
             {"scribix inspect " SCRIBPAK_SOURCE_DIR "/tests/fixtures/report.d", kReport},
             {"scribix run --csv x --encoding GB", "GBK\nGB18030"},
             {"scribix template new x.docx --encoding=GB1",
              "--encoding=GB18030"},  // '=' not a word break here
             {"scribix run --out=" SCRIBPAK_SOURCE_DIR "/tests/fixt",
              "--out=" SCRIBPAK_SOURCE_DIR "/tests/fixtures"},
             {"scribix run --template = " SCRIBPAK_SOURCE_DIR "/tests/fixtures/report.d",
              kReport},  // split at '='
             {"scribix-design --ed", "--edit"},
             {"scribix-design x.dfm --package " SCRIBPAK_SOURCE_DIR "/tests/fixtures/report.d",
              kReport},
         }) {
        const std::string breaks = c.words.find(" = ") != std::string::npos ? "=" : "";
        const std::string script = "source " SCRIBIX_COMPLETION "; COMP_WORDBREAKS=' \t\n" +
                                   breaks + "'; COMP_WORDS=(" + c.words +
                                   "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _scribix; printf "
                                   "'%s\\n' \"${COMPREPLY[@]}\"";
        ProcessResult r = run_process("bash", {"-c", script});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, c.expected + "\n") << c.words;
    }
}

}  // namespace
