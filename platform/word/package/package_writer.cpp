#include <zlib.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <optional>
#include <unordered_set>

#include "platform/rtl/exceptions.h"
#include "platform/word/package/atomic_file.h"
#include "platform/word/package/detail/parallel_deflate.h"
#include "platform/word/package/detail/part_name.h"
#include "platform/word/package/detail/zip_format.h"
#include "platform/word/package/package.h"

namespace scribpak::word {

namespace {

// Level 1: on document XML about twice as fast as the default level 6, for output about 15%
// larger (see bench_package).
constexpr int kDeflateLevel = Z_BEST_SPEED;
constexpr std::uint64_t kWide32 = 0xffffffff;  // a 32-bit field that says "see the Zip64 record"
constexpr std::uint64_t kWide16 = 0xffff;
constexpr std::uint16_t kVersionNeeded = 20;
constexpr std::uint16_t kVersionZip64 = 45;
constexpr std::size_t kLocalZip64Extra = 4 + 16;  // both sizes, as a local header must give them
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01, as office programs write
constexpr std::size_t kChunk = 1 << 16;
// A streamed part this large is deflated on several cores, when the process has them; a smaller
// one is one stream on the caller's thread, as starting the workers would cost more than it saves.
constexpr std::size_t kParallelFrom = 2 * ParallelDeflate::kChunk;
constexpr unsigned kMostWorkers = 8;
constexpr int kFewestWindowBits = 9;  // zlib's smallest window for a raw deflate stream

struct Record {
    std::string name;
    std::uint16_t flags = 0;
    std::uint16_t method = zip::kDeflated;
    std::uint32_t crc32 = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
    bool zip64_local = false;  // the local header gives the sizes in a Zip64 extra field
};

std::uint16_t name_flags(std::string_view name) {
    for (unsigned char c : name)
        if (c >= 0x80) return zip::kFlagUtf8;
    return 0;
}

// The fields that local and central headers share, from the flags to the extra field length;
// sizes that do not fit are 0xffffffff, their values then in the extra field.
void put_shared_fields(std::string& out, const Record& r, bool wide_sizes, std::size_t extra_size) {
    zip::put16(out, r.flags);
    zip::put16(out, r.method);
    zip::put16(out, 0);  // time
    zip::put16(out, kDosDate);
    zip::put32(out, r.crc32);
    zip::put32(out, wide_sizes ? kWide32 : r.compressed_size);
    zip::put32(out, wide_sizes ? kWide32 : r.size);
    zip::put16(out, r.name.size());
    zip::put16(out, extra_size);
}

std::string local_header(const Record& r) {
    std::string h;
    h.reserve(zip::kLocalHeaderSize + r.name.size() + kLocalZip64Extra);
    zip::put32(h, zip::kLocalHeader);
    zip::put16(h, r.zip64_local ? kVersionZip64 : kVersionNeeded);
    put_shared_fields(h, r, r.zip64_local, r.zip64_local ? kLocalZip64Extra : 0);
    h += r.name;
    if (r.zip64_local) {
        zip::put16(h, zip::kZip64ExtraId);
        zip::put16(h, 16);
        zip::put64(h, r.size);
        zip::put64(h, r.compressed_size);
    }
    return h;
}

// Sizes go to the Zip64 extra field together, and the offset alone when only it does not fit.
void central_header(std::string& out, const Record& r, std::uint64_t zip64_above) {
    const bool wide_sizes = r.size > zip64_above || r.compressed_size > zip64_above;
    const bool wide_offset = r.offset > zip64_above;
    const std::size_t extra_size =
        (wide_sizes || wide_offset) ? 4 + (wide_sizes ? 16 : 0) + (wide_offset ? 8 : 0) : 0;
    const std::uint16_t version = extra_size ? kVersionZip64 : kVersionNeeded;
    zip::put32(out, zip::kCentralHeader);
    zip::put16(out, (3 << 8) | version);  // made by: Unix
    zip::put16(out, version);
    put_shared_fields(out, r, wide_sizes, extra_size);
    zip::put16(out, 0);  // comment
    zip::put16(out, 0);  // disk
    zip::put16(out, 0);  // internal attributes
    zip::put32(out, 0100644u << 16);  // external attributes: a regular file, rw-r--r--
    zip::put32(out, wide_offset ? kWide32 : r.offset);
    out += r.name;
    if (!extra_size) return;
    zip::put16(out, zip::kZip64ExtraId);
    zip::put16(out, extra_size - 4);
    if (wide_sizes) {
        zip::put64(out, r.size);
        zip::put64(out, r.compressed_size);
    }
    if (wide_offset) zip::put64(out, r.offset);
}

}  // namespace

// The bytes of a package held in memory, with the file operations the writer uses.
class MemoryFile {
public:
    MemoryFile(std::string& bytes, std::string name) : bytes_(bytes), name_(std::move(name)) {
        bytes_.clear();
    }
    void write(std::string_view data) { bytes_.append(data); }
    void write_at(std::uint64_t offset, std::string_view data) {
        bytes_.replace(offset, data.size(), data);
    }
    void insert_at(std::uint64_t offset, std::string_view data) { bytes_.insert(offset, data); }
    std::uint64_t size() const { return bytes_.size(); }
    const std::string& path() const { return name_; }

private:
    std::string& bytes_;
    std::string name_;
};

// Where the package goes: a file that appears when committed, or memory.
class Sink {
public:
    explicit Sink(const std::string& path) : file_(std::in_place, path) {}
    Sink(std::string& bytes, std::string name) : memory_(std::in_place, bytes, std::move(name)) {}

    template <class Op>
    decltype(auto) on(Op op) {
        return file_ ? op(*file_) : op(*memory_);
    }
    template <class Op>
    decltype(auto) on(Op op) const {
        return file_ ? op(*file_) : op(*memory_);
    }
    void write(std::string_view data) {
        on([&](auto& f) { f.write(data); });
    }
    void write_at(std::uint64_t offset, std::string_view data) {
        on([&](auto& f) { f.write_at(offset, data); });
    }
    void insert_at(std::uint64_t offset, std::string_view data) {
        on([&](auto& f) { f.insert_at(offset, data); });
    }
    std::uint64_t size() const {
        return on([](const auto& f) { return f.size(); });
    }
    const std::string& path() const {
        return on([](const auto& f) -> const std::string& { return f.path(); });
    }
    // The file, for the steps that give it its name; nullptr in memory.
    AtomicFile* file() { return file_ ? &*file_ : nullptr; }

private:
    std::optional<AtomicFile> file_;
    std::optional<MemoryFile> memory_;
};

struct PackageWriter::Impl {
    Impl(const std::string& path, Zip64Records zip64)
        : file(path), zip64(zip64), zip64_above(zip64.above) {}
    Impl(std::string& bytes, Zip64Records zip64)
        : file(bytes, "<memory>"), zip64(zip64), zip64_above(zip64.above) {}
    ~Impl() {
        if (deflating) deflateEnd(&z);
    }

    Sink file;
    const Zip64Records zip64;
    const std::uint64_t zip64_above;
    std::vector<Record> records;
    std::unordered_set<std::string> names;
    bool stream_open = false;
    bool synced = false;
    bool committed = false;
    // The first failure after bytes of a part were written: the file is then unusable, and
    // every later call, commit() included, raises it again.
    std::exception_ptr failure;

    z_stream z{};
    bool deflating = false;
    std::unique_ptr<ParallelDeflate> parallel;
    std::string head;  // the start of the open stream, until it is known to be large or small
    std::uint64_t stream_header_at = 0;

    [[noreturn]] void fail(const std::string& what) const {
        throw EDocumentError::Utf8("cannot write " + file.path() + ": " + what);
    }

    // Runs a step that writes to the file, remembering its failure.
    template <class Step>
    void guarded(Step step) {
        if (failure) std::rethrow_exception(failure);
        try {
            step();
        } catch (...) {
            failure = std::current_exception();
            throw;
        }
    }

    void check_can_add(std::string_view name) {
        if (failure) std::rethrow_exception(failure);
        if (committed) throw EInvalidOperation::Utf8("cannot write " + file.path() + ": already committed");
        if (stream_open)
            throw EInvalidOperation::Utf8("cannot write " + file.path() + ": part \"" +
                                          records.back().name + "\" is still being written");
        if (std::string fault = part_name_fault(name); !fault.empty())
            fail("part \"" + std::string(name) + "\" " + fault);
        if (!names.insert(fold_part_name(name)).second)
            fail("part \"" + std::string(name) + "\" is added twice");
    }

    // size: the whole part's when it is known, 0 otherwise. A window and hash table sized to
    // the part compress it about as well as full-sized ones, which are 256 KiB to allocate and
    // clear: most of the cost of deflating a part of a few KiB.
    void start_deflate(std::size_t size) {
        int window_bits = MAX_WBITS;
        if (size > 0)
            while (window_bits > kFewestWindowBits && (std::size_t{1} << (window_bits - 1)) >= size)
                --window_bits;
        const int mem_level = std::clamp(window_bits - 7, 1, 8);
        z = z_stream{};
        if (deflateInit2(&z, kDeflateLevel, Z_DEFLATED, -window_bits, mem_level,
                         Z_DEFAULT_STRATEGY) != Z_OK)
            fail("zlib cannot start deflating");
        deflating = true;
    }

    void end_deflate() {
        deflateEnd(&z);
        deflating = false;
    }

    // Deflates data into the file (flush: Z_NO_FLUSH or Z_FINISH); returns compressed bytes.
    std::uint64_t deflate_to_file(std::string_view data, int flush) {
        std::uint64_t written = 0;
        char chunk[kChunk];
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        std::size_t left = data.size();
        for (;;) {
            uInt feed = static_cast<uInt>(std::min<std::size_t>(left, 1u << 30));
            z.avail_in = feed;
            int mode = left == feed ? flush : Z_NO_FLUSH;
            do {
                z.next_out = reinterpret_cast<Bytef*>(chunk);
                z.avail_out = sizeof chunk;
                int rc = deflate(&z, mode);
                if (rc == Z_STREAM_ERROR) fail("zlib failed while deflating");
                std::size_t produced = sizeof chunk - z.avail_out;
                file.write(std::string_view(chunk, produced));
                written += produced;
            } while (z.avail_out == 0);
            left -= feed;
            if (left == 0) return written;
        }
    }

    // Deflates on the caller's thread, keeping the part's CRC and sizes.
    void deflate_serial(std::string_view data) {
        Record& r = records.back();
        r.crc32 = static_cast<std::uint32_t>(
            crc32_z(r.crc32, reinterpret_cast<const Bytef*>(data.data()), data.size()));
        r.size += data.size();
        r.compressed_size += deflate_to_file(data, Z_NO_FLUSH);
    }

    // Runs a step of the parallel deflate, naming the file in its failure.
    template <class Step>
    void in_parallel(Step step) {
        try {
            step(*parallel);
        } catch (const DeflateFailure& e) {
            fail(e.what());
        }
    }

    // Chooses how the open stream is deflated, and deflates what was held back; whole: head is
    // the whole part.
    void start_stream_deflate(bool whole) {
        const unsigned workers = head.size() >= kParallelFrom
                                     ? std::min(ParallelDeflate::usable_cores(), kMostWorkers)
                                     : 1;
        if (workers > 1) {
            parallel = std::make_unique<ParallelDeflate>(kDeflateLevel, workers,
                                                         [this](std::string_view out) { file.write(out); });
            in_parallel([&](ParallelDeflate& p) { p.write(head); });
        } else {
            start_deflate(whole ? std::max<std::size_t>(head.size(), 1) : 0);
            deflate_serial(head);
        }
        head = std::string();
    }

    void stream_write(std::string_view data) {
        if (!parallel && !deflating) {
            const std::size_t take = std::min(data.size(), kParallelFrom - head.size());
            head.append(data.substr(0, take));
            data.remove_prefix(take);
            if (head.size() < kParallelFrom) return;
            start_stream_deflate(false);
        }
        if (parallel) in_parallel([&](ParallelDeflate& p) { p.write(data); });
        else deflate_serial(data);
    }

    void finish_stream() {
        stream_open = false;
        Record& r = records.back();
        if (!parallel && !deflating) start_stream_deflate(true);
        if (parallel) {
            in_parallel([](ParallelDeflate& p) { p.finish(); });
            r.crc32 = parallel->crc32();
            r.size = parallel->size();
            r.compressed_size = parallel->compressed_size();
            parallel.reset();
        } else {
            r.compressed_size += deflate_to_file({}, Z_FINISH);
            end_deflate();
        }
        if (!r.zip64_local && (r.size > zip64_above || r.compressed_size > zip64_above)) {
            // Known only now: the header grows by the Zip64 field, moving the part's bytes on.
            r.zip64_local = true;
            file.insert_at(stream_header_at + zip::kLocalHeaderSize + r.name.size(),
                           std::string(kLocalZip64Extra, '\0'));
        }
        file.write_at(stream_header_at, local_header(r));
    }

    // The central directory written and the file synced, once.
    void sync() {
        if (synced) return;
        write_directory();
        if (AtomicFile* f = file.file()) f->sync();
        synced = true;
    }

    void write_directory() {
        const std::uint64_t directory_at = file.size();
        std::string directory;
        for (const Record& r : records) central_header(directory, r, zip64_above);
        file.write(directory);
        const std::uint64_t entries = records.size();
        const bool wide_entries = entries >= kWide16 || entries > zip64_above;
        const bool wide_size = directory.size() > zip64_above;
        const bool wide_offset = directory_at > zip64_above;
        std::string end;
        if (wide_entries || wide_size || wide_offset) {
            const std::uint64_t record_at = file.size();
            zip::put32(end, zip::kZip64EndOfCentralDirectory);
            zip::put64(end, 44);  // the size of the rest of this record
            zip::put16(end, (3 << 8) | kVersionZip64);
            zip::put16(end, kVersionZip64);
            zip::put32(end, 0);  // this disk
            zip::put32(end, 0);  // disk of the directory
            zip::put64(end, entries);
            zip::put64(end, entries);
            zip::put64(end, directory.size());
            zip::put64(end, directory_at);
            zip::put32(end, zip::kZip64Locator);
            zip::put32(end, 0);  // disk of the Zip64 end record
            zip::put64(end, record_at);
            zip::put32(end, 1);  // disks
        }
        zip::put32(end, zip::kEndOfCentralDirectory);
        zip::put16(end, 0);  // this disk
        zip::put16(end, 0);  // disk of the directory
        zip::put16(end, wide_entries ? kWide16 : entries);
        zip::put16(end, wide_entries ? kWide16 : entries);
        zip::put32(end, wide_size ? kWide32 : directory.size());
        zip::put32(end, wide_offset ? kWide32 : directory_at);
        zip::put16(end, 0);  // comment
        file.write(end);
    }
};

bool has_zip64_records(const std::string& utf8_path) {
    // Read as this writer leaves a package: the end record last, with no comment.
    std::ifstream in(utf8_path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    auto read = [&](std::streamoff at, std::size_t n) {
        std::string bytes(n, '\0');
        if (at < 0 || !in.seekg(at) || !in.read(bytes.data(), static_cast<std::streamsize>(n)))
            bytes.clear();
        return bytes;
    };
    const std::string end =
        read(size - static_cast<std::streamoff>(zip::kEndRecordSize), zip::kEndRecordSize);
    if (end.empty() || zip::get32(end, 0) != zip::kEndOfCentralDirectory) return false;
    const std::uint64_t entries = zip::get16(end, 10), directory_size = zip::get32(end, 12),
                        directory_at = zip::get32(end, 16);
    if (entries == kWide16 || directory_size == kWide32 || directory_at == kWide32) return true;
    const std::string directory = read(static_cast<std::streamoff>(directory_at), directory_size);
    for (std::size_t at = 0; at + zip::kCentralHeaderSize <= directory.size();) {
        if (zip::get32(directory, at + 20) == kWide32 ||
            zip::get32(directory, at + 24) == kWide32 || zip::get32(directory, at + 42) == kWide32)
            return true;
        at += zip::kCentralHeaderSize + zip::get16(directory, at + 28) +
              zip::get16(directory, at + 30) + zip::get16(directory, at + 32);
    }
    return false;
}

PackageWriter::PackageWriter(const std::string& utf8_path, Zip64Records zip64)
    : impl_(std::make_unique<Impl>(utf8_path, zip64)) {}

PackageWriter::PackageWriter(InMemory to, Zip64Records zip64)
    : impl_(std::make_unique<Impl>(to.bytes, zip64)) {}

PackageWriter::~PackageWriter() = default;

const std::string& PackageWriter::path() const { return impl_->file.path(); }

DeflatedPart::DeflatedPart(std::string_view data) : size(data.size()) {
    z_stream z{};
    if (deflateInit2(&z, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EDocumentError::Utf8("zlib cannot start deflating");
    bytes.resize(deflateBound(&z, data.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(bytes.data());
    z.avail_out = static_cast<uInt>(bytes.size());
    const int rc = deflate(&z, Z_FINISH);
    bytes.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END || data.size() > kWide32)
        throw EDocumentError::Utf8("zlib failed while deflating");
    crc32 = static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

void PackageWriter::copy_part(const Package& from, std::string_view name) {
    const PackageEntry* e = from.entry(name);
    if (!e)
        throw EDocumentError::Utf8(from.display_name() + ": has no part \"" + std::string(name) + "\"");
    add_stored(e->name, e->method, e->crc32, e->size, from.raw(*e));
}

void PackageWriter::add_deflated(std::string_view name, const DeflatedPart& part) {
    add_stored(name, zip::kDeflated, part.crc32, part.size, part.bytes);
}

void PackageWriter::add_stored(std::string_view name, std::uint16_t method, std::uint32_t crc32,
                               std::uint64_t size, std::string_view stored) {
    impl_->check_can_add(name);
    Record r;
    r.name = std::string(name);
    r.flags = name_flags(r.name);
    r.method = method;
    r.crc32 = crc32;
    r.compressed_size = stored.size();
    r.size = size;
    r.offset = impl_->file.size();
    r.zip64_local = impl_->zip64.every_local_header || r.size > impl_->zip64_above ||
                    r.compressed_size > impl_->zip64_above;
    impl_->guarded([&] {
        impl_->file.write(local_header(r));
        impl_->file.write(stored);
        impl_->records.push_back(std::move(r));
    });
}

void PackageWriter::add_part(std::string_view name, std::string_view data) {
    Stream stream = begin_part(name);
    stream.write(data);
    stream.close();
}

PackageWriter::Stream PackageWriter::begin_part(std::string_view name) {
    Impl& w = *impl_;
    w.check_can_add(name);
    Record r;
    r.name = std::string(name);
    r.flags = name_flags(r.name);
    r.offset = w.file.size();
    // Otherwise the field is made room for when the part turns out large (finish_stream).
    r.zip64_local = w.zip64.every_local_header || w.zip64_above == 0;
    w.stream_header_at = r.offset;
    w.guarded([&] {
        w.file.write(local_header(r));  // sizes and CRC are patched when the part is closed
        w.records.push_back(std::move(r));
        w.stream_open = true;
    });
    return Stream(this);
}

PackageWriter::Stream::Stream(Stream&& other) noexcept : writer_(other.writer_) {
    other.writer_ = nullptr;
}

PackageWriter::Stream::~Stream() {
    if (!writer_) return;
    try {
        close();
    } catch (...) {  // kept by the writer, raised again by commit()
    }
}

void PackageWriter::Stream::write(std::string_view data) {
    if (!writer_) throw EInvalidOperation::Utf8("write to a package part that is already closed");
    Impl& w = *writer_->impl_;
    w.guarded([&] { w.stream_write(data); });
}

void PackageWriter::Stream::close() {
    if (!writer_) return;
    Impl& w = *writer_->impl_;
    writer_ = nullptr;
    w.guarded([&] { w.finish_stream(); });
}

void PackageWriter::check_can_commit(const Impl& w) {
    if (w.committed) throw EInvalidOperation::Utf8("cannot write " + w.file.path() + ": already committed");
    if (w.stream_open)
        throw EInvalidOperation::Utf8("cannot write " + w.file.path() + ": part \"" +
                                      w.records.back().name + "\" is still being written");
}

void PackageWriter::sync() {
    Impl& w = *impl_;
    check_can_commit(w);
    w.guarded([&] { w.sync(); });
}

void PackageWriter::commit() {
    Impl& w = *impl_;
    check_can_commit(w);
    w.guarded([&] {
        w.sync();
        if (AtomicFile* f = w.file.file()) f->commit();
    });
    w.committed = true;
}

std::string PackageWriter::commit_new(const std::function<std::string()>& next_name) {
    return commit_new(path(), next_name);
}

std::string PackageWriter::commit_new(const std::string& first, const std::function<std::string()>& next_name) {
    Impl& w = *impl_;
    check_can_commit(w);
    std::string taken;
    w.guarded([&] {
        w.sync();
        AtomicFile* f = w.file.file();
        if (!f) throw EInvalidOperation::Utf8("cannot name a package written to memory");
        taken = f->commit_new(first, next_name);
    });
    w.committed = true;
    return taken;
}

}  // namespace scribpak::word
