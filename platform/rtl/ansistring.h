// AnsiString: a byte string in the process's ANSI code page (936 unless the application sets
// another), and the conversions to and from UTF-16 and UTF-8.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace scribpak {

using WideString = std::u16string;

// The process's ANSI code page. 936 (GBK) by default; 65001 (UTF-8) and 54936 (GB18030) are the
// others that lose nothing. Setting an unknown code page throws EConvertError.
int GetACP();
void SetACP(int codePage);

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
