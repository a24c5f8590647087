#include "platform/rtl/ansistring.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <unordered_map>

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
        throw EConvertError::Utf8("Code page " + std::to_string(codePage) + " is not supported");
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

// Code page 936 decoded through tables read from ICU once: the character of each single byte
// and of each lead and trail byte pair that ICU decodes without error to one UTF-16 unit (0 for
// any other). The code page has no shift states, so text made only of these decodes as ICU
// would decode it; text with any other byte sequence is left to ICU.
class Cp936Table {
public:
    Cp936Table() {
        ConverterPtr conv = OpenConverter(936);
        UErrorCode status = U_ZERO_ERROR;
        ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char bytes[] = {static_cast<char>(b)};
            single_[b - 0x80] = DecodeOne(conv.get(), bytes, 1);
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char bytes[] = {static_cast<char>(lead), static_cast<char>(trail)};
                pair_[Index(lead, trail)] = DecodeOne(conv.get(), bytes, 2);
            }
        }
    }

    // Decodes bytes into out, or returns false when they hold a sequence the tables lack.
    bool Decode(std::string_view bytes, WideString& out) const {
        out.resize(bytes.size());  // a byte gives at most one unit
        std::size_t length = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            char16_t c = b < 0x80 ? b : single_[b - 0x80];
            if (c == 0 && b >= 0x80) {
                if (i + 1 == bytes.size()) return false;
                c = pair_[Index(b, static_cast<unsigned char>(bytes[++i]))];
                if (c == 0) return false;
            }
            out[length++] = c;
        }
        out.resize(length);
        return true;
    }

private:
    static std::size_t Index(unsigned lead, unsigned trail) { return (lead - 0x80) * 256 + trail; }

    static char16_t DecodeOne(UConverter* conv, const char* bytes, int32_t length) {
        UChar out[2];
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetToUnicode(conv);
        const int32_t written = ucnv_toUChars(conv, out, 2, bytes, length, &status);
        return U_SUCCESS(status) && written == 1 ? out[0] : 0;
    }

    std::array<char16_t, 128> single_{};
    std::array<char16_t, 128 * 256> pair_{};
};

// Built on first use; its destruction frees nothing, so static destructors may still use it.
const Cp936Table& Cp936() {
    static const Cp936Table table;
    return table;
}

// Every supported code page keeps ASCII as it is, so plain ASCII text needs no conversion.
bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsAscii(std::u16string_view s) {
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x80; });
}

// ICU counts in int32_t, and an output may be up to four times its input.
int32_t IcuLength(std::size_t size) {
    if (size > static_cast<std::size_t>(INT32_MAX / 4 - 16))
        throw EConvertError::Utf8("Text of " + std::to_string(size) + " units is too long to convert");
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

AnsiString AnsiString::FromUtf8(std::string_view utf8, bool* lossy) {
    if (lossy) *lossy = false;
    if (IsAscii(utf8)) return AnsiString(std::string(utf8));
    bool lost = false;
    int32_t substituted = 0;
    AnsiString result = FromUtf16(Utf8ToUtf16(utf8, &substituted), &lost);
    if (lossy) *lossy = lost || substituted > 0;
    return result;
}

AnsiString AnsiString::FromUtf16(std::u16string_view utf16, bool* lossy) {
    bool lost = false;
    if (IsAscii(utf16)) {
        if (lossy) *lossy = false;
        return AnsiString(std::string(utf16.begin(), utf16.end()));
    }
    const Converter converter(GetACP());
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
        throw EConvertError::Utf8(std::string("Conversion to code page ") +
                                  std::to_string(GetACP()) + " failed: " + u_errorName(status));
    out.resize(static_cast<std::size_t>(written));
    if (lossy) *lossy = lost;
    return AnsiString(std::move(out));
}

WideString AnsiString::ToUtf16() const {
    if (IsAscii(bytes_)) return WideString(bytes_.begin(), bytes_.end());
    if (GetACP() == 936) {
        WideString out;
        if (Cp936().Decode(bytes_, out)) return out;
    }
    const Converter converter(GetACP());
    UConverter* conv = converter.get();
    // A byte gives at most one UTF-16 unit in these code pages; the retry covers any other.
    WideString out(static_cast<std::size_t>(IcuLength(bytes_.size())), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t written = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()),
                                    static_cast<int32_t>(out.size()), bytes_.data(),
                                    static_cast<int32_t>(bytes_.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(written), u'\0');
        status = U_ZERO_ERROR;
        ucnv_reset(conv);
        written = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()),
                                static_cast<int32_t>(out.size()), bytes_.data(),
                                static_cast<int32_t>(bytes_.size()), &status);
    }
    if (status == U_STRING_NOT_TERMINATED_WARNING) status = U_ZERO_ERROR;
    if (U_FAILURE(status))
        throw EConvertError::Utf8(std::string("Conversion from code page ") +
                                  std::to_string(GetACP()) + " failed: " + u_errorName(status));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string AnsiString::ToUtf8() const {
    if (IsAscii(bytes_)) return bytes_;
    return Utf16ToUtf8(ToUtf16());
}

AnsiString IntToStr(std::int64_t value) { return AnsiString(std::to_string(value)); }

}  // namespace scribpak
