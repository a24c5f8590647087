// --csv - on input that does not end, on Ctrl-C while it is read, and with NUL characters: the
// copy of standard input never outlives the run, and nothing is left out unsaid.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/word/programs/detail/process.h"
#include "tests/cli/scribix_child.h"
#include "tests/cli/scribix_program.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace scribpak::testing;
using scribpak::word::ProcessResult;
using scribpak::word::run_process;

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    return names;
}

class StandardInput : public ::testing::Test {
protected:
    StandardInput() { fs::create_directory(tmp_); }
    TempDir dir_;
    const std::string tmp_ = dir_.file("tmp");
    ScopedEnv tmpdir_{"TMPDIR", tmp_};
};

// A producer that never stops: the copy stops at the limit with the reason, and is removed.
TEST_F(StandardInput, EndlessInputStopsAtTheLimit) {
    ScopedEnv limit("SCRIBPAK_STDIN_LIMIT", "1000000");
    ProcessResult r =
        run_process("sh", {"-c", "yes a,b | exec \"$0\" \"$@\"", SCRIBIX_PATH, "run", "--template",
                           kReport, "--csv", "-", "--out", dir_.file("out"), "--quiet"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(
        r.err.find(
            "scribix run: standard input holds more than 1000000 bytes (SCRIBPAK_STDIN_LIMIT)"),
        std::string::npos)
        << r.err;
    EXPECT_EQ(Names(tmp_), std::vector<std::string>{});

    ScopedEnv bad("SCRIBPAK_STDIN_LIMIT", "lots");
    r = run_process(SCRIBIX_PATH,
                    {"run", "--template", kReport, "--csv", "-", "--out", dir_.file("out")});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("SCRIBPAK_STDIN_LIMIT"), std::string::npos) << r.err;
}

// Ctrl-C while standard input is being copied ends the run by the signal, and the copy goes too.
TEST_F(StandardInput, InterruptDuringTheCopyRemovesIt) {
    ScribixChild child(
        {"run", "--template", kReport, "--csv", "-", "--out", dir_.file("out"), "--quiet"});
    child.Write("a,b\n1,2\n");
    for (int i = 0; i < 300000 && Names(tmp_).empty(); ++i) usleep(1000);
    ASSERT_EQ(Names(tmp_).size(), 1u);
    child.Signal(SIGINT);
    EXPECT_EQ(child.Wait(), -1) << child.Error();
    EXPECT_EQ(Names(tmp_), std::vector<std::string>{});
}

// A NUL in a field cannot go into a document: the records that hold one are counted in a warning.
TEST_F(StandardInput, NulCharactersAreCounted) {
    std::ofstream(dir_.file("nul.csv")) << std::string("a,b\n1,x\0y\n2,z\n3,\0\n", 17);
    ProcessResult r =
        run_process(SCRIBIX_PATH, {"run", "--template", kReport, "--csv", dir_.file("nul.csv"),
                                   "--out", dir_.file("out"), "--quiet"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("scribix run: warning: 2 records of " + dir_.file("nul.csv") +
                         " hold NUL characters (the first on line 2), which a document cannot "
                         "hold; they are left out"),
              std::string::npos)
        << r.err;
}

}  // namespace
