// Reading a form file from disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/rtl/formfile.h"

namespace scribpak {

namespace {

[[noreturn]] void CannotRead(const std::string& path, const std::string& reason) {
    throw EInOutError::Utf8("Cannot read form file " + path + ": " + reason);
}

void RequireRegularFile(const std::string& path, const struct stat& st) {
    if (!S_ISREG(st.st_mode)) CannotRead(path, "it is not a regular file");
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { ::close(fd_); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::string ReadFormFileText(const AnsiString& fileName) {
    const std::string path = fileName.ToUtf8();
    // Anything but a regular file is refused before it is opened: opening a FIFO waits for a
    // writer, and a device may never end.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) CannotRead(path, std::strerror(errno));
    RequireRegularFile(path, st);
    // Should the name be swapped for a FIFO meanwhile, O_NONBLOCK keeps the open from waiting
    // and fstat refuses what was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) CannotRead(path, std::strerror(errno));
    FileDescriptor file(fd);
    if (::fstat(file.get(), &st) != 0) CannotRead(path, std::strerror(errno));
    RequireRegularFile(path, st);
    std::string text;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) CannotRead(path, std::strerror(errno));
        if (n == 0) return text;
        text.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace scribpak
