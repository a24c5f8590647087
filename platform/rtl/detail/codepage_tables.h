// Code pages 936 (GBK) and 54936 (GB18030) through tables read from ICU once, so that text made
// of the characters of the Basic Multilingual Plane converts with no ICU converter and no UTF-16
// step in between. What the tables lack (a character beyond that plane, an ill-formed sequence, a
// character the code page cannot hold) is left to ICU by the caller, which then does exactly what
// it did before.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scribpak {

class CodePageTables {
public:
    // The tables of 936 or 54936, built on first use and never freed (static destructors may
    // still convert); nullptr for any other code page.
    static const CodePageTables* For(int codePage);

    // Writes the bytes of c, a character of the Basic Multilingual Plane above ASCII, at p (room
    // for four) and moves p past them; false when the tables have none for it (a surrogate, or a
    // character the code page cannot hold).
    bool Encode(char16_t c, char*& p) const {
        const std::uint32_t b = encode_[c];
        if (b == 0) return EncodeFourBytes(c, p);
        if (b >= 0x100) *p++ = static_cast<char>(b >> 8);
        *p++ = static_cast<char>(b);
        return true;
    }

    // The character of the sequence that starts with the byte at bytes[i] (0x80 or above), with
    // the sequence's length in *length; 0 when the tables lack it.
    char16_t Decode(std::string_view bytes, std::size_t i, std::size_t* length) const;

private:
    explicit CodePageTables(int codePage);
    bool EncodeFourBytes(char16_t c, char*& p) const;

    bool fourBytes_;                      // GB18030's four-byte sequences, in tables of their own
    std::array<char16_t, 128> single_{};  // bytes 0x80 to 0xFF
    std::vector<char16_t> pair_;          // (lead - 0x80) * 256 + trail
    std::vector<std::uint32_t> encode_;   // by character: its single byte or pair; 0 for none
};

}  // namespace scribpak
