// scribix design: the design host on the command line, loading the built package.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/word/programs/detail/process.h"
#include "tests/cli/scribix_child.h"
#include "tests/support/temp_dir.h"

namespace {

using scribpak::testing::ScribixChild;
using scribpak::testing::TempDir;
using scribpak::word::ProcessResult;
using scribpak::word::run_process;

constexpr const char* kForm =
    "object Reports: TDataModule\n"
    "  object Scribix1: TScribix\n"
    "    wordtable = 1\n"
    "    FILEName = 'old.doc'\n"
    "  end\n"
    "end\n";

std::string ReadFile(const std::string& path) {
    std::stringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
}

// Runs scribix with the text on its standard input; returns its exit code.
int RunWithInput(const std::vector<std::string>& args, const std::string& input) {
    ScribixChild child(args);
    child.Answer(input);
    return child.Wait();
}

TEST(DesignCommand, ListsThePaletteAndThePropertiesWithTheirEditors) {
    TempDir dir;
    std::ofstream(dir.file("form.dfm")) << kForm;
    ProcessResult r = run_process(SCRIBIX_PATH, {"design", dir.file("form.dfm"), "--json"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("{\"palette\":{\"Tamrek\":[\"TScribix\",\"Tfuncself\"]},\"components\":[", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("{\"name\":\"FILEName\",\"editor\":\"TDOCFileProperty\",\"attributes\":132,"
                         "\"flags\":[\"paDialog\",\"paRevertable\"],\"value\":\"old.doc\"}"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("{\"name\":\"About\",\"editor\":\"TAboutScribixProp\",\"attributes\":68,"
                         "\"flags\":[\"paDialog\",\"paReadOnly\"],"),
              std::string::npos);
    EXPECT_NE(r.out.find("{\"name\":\"wordtable\",\"editor\":\"TIntegerProperty\",\"attributes\":136,"
                         "\"flags\":[\"paMultiSelect\",\"paRevertable\"],\"value\":\"1\"}"),
              std::string::npos);
}

TEST(DesignCommand, ListingsMaskConnectionPasswords) {
    TempDir dir;
    std::ofstream(dir.file("form.dfm")) << "object Reports: TDataModule\n"
                                           "  object Pairs: TPgQuery\n"
                                           "    ConnInfo = 'host=db user=me password=''s3cret one'''\n"
                                           "  end\n"
                                           "  object Uri: TPgQuery\n"
                                           "    ConnInfo = 'postgresql://me:s3cret@db/sales?sslpassword=k3y&port=5433'\n"
                                           "  end\n"
                                           "end\n";
    for (std::vector<std::string> args : {std::vector<std::string>{"design", dir.file("form.dfm")},
                                          std::vector<std::string>{"design", dir.file("form.dfm"), "--json"}}) {
        ProcessResult r = run_process(SCRIBIX_PATH, args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out.find("s3cret"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("k3y"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("host=db user=me password=********"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("postgresql://me:********@db/sales?sslpassword=********&port=5433"), std::string::npos)
            << r.out;
    }
}

TEST(DesignCommand, LoadsAFormAndAFormOfItsOwnClass) {
    TempDir dir;
    for (const std::string className : {"TForm", "TForm1"}) {
        std::ofstream(dir.file("form.dfm")) << "object Form1: " + className + "\n  Left = 192\n  Caption = 'Sales'\n"
                                               "  object Scribix1: TScribix\n  end\nend\n";
        ProcessResult r = run_process(SCRIBIX_PATH, {"design", dir.file("form.dfm"), "--json"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.out.find("{\"name\":\"Form1\",\"class\":\"" + className + "\",\"properties\":["), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("{\"name\":\"Left\",\"editor\":\"TIntegerProperty\",\"attributes\":136,"
                             "\"flags\":[\"paMultiSelect\",\"paRevertable\"],\"value\":\"192\"}"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("{\"name\":\"Scribix1\",\"class\":\"TScribix\""), std::string::npos) << r.out;
    }
}

TEST(DesignCommand, EditsTheFileNameAtThePromptAndSavesTheFormFile) {
    TempDir dir;
    std::ofstream(dir.file("form.dfm")) << kForm;
    std::ofstream(dir.file("new.doc")) << "x";
    ASSERT_EQ(RunWithInput({"design", dir.file("form.dfm"), "--edit", "Scribix1.FILEName"}, dir.file("new.doc") + "\n"), 0);
    const std::string saved = ReadFile(dir.file("form.dfm"));
    EXPECT_NE(saved.find("FILEName = '" + dir.file("new.doc") + "'"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("wordtable"), std::string::npos) << saved;  // 1 is the declared default
}

TEST(DesignCommand, CancelledDialogAndAboutBoxLeaveTheFormFileAlone) {
    TempDir dir;
    std::ofstream(dir.file("form.dfm")) << kForm;
    EXPECT_EQ(RunWithInput({"design", dir.file("form.dfm"), "--edit", "Scribix1.FILEName"}, "\n"), 0);
    EXPECT_EQ(RunWithInput({"design", dir.file("form.dfm"), "--edit", "Scribix1.About"}, "\n"), 0);
    EXPECT_EQ(ReadFile(dir.file("form.dfm")), kForm);
}

TEST(DesignCommand, FailuresSayWhat) {
    TempDir dir;
    std::ofstream(dir.file("form.dfm")) << kForm;
    std::ofstream(dir.file("bad.dfm")) << "object X: TForm1\n  object Y: TNoSuchClass\n  end\nend\n";
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* said;
    };
    for (const Case& c : std::vector<Case>{
             {{"design"}, 2, "usage: scribix design"},
             {{"design", dir.file("bad.dfm")}, 1, "TNoSuchClass"},
             {{"design", dir.file("form.dfm"), "--edit", "Nobody.FILEName"}, 1, "Nobody"},
             {{"design", dir.file("form.dfm"), "--package", dir.file("none.so")}, 1, "none.so"},
             {{"SCRIBPAK_PACKAGE=" + dir.file("none.so"), "design", dir.file("form.dfm")}, 2,
              "SCRIBPAK_PACKAGE is"},
         }) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin() + (args[0].starts_with("SCRIBPAK_") ? 1 : 0), SCRIBIX_PATH);
        ProcessResult r = run_process("env", args);
        EXPECT_EQ(r.exit_code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
}

}  // namespace
