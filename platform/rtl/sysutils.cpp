// Files, the command line, numbers and text comparison (dates are in datetime.cpp).
#include "platform/rtl/sysutils.h"

#include <sys/stat.h>
#include <unistd.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace scribpak {
namespace {

// Where the last character of `bytes` that is one of `delimiters` starts, or npos. In the
// double-byte code pages a trail byte can be 0x5C ('\'), so characters are walked whole.
std::size_t LastDelimiter(std::string_view bytes, std::string_view delimiters) {
    const int cp = GetACP();
    const bool doubleByte = cp == 936 || cp == 54936;
    std::size_t found = std::string::npos;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (doubleByte && c >= 0x81 && c <= 0xFE) {
            const bool fourByte = cp == 54936 && i + 1 < bytes.size() && bytes[i + 1] >= '0' &&
                                  bytes[i + 1] <= '9';
            i += fourByte ? 4 : 2;
            continue;
        }
        if (delimiters.find(static_cast<char>(c)) != std::string_view::npos) found = i;
        ++i;
    }
    return found;
}

std::mutex g_argsMutex;
std::vector<AnsiString> g_args;

}  // namespace

bool FileExists(const AnsiString& fileName) {
    struct stat st {};
    return !fileName.IsEmpty() && ::stat(fileName.ToUtf8().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

AnsiString ExtractFilePath(const AnsiString& fileName) {
    const std::size_t at = LastDelimiter(fileName.bytes(), "\\/:");
    return at == std::string::npos
               ? AnsiString()
               : AnsiString::FromAnsiBytes(std::string(fileName.bytes().substr(0, at + 1)));
}

AnsiString ExtractFileExt(const AnsiString& fileName) {
    const std::size_t at = LastDelimiter(fileName.bytes(), ".\\/:");
    if (at == std::string::npos || fileName.bytes()[at] != '.') return AnsiString();
    return AnsiString::FromAnsiBytes(std::string(fileName.bytes().substr(at)));
}

void SetCommandLine(int argc, const char* const* argv) {
    std::lock_guard lock(g_argsMutex);
    g_args.clear();
    for (int i = 1; i < argc; ++i) g_args.push_back(AnsiString::FromUtf8(argv[i] ? argv[i] : ""));
}

int ParamCount() {
    std::lock_guard lock(g_argsMutex);
    return static_cast<int>(g_args.size());
}

AnsiString ParamStr(int index) {
    if (index == 0) {
        // readlink does not say when it cut the name short, so grow until it fits.
        for (std::size_t size = 1024;; size *= 2) {
            std::string path(size, '\0');
            const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
            if (n <= 0) return AnsiString();
            if (static_cast<std::size_t>(n) < size) {
                path.resize(static_cast<std::size_t>(n));
                return AnsiString::FromUtf8(path);
            }
        }
    }
    std::lock_guard lock(g_argsMutex);
    if (index < 0 || index > static_cast<int>(g_args.size())) return AnsiString();
    return g_args[static_cast<std::size_t>(index - 1)];
}

AnsiString FloatToStr(double value) { return FloatToStr(value, FormatSettings); }

AnsiString FloatToStr(double value, const TFormatSettings& settings) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? AnsiString("INF") : AnsiString("-INF");
    if (value == 0) return "0";
    // The 15 significant digits and the exponent after rounding. For a normal double the
    // shortest text that reads back as the value has those digits whenever it has 15 or fewer
    // (the value is then nearer to it than half a step of the 15th digit), and to_chars makes
    // it faster than it rounds to a precision; the others are rounded as printf's %.14e does.
    char buf[32];
    const char* end =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
    const bool negative = buf[0] == '-';
    const char* mantissa = buf + (negative ? 1 : 0);
    const char* e = std::find(mantissa, end, 'e');
    if (e - mantissa > 16 || !std::isnormal(value)) {  // d.ddddddddddddddd and more
        end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14).ptr;
        e = std::find(mantissa, end, 'e');
    }
    const char* fraction = mantissa[1] == '.' ? mantissa + 2 : mantissa + 1;
    char digits[16] = {mantissa[0]};
    std::size_t count =
        1 + static_cast<std::size_t>(std::copy(fraction, e, digits + 1) - (digits + 1));
    while (digits[count - 1] == '0') --count;  // the first digit is not 0
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    const char point = settings.DecimalSeparator;

    char out[40];  // sign, 15 digits, point, up to 14 zeros or E and a 4-character exponent
    char* o = out;
    if (negative) *o++ = '-';
    if (exponent >= 15 || exponent < -4) {
        *o++ = digits[0];
        if (count > 1) {
            *o++ = point;
            o = std::copy(digits + 1, digits + count, o);
        }
        *o++ = 'E';
        o = std::to_chars(o, out + sizeof out, exponent).ptr;
    } else if (exponent < 0) {
        *o++ = '0';
        *o++ = point;
        o = std::fill_n(o, -exponent - 1, '0');
        o = std::copy(digits, digits + count, o);
    } else {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (count <= whole) {
            o = std::copy(digits, digits + count, o);
            o = std::fill_n(o, whole - count, '0');
        } else {
            o = std::copy(digits, digits + whole, o);
            *o++ = point;
            o = std::copy(digits + whole, digits + count, o);
        }
    }
    return AnsiString::FromAnsiBytes(std::string(out, o));
}

namespace {

bool ParseInt(std::string_view s, int& result) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == s.size()) return false;
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<int>::min())
                                        : std::numeric_limits<int>::max();
    std::int64_t value = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        value = value * base + digit;
        if (value > limit) return false;
    }
    result = static_cast<int>(negative ? -value : value);
    return true;
}

}  // namespace

int StrToInt(const AnsiString& text) {
    int value = 0;
    if (!ParseInt(text.bytes(), value))
        throw EConvertError(AnsiString("'") + text + "' is not a valid integer value");
    return value;
}

int StrToIntDef(const AnsiString& text, int defaultValue) {
    int value = 0;
    return ParseInt(text.bytes(), value) ? value : defaultValue;
}

namespace {

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

int CompareAsciiText(std::string_view x, std::string_view y) {
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char p = AsciiLower(x[i]), q = AsciiLower(y[i]);
        if (p != q) return p < q ? -1 : 1;
    }
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

// The one case-insensitive rule: ICU's default full case folding.
int CompareFoldedText(std::u16string_view x, std::u16string_view y) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t r = u_strCaseCompare(reinterpret_cast<const UChar*>(x.data()),
                                       static_cast<int32_t>(x.size()),
                                       reinterpret_cast<const UChar*>(y.data()),
                                       static_cast<int32_t>(y.size()), U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status))
        throw EConvertError::Utf8(std::string("text comparison failed: ") + u_errorName(status));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

WideString Utf16OfUtf8(std::string_view utf8) {
    WideString out(utf8.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                         &length, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr,
                         &status);
    if (U_FAILURE(status))
        throw EConvertError::Utf8(std::string("text comparison failed: ") + u_errorName(status));
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace

int AnsiCompareText(const AnsiString& a, const AnsiString& b) {
    if (IsAscii(a.bytes()) && IsAscii(b.bytes())) return CompareAsciiText(a.bytes(), b.bytes());
    return CompareFoldedText(a.ToUtf16(), b.ToUtf16());
}

bool SameTextUtf8(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (IsAscii(a) && IsAscii(b)) return CompareAsciiText(a, b) == 0;
    return CompareFoldedText(Utf16OfUtf8(a), Utf16OfUtf8(b)) == 0;
}

bool AnsiSameText(const AnsiString& a, const AnsiString& b) {
    if (a == b) return true;
    return AnsiCompareText(a, b) == 0;
}

AnsiString Trim(const AnsiString& text) {
    const std::string_view s = text.bytes();
    std::size_t begin = 0, end = s.size();
    while (begin < end && static_cast<unsigned char>(s[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(s[end - 1]) <= ' ') --end;
    return AnsiString::FromAnsiBytes(std::string(s.substr(begin, end - begin)));
}

}  // namespace scribpak
