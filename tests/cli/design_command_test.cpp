// scribix design: the design host on the command line, loading the built package.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/word/process.h"
#include "tests/word/temp_dir.h"

extern char** environ;

namespace {

using scribpak::word::ProcessResult;
using scribpak::word::run_process;
using scribpak::word::testing::TempDir;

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

// Runs scribix with the text on its standard input; returns its exit code and standard output.
int RunWithInput(const std::vector<std::string>& args, const std::string& input, std::string& out) {
    int in[2], outPipe[2];
    if (pipe(in) != 0 || pipe(outPipe) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    std::vector<std::string> all{SCRIBIX_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    const int spawned = posix_spawn(&pid, SCRIBIX_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(outPipe[1]);
    if (spawned != 0) return -1;
    if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) return -1;
    close(in[1]);
    char buf[4096];
    for (ssize_t n; (n = read(outPipe[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(outPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DesignCommand, ListsThePaletteAndThePropertiesWithTheirEditors) {
    TempDir dir;
    std::ofstream(dir.file("form.dfm")) << kForm;
    ProcessResult r = run_process(SCRIBIX_PATH, {"design", dir.file("form.dfm"), "--json"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("{\"palette\":{\"Tamrek\":[\"TScribix\",\"Tfuncself\"]},\"components\":[", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("{\"name\":\"FILEName\",\"editor\":\"TDOCFileProperty\",\"attributes\":132,"
                         "\"value\":\"old.doc\"}"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("{\"name\":\"About\",\"editor\":\"TAboutScribixProp\",\"attributes\":68,"), std::string::npos);
    EXPECT_NE(r.out.find("{\"name\":\"wordtable\",\"editor\":\"TIntegerProperty\",\"attributes\":136,\"value\":\"1\"}"),
              std::string::npos);
}

TEST(DesignCommand, EditsTheFileNameAtThePromptAndSavesTheFormFile) {
    TempDir dir;
    std::ofstream(dir.file("form.dfm")) << kForm;
    std::ofstream(dir.file("new.doc")) << "x";
    std::string out;
    ASSERT_EQ(RunWithInput({"design", dir.file("form.dfm"), "--edit", "Scribix1.FILEName"}, dir.file("new.doc") + "\n", out), 0);
    const std::string saved = ReadFile(dir.file("form.dfm"));
    EXPECT_NE(saved.find("FILEName = '" + dir.file("new.doc") + "'"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("wordtable"), std::string::npos) << saved;  // 1 is the declared default
}

TEST(DesignCommand, CancelledDialogAndAboutBoxLeaveTheFormFileAlone) {
    TempDir dir;
    std::ofstream(dir.file("form.dfm")) << kForm;
    std::string out;
    EXPECT_EQ(RunWithInput({"design", dir.file("form.dfm"), "--edit", "Scribix1.FILEName"}, "\n", out), 0);
    EXPECT_EQ(RunWithInput({"design", dir.file("form.dfm"), "--edit", "Scribix1.About"}, "\n", out), 0);
    EXPECT_EQ(ReadFile(dir.file("form.dfm")), kForm);
}

TEST(DesignCommand, FailuresSayWhat) {
    TempDir dir;
    std::ofstream(dir.file("form.dfm")) << kForm;
    std::ofstream(dir.file("bad.dfm")) << "object X: TNoSuchClass\nend\n";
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
         }) {
        ProcessResult r = run_process(SCRIBIX_PATH, c.args);
        EXPECT_EQ(r.exit_code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
}

}  // namespace
