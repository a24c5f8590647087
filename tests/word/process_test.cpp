#include "platform/word/programs/detail/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/rtl/exceptions.h"
#include "platform/word/programs/detail/cups.h"
#include "tests/support/expect_error.h"
#include "tests/support/temp_dir.h"
#include "tests/word/fake_program.h"

namespace scribpak::word {
namespace {

using namespace std::chrono_literals;
using scribpak::testing::file_contents;
using scribpak::testing::TempDir;
using testing::ScopedEnv;
using testing::write_script;

TEST(RunProcess, PassesArgumentsUntouched) {
    auto r = run_process("printf", {"%s|", "a b", "$(touch x)", ";rm -rf /", "*", "'\"", ""});
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.out, "a b|$(touch x)|;rm -rf /|*|'\"||");
}

TEST(RunProcess, SetsTheGivenEnvironment) {
    ProcessOptions options;
    options.environment = {"TMPDIR=/given", "SCRIBPAK_TEST_EXTRA=1"};
    auto r = run_process("/bin/sh", {"-c", "echo \"$TMPDIR $SCRIBPAK_TEST_EXTRA $PATH\""}, options);
    EXPECT_EQ(r.out, std::string("/given 1 ") + std::getenv("PATH") + "\n");
}

TEST(RunProcess, ReportsExitCodeAndStderr) {
    auto r = run_process("sh", {"-c", "echo partial; echo oops >&2; exit 3"});
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.out, "partial\n");
    EXPECT_EQ(r.err, "oops\n");
}

TEST(RunProcess, KillsItsProcessGroupAtTimeout) {
    TempDir dir;
    ProcessOptions options;
    options.timeout = 300ms;
    // The child's own child must die too, or it would write the file a moment later.
    auto r = run_process("sh", {"-c", "(sleep 0.5; touch " + dir.file("late") + ") & sleep 30"}, options);
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(r.signal, SIGKILL);
    ::usleep(1000 * 1000);
    EXPECT_TRUE(dir.listing().empty());
}

TEST(RunProcess, BoundsOutput) {
    ProcessOptions options;
    options.max_output = 1000;
    auto r = run_process("head", {"-c", "3000000", "/dev/zero"}, options);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.out.size(), 1000u);
}

TEST(RunProcess, MissingProgramIsAnError) {
    EXPECT_ERROR(run_process("no-such-program-here", {}), EInOutError,
                 "cannot start no-such-program-here: No such file or directory");
    EXPECT_EQ(find_program("no-such-program-here"), "");
    EXPECT_NE(find_program("sh"), "");
}

// A fake lp that records its arguments one per line, then answers like CUPS does.
class PrintWithLp : public ::testing::Test {
protected:
    void SetUp() override {
        write_script(dir.file("lp"),
                     "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
                     "case \"$2\" in nosuch) echo 'lp: Error - The printer or class does not exist.' >&2; exit 1;; esac\n"
                     "echo 'request id is office-12 (1 file(s))'\n");
    }
    TempDir dir;
    ScopedEnv path{"PATH", dir.path() + ":/usr/bin:/bin"};
};

TEST_F(PrintWithLp, PassesFileAsOneArgumentAndReturnsJobId) {
    const std::string file = "/tmp/a b;$(rm x)*.pdf";
    EXPECT_EQ(print_with_lp(file, "office", "Q1 report"), "office-12");
    EXPECT_EQ(file_contents(dir.file("args")), "-d\noffice\n-t\nQ1 report\n--\n" + file + "\n");
    EXPECT_EQ(print_with_lp("-r.pdf", ""), "office-12");
    EXPECT_EQ(file_contents(dir.file("args")), "--\n-r.pdf\n");
}

TEST_F(PrintWithLp, FailureCarriesLpMessage) {
    EXPECT_ERROR(
        print_with_lp("/tmp/r.pdf", "nosuch"), EInOutError,
        "cannot print /tmp/r.pdf on nosuch: lp: Error - The printer or class does not exist.");
}

TEST(PrintWithLpMissing, SaysLpIsNotInstalled) {
    TempDir empty;
    ScopedEnv path("PATH", empty.path());
    EXPECT_THROW(
        {
            try {
                print_with_lp("/tmp/r.pdf", "office");
            } catch (const EInOutError& e) {
                EXPECT_STREQ(e.what(), "cannot print /tmp/r.pdf on office: lp (CUPS) is not installed");
                throw;
            }
        },
        EInOutError);
}

}  // namespace
}  // namespace scribpak::word
