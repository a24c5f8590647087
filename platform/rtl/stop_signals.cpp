#include "platform/rtl/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace scribpak {

namespace {

constexpr int kSlots = 64;
constexpr std::size_t kPathMax = 4096;
enum SlotState { kFree, kFilling, kSet };

// The handler may run at any moment on any thread, so the files live in fixed storage that it
// reads without a lock: a slot's path is read only while the slot is set.
std::atomic<int> slotState[kSlots];
char slotPath[kSlots][kPathMax];

std::atomic<int> waits{0};
std::atomic<int> stopRequest{0};  // the signal that stops the waits in progress, or 0
std::atomic<int> lastStop{0};     // the signal that stopped a wait, ever, or 0

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

extern "C" void OnStopSignal(int signal) {
    if (!StopWaitBySignal(signal)) EndBySignal(signal);
}

}  // namespace

void HandleStopSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        sigaction(signal, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

bool StopWaitBySignal(int signal) {
    if (waits.load() == 0) return false;
    int none = 0;
    if (!stopRequest.compare_exchange_strong(none, signal)) return false;
    lastStop.store(signal);
    return true;
}

void EndBySignal(int signal) {
    for (int i = 0; i < kSlots; ++i)
        if (slotState[i].load() == kSet) ::unlink(slotPath[i]);
    ::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

int StoppedBySignal() { return lastStop.load(); }

std::string SignalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "signal " + std::to_string(signal);
    }
}

TRemoveOnSignal::TRemoveOnSignal(const std::string& path) {
    if (path.size() >= kPathMax) return;
    for (int i = 0; i < kSlots; ++i) {
        int state = kFree;
        if (!slotState[i].compare_exchange_strong(state, kFilling)) continue;
        std::memcpy(slotPath[i], path.c_str(), path.size() + 1);
        slotState[i].store(kSet);
        slot_ = i;
        return;
    }
}

TRemoveOnSignal::~TRemoveOnSignal() {
    if (slot_ >= 0) slotState[slot_].store(kFree);
}

TSignalWait::TSignalWait() { ++waits; }

TSignalWait::~TSignalWait() {
    if (--waits == 0) stopRequest.store(0);
}

bool TSignalWait::Stopped() const { return stopRequest.load() != 0; }

}  // namespace scribpak
