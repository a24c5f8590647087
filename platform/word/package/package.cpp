/*
 * Opens a zip package held whole in memory and hands out its parts. open_file reads the file and
 * passes through open_bytes to the constructor, which locates the central directory, checks each
 * entry and builds the name index without inflating anything. read then looks a part up, applies
 * the limits for single parts, inflates it and checks its CRC. The later steps slice bytes_ by
 * offsets that the constructor has checked, so those checks must stay ahead of them. Bad package
 * contents throw EDocumentError, failed system calls EInOutError.
 */
#include "platform/word/package/package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/handles.h"
#include "platform/word/package/detail/part_name.h"
#include "platform/word/package/detail/zip_format.h"

namespace scribpak::word {

namespace {

constexpr std::uint64_t kRatioFloor = 1ull << 20;  // the ratio limit applies above this size
constexpr std::size_t kMaxCommentSize = 0xffff;
constexpr std::size_t kChunk = 1 << 16;

[[noreturn]] void fail(const std::string& file, const std::string& what) {
    throw EDocumentError::Utf8(file + ": " + what);
}

[[noreturn]] void fail_entry(const std::string& file, std::string_view entry,
                             const std::string& what) {
    fail(file, "entry \"" + std::string(entry) + "\" " + what);
}

// Where the central directory lies, as byte positions in the file. The entry count is only what
// the record claims until the constructor has walked the entries.
struct Directory {
    std::uint64_t entries = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
    std::uint64_t end = 0;  // where the central directory must end
};

// The central directory that the end record at eocd describes; fault says what is wrong with it,
// "" when nothing is.
Directory directory_at(std::string_view bytes, std::size_t eocd, std::string& fault) {
    Directory dir;
    dir.entries = zip::get16(bytes, eocd + 10);
    dir.size = zip::get32(bytes, eocd + 12);
    dir.offset = zip::get32(bytes, eocd + 16);
    dir.end = eocd;
    // A field with all bits set says that the real value is in the ZIP64 record. Without a locator
    // the values are taken literally, so a plain zip with exactly 65535 entries still opens.
    bool wide = dir.entries == 0xffff || dir.size == 0xffffffff || dir.offset == 0xffffffff;
    if (wide && eocd >= 20 && zip::get32(bytes, eocd - 20) == zip::kZip64Locator) {
        std::uint64_t at = zip::get64(bytes, eocd - 20 + 8);
        // The locator takes the 20 bytes before the end record, and the ZIP64 record needs 56
        // bytes before that. Comparing at first keeps the subtraction from wrapping, and both
        // tests come before the read at that position.
        if (at > eocd - 20 || eocd - 20 - at < 56 ||
            zip::get32(bytes, at) != zip::kZip64EndOfCentralDirectory) {
            fault = "the ZIP64 end of central directory record is damaged";
            return dir;
        }
        dir.entries = zip::get64(bytes, at + 32);
        dir.size = zip::get64(bytes, at + 40);
        dir.offset = zip::get64(bytes, at + 48);
        // The ZIP64 record lies between the directory and the end record, so the directory must
        // now end before it.
        dir.end = at;
    }
    // Compares by subtraction, since offset + size could wrap round with 64-bit values. With end
    // 1000 and offset 900, a size of up to 100 passes.
    if (dir.offset > dir.end || dir.size > dir.end - dir.offset)
        fault = "the zip central directory lies outside the file (the file may be truncated)";
    else if (dir.entries > 0 &&
             (dir.size < 4 || zip::get32(bytes, dir.offset) != zip::kCentralHeader))
        fault = "the zip central directory is damaged at entry 1";
    return dir;
}

// The end-of-central-directory record lies in the last 64 KiB + 22 bytes (its comment is at most
// 64 KiB). Preferred is the one whose comment ends the file; as zip tools do, a record followed by
// stray bytes is taken too, the last one first that describes a directory where it says.
Directory read_directory_location(std::string_view bytes, const std::string& file) {
    std::vector<std::size_t> followed;  // records with bytes after them, last first
    bool found = false;
    std::string first_fault;
    // Keeps the fault of the first record tried, for the message when no record will do.
    auto try_record = [&](std::size_t at, Directory& dir) {
        std::string fault;
        dir = directory_at(bytes, at, fault);
        if (first_fault.empty()) first_fault = fault;
        return fault.empty();
    };
    Directory dir;
    if (bytes.size() >= zip::kEndRecordSize) {
        const std::size_t last = bytes.size() - zip::kEndRecordSize;
        // The lowest place a record can start when its comment has the greatest length: in a file
        // of 100000 bytes, last is 99978 and first is 34443.
        const std::size_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
        // Compares before it decrements, so the body sees last down to first, both included, even
        // when first is 0.
        for (std::size_t at = last + 1; at-- > first;) {
            if (bytes[at] != 'P' || zip::get32(bytes, at) != zip::kEndOfCentralDirectory) continue;
            found = true;
            std::size_t end = at + zip::kEndRecordSize + zip::get16(bytes, at + 20);
            if (end == bytes.size() && try_record(at, dir)) return dir;
            // Held back until the scan is over, because a record further forward may still end the
            // file exactly, and that one is preferred.
            if (end < bytes.size()) followed.push_back(at);
        }
    }
    for (std::size_t at : followed)
        if (try_record(at, dir)) return dir;
    if (found) fail(file, first_fault);
    // A local header at the start tells a zip that has lost its tail from a file that is no zip.
    if (bytes.size() >= 4 && zip::get32(bytes, 0) == zip::kLocalHeader)
        fail(file, "the zip central directory is missing (the file may be truncated)");
    fail(file, "not a zip package");
}

// Replaces the 32-bit fields that say "see ZIP64" with the values of the ZIP64 extra field.
void apply_zip64_extra(std::string_view extra, PackageEntry& e, std::uint64_t& local_offset,
                       const std::string& file) {
    // The extra field is a run of blocks, each a 2-byte id, a 2-byte length and the data. A block
    // that claims more than is left ends the search, and the values stay as they were.
    std::size_t at = 0;
    while (at + 4 <= extra.size()) {
        std::uint16_t id = zip::get16(extra, at);
        std::size_t len = zip::get16(extra, at + 2);
        if (at + 4 + len > extra.size()) break;
        if (id == zip::kZip64ExtraId) {
            std::string_view field = extra.substr(at + 4, len);
            std::size_t pos = 0;
            // The ZIP64 field holds only the values marked with all ones, in the order of the
            // calls below, so pos moves on only for those. If size and local_offset are marked but
            // compressed_size is not, they are read at 0 and 8.
            auto take = [&](std::uint64_t& value) {
                if (value != 0xffffffff) return;
                if (pos + 8 > field.size()) fail_entry(file, e.name, "has a damaged ZIP64 field");
                value = zip::get64(field, pos);
                pos += 8;
            };
            take(e.size);
            take(e.compressed_size);
            take(local_offset);
            return;
        }
        at += 4 + len;
    }
}

std::string inflate_raw(std::string_view in, std::uint64_t expected, const std::string& file,
                        std::string_view name) {
    z_stream z{};
    // Negative window bits select raw deflate, with no zlib header or checksum, which is how zip
    // stores it.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) fail_entry(file, name, "cannot be inflated (zlib)");
    std::string out;
    // The declared size is only a claim so far, so at most 16 MiB is reserved ahead; a longer part
    // grows as its data arrives.
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(expected, 16u << 20)));
    char chunk[kChunk];
    std::size_t fed = 0;
    int rc = Z_OK;
    std::string fault;
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0 && fed < in.size()) {
            // avail_in is narrower than size_t, so long input is fed in pieces of at most 1 GiB.
            std::size_t n = std::min<std::size_t>(in.size() - fed, 1u << 30);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + fed));
            z.avail_in = static_cast<uInt>(n);
            fed += n;
        }
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        std::size_t produced = sizeof chunk - z.avail_out;
        // Tested before the append, so out never holds more than expected bytes however far the
        // stream would inflate.
        if (out.size() + produced > expected) {
            fault = "inflates to more than its declared " + std::to_string(expected) + " bytes";
            break;
        }
        out.append(chunk, produced);
        if (rc == Z_STREAM_END) break;
        // The output buffer is fresh on each round, so no progress with all input used up means
        // that the stream breaks off before its end.
        if (rc == Z_BUF_ERROR && z.avail_in == 0 && fed == in.size()) {
            fault = "has truncated compressed data";
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            fault = "has corrupt compressed data";
            break;
        }
    }
    // Faults are noted in the loop and thrown only after this call; throwing there would leak
    // zlib's state.
    inflateEnd(&z);
    if (!fault.empty()) fail_entry(file, name, fault);
    if (out.size() != expected)
        fail_entry(file, name, "inflates to " + std::to_string(out.size()) +
                                   " bytes instead of its declared " + std::to_string(expected));
    return out;
}

}  // namespace

Package::Package(std::string bytes, PackageLimits limits, std::string display_name)
    : bytes_(std::move(bytes)), limits_(limits), display_name_(std::move(display_name)) {
    // Refers to the member, because the parameter has been moved from.
    const std::string& file = display_name_;
    std::string_view all(bytes_);
    Directory dir = read_directory_location(all, file);
    if (dir.entries > limits_.max_entries)
        fail(file, "has " + std::to_string(dir.entries) + " entries, more than the limit of " +
                       std::to_string(limits_.max_entries));
    // Comes after the limit check, so a count above the limit cannot make this reserve memory.
    entries_.reserve(static_cast<std::size_t>(dir.entries));
    std::uint64_t total = 0;
    std::size_t at = static_cast<std::size_t>(dir.offset);
    // Cannot overflow: directory_at has made sure that the directory lies within the file.
    const std::size_t end = static_cast<std::size_t>(dir.offset + dir.size);
    for (std::uint64_t i = 0; i < dir.entries; ++i) {
        // at never passes end, as each record is checked against what is left before at moves on,
        // so the subtraction cannot wrap.
        if (end - at < zip::kCentralHeaderSize || zip::get32(all, at) != zip::kCentralHeader)
            fail(file, "the zip central directory is damaged at entry " + std::to_string(i + 1));
        std::uint16_t flags = zip::get16(all, at + 8);
        std::size_t name_len = zip::get16(all, at + 28);
        std::size_t extra_len = zip::get16(all, at + 30);
        std::size_t comment_len = zip::get16(all, at + 32);
        std::size_t record = zip::kCentralHeaderSize + name_len + extra_len + comment_len;
        if (end - at < record)
            fail(file, "the zip central directory is damaged at entry " + std::to_string(i + 1));
        PackageEntry e;
        e.name = std::string(all.substr(at + zip::kCentralHeaderSize, name_len));
        e.method = zip::get16(all, at + 10);
        e.crc32 = zip::get32(all, at + 16);
        e.compressed_size = zip::get32(all, at + 20);
        e.size = zip::get32(all, at + 24);
        std::uint64_t local = zip::get32(all, at + 42);
        // Must run before the sizes and the offset are checked below, since until then they may be
        // mere ZIP64 markers.
        apply_zip64_extra(all.substr(at + zip::kCentralHeaderSize + name_len, extra_len), e, local,
                          file);
        at += record;

        if (std::string fault = part_name_fault(e.name); !fault.empty())
            fail_entry(file, e.name, fault);
        if (flags & (zip::kFlagEncrypted | zip::kFlagStrongEncryption))
            fail_entry(file, e.name, "is encrypted");
        if (e.method != zip::kStored && e.method != zip::kDeflated)
            fail_entry(file, e.name,
                       "uses compression method " + std::to_string(e.method) +
                           " (only stored and deflated are supported)");
        if (e.method == zip::kStored && e.compressed_size != e.size)
            fail_entry(file, e.name, "is stored with differing sizes");

        // The whole fixed header must lie before the directory, which also keeps the reads of its
        // fields in range.
        if (local > dir.offset || dir.offset - local < zip::kLocalHeaderSize ||
            zip::get32(all, static_cast<std::size_t>(local)) != zip::kLocalHeader)
            fail_entry(file, e.name, "has no local header where the directory says");
        std::size_t lh = static_cast<std::size_t>(local);
        std::size_t local_name_len = zip::get16(all, lh + 26);
        std::size_t local_extra_len = zip::get16(all, lh + 28);
        // Uses the lengths in the local header, since its extra field may differ from the
        // directory's. A header at 0 with a 19-byte name and no extra field puts the data at 49.
        e.data_offset = local + zip::kLocalHeaderSize + local_name_len + local_extra_len;
        if (e.data_offset > dir.offset || e.compressed_size > dir.offset - e.data_offset)
            fail_entry(file, e.name, "extends beyond the end of the data (the file may be truncated)");
        // A reader that goes by local headers would otherwise see another name than one that goes
        // by the directory. The check above has made sure that the name lies within the data.
        if (all.substr(lh + zip::kLocalHeaderSize, local_name_len) != e.name)
            fail_entry(file, e.name, "has a different name in its local header");

        std::string key = fold_part_name(e.name);
        // Maps the folded name to the position that the entry gets in entries_ when it is pushed
        // below, so nothing may be pushed in between.
        if (!index_.emplace(key, entries_.size()).second)
            fail_entry(file, e.name, "appears twice (names are compared ignoring case)");
        total += e.size;
        if (total > limits_.max_total_size)
            fail(file, "inflates to more than the limit of " +
                           std::to_string(limits_.max_total_size) + " bytes in all");
        // Folder entries are left out of names_ but stay in entries_ and the index. back() needs a
        // name that is not empty, which part_name_fault has ensured.
        if (e.name.back() != '/') names_.push_back(e.name);
        entries_.push_back(std::move(e));
    }
}

std::shared_ptr<const Package> Package::open_bytes(std::string bytes, PackageLimits limits,
                                                   std::string display_name) {
    return std::make_shared<const Package>(std::move(bytes), limits, std::move(display_name));
}

std::shared_ptr<const Package> Package::open_file(const std::string& utf8_path,
                                                  PackageLimits limits) {
    // Always throws; the return type only lets callers write "return io_fail(...)". The error is
    // passed by value because building the message may change errno.
    auto io_fail = [&](int err) -> std::shared_ptr<const Package> {
        throw EInOutError::Utf8("cannot read " + utf8_path + ": " +
                                std::generic_category().message(err));
    };
    auto too_large = [&] {
        fail(utf8_path,
             "is larger than the limit of " + std::to_string(limits.max_total_size) + " bytes");
    };
    // O_NONBLOCK: opening a FIFO with no writer returns at once and is refused below; a regular
    // file reads as it always does.
    FileDescriptor file(::open(utf8_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.Valid()) return io_fail(errno);
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0) return io_fail(errno);
    // Folders are reported as such; FIFOs, devices and other special files give EINVAL.
    if (!S_ISREG(st.st_mode)) return io_fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    if (static_cast<std::uint64_t>(st.st_size) > limits.max_total_size) too_large();
    std::string bytes;
    char chunk[kChunk];
    for (;;) {
        ssize_t n = ::read(file.Get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return io_fail(errno);
        if (n == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
        // Checked again while reading, as the file may grow after fstat, and some special file
        // systems report a size of 0.
        if (bytes.size() > limits.max_total_size) too_large();
    }
    file.Close();
    return open_bytes(std::move(bytes), limits, utf8_path);
}

// The pointer leads into entries_ and must not outlive the package; nullptr means that no entry
// has this name.
const PackageEntry* Package::entry(std::string_view name) const {
    auto it = index_.find(fold_part_name(name));
    return it == index_.end() ? nullptr : &entries_[it->second];
}

// A view into bytes_, still compressed if the entry is deflated. e must come from this package,
// whose constructor checked its range.
std::string_view Package::raw(const PackageEntry& e) const {
    return std::string_view(bytes_).substr(static_cast<std::size_t>(e.data_offset),
                                           static_cast<std::size_t>(e.compressed_size));
}

std::string Package::read(std::string_view name) const {
    const PackageEntry* e = entry(name);
    if (!e) fail(display_name_, "has no part \"" + std::string(name) + "\"");
    // Tests the declared size before anything is inflated; inflate_raw then holds the data to that
    // same size.
    if (e->size > limits_.max_part_size)
        fail_entry(display_name_, e->name,
                   "inflates to " + std::to_string(e->size) + " bytes, more than the limit of " +
                       std::to_string(limits_.max_part_size));
    // The max avoids a division by zero when the compressed size is 0. A part of 3 MiB packed into
    // 3 KiB has ratio 1024, while one of 1 MiB or less passes at any ratio.
    std::uint64_t ratio = e->size / std::max<std::uint64_t>(e->compressed_size, 1);
    if (e->size > kRatioFloor && ratio > limits_.max_ratio)
        fail_entry(display_name_, e->name,
                   "inflates " + std::to_string(ratio) +
                       " times its compressed size, more than the limit of " +
                       std::to_string(limits_.max_ratio) + " (a zip bomb?)");
    std::string_view data = raw(*e);
    // Stored data needs no size check here, as the constructor refuses stored entries whose two
    // sizes differ.
    std::string out = e->method == zip::kStored ? std::string(data)
                                                 : inflate_raw(data, e->size, display_name_, e->name);
    // The CRC covers the inflated bytes. crc32_z takes a size_t length, where crc32 takes a
    // narrower uInt.
    uLong crc = crc32_z(0L, reinterpret_cast<const Bytef*>(out.data()), out.size());
    if (crc != e->crc32) fail_entry(display_name_, e->name, "fails its CRC check (the data is damaged)");
    return out;
}

}  // namespace scribpak::word
