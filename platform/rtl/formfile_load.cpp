// Reading a form file from disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/rtl/formfile.h"
#include "platform/rtl/handles.h"

namespace scribpak {

namespace {

[[noreturn]] void CannotRead(const std::string& path, const std::string& reason) {
    throw EInOutError::Utf8("cannot read form file " + path + ": " + reason);
}

void RequireRegularFile(const std::string& path, const struct stat& st) {
    if (!S_ISREG(st.st_mode)) CannotRead(path, "it is not a regular file");
}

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
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.Valid()) CannotRead(path, std::strerror(errno));
    if (::fstat(file.Get(), &st) != 0) CannotRead(path, std::strerror(errno));
    RequireRegularFile(path, st);
    std::string text;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(file.Get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) CannotRead(path, std::strerror(errno));
        if (n == 0) return text;
        text.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace scribpak
