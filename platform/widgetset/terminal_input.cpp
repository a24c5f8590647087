#include "platform/widgetset/terminal_input.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "platform/rtl/stop_signals.h"

namespace scribpak::terminal {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the SIGINT handler needs lock-free atomics");

std::atomic<bool> pending{false};
std::atomic<bool> canTake{false};
// The terminal in key-by-key mode and its settings before, for the handler to give them back.
std::atomic<int> keyboardFd{-1};
termios keyboardSaved{};

int catchers = 0;
bool installed = false;
struct sigaction previous {};

// Whether this process may set the terminal's modes: it is in the terminal's foreground process
// group, or the terminal is not its controlling one (tcgetpgrp fails then). A background job
// that set them would change the modes under the shell (or be stopped by SIGTTOU).
// Async-signal-safe.
bool InForeground(int fd) {
    const pid_t foreground = tcgetpgrp(fd);
    return foreground < 0 || foreground == getpgrp();
}

void RestoreKeyboard() {
    int fd = keyboardFd.load();
    if (fd >= 0 && InForeground(fd)) tcsetattr(fd, TCSANOW, &keyboardSaved);
}

// Only async-signal-safe calls here: a SIGINT raised inside the handler stays blocked until the
// handler returns and then ends the process with the default action.
extern "C" void OnInterrupt(int) {
    if (StopWaitBySignal(SIGINT)) return;
    if (pending.exchange(true) || !canTake.load()) {
        RestoreKeyboard();
        EndBySignal(SIGINT);
    }
}

}  // namespace

InterruptCatcher::InterruptCatcher() {
    if (catchers++ > 0) return;
    pending = false;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) return;
    installed = sigaction(SIGINT, &action, nullptr) == 0;
}

InterruptCatcher::~InterruptCatcher() {
    if (--catchers > 0) return;
    if (installed) sigaction(SIGINT, &previous, nullptr);
    installed = false;
    canTake = false;
    pending = false;
}

void InterruptCatcher::SetCanTake(bool v) { canTake = v; }

bool InterruptCatcher::TakePending() { return pending.exchange(false); }

void InterruptCatcher::EndProcess() {
    RestoreKeyboard();
    EndBySignal(SIGINT);
}

KeyboardMode::KeyboardMode(int fd) : fd_(fd), terminal_(fd >= 0 && isatty(fd) == 1) {}

void KeyboardMode::Enter() {
    if (!terminal_ || active_ || !InForeground(fd_)) return;
    termios saved{};
    if (tcgetattr(fd_, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    keyboardSaved = saved;
    keyboardFd = fd_;
    if (tcsetattr(fd_, TCSANOW, &raw) != 0) {
        keyboardFd = -1;
        return;
    }
    active_ = true;
}

void KeyboardMode::Leave() {
    if (!active_) return;
    keyboardFd = -1;
    // Sent to the background meanwhile (Ctrl-Z, bg): the shell has set the modes it wants.
    if (InForeground(fd_)) tcsetattr(fd_, TCSANOW, &keyboardSaved);
    active_ = false;
}

bool KeyboardMode::EscPressed() {
    if (!active_) return false;
    bool esc = false;
    char buffer[64];
    ssize_t n;
    while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\x1b') continue;
            bool sequence = i + 1 < n && (buffer[i + 1] == '[' || buffer[i + 1] == 'O');
            if (!sequence) esc = true;
        }
    }
    return esc;
}

void KeepRunningInTheBackground() {
    for (int signal : {SIGTTOU, SIGTTIN}) {
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL) continue;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(signal, &ignore, nullptr);
    }
}

}  // namespace scribpak::terminal
