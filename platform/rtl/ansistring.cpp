#include "platform/rtl/ansistring.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <unordered_map>

#include "platform/rtl/detail/codepage_tables.h"
#include "platform/rtl/detail/utf8.h"
#include "platform/rtl/exceptions.h"

namespace scribpak {
namespace {

std::atomic<int> g_acp{0};  // 0 until chosen: then the locale's, on first use

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// ICU's name for a supported Windows ANSI code page, or "" for any other. All of them keep
// ASCII as it is, and 936 and 54936 are the only ones with multi-byte characters.
std::string IcuName(int codePage) {
    switch (codePage) {
        case 936: return "windows-936";
        case 54936: return "gb18030";
        case 65001: return "UTF-8";
        case 874: return "windows-874";
        default:
            if (codePage >= 1250 && codePage <= 1258) return "windows-" + std::to_string(codePage);
            return "";
    }
}

ConverterPtr OpenConverter(int codePage) {
    const std::string name = IcuName(codePage);
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr conv(name.empty() ? nullptr : ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status) || !conv)
        throw EConvertError::Utf8("code page " + std::to_string(codePage) + " is not supported");
    status = U_ZERO_ERROR;
    ucnv_setSubstChars(conv.get(), "?", 1, &status);
    return conv;
}

// A converter is not safe to share between threads, so each thread keeps its own, one per
// code page, opened on first use. Once the thread's cache is gone (a conversion from a static
// destructor at exit), a converter is opened for the one call.
thread_local bool t_cacheGone = false;

struct ConverterCache {
    std::unordered_map<int, ConverterPtr> byCodePage;
    ~ConverterCache() { t_cacheGone = true; }
};

class Converter {
public:
    explicit Converter(int codePage) {
        if (t_cacheGone) {
            owned_ = OpenConverter(codePage);
            conv_ = owned_.get();
            return;
        }
        thread_local ConverterCache cache;
        auto it = cache.byCodePage.find(codePage);
        if (it == cache.byCodePage.end())
            it = cache.byCodePage.emplace(codePage, OpenConverter(codePage)).first;
        conv_ = it->second.get();
        ucnv_reset(conv_);
    }
    UConverter* get() const { return conv_; }

private:
    ConverterPtr owned_;
    UConverter* conv_ = nullptr;
};

// Every supported code page keeps ASCII as it is, so plain ASCII text needs no conversion.
bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsAscii(std::u16string_view s) {
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x80; });
}

// The length of the well-formed UTF-8 sequence at s[i] (not ASCII) and its code point, or 0
// when it is ill-formed: overlong, a surrogate, beyond U+10FFFF or cut short.
std::size_t Utf8Sequence(std::string_view s, std::size_t i, char32_t& c) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t length = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > s.size()) return 0;
    c = b & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80) return 0;
        c = (c << 6) | (t & 0x3F);
    }
    const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    return overlong || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF ? 0 : length;
}

bool IsUtf8(std::string_view s) {
    char32_t c;
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8Sequence(s, i, c);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// Writes c as UTF-16 at p and returns the end of what it wrote.
char16_t* PutUtf16(char16_t* p, char32_t c) {
    if (c < 0x10000) {
        *p++ = static_cast<char16_t>(c);
    } else {
        *p++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        *p++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    return p;
}

// The fast paths below give what ICU gives, or false for the text that needs ICU: a character
// beyond the tables, an ill-formed sequence, a character that is lost. Each sizes its output for
// the longest result (a GB18030 character takes at most twice its UTF-8 and four bytes per UTF-16
// unit; a code page byte gives at most three bytes of UTF-8 or one UTF-16 unit) and trims it.

// UTF-8 or UTF-16 text to the bytes of a table code page.
bool EncodeUtf8(const CodePageTables& tables, std::string_view utf8, std::string& out) {
    out.resize(utf8.size() * 2);
    char* p = out.data();
    char32_t c;
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            *p++ = utf8[i++];
            continue;
        }
        const std::size_t length = Utf8Sequence(utf8, i, c);
        if (length == 0 || c >= 0x10000 || !tables.Encode(static_cast<char16_t>(c), p)) return false;
        i += length;
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return true;
}

bool EncodeUtf16(const CodePageTables& tables, std::u16string_view utf16, std::string& out) {
    out.resize(utf16.size() * 4);
    char* p = out.data();
    for (char16_t c : utf16) {
        if (c < 0x80) *p++ = static_cast<char>(c);
        else if (!tables.Encode(c, p)) return false;
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return true;
}

// UTF-16 to UTF-8 when it holds no lone surrogate.
bool Utf16AsUtf8(std::u16string_view utf16, std::string& out) {
    out.resize(utf16.size() * 3);
    char* p = out.data();
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c < 0xE000) {
            if (c >= 0xDC00 || i + 1 == utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] >= 0xE000) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        }
        p = PutUtf8(p, c);
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return true;
}

// The bytes of a table code page, or well-formed UTF-8 (no tables), to UTF-16 or UTF-8.
template <class Out, class Put>
bool Decode(const CodePageTables* tables, std::string_view bytes, Out& out, std::size_t perByte, Put put) {
    out.resize(bytes.size() * perByte);
    auto* p = out.data();
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 1;
        char32_t c = b;
        if (b >= 0x80) {
            if (tables) c = tables->Decode(bytes, i, &length);
            else length = Utf8Sequence(bytes, i, c);
            if (c == 0 || length == 0) return false;
        }
        p = put(p, c);
        i += length;
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return true;
}

// ICU counts in int32_t, and an output may be up to four times its input.
int32_t IcuLength(std::size_t size) {
    if (size > static_cast<std::size_t>(INT32_MAX / 4 - 16))
        throw EConvertError::Utf8("text of " + std::to_string(size) +
                                  " units is too long to convert");
    return static_cast<int32_t>(size);
}

// Substitutes '?' like the default callback and records that something was lost.
void FromUnicodeLossy(const void* context, UConverterFromUnicodeArgs* args, const UChar* units,
                      int32_t length, UChar32 cp, UConverterCallbackReason reason,
                      UErrorCode* status) {
    if (reason <= UCNV_IRREGULAR) *static_cast<bool*>(const_cast<void*>(context)) = true;
    UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, units, length, cp, reason, status);
}

// Invalid UTF-8 becomes U+FFFD; *substituted counts how often.
WideString Utf8ToUtf16(std::string_view utf8, int32_t* substituted) {
    WideString out(static_cast<std::size_t>(IcuLength(utf8.size())), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                         &length, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD,
                         substituted, &status);
    if (U_FAILURE(status))
        throw EConvertError::Utf8(std::string("UTF-8 to UTF-16 conversion failed: ") +
                                  u_errorName(status));
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out(static_cast<std::size_t>(IcuLength(utf16.size())) * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length,
                       reinterpret_cast<const UChar*>(utf16.data()),
                       static_cast<int32_t>(utf16.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        throw EConvertError::Utf8(std::string("UTF-16 to UTF-8 conversion failed: ") +
                                  u_errorName(status));
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace

int GetACP() {
    int codePage = g_acp.load(std::memory_order_relaxed);
    if (codePage != 0) return codePage;
    int unset = 0;
    codePage = LocaleCodePage();
    return g_acp.compare_exchange_strong(unset, codePage, std::memory_order_relaxed) ? codePage : unset;
}

void SetACP(int codePage) {
    Converter check(codePage);  // throws for an unsupported code page
    g_acp.store(codePage, std::memory_order_relaxed);
}

AnsiString::AnsiString(const char8_t* utf8)
    : AnsiString(FromUtf8(utf8 ? reinterpret_cast<const char*>(utf8) : "")) {}

AnsiString::AnsiString(std::u8string_view utf8)
    : AnsiString(FromUtf8(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()))) {}

AnsiString AnsiString::FromAnsiBytes(std::string bytes) {
    AnsiString s;
    s.bytes_ = std::move(bytes);
    return s;
}

AnsiString AnsiString::FromUtf8(std::string_view utf8, bool* lossy) {
    if (lossy) *lossy = false;
    if (IsAscii(utf8)) return FromAnsiBytes(std::string(utf8));
    const int codePage = GetACP();
    if (codePage == 65001 && IsUtf8(utf8)) return FromAnsiBytes(std::string(utf8));
    if (const CodePageTables* tables = CodePageTables::For(codePage)) {
        std::string out;
        if (EncodeUtf8(*tables, utf8, out)) {
            // Every character the tables encode decodes back to itself: ToUtf8 would give utf8.
            AnsiString s;
            s.bytes_ = Kept{std::move(out), std::string(utf8)};
            return s;
        }
    }
    bool lost = false;
    int32_t substituted = 0;
    AnsiString result = FromUtf16(Utf8ToUtf16(utf8, &substituted), &lost);
    if (lossy) *lossy = lost || substituted > 0;
    return result;
}

AnsiString AnsiString::FromUtf16(std::u16string_view utf16, bool* lossy) {
    bool lost = false;
    if (lossy) *lossy = false;
    if (IsAscii(utf16)) return FromAnsiBytes(std::string(utf16.begin(), utf16.end()));
    const int codePage = GetACP();
    std::string fast;
    if (codePage == 65001 && Utf16AsUtf8(utf16, fast)) return FromAnsiBytes(std::move(fast));
    const CodePageTables* tables = CodePageTables::For(codePage);
    if (tables && EncodeUtf16(*tables, utf16, fast)) return FromAnsiBytes(std::move(fast));
    const Converter converter(codePage);
    UConverter* conv = converter.get();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(conv, FromUnicodeLossy, &lost, nullptr, nullptr, &status);
    const int32_t length = IcuLength(utf16.size());
    std::string out(static_cast<std::size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(length, ucnv_getMaxCharSize(conv))), '\0');
    status = U_ZERO_ERROR;
    const int32_t written = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                                            reinterpret_cast<const UChar*>(utf16.data()), length,
                                            &status);
    if (U_FAILURE(status))
        throw EConvertError::Utf8(std::string("conversion to code page ") +
                                  std::to_string(codePage) + " failed: " + u_errorName(status));
    out.resize(static_cast<std::size_t>(written));
    if (lossy) *lossy = lost;
    return FromAnsiBytes(std::move(out));
}

WideString AnsiString::ToUtf16() const {
    const std::string_view text = bytes();
    if (IsAscii(text)) return WideString(text.begin(), text.end());
    const int codePage = GetACP();
    const CodePageTables* tables = CodePageTables::For(codePage);
    if (tables || codePage == 65001) {
        WideString out;
        if (Decode(tables, text, out, 1, PutUtf16)) return out;
    }
    const Converter converter(codePage);
    UConverter* conv = converter.get();
    // A byte gives at most one UTF-16 unit in these code pages; the retry covers any other.
    WideString out(static_cast<std::size_t>(IcuLength(text.size())), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t written =
        ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                      text.data(), static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(written), u'\0');
        status = U_ZERO_ERROR;
        ucnv_reset(conv);
        written = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()),
                                static_cast<int32_t>(out.size()), text.data(),
                                static_cast<int32_t>(text.size()), &status);
    }
    if (status == U_STRING_NOT_TERMINATED_WARNING) status = U_ZERO_ERROR;
    if (U_FAILURE(status))
        throw EConvertError::Utf8(std::string("conversion from code page ") +
                                  std::to_string(GetACP()) + " failed: " + u_errorName(status));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string AnsiString::ToUtf8() const {
    if (const auto* kept = std::get_if<Kept>(&bytes_)) return kept->utf8;
    const std::string_view text = bytes();
    if (IsAscii(text)) return std::string(text);
    const int codePage = GetACP();
    if (codePage == 65001 && IsUtf8(text)) return std::string(text);
    if (const CodePageTables* tables = CodePageTables::For(codePage)) {
        std::string out;
        if (Decode(tables, text, out, 3, PutUtf8)) return out;
    }
    return Utf16ToUtf8(ToUtf16());
}

AnsiString IntToStr(std::int64_t value) { return AnsiString::FromAnsiBytes(std::to_string(value)); }

}  // namespace scribpak
