// Zip packages (the container of .docx files): reading from memory with limits, and writing to a
// file that appears only when it is complete.
// Threads: an opened Package is only read, so threads may share one; a PackageWriter belongs to
// one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scribpak::word {

class AtomicFile;

// A part deflated once, for adding to many packages as it is (PackageWriter::add_deflated): the
// parts that every document of a template writes alike.
struct DeflatedPart {
    explicit DeflatedPart(std::string_view data);
    std::uint32_t crc32 = 0;
    std::uint64_t size = 0;
    std::string bytes;  // the raw deflate stream
};

// Bounds on what reading a package may cost. The defaults are far above any real document.
struct PackageLimits {
    std::size_t max_entries = 10000;
    std::uint64_t max_part_size = 512ull << 20;  // inflated size of one part
    std::uint64_t max_total_size = 1ull << 30;   // inflated size of all parts together
    std::uint64_t max_ratio = 1000;              // inflated / compressed, for parts over 1 MiB
};

// One entry of the central directory, as checked when the package was opened.
struct PackageEntry {
    std::string name;                  // as stored: "word/document.xml"
    std::uint16_t method = 0;          // 0 stored, 8 deflated
    std::uint32_t crc32 = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t size = 0;            // declared inflated size (checked while inflating)
    std::uint64_t data_offset = 0;     // start of the compressed bytes in the package
};

// A zip package held in memory; parts are inflated on demand, so opening is cheap and a part
// that is never read costs nothing. Immutable once opened: share it through the shared_ptr.
// Every failure is an EDocumentError naming the file, the entry and the fault.
class Package {
public:
    static std::shared_ptr<const Package> open_file(const std::string& utf8_path,
                                                    PackageLimits limits = {});
    static std::shared_ptr<const Package> open_bytes(std::string bytes, PackageLimits limits = {},
                                                     std::string display_name = "<memory>");

    // Part names in central-directory order, as stored (no leading '/').
    const std::vector<std::string>& part_names() const { return names_; }
    // Names compare ASCII-case-insensitively, as part names do; a leading '/' is ignored, so
    // "/word/document.xml" and "word/document.xml" are the same part.
    bool has(std::string_view name) const { return entry(name) != nullptr; }
    const PackageEntry* entry(std::string_view name) const;  // nullptr when absent
    // The inflated bytes of a part, CRC checked and limits enforced.
    std::string read(std::string_view name) const;
    // The stored (compressed) bytes of an entry, for copying it to another package unchanged.
    std::string_view raw(const PackageEntry& entry) const;

    const std::string& display_name() const { return display_name_; }
    const PackageLimits& limits() const { return limits_; }

    // Reads and checks the central directory (what open_bytes does).
    Package(std::string bytes, PackageLimits limits, std::string display_name);

private:
    std::string bytes_;
    PackageLimits limits_;
    std::string display_name_;
    std::vector<PackageEntry> entries_;
    std::vector<std::string> names_;
    std::unordered_map<std::string, std::size_t> index_;  // folded name -> entries_ position
};

// Whether a package this writer made has Zip64 records in its central directory or end
// (false when it cannot be read).
bool has_zip64_records(const std::string& utf8_path);

// When a package's records take their Zip64 form. The defaults are the limits of the classic
// fields; tests lower them to make small packages with Zip64 records.
struct Zip64Records {
    std::uint64_t above = 0xffffffff;  // sizes, offsets and counts above this
    // Every part's local header too, as zip tools' force option writes them.
    bool every_local_header = false;
};

// Writes a zip file. The bytes go to a temporary file in the destination folder (or to memory);
// commit() writes the central directory, syncs and renames it into place. A writer destroyed
// without commit() removes its temporary file, so a failed run never leaves a half-written
// document. Parts are written in the order they are added ("[Content_Types].xml" is the caller's to
// add first). A part, offset or count too large for the classic zip fields is written with Zip64
// records, as zip tools write them; a package within those fields is classic zip throughout.
class PackageWriter {
public:
    explicit PackageWriter(const std::string& utf8_path, Zip64Records zip64 = {});
    // Writes the package into bytes (emptied first) instead: commit() finishes it there, and
    // path() is "<memory>".
    struct InMemory {
        std::string& bytes;
    };
    explicit PackageWriter(InMemory to, Zip64Records zip64 = {});
    ~PackageWriter();
    PackageWriter(const PackageWriter&) = delete;
    PackageWriter& operator=(const PackageWriter&) = delete;

    // Copies an entry of another package as it is stored: its compressed bytes and CRC are
    // reused without inflating them.
    void copy_part(const Package& from, std::string_view name);
    // Adds a part from memory, deflated.
    void add_part(std::string_view name, std::string_view data);
    // Adds a part deflated before.
    void add_deflated(std::string_view name, const DeflatedPart& part);

    // A part written piece by piece and deflated as it goes, for parts too large to build in
    // memory. Only one stream may be open at a time, and nothing else may be added meanwhile.
    // close() finishes the part; a stream destroyed unclosed finishes it too, and any failure
    // then is raised by commit().
    class Stream {
    public:
        Stream(Stream&& other) noexcept;
        Stream& operator=(Stream&&) = delete;
        ~Stream();
        void write(std::string_view data);
        void close();

    private:
        friend class PackageWriter;
        explicit Stream(PackageWriter* writer) : writer_(writer) {}
        PackageWriter* writer_;
    };
    Stream begin_part(std::string_view name);

    // Writes the central directory and syncs the file: commit() or commit_new() then only gives
    // it its name, so that the slow part of a save can run before the name is chosen. Optional.
    void sync();
    void commit();
    // Like commit(), but never replaces a file: when path() is taken, the names next_name()
    // returns are tried in turn until one is free. Returns the name the package took.
    std::string commit_new(const std::function<std::string()>& next_name);
    // As commit_new, trying first instead of path() (in the same folder).
    std::string commit_new(const std::string& first, const std::function<std::string()>& next_name);
    const std::string& path() const;

private:
    struct Impl;
    static void check_can_commit(const Impl& w);
    // Adds a part whose stored bytes (compressed by method) are at hand.
    void add_stored(std::string_view name, std::uint16_t method, std::uint32_t crc32, std::uint64_t size,
                    std::string_view stored);
    std::unique_ptr<Impl> impl_;
};

}  // namespace scribpak::word
