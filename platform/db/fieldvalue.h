// Field data types and FieldValue, the small value a dataset hands out for one field of its
// current record.
#pragma once

#include <concepts>
#include <cstdint>

#include "platform/rtl/ansistring.h"
#include "platform/rtl/sysutils.h"

namespace scribpak {

// ftMemo and ftBlob hold their data as string values.
enum TFieldType {
    ftString,
    ftInteger,
    ftLargeint,
    ftFloat,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo,
    ftBlob,
};

// The framework's name of a field type ("ftInteger"), for messages.
AnsiString FieldTypeName(TFieldType type);

// Null, a 64-bit integer, a double, a boolean, a string or a date-time. Conversions follow the
// framework's field conversions: Null reads as 0, False or ""; a text is parsed when a number, a
// boolean or a date is asked of it, and EConvertError says what could not be read.
class FieldValue {
public:
    enum class Kind : std::uint8_t { Null, Integer, Float, Boolean, String, DateTime };

    FieldValue() = default;  // Null
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    FieldValue(T value) : kind_(Kind::Integer) { u_.i = static_cast<std::int64_t>(value); }
    FieldValue(double value) : kind_(Kind::Float) { u_.d = value; }
    // Exactly a bool: a pointer (a char* of run-time bytes) must not turn into True.
    template <std::same_as<bool> B>
    FieldValue(B value) : kind_(Kind::Boolean) {
        u_.b = value;
    }
    FieldValue(AnsiString value) : kind_(Kind::String), text_(std::move(value)) {}
    template <std::size_t N>
    SCRIBPAK_LITERAL_CONSTRUCTOR FieldValue(const char (&literal)[N])
        SCRIBPAK_ASCII_LITERAL(literal)
        : kind_(Kind::String), text_(AnsiString::Checked{}, literal) {}  // ASCII
    FieldValue(const char8_t* utf8) : FieldValue(AnsiString(utf8)) {}

    static FieldValue Null() { return {}; }
    static FieldValue DateTime(TDateTime value);

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    // The text of a String value without conversion; empty for the other kinds.
    const AnsiString& Text() const { return text_; }

    // Text as a field of the given type shows it: integers in decimal, doubles by FloatToStr,
    // "True"/"False", date-times by DateToStr, TimeToStr or DateTimeToStr as the type says
    // (DateTimeToStr for a non-date type), Null as "".
    AnsiString ToString(TFieldType type) const&;
    AnsiString ToString(TFieldType type) &&;  // a string value's text moved out, not copied
    // With the formats given, not the global ones: safe on any thread.
    AnsiString ToString(TFieldType type, const TFormatSettings& settings) const;
    std::int64_t ToInteger() const;  // doubles and date-times are rounded
    double ToFloat() const;
    bool ToBoolean() const;          // numbers: non-zero; texts: "True"/"False", "1"/"0", ...
    TDateTime ToDateTime() const;    // texts: "yyyy-mm-dd", "yyyy-mm-dd hh:nn[:ss]", "hh:nn[:ss]"

    // The value a field of that type stores: Null stays Null, anything else is converted.
    FieldValue ConvertTo(TFieldType type) const;

    friend bool operator==(const FieldValue& a, const FieldValue& b);

private:
    Kind kind_ = Kind::Null;
    union {
        std::int64_t i;
        double d;
        bool b;
    } u_{};
    AnsiString text_;
};

}  // namespace scribpak
