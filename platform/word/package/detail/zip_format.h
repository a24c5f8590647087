// Little-endian field access and the record signatures of the zip format, shared by the
// package reader and writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scribpak::word::zip {

// Reads and appends the little-endian integers of zip records, and names the signatures, fixed
// sizes, flag bits and methods found in them. The readers take an offset into a view and leave the
// range check to the caller; the writers append to a string.
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfCentralDirectory = 0x06054b50;
constexpr std::uint32_t kZip64EndOfCentralDirectory = 0x06064b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::uint16_t kZip64ExtraId = 0x0001;

// The fixed parts only: names, extra fields and comments of variable length come after them.
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndRecordSize = 22;

constexpr std::uint16_t kFlagEncrypted = 1 << 0;
constexpr std::uint16_t kFlagStrongEncryption = 1 << 6;
constexpr std::uint16_t kFlagUtf8 = 1 << 11;

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;

// Goes from the highest byte down: bytes 50 4b with width 2 give 0x4b, then 0x4b50. The cast to
// unsigned char keeps bytes from 0x80 up from being sign-extended.
inline std::uint64_t get(std::string_view bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}
inline std::uint16_t get16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(get(b, at, 2));
}
inline std::uint32_t get32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(get(b, at, 4));
}
inline std::uint64_t get64(std::string_view b, std::size_t at) { return get(b, at, 8); }

// Bits above width bytes are dropped: put16 of 0x12345 appends 45 23.
inline void put(std::string& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}
inline void put16(std::string& out, std::uint64_t v) { put(out, v, 2); }
inline void put32(std::string& out, std::uint64_t v) { put(out, v, 4); }
inline void put64(std::string& out, std::uint64_t v) { put(out, v, 8); }

}  // namespace scribpak::word::zip
