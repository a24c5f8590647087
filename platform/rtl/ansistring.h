// AnsiString: a byte string in the process's ANSI code page (the locale's unless the application
// sets another), and the conversions to and from UTF-16 and UTF-8.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace scribpak {

using WideString = std::u16string;

// The process's ANSI code page: the one SetACP chose, else LocaleCodePage() (taken once, at
// first use). 65001 (UTF-8) and 54936 (GB18030) lose nothing; 936 (GBK) is the component's own.
// Setting an unknown code page throws EConvertError.
int GetACP();
void SetACP(int codePage);
// The code page of the process's locale (LC_ALL, else LC_CTYPE, else LANG): 65001 for UTF-8,
// 936 for GBK and GB2312, 54936 for GB18030, 1252 for ISO-8859-1 and CP1252; 65001 for any
// other (the C locale included). A locale this machine lacks is read from its name.
int LocaleCodePage();

class AnsiString {
public:
    AnsiString() = default;
    // Raw bytes, already in the ANSI code page.
    AnsiString(const char* bytes) : bytes_(bytes ? bytes : "") {}
    AnsiString(std::string bytes) : bytes_(std::move(bytes)) {}
    AnsiString(const char* bytes, std::size_t length) : bytes_(bytes, length) {}
    // UTF-8 text (a u8 literal), converted to the ANSI code page.
    AnsiString(const char8_t* utf8);
    AnsiString(std::u8string_view utf8);

    // Conversions. A character the code page cannot hold becomes '?' (as Windows does) and
    // *lossy, when given, is set to true.
    static AnsiString FromUtf8(std::string_view utf8, bool* lossy = nullptr);
    static AnsiString FromUtf16(std::u16string_view utf16, bool* lossy = nullptr);
    std::string ToUtf8() const;
    WideString ToUtf16() const;

    const char* c_str() const { return bytes_.c_str(); }
    const std::string& bytes() const { return bytes_; }
    int Length() const { return static_cast<int>(bytes_.size()); }
    bool IsEmpty() const { return bytes_.empty(); }

    AnsiString& operator+=(const AnsiString& other) { bytes_ += other.bytes_; return *this; }
    AnsiString& operator+=(char c) { bytes_ += c; return *this; }
    friend AnsiString operator+(AnsiString a, const AnsiString& b) { a += b; return a; }
    friend AnsiString operator+(AnsiString a, const char* b) { a.bytes_ += b; return a; }
    friend AnsiString operator+(AnsiString a, char b) { a.bytes_ += b; return a; }

    friend bool operator==(const AnsiString&, const AnsiString&) = default;
    friend auto operator<=>(const AnsiString&, const AnsiString&) = default;

private:
    std::string bytes_;
};

// Decimal text of an integer.
AnsiString IntToStr(std::int64_t value);

}  // namespace scribpak
