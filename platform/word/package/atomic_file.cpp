#include "platform/word/package/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <random>
#include <system_error>

#include "platform/rtl/exceptions.h"

namespace scribpak::word {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

std::string folder_of(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string random_suffix() {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s(8, '0');
    for (auto& c : s) c = digits[engine() % 36];
    return s;
}

bool write_all(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t done = ::write(fd, data, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

bool pwrite_all(int fd, const char* data, std::size_t n, std::uint64_t offset) {
    while (n > 0) {
        ssize_t done = ::pwrite(fd, data, n, static_cast<off_t>(offset));
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += done;
        offset += static_cast<std::uint64_t>(done);
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

bool pread_all(int fd, char* data, std::size_t n, std::uint64_t offset) {
    while (n > 0) {
        ssize_t done = ::pread(fd, data, n, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        data += done;
        offset += static_cast<std::uint64_t>(done);
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

// Links to an open file, by which an unnamed one is given a name without privileges.
std::string fd_link(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool can_link_unnamed() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

}  // namespace

AtomicFile::AtomicFile(const std::string& utf8_path) : path_(utf8_path) {
    // An unnamed file in the destination folder where the file system makes one: a process that
    // ends leaves nothing behind, and the folder changes once (when the file is named), not twice.
    if (can_link_unnamed()) {
        // A name too long for the folder is refused now, as making the file under it would be.
        if (path_.size() - (path_.rfind('/') + 1) > NAME_MAX) {
            errno = ENAMETOOLONG;
            fail("write");
        }
        fd_ =
            FileDescriptor(::open(folder_of(path_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
        if (fd_.Valid()) return;
    }
    if (!make_temp([this](const std::string& temp) {
            return (fd_ = FileDescriptor(
                        ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666)))
                .Valid();
        }))
        fail("write");
}

bool AtomicFile::make_temp(const std::function<bool(const std::string&)>& make) {
    auto slash = path_.rfind('/');
    std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    std::string prefix = folder_of(path_) + "/." + base + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_path_ = prefix + random_suffix() + ".tmp";
        int err = 0;
        {
            // Registered and made with no signal in between: one that ends the process finds it.
            const TSignalHold hold;
            remove_on_signal_.emplace(temp_path_);
            if (make(temp_path_)) return true;
            err = errno;
            remove_on_signal_.reset();
        }
        errno = err;
        if (err != EEXIST) break;
    }
    temp_path_.clear();
    return false;
}

bool AtomicFile::link_unnamed(const std::string& name) {
    // Linking the descriptor itself skips resolving its /proc link, a fifth of the cost of
    // naming a small file; kernels before 6.10 allow it only with CAP_DAC_READ_SEARCH, and say
    // ENOENT (or EPERM) to others, which then take the /proc link from there on.
    static std::atomic<bool> by_descriptor{true};
    const bool tried = by_descriptor.load(std::memory_order_relaxed);
    if (tried) {
        if (::linkat(fd_.Get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno != ENOENT && errno != EPERM) return false;
    }
    const bool linked = ::linkat(AT_FDCWD, fd_link(fd_.Get()).c_str(), AT_FDCWD, name.c_str(),
                                 AT_SYMLINK_FOLLOW) == 0;
    if (linked && tried) by_descriptor.store(false, std::memory_order_relaxed);
    return linked;
}

bool AtomicFile::unnamed() const { return temp_path_.empty(); }

AtomicFile::~AtomicFile() {
    if (!committed_ && !temp_path_.empty()) ::unlink(temp_path_.c_str());
}

void AtomicFile::fail(const char* what) const {
    int err = errno;
    throw EInOutError::Utf8(std::string("cannot ") + what + " " + path_ + ": " +
                            std::generic_category().message(err));
}

void AtomicFile::write(std::string_view data) {
    if (!fd_.Valid() || synced_)
        throw EInvalidOperation::Utf8("cannot write " + path_ + ": already committed");
    if (buffer_.size() + data.size() > kBufferSize) {
        flush();
        if (data.size() >= kBufferSize) {
            if (!write_all(fd_.Get(), data.data(), data.size())) fail("write");
            size_ += data.size();
            return;
        }
    }
    buffer_.append(data);
    size_ += data.size();
}

void AtomicFile::write_at(std::uint64_t offset, std::string_view data) {
    if (!fd_.Valid() || synced_)
        throw EInvalidOperation::Utf8("cannot write " + path_ + ": already committed");
    if (offset + data.size() > size_)
        throw EInvalidOperation::Utf8("cannot write " + path_ + ": patch beyond the end");
    flush();
    if (!pwrite_all(fd_.Get(), data.data(), data.size(), offset)) fail("write");
}

void AtomicFile::insert_at(std::uint64_t offset, std::string_view data) {
    if (!fd_.Valid() || synced_)
        throw EInvalidOperation::Utf8("cannot write " + path_ + ": already committed");
    if (offset > size_)
        throw EInvalidOperation::Utf8("cannot write " + path_ + ": insert beyond the end");
    flush();
    // The tail moves from its end backwards, so no byte is overwritten before it is moved.
    std::string chunk;
    std::uint64_t end = size_;
    while (end > offset) {
        const std::uint64_t at = end - std::min<std::uint64_t>(end - offset, 1 << 20);
        chunk.resize(static_cast<std::size_t>(end - at));
        if (!pread_all(fd_.Get(), chunk.data(), chunk.size(), at) ||
            !pwrite_all(fd_.Get(), chunk.data(), chunk.size(), at + data.size()))
            fail("write");
        end = at;
    }
    if (!pwrite_all(fd_.Get(), data.data(), data.size(), offset)) fail("write");
    size_ += data.size();
    // Appending goes on at the new end (pwrite leaves the file offset where it was).
    if (::lseek(fd_.Get(), 0, SEEK_END) < 0) fail("write");
}

void AtomicFile::flush() {
    if (buffer_.empty()) return;
    if (!write_all(fd_.Get(), buffer_.data(), buffer_.size())) fail("write");
    buffer_.clear();
}

void AtomicFile::sync() {
    if (!fd_.Valid() || synced_)
        throw EInvalidOperation::Utf8("cannot write " + path_ + ": already committed");
    flush();
    if (::fsync(fd_.Get()) != 0) fail("write");
    // An unnamed file stays open until it is named: it is nothing else.
    if (!unnamed() && !fd_.Close()) fail("write");
    synced_ = true;
}

void AtomicFile::finish_writing() {
    if (committed_) throw EInvalidOperation::Utf8("cannot write " + path_ + ": already committed");
    if (!synced_) sync();
}

void AtomicFile::commit() {
    finish_writing();
    // Replacing takes a rename, which needs a name to rename from.
    if (unnamed() && !make_temp([this](const std::string& temp) { return link_unnamed(temp); }))
        fail("write");
    fd_.Close();
    if (::rename(temp_path_.c_str(), path_.c_str()) != 0) fail("write");
    remove_on_signal_.reset();
    // The content is on disk before the name moves, so no crash leaves half a file under it.
    // The folder is not synced: that would only make the new name itself survive a power cut,
    // at the cost of a second sync per document, which dominates printing many documents.
    committed_ = true;
}

std::string AtomicFile::commit_new(const std::function<std::string()>& next_name) {
    return commit_new(path_, next_name);
}

std::string AtomicFile::commit_new(const std::string& first, const std::function<std::string()>& next_name) {
    finish_writing();
    path_ = first;
    if (unnamed()) {
        // A link is refused when the name exists, as a rename that replaces nothing is.
        while (!link_unnamed(path_)) {
            if (errno != EEXIST) fail("write");
            path_ = next_name();
        }
        fd_.Close();  // synced, so there is nothing left for a close to report
        committed_ = true;
        return path_;
    }
    for (;;) {
        if (::renameat2(AT_FDCWD, temp_path_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0)
            break;
        // File systems without the flag: a hard link is refused just as well when the name exists.
        if (errno == EINVAL || errno == ENOSYS) {
            if (::link(temp_path_.c_str(), path_.c_str()) == 0) {
                ::unlink(temp_path_.c_str());
                break;
            }
        }
        if (errno != EEXIST) fail("write");
        path_ = next_name();
    }
    remove_on_signal_.reset();
    committed_ = true;
    return path_;
}

void write_file_atomically(const std::string& utf8_path, std::string_view data) {
    AtomicFile file(utf8_path);
    file.write(data);
    file.commit();
}

}  // namespace scribpak::word
