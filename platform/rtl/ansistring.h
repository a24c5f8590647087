// AnsiString: a byte string in the process's ANSI code page (the locale's unless the application
// sets another), and the conversions to and from UTF-16 and UTF-8.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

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

namespace text_literal {

// Whether a character array is ASCII up to a terminating NUL.
template <std::size_t N>
constexpr bool IsAscii(const char (&literal)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (literal[i] == '\0') return true;
        if (static_cast<unsigned char>(literal[i]) >= 0x80) return false;
    }
    return false;
}

}  // namespace text_literal

// The text types' literal constructors are checked by the compiler. With GCC they are consteval.
// Clang 14 miscompiles an immediate invocation in a full-expression that made temporaries before
// it: their destructors run at the end of the enclosing block instead, so in a function-local
// static's initialiser (every ClassInfo()) they run again, on storage never initialised, on each
// later call. Under clang the constructors are constexpr instead, and an enable_if attribute
// refuses any argument that is not an ASCII literal, just as consteval does.
#if defined(__clang__)
#define SCRIBPAK_LITERAL_CONSTRUCTOR constexpr
#define SCRIBPAK_ASCII_LITERAL(literal)                                                            \
    _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Wgcc-compat\"")          \
        __attribute__((enable_if(::scribpak::text_literal::IsAscii(literal),                       \
                                 "a text literal must be ASCII: write u8\"...\" for other text"))) \
        _Pragma("clang diagnostic pop")
#else
#define SCRIBPAK_LITERAL_CONSTRUCTOR consteval
#define SCRIBPAK_ASCII_LITERAL(literal)
#endif

namespace ansistring_detail {
// Text of no stated encoding: a std::string, a std::string_view, a char pointer (not a literal).
template <class T>
concept UntypedText =
    !std::is_array_v<std::remove_cvref_t<T>> && std::is_convertible_v<T, std::string_view>;
}  // namespace ansistring_detail

// A literal converts implicitly only when it is ASCII, which every supported code page holds as
// it is; the compiler refuses any other ("合计" is UTF-8 bytes, not the code page's). Text in
// another encoding comes through a u8 literal, FromUtf8 or FromUtf16, and bytes read at run time
// through FromAnsiBytes.
class AnsiString {
public:
    AnsiString() = default;
    template <std::size_t N>
    SCRIBPAK_LITERAL_CONSTRUCTOR AnsiString(const char (&literal)[N])
        SCRIBPAK_ASCII_LITERAL(literal)
        : bytes_(std::string_view(literal, AsciiLength(literal, N))) {}
    // A std::string, std::string_view or char pointer is refused when compiled: its bytes may be
    // UTF-8 or the code page's, and only the caller knows which.
    template <ansistring_detail::UntypedText Text>
    AnsiString(Text&&) {
        static_assert(sizeof(Text) == 0,
                      "say what the text is: AnsiString::FromUtf8(text) for UTF-8, "
                      "AnsiString::FromAnsiBytes(bytes) for bytes in the ANSI code page");
    }
    // UTF-8 text (a u8 literal), converted to the ANSI code page.
    AnsiString(const char8_t* utf8);
    AnsiString(std::u8string_view utf8);

    // Bytes already in the ANSI code page, taken as they are.
    static AnsiString FromAnsiBytes(std::string bytes);
    // Conversions. A character the code page cannot hold becomes '?' (as Windows does) and
    // *lossy, when given, is set to true.
    static AnsiString FromUtf8(std::string_view utf8, bool* lossy = nullptr);
    static AnsiString FromUtf16(std::u16string_view utf16, bool* lossy = nullptr);
    std::string ToUtf8() const;
    WideString ToUtf16() const;

    constexpr const char* c_str() const {
        if (IsLiteral()) return std::get<std::string_view>(bytes_).data();
        if (const auto* kept = std::get_if<Kept>(&bytes_)) return kept->bytes.c_str();
        return std::get<std::string>(bytes_).c_str();
    }
    constexpr std::string_view bytes() const {
        if (IsLiteral()) return std::get<std::string_view>(bytes_);
        if (const auto* kept = std::get_if<Kept>(&bytes_)) return kept->bytes;
        return std::get<std::string>(bytes_);
    }
    int Length() const { return static_cast<int>(bytes().size()); }
    bool IsEmpty() const { return bytes().empty(); }

    AnsiString& operator+=(const AnsiString& other) {
        owned() += other.bytes();
        return *this;
    }
    AnsiString& operator+=(char c) {
        owned() += c;
        return *this;
    }
    friend AnsiString operator+(AnsiString a, const AnsiString& b) { a += b; return a; }
    friend AnsiString operator+(AnsiString a, char b) {
        a += b;
        return a;
    }

    friend bool operator==(const AnsiString& a, const AnsiString& b) {
        return a.bytes() == b.bytes();
    }
    friend auto operator<=>(const AnsiString& a, const AnsiString& b) {
        return a.bytes() <=> b.bytes();
    }

private:
    friend class FieldValue;
    friend class OleVariant;
    struct Checked {};
    // A literal that the caller's own literal constructor has checked.
    template <std::size_t N>
    SCRIBPAK_LITERAL_CONSTRUCTOR AnsiString(Checked, const char (&literal)[N])
        : bytes_(std::string_view(literal, AsciiLength(literal, N))) {}

    // The length of an ASCII literal, up to its terminating NUL. The compiler reports a call to
    // this function that throws as "not a constant expression" at the literal.
    static SCRIBPAK_LITERAL_CONSTRUCTOR std::size_t AsciiLength(const char* literal,
                                                                std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            if (literal[i] == '\0') return i;
            if (static_cast<unsigned char>(literal[i]) >= 0x80)
                throw "a text literal must be ASCII: write u8\"...\" for other text";
        }
        throw "a character array without a terminating NUL is not a literal";
    }
    constexpr bool IsLiteral() const { return bytes_.index() == 0; }
    std::string& owned() {
        if (IsLiteral()) bytes_ = std::string(std::get<std::string_view>(bytes_));
        if (auto* kept = std::get_if<Kept>(&bytes_)) {
            std::string bytes = std::move(kept->bytes);
            bytes_ = std::move(bytes);
        }
        return std::get<std::string>(bytes_);
    }

    // Bytes converted from UTF-8 with that UTF-8, kept when converting the bytes back gives
    // exactly it: text read as UTF-8 and written as UTF-8 (a field's value into a document) is
    // then converted once. A change to the bytes drops it.
    struct Kept {
        std::string bytes, utf8;
    };
    // A literal's bytes stay where the compiler put them (NUL-terminated); others are owned.
    std::variant<std::string_view, std::string, Kept> bytes_{std::string_view("")};
};

// Decimal text of an integer.
AnsiString IntToStr(std::int64_t value);

}  // namespace scribpak
