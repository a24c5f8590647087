#include "platform/widgetset/terminal_size.h"

#include <signal.h>
#include <sys/ioctl.h>

#include <atomic>
#include <cstdlib>

namespace scribpak::terminal {

namespace {

std::atomic<bool> resized{false};
int watchers = 0;
struct sigaction previous {};

extern "C" void OnResize(int) { resized = true; }

}  // namespace

TerminalWidth::TerminalWidth(int fd) : fd_(fd), columns_(Read()) {
    if (watchers++ > 0) return;
    struct sigaction action {};
    action.sa_handler = OnResize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, &previous);
}

TerminalWidth::~TerminalWidth() {
    if (--watchers == 0) sigaction(SIGWINCH, &previous, nullptr);
}

int TerminalWidth::Columns() {
    if (resized.exchange(false)) columns_ = Read();
    return columns_;
}

int TerminalWidth::Read() const {
    winsize size{};
    if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    if (const char* columns = std::getenv("COLUMNS")) {
        const int n = std::atoi(columns);
        if (n > 0) return n;
    }
    return 80;
}

}  // namespace scribpak::terminal
