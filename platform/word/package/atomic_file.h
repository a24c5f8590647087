// Files that appear whole or not at all: written as an unnamed file in the destination folder
// (or under a temporary name, where the file system has no unnamed files), synced, then given
// its name: renamed over the destination, or linked under a name no file has yet.
// Threads: an AtomicFile belongs to one thread; threads may each write their own files at once
// (the temporary names come from a per-thread generator).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rtl/handles.h"
#include "platform/rtl/noncopyable.h"
#include "platform/rtl/stop_signals.h"

namespace scribpak::word {

// A file being written. Nothing is visible at path() until commit(); an AtomicFile destroyed
// without commit() leaves nothing behind, and neither does a stop signal that ends the process
// meanwhile (stop_signals.h). Failures are EInOutError naming the destination
// and the system's reason: "cannot write /x/y.docx: Permission denied".
class AtomicFile : NonCopyable {
public:
    explicit AtomicFile(const std::string& utf8_path);
    ~AtomicFile();

    void write(std::string_view data);
    // Overwrites bytes already written (a header whose sizes are known only later).
    void write_at(std::uint64_t offset, std::string_view data);
    // Inserts bytes before offset, moving what follows on (a header that must grow).
    void insert_at(std::uint64_t offset, std::string_view data);
    std::uint64_t size() const { return size_; }

    // Writes what is buffered and syncs the file to disk: commit() or commit_new() then only
    // gives it its name. Optional; nothing more may be written after it.
    void sync();
    void commit();
    // Like commit(), but never replaces a file, even one that a writer racing this one makes at
    // the same moment: when path() is taken, the names next_name() returns are tried in turn
    // until one is free. Returns the name taken.
    std::string commit_new(const std::function<std::string()>& next_name);
    // As commit_new, trying first instead of path() (in the same folder): for a name chosen only
    // once the file is written and synced.
    std::string commit_new(const std::string& first, const std::function<std::string()>& next_name);
    const std::string& path() const { return path_; }
    // The temporary name, or "" while the file has none.
    const std::string& temp_path() const { return temp_path_; }

private:
    // Makes the file under a new temporary name with make, registered for stop signals; false
    // (errno set) when make fails otherwise than on a name in use.
    bool make_temp(const std::function<bool(const std::string&)>& make);
    bool link_unnamed(const std::string& name);
    bool unnamed() const;
    void finish_writing();
    void flush();
    [[noreturn]] void fail(const char* what) const;

    std::string path_;
    std::string temp_path_;
    FileDescriptor fd_;  // none once written out under a name
    std::string buffer_;
    std::uint64_t size_ = 0;
    bool synced_ = false;
    bool committed_ = false;
    std::optional<TRemoveOnSignal> remove_on_signal_;
};

// Writes a whole file atomically.
void write_file_atomically(const std::string& utf8_path, std::string_view data);

}  // namespace scribpak::word
