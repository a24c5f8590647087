// SIGINT, SIGTERM and SIGHUP against work in progress. A file or folder being written is
// registered for its life with TRemoveOnSignal, so that a signal that ends the process removes
// it first. A wait
// on another program holds a TSignalWait: while one lives, the first of these signals stops the
// wait instead of the process, so that the waiter can stop that program, clean up and report.
#pragma once

#include <string>

namespace scribpak {

// Installs the handling above for SIGINT, SIGTERM and SIGHUP; signals that were ignored stay
// ignored. Programs call it once at start-up; until then the signals act as they always do. A
// back end that catches SIGINT itself hands it on through StopWaitBySignal and EndBySignal.
void HandleStopSignals();

// Gives the signal to the waits in progress: true when they took it. False when none is in
// progress, or a signal has already stopped them (a second signal ends the process).
// Async-signal-safe.
bool StopWaitBySignal(int signal);

// Ends the process as the signal does, after removing the files registered with
// TRemoveOnSignal. Async-signal-safe.
[[noreturn]] void EndBySignal(int signal);

// The signal that stopped a wait in this process (the latest), or 0: the program, told by the
// waiter's failure, reports and ends as that signal asks.
int StoppedBySignal();

// "SIGINT", "SIGTERM", "SIGHUP", or "signal N".
std::string SignalName(int signal);

// A file being written, or a folder of such files (removed with what it holds), removed when a
// signal ends the process while this lives. Up to 64 at a time are covered (a longer path, or
// one more, is not). Thread-safe.
class TRemoveOnSignal {
public:
    explicit TRemoveOnSignal(const std::string& path);
    ~TRemoveOnSignal();
    TRemoveOnSignal(const TRemoveOnSignal&) = delete;
    TRemoveOnSignal& operator=(const TRemoveOnSignal&) = delete;

private:
    int slot_ = -1;
};

// A wait that a stop signal may end: while one lives, StopWaitBySignal gives it the signal.
// Waits may nest (a conversion waiting on each of its runs); the stop holds until the outermost
// ends, and later waits start afresh.
class TSignalWait {
public:
    TSignalWait();
    ~TSignalWait();
    TSignalWait(const TSignalWait&) = delete;
    TSignalWait& operator=(const TSignalWait&) = delete;

    // Whether a stop signal has come during this wait: the waiter stops.
    bool Stopped() const;
};

}  // namespace scribpak
