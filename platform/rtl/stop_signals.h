// SIGINT, SIGTERM and SIGHUP against work in progress. A file or folder being written is
// registered for its life with TRemoveOnSignal, so that a signal that ends the process removes
// it first. A wait
// on another program holds a TSignalWait: while one lives, the first of these signals stops the
// wait instead of the process, so that the waiter can stop that program, clean up and report.
#pragma once

#include <string>

#include "platform/rtl/noncopyable.h"

namespace scribpak {

// Installs the handling above for SIGINT, SIGTERM and SIGHUP; signals that were ignored stay
// ignored. Programs call it once at start-up; until then the signals act as they always do. A
// back end that catches SIGINT itself hands it on through StopWaitBySignal and EndBySignal.
void HandleStopSignals();

// Gives the signal to the waits in progress: true when they took it. False when none is in
// progress, or a signal has already stopped them (a second signal ends the process).
// Async-signal-safe.
bool StopWaitBySignal(int signal);

// Ends the process as the signal does, after waiting for the holds in progress, removing the
// files registered with TRemoveOnSignal and listing those given to ListOnSignal. The first call
// does this; a call on another thread meanwhile waits for the end. Async-signal-safe; not
// called inside a TSignalHold (it would wait for itself).
[[noreturn]] void EndBySignal(int signal);

// The signal that stopped a wait in this process (the latest), or 0: the program, told by the
// waiter's failure, reports and ends as that signal asks.
int StoppedBySignal();

// "SIGINT", "SIGTERM", "SIGHUP", or "signal N".
std::string SignalName(int signal);

// A file being written, or a folder of such files (removed with what it holds), removed when a
// signal ends the process while this lives. Registered before the file is made, inside a
// TSignalHold, so that no signal falls between making it and covering it. Up to 64 at a time are
// covered (a longer path, or one more, is not). Thread-safe.
class TRemoveOnSignal : NonCopyable {
public:
    explicit TRemoveOnSignal(const std::string& path);
    ~TRemoveOnSignal();

private:
    int slot_ = -1;
};

// A few steps that a signal must not cut in two: making a file and registering it, or giving a
// document its name and listing it. While a hold lives the stop signals wait on this thread,
// and a signal that ends the process on another thread waits until every hold has ended before
// it removes and lists files; a hold that begins once the process is ending never returns (the
// process ends first). Holds may nest. Thread-safe; not for a signal handler.
class TSignalHold : NonCopyable {
public:
    TSignalHold();
    ~TSignalHold();

private:
    bool outermost_ = false;
};

// Has a signal that ends the process list the files given to ListOnSignal, one a line, on fd,
// after saying on standard error "PROGRAM: stopped by SIGTERM; the documents written so far are
// kept". fd -1 stops the listing: the program lists them itself. Until it is called nothing is
// listed, or kept.
void ListWrittenOnSignal(int fd, const std::string& program);

// A file this process has written, listed by a signal that ends the process (see above).
// Thread-safe; the names are kept while the listing is on.
void ListOnSignal(const std::string& path);

// A wait that a stop signal may end: while one lives, StopWaitBySignal gives it the signal.
// Waits may nest (a conversion waiting on each of its runs); the stop holds until the outermost
// ends, and later waits start afresh.
class TSignalWait : NonCopyable {
public:
    TSignalWait();
    ~TSignalWait();

    // Whether a stop signal has come during this wait: the waiter stops.
    bool Stopped() const;
};

}  // namespace scribpak
