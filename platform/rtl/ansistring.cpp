#include "platform/rtl/ansistring.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <unordered_map>

#include "platform/rtl/exceptions.h"

namespace scribpak {
namespace {

std::atomic<int> g_acp{936};

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// ICU's name for a Windows code page.
std::string IcuName(int codePage) {
    switch (codePage) {
        case 936: return "windows-936";
        case 54936: return "gb18030";
        case 65001: return "UTF-8";
        default: return "windows-" + std::to_string(codePage);
    }
}

ConverterPtr OpenConverter(int codePage) {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr conv(ucnv_open(IcuName(codePage).c_str(), &status));
    if (U_FAILURE(status) || !conv) return nullptr;
    status = U_ZERO_ERROR;
    ucnv_setSubstChars(conv.get(), "?", 1, &status);
    return conv;
}

// A converter is not safe to share between threads, so each thread keeps its own, one per
// code page, opened on first use.
UConverter* Converter(int codePage) {
    thread_local std::unordered_map<int, ConverterPtr> cache;
    auto it = cache.find(codePage);
    if (it == cache.end()) {
        ConverterPtr conv = OpenConverter(codePage);
        if (!conv)
            throw EConvertError::Utf8("Code page " + std::to_string(codePage) +
                                      " is not supported");
        it = cache.emplace(codePage, std::move(conv)).first;
    }
    ucnv_reset(it->second.get());
    return it->second.get();
}

// Every supported code page keeps ASCII as it is, so plain ASCII text needs no conversion.
bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsAscii(std::u16string_view s) {
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x80; });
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
    WideString out(utf8.size(), u'\0');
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
    std::string out(utf16.size() * 3, '\0');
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

int GetACP() { return g_acp.load(std::memory_order_relaxed); }

void SetACP(int codePage) {
    Converter(codePage);  // throws for a code page that cannot be converted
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
    UConverter* conv = Converter(GetACP());
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(conv, FromUnicodeLossy, &lost, nullptr, nullptr, &status);
    const auto length = static_cast<int32_t>(utf16.size());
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
    UConverter* conv = Converter(GetACP());
    // A byte gives at most one UTF-16 unit in these code pages; the retry covers any other.
    WideString out(bytes_.size(), u'\0');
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
