// The terminal's input outside of lines: Ctrl-C (SIGINT) and the Esc key.
#pragma once

#include "platform/rtl/noncopyable.h"

namespace scribpak::terminal {

// Catches SIGINT while it lives. A press during a wait on another program stops that wait
// (stop_signals.h). Otherwise the handler only records the press; the widgetset takes it from
// the message loop. A press while one is still waiting, or while no form can take it, ends the
// process at once as an uncaught SIGINT does (exit status 130), after removing the files being
// written. When SIGINT was ignored at start-up it stays ignored.
class InterruptCatcher : NonCopyable {
public:
    InterruptCatcher();
    ~InterruptCatcher();

    // Whether a press now has somewhere to go.
    static void SetCanTake(bool canTake);
    // Returns whether a press has come since the last call, and forgets it.
    static bool TakePending();
    // Ends the process as SIGINT does, after giving the keyboard back its settings.
    [[noreturn]] static void EndProcess();
};

// Key-by-key, no-echo mode of a terminal, so that an Esc press can be read while forms are
// shown. Does nothing when fd is not a terminal, or when the process is not in the terminal's
// foreground process group (a background job has no keyboard).
class KeyboardMode : NonCopyable {
public:
    explicit KeyboardMode(int fd);
    ~KeyboardMode() { Leave(); }

    bool IsTerminal() const { return terminal_; }
    bool Active() const { return active_; }
    // Puts the terminal in key-by-key mode; Leave gives it back its settings.
    void Enter();
    void Leave();
    // Reads what has been typed, without waiting: true when an Esc press was among it (an Esc
    // that starts a key's escape sequence, such as an arrow's, does not count).
    bool EscPressed();

private:
    int fd_;
    bool terminal_;
    bool active_ = false;
};

// A job run in the background is not stopped by SIGTTOU when it writes to the terminal (with
// stty tostop) or by SIGTTIN when it reads from it: output goes on, and a read finds no input.
// Signals that the program handles or ignores already are left as they are.
void KeepRunningInTheBackground();

}  // namespace scribpak::terminal
