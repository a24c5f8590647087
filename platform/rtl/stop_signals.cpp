#include "platform/rtl/stop_signals.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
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

// Removes name (in the folder dirfd) and, when it is a folder, what it holds. Only
// async-signal-safe calls: entries are read with getdents64 into a buffer on the stack, and a
// folder is read again until it is empty, since removing entries while reading may skip some.
void RemoveTree(int dirfd, const char* name, int depth) {
    if (::unlinkat(dirfd, name, 0) == 0 || depth > 16) return;
    int fd = ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    for (bool removed = true; removed;) {
        removed = false;
        ::lseek(fd, 0, SEEK_SET);
        alignas(8) char buffer[2048];
        long n;
        while ((n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0) {
            for (long at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                at += entry->d_reclen;
                if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
                RemoveTree(fd, entry->d_name, depth + 1);
                removed = true;
            }
        }
    }
    ::close(fd);
    ::unlinkat(dirfd, name, AT_REMOVEDIR);
}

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
        if (slotState[i].load() == kSet) RemoveTree(AT_FDCWD, slotPath[i], 0);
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
