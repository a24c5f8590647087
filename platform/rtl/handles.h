// Handles that release what they hold when they go out of scope: a file descriptor, and a scope
// guard that runs a cleanup unless it is dismissed.
// Threads: a handle belongs to the thread that uses it; neither is shared.
#pragma once

#include <unistd.h>

#include <utility>

namespace scribpak {

// Owns a file descriptor (or none: -1) and closes it in the destructor.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = other.Release();
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    // The descriptor, or -1 when there is none.
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closes it now; false (errno set) when close fails, true when there was none to close.
    bool Close() {
        if (fd_ < 0) return true;
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }
    // Gives the descriptor up without closing it.
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

// Runs its function when it goes out of scope, on a return or an exception alike, unless
// Dismiss was called. The function must not throw.
template <class Cleanup>
class ScopeGuard {
public:
    explicit ScopeGuard(Cleanup cleanup) : cleanup_(std::move(cleanup)) {}
    ~ScopeGuard() {
        if (active_) cleanup_();
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

    void Dismiss() { active_ = false; }

private:
    Cleanup cleanup_;
    bool active_ = true;
};

}  // namespace scribpak
