#include "platform/rtl/stop_signals.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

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

std::atomic<int> holds{0};        // TSignalHold sections in progress, on any thread
std::atomic<bool> ending{false};  // a signal is ending the process

// The files to list: text in chunks that are only ever appended to, so that the handler can
// write out what a chunk holds (up to its published length) while another thread appends.
struct ListChunk {
    static constexpr std::size_t kSize = 1 << 16;
    std::atomic<std::size_t> used{0};
    std::atomic<ListChunk*> next{nullptr};
    char text[kSize];
};
std::atomic<int> listFd{-1};
std::atomic<ListChunk*> listHead{nullptr};
ListChunk* listTail = nullptr;  // under listLock
std::mutex listLock;
char listProgram[256];

static_assert(std::atomic<int>::is_always_lock_free &&
                  std::atomic<std::size_t>::is_always_lock_free &&
                  std::atomic<ListChunk*>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
    return set;
}

void WriteAll(int fd, const char* text, std::size_t n) {
    while (n > 0) {
        const ssize_t done = ::write(fd, text, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return;
        text += done;
        n -= static_cast<std::size_t>(done);
    }
}

void WriteText(int fd, const char* text) { WriteAll(fd, text, std::strlen(text)); }

const char* KnownSignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

// Waits (up to ten seconds, should one hang on a stalled disk) until no thread is in a hold.
void WaitForHolds() {
    timespec start{}, now{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (holds.load() > 0) {
        ::syscall(SYS_sched_yield);
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec > 10) return;
    }
}

void ListWritten(int signal) {
    const int fd = listFd.load();
    if (fd < 0) return;
    WriteText(2, listProgram);
    WriteText(2, ": stopped by ");
    WriteText(2, KnownSignalName(signal));
    WriteText(2, "; the documents written so far are kept\n");
    for (ListChunk* c = listHead.load(); c; c = c->next.load())
        WriteAll(fd, c->text, c->used.load());
}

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
        action.sa_mask = StopSet();  // one handler at a time on a thread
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
    // No other stop signal interrupts this thread from here on; the first caller on any thread
    // does the ending, a later one waits for the process to end.
    const sigset_t stops = StopSet();
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    if (ending.exchange(true))
        for (;;) ::pause();
    WaitForHolds();
    for (int i = 0; i < kSlots; ++i)
        if (slotState[i].load() == kSet) RemoveTree(AT_FDCWD, slotPath[i], 0);
    ListWritten(signal);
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

TSignalHold::TSignalHold() {
    const sigset_t stops = StopSet();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &stops, &before);
    // Signals already held back on this thread: an outer hold, or a thread that never takes them.
    outermost_ = !(sigismember(&before, SIGINT) && sigismember(&before, SIGTERM) &&
                   sigismember(&before, SIGHUP));
    if (!outermost_) return;
    ++holds;
    if (!ending.load()) return;
    --holds;
    for (;;) ::pause();  // the process is ending: this thread makes nothing more
}

TSignalHold::~TSignalHold() {
    if (!outermost_) return;
    --holds;
    const sigset_t stops = StopSet();
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
}

void ListWrittenOnSignal(int fd, const std::string& program) {
    std::lock_guard lock(listLock);
    const std::size_t n = std::min(program.size(), sizeof listProgram - 1);
    std::memcpy(listProgram, program.data(), n);
    listProgram[n] = '\0';
    listFd.store(fd);
}

void ListOnSignal(const std::string& path) {
    if (listFd.load() < 0) return;
    const std::string line = path + '\n';
    if (line.size() > ListChunk::kSize) return;
    std::lock_guard lock(listLock);
    if (!listTail || listTail->used.load() + line.size() > ListChunk::kSize) {
        auto* chunk = new ListChunk;
        if (listTail)
            listTail->next.store(chunk);
        else
            listHead.store(chunk);
        listTail = chunk;
    }
    const std::size_t used = listTail->used.load();
    std::memcpy(listTail->text + used, line.data(), line.size());
    listTail->used.store(used + line.size());
}

TSignalWait::TSignalWait() { ++waits; }

TSignalWait::~TSignalWait() {
    if (--waits == 0) stopRequest.store(0);
}

bool TSignalWait::Stopped() const { return stopRequest.load() != 0; }

}  // namespace scribpak
