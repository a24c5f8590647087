#include "platform/rtl/detail/codepage_tables.h"

#include <unicode/ucnv.h>

#include <memory>

#include "platform/rtl/exceptions.h"

namespace scribpak {
namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// A converter that stops at what it cannot encode and leaves out what it cannot decode, so that
// only real mappings reach the tables.
ConverterPtr OpenSkipping(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr conv(ucnv_open(name, &status));
    if (U_FAILURE(status))
        throw EConvertError::Utf8(std::string("cannot open the converter ") + name);
    ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &status);
    return conv;
}

void CheckStatus(UErrorCode status) {
    if (U_FAILURE(status))
        throw EConvertError::Utf8(std::string("reading a code page's tables failed: ") +
                                  u_errorName(status));
}

constexpr std::size_t kFourByteBmp = 39420;  // GB18030's four-byte sequences of BMP characters

// GB18030's four-byte sequences of the BMP: the character of each, by its number, and the
// sequence of each such character. Built only when a text needs one: few Chinese texts do.
struct FourByteTables {
    std::vector<char16_t> decode = std::vector<char16_t>(kFourByteBmp);
    std::vector<std::uint32_t> encode = std::vector<std::uint32_t>(0x10000);
};

std::uint32_t FourByteSequence(std::size_t n) {
    return static_cast<std::uint32_t>((0x81 + n / 12600) << 24 | (0x30 + n / 1260 % 10) << 16 |
                                      (0x81 + n / 10 % 126) << 8 | (0x30 + n % 10));
}

// Every single byte and every byte pair, each followed by a line feed, which no sequence takes as
// its own, so that an invalid one cannot swallow the next.
std::string AllSequences() {
    std::string s;
    s.reserve(128 * 2 + 126 * 191 * 3);
    for (int b = 0x80; b <= 0xFF; ++b) s += {static_cast<char>(b), '\n'};
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) s += {static_cast<char>(lead), static_cast<char>(trail), '\n'};
    return s;
}

// Decodes sequences with ICU in one call and gives visit each character above ASCII in the BMP,
// with the offset of the sequence it came from (line feeds and characters beyond the BMP are not
// wanted).
template <class Visit>
void DecodeAll(UConverter* conv, const std::string& sequences, Visit visit) {
    std::u16string decoded(sequences.size(), u'\0');
    std::vector<int32_t> source(decoded.size());
    UChar* target = decoded.data();
    const char* next = sequences.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(conv, &target, decoded.data() + decoded.size(), &next, next + sequences.size(), source.data(), true,
                   &status);
    CheckStatus(status);
    for (std::size_t k = 0; k < static_cast<std::size_t>(target - decoded.data()); ++k) {
        const char16_t c = decoded[k];
        if (c >= 0x80 && (c < 0xD800 || c >= 0xE000)) visit(c, static_cast<std::size_t>(source[k]));
    }
}

// The bytes of c alone, big-endian, as ICU encodes it; 0 when it has none.
std::uint32_t EncodeOne(UConverter* conv, char16_t c) {
    char bytes[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(conv, bytes, sizeof bytes, &c, 1, &status);
    std::uint32_t packed = 0;
    for (int32_t k = 0; U_SUCCESS(status) && k < length; ++k) packed = (packed << 8) | static_cast<unsigned char>(bytes[k]);
    return packed;
}

// Decoded by ICU in one call, each sequence followed by a line feed as in AllSequences; GB18030
// gives each BMP character one sequence, so encoding is the inverse.
const FourByteTables& GbFourBytes() {
    static const FourByteTables* const tables = [] {
        auto* t = new FourByteTables;
        std::string sequences;
        sequences.reserve(kFourByteBmp * 5);
        for (std::size_t n = 0; n < kFourByteBmp; ++n) {
            const std::uint32_t b = FourByteSequence(n);
            sequences += {static_cast<char>(b >> 24), static_cast<char>(b >> 16), static_cast<char>(b >> 8),
                          static_cast<char>(b), '\n'};
        }
        ConverterPtr conv = OpenSkipping("gb18030");
        DecodeAll(conv.get(), sequences, [&](char16_t c, std::size_t at) {
            if (at % 5 != 0) return;
            t->decode[at / 5] = c;
            t->encode[c] = FourByteSequence(at / 5);
        });
        return t;
    }();
    return *tables;
}

}  // namespace

bool CodePageTables::EncodeFourBytes(char16_t c, char*& p) const {
    if (!fourBytes_) return false;
    const std::uint32_t b = GbFourBytes().encode[c];
    if (b == 0) return false;
    for (int shift = 24; shift >= 0; shift -= 8) *p++ = static_cast<char>(b >> shift);
    return true;
}

const CodePageTables* CodePageTables::For(int codePage) {
    if (codePage == 936) {
        static const CodePageTables* const gbk = new CodePageTables(936);
        return gbk;
    }
    if (codePage == 54936) {
        static const CodePageTables* const gb18030 = new CodePageTables(54936);
        return gb18030;
    }
    return nullptr;
}

// The single bytes and pairs are decoded by ICU in one call, with offsets telling which sequence
// each character came from; encoding is its inverse, where ICU is asked only about the characters
// that more than one sequence gives.
CodePageTables::CodePageTables(int codePage) : fourBytes_(codePage == 54936), pair_(128 * 256), encode_(0x10000) {
    ConverterPtr conv = OpenSkipping(codePage == 936 ? "windows-936" : "gb18030");
    std::vector<char16_t> ambiguous;
    DecodeAll(conv.get(), AllSequences(), [&](char16_t c, std::size_t at) {
        std::uint32_t bytes = 0;
        if (at < 128 * 2) {
            if (at % 2 != 0) return;
            single_[at / 2] = c;
            bytes = static_cast<std::uint32_t>(0x80 + at / 2);
        } else {
            if ((at - 128 * 2) % 3 != 0) return;  // a trail byte read alone
            const std::size_t n = (at - 128 * 2) / 3;
            const std::size_t lead = 0x81 + n / 191, trail = 0x40 + n % 191;
            pair_[(lead - 0x80) * 256 + trail] = c;
            bytes = static_cast<std::uint32_t>(lead << 8 | trail);
        }
        if (encode_[c] != 0) ambiguous.push_back(c);
        else encode_[c] = bytes;
    });
    for (char16_t c : ambiguous) {
        const std::uint32_t bytes = EncodeOne(conv.get(), c);
        encode_[c] = bytes <= 0xFFFF ? bytes : 0;  // four bytes are the four-byte tables' to give
    }
}

char16_t CodePageTables::Decode(std::string_view bytes, std::size_t i, std::size_t* length) const {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (const char16_t c = single_[lead - 0x80]) {
        *length = 1;
        return c;
    }
    if (i + 1 >= bytes.size()) return 0;
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    if (const char16_t c = pair_[(lead - 0x80) * 256 + second]) {
        *length = 2;
        return c;
    }
    if (!fourBytes_ || second < 0x30 || second > 0x39 || i + 3 >= bytes.size()) return 0;
    const auto third = static_cast<unsigned char>(bytes[i + 2]);
    const auto fourth = static_cast<unsigned char>(bytes[i + 3]);
    if (lead < 0x81 || third < 0x81 || third > 0xFE || fourth < 0x30 || fourth > 0x39) return 0;
    const std::size_t n = (((lead - 0x81) * 10u + (second - 0x30)) * 126u + (third - 0x81)) * 10u + (fourth - 0x30);
    if (n >= kFourByteBmp) return 0;
    const char16_t c = GbFourBytes().decode[n];
    if (c != 0) *length = 4;
    return c;
}

}  // namespace scribpak
