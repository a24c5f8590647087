// Builds zip files byte by byte, so tests can make the broken ones a real archiver never would.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace scribpak::testing {

// Compresses in one call, without the zlib header and trailer, as zip entries require; the
// negative window size asks for that.
inline std::string raw_deflate(const std::string& data) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives room for the worst case, so a single call with Z_FINISH can complete. The
    // string is cut to the real length afterwards.
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline std::uint32_t crc_of(const std::string& data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// The fields are written as given and not checked against each other, so a test can break an entry
// by changing one, such as crc or size, after deflated() has filled it.
struct ZipEntry {
    std::string name;
    std::string stored;          // the bytes as they sit in the archive
    std::uint16_t method = 8;
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint32_t size = 0;      // declared inflated size
    std::string local_name;      // name in the local header; empty: same as name

    // A well-formed deflated entry.
    static ZipEntry deflated(std::string name, const std::string& data) {
        return {std::move(name), raw_deflate(data), 8, 0, crc_of(data),
                static_cast<std::uint32_t>(data.size()), {}};
    }
};

// Writes the low width bytes of v, lowest first, as zip requires: 0x04034b50 in 4 bytes becomes 50
// 4b 03 04. Higher bits are dropped.
inline void put(std::string& out, std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// zip64: sizes and offsets moved into ZIP64 extra fields and a ZIP64 end record, as archivers
// write them for large files.
inline std::string build_zip(const std::vector<ZipEntry>& entries, bool zip64 = false) {
    // In a 32-bit field this value tells the reader to look for the real one in the ZIP64 data.
    const std::uint64_t wide = 0xffffffff;
    std::string out, dir;
    for (const ZipEntry& e : entries) {
        const std::string& local_name = e.local_name.empty() ? e.name : e.local_name;
        // Taken before the local header is written, since the directory must point at its first
        // byte.
        std::uint64_t offset = out.size();
        // The local header keeps the real sizes even with zip64; only the directory and the end
        // record are changed.
        put(out, 0x04034b50, 4); put(out, 20, 2); put(out, e.flags, 2); put(out, e.method, 2);
        put(out, 0, 4); put(out, e.crc, 4); put(out, e.stored.size(), 4); put(out, e.size, 4);
        put(out, local_name.size(), 2); put(out, 0, 2);
        out += local_name + e.stored;
        // Directory entries are gathered separately during the loop, because the directory follows
        // all the file data.
        put(dir, 0x02014b50, 4); put(dir, 45, 2); put(dir, 45, 2); put(dir, e.flags, 2);
        put(dir, e.method, 2); put(dir, 0, 4); put(dir, e.crc, 4);
        put(dir, zip64 ? wide : e.stored.size(), 4); put(dir, zip64 ? wide : e.size, 4);
        // The extra field takes 28 bytes: 2 for its id, 2 for its length and 24 for three 8-byte
        // numbers.
        put(dir, e.name.size(), 2); put(dir, zip64 ? 28 : 0, 2); put(dir, 0, 2);
        put(dir, 0, 2); put(dir, 0, 2); put(dir, 0, 4); put(dir, zip64 ? wide : offset, 4);
        dir += e.name;
        if (zip64) {
            put(dir, 0x0001, 2); put(dir, 24, 2);
            // The order is fixed: inflated size, stored size, then offset.
            put(dir, e.size, 8); put(dir, e.stored.size(), 8); put(dir, offset, 8);
        }
    }
    std::uint64_t dir_at = out.size();
    out += dir;
    if (zip64) {
        std::uint64_t record_at = out.size();
        // 44 is the length of the record after its signature and this length field: 2 + 2 + 4 + 4
        // and four 8-byte numbers.
        put(out, 0x06064b50, 4); put(out, 44, 8); put(out, 45, 2); put(out, 45, 2);
        put(out, 0, 4); put(out, 0, 4); put(out, entries.size(), 8); put(out, entries.size(), 8);
        put(out, dir.size(), 8); put(out, dir_at, 8);
        // The locator tells where the ZIP64 record starts. It stands directly before the ordinary
        // end record, where readers look for it.
        put(out, 0x07064b50, 4); put(out, 0, 4); put(out, record_at, 8); put(out, 1, 4);
    }
    // Written in both forms. With no entries and no zip64, these 22 bytes are the whole archive.
    put(out, 0x06054b50, 4); put(out, 0, 2); put(out, 0, 2);
    put(out, zip64 ? 0xffff : entries.size(), 2); put(out, zip64 ? 0xffff : entries.size(), 2);
    put(out, zip64 ? wide : dir.size(), 4); put(out, zip64 ? wide : dir_at, 4); put(out, 0, 2);
    return out;
}

}  // namespace scribpak::testing
