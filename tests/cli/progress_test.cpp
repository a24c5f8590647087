// scribix run on a pseudo-terminal: the live bars take the terminal's width and follow a resize,
// show the rate and the time left, and TERM=dumb gets plain lines with no escape sequences.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "platform/widgetset/terminal_text.h"
#include "tests/cli/scribix_program.h"
#include "tests/support/temp_dir.h"

namespace {

using scribpak::testing::kReport;
using scribpak::testing::TempDir;

// scribix on a new pseudo-terminal of the given width: in its foreground process group, or as a
// background job (`scribix ... &`) of the session leader, which reports a stop by SIGTTOU or
// SIGTTIN as exit status 100 + the signal.
class PtyChild {
public:
    PtyChild(std::vector<std::string> args, const char* term, unsigned short columns,
             bool background = false) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        args.insert(args.begin(), SCRIBIX_PATH);
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            setenv("TERM", term, 1);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            if (background) RunInTheBackground(argv.data());
            execv(SCRIBIX_PATH, argv.data());
            _exit(127);
        }
        if (pid_ < 0) ADD_FAILURE() << "forkpty failed";
    }
    ~PtyChild() {
        if (pid_ > 0) kill(pid_, SIGKILL);  // a test that stopped half-way
        if (pid_ > 0) Wait();
        if (master_ >= 0) close(master_);
    }

    // Reads until the text holds marker after position from, the child ends, or 60 s pass.
    bool ReadUntil(const std::string& marker, std::size_t from = 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (text_.find(marker, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end || !ReadSome()) return false;
        }
        return true;
    }
    void Resize(unsigned short columns) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the child
    }
    int Wait() {
        while (ReadSome()) {
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Signal(int signal) { kill(pid_, signal); }
    const std::string& Text() const { return text_; }

private:
    // In the session leader: runs the program in a process group of its own, which is not the
    // terminal's foreground group, on a terminal that stops background output (stty tostop).
    [[noreturn]] static void RunInTheBackground(char** argv) {
        termios modes{};
        tcgetattr(STDIN_FILENO, &modes);
        modes.c_lflag |= TOSTOP;
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
        const pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            execv(SCRIBIX_PATH, argv);
            _exit(127);
        }
        setpgid(job, job);
        int status = 0;
        waitpid(job, &status, WUNTRACED);
        if (WIFSTOPPED(status)) {
            kill(job, SIGKILL);
            _exit(100 + WSTOPSIG(status));
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
    }

    bool ReadSome() {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
        char buf[4096];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return false;  // EIO once the child has closed the terminal
        text_.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    std::string text_;
};

// The lines of the live bars drawn after position from: the pieces between line ends, with the
// cursor moves that start a redraw taken off.
std::vector<std::string> DrawnLines(const std::string& text, std::size_t from) {
    std::vector<std::string> lines;
    std::size_t start = from;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string line = text.substr(start, end - start);
        if (const auto redraw = line.rfind("\x1b[J"); redraw != std::string::npos) line.erase(0, redraw + 3);
        lines.push_back(line);
    }
    return lines;
}

std::string BigCsv(TempDir& dir, int records) {
    std::ofstream csv(dir.file("big.csv"));
    csv << "a,b,c\n";
    for (int i = 0; i < records; ++i) csv << i << ",x" << i << ",y\n";
    return dir.file("big.csv");
}

TEST(Progress, BarsTakeTheTerminalsWidthFollowAResizeAndShowTheRate) {
    TempDir dir;
    PtyChild child({"run", "--template", kReport, "--csv", BigCsv(dir, 600000), "--out", dir.file("out")}, "xterm", 60);
    ASSERT_TRUE(child.ReadUntil("record 1 of")) << child.Text();
    for (const std::string& line : DrawnLines(child.Text(), 0))
        EXPECT_LE(scribpak::terminal::DisplayWidth(line), 59) << line;

    child.Resize(100);
    const std::size_t resized = child.Text().size();
    ASSERT_TRUE(child.ReadUntil("/s  ETA ", resized)) << child.Text().substr(resized);
    child.Signal(SIGINT);
    EXPECT_EQ(child.Wait(), 3);
    bool wider = false;
    for (const std::string& line : DrawnLines(child.Text(), resized)) {
        EXPECT_LE(scribpak::terminal::DisplayWidth(line), 99) << line;
        if (line.find("record") != std::string::npos && scribpak::terminal::DisplayWidth(line) > 60) wider = true;
    }
    EXPECT_TRUE(wider) << child.Text().substr(resized);
}

// A letter (merge fields, no table) shows its records' progress, and Ctrl-C stops it at the next
// record with the documents written so far kept.
TEST(Progress, LetterRunShowsProgressAndStopsOnCtrlC) {
    TempDir dir;
    ASSERT_EQ(scribpak::testing::scribix(
                  {"template", "new", dir.file("letter.docx"), "--merge-fields", "a,b"})
                  .exit_code,
              0);
    PtyChild child({"run", "--template", dir.file("letter.docx"), "--csv", BigCsv(dir, 600000),
                    "--merge-fields", "--out", dir.file("out")},
                   "xterm", 80);
    ASSERT_TRUE(child.ReadUntil("record 1 of 600000")) << child.Text();
    child.Signal(SIGINT);
    EXPECT_EQ(child.Wait(), 3);
    EXPECT_NE(child.Text().find("cancelled; the documents written so far are kept"),
              std::string::npos)
        << child.Text();
}

TEST(Progress, DumbTerminalGetsNoEscapeSequences) {
    TempDir dir;
    PtyChild child({"run", "--template", kReport, "--csv", BigCsv(dir, 2000), "--out", dir.file("out")}, "dumb", 60);
    EXPECT_EQ(child.Wait(), 0) << child.Text();
    EXPECT_EQ(child.Text().find('\x1b'), std::string::npos) << child.Text();
    EXPECT_NE(child.Text().find("  record 1000 of 2000  50%\r\n"), std::string::npos) << child.Text();
}

// A background job takes no keyboard and is not stopped by the terminal: it runs to its end.
TEST(Progress, ABackgroundRunIsNotStoppedByTheTerminal) {
    TempDir dir;
    for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--quiet"}}) {
        std::vector<std::string> args = {
            "run", "--template", kReport, "--csv", BigCsv(dir, 2000), "--out", dir.file("out")};
        args.insert(args.end(), extra.begin(), extra.end());
        PtyChild child(args, "xterm", 80, true);
        EXPECT_EQ(child.Wait(), 0)
            << "(" << SIGTTOU + 100 << " is a stop by SIGTTOU) " << child.Text();
    }
}

}  // namespace
