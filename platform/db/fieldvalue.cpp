#include "platform/db/fieldvalue.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "platform/rtl/exceptions.h"

namespace scribpak {

namespace {

std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

[[noreturn]] void ThrowNotA(const AnsiString& text, const AnsiString& what) {
    throw EConvertError(AnsiString("'") + text + "' is not a valid " + what);
}

std::int64_t RoundToInteger(double value) {
    // Half to even, as the framework rounds; out of range (or NaN) cannot be an integer.
    double r = std::nearbyint(value);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        throw EConvertError(FloatToStr(value) + " is out of the range of an integer");
    return static_cast<std::int64_t>(r);
}

std::int64_t ParseInteger(const AnsiString& text) {
    std::string_view s = TrimSpaces(text.bytes());
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) ThrowNotA(text, "integer value");
    return value;
}

double ParseFloat(const AnsiString& text) {
    std::string_view s = TrimSpaces(text.bytes());
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        ThrowNotA(text, "floating point value");
    return value;
}

bool ParseBoolean(const AnsiString& text) {
    std::string_view s = TrimSpaces(text.bytes());
    if (s.empty()) return false;
    auto is = [&](std::string_view word) {
        if (s.size() != word.size()) return false;
        for (std::size_t i = 0; i < s.size(); ++i)
            if ((s[i] | 0x20) != word[i]) return false;
        return true;
    };
    if (is("true") || is("t") || is("yes") || is("y") || is("1")) return true;
    if (is("false") || is("f") || is("no") || is("n") || is("0")) return false;
    ThrowNotA(text, "boolean value");
}

// Reads `digits` decimal digits at s[pos]; -1 when they are not all there.
int Digits(std::string_view s, std::size_t pos, std::size_t digits) {
    if (pos + digits > s.size()) return -1;
    int value = 0;
    for (std::size_t i = pos; i < pos + digits; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

// "hh:nn", "hh:nn:ss" or "hh:nn:ss.zzz" starting at s[pos] and running to the end.
bool ParseTimePart(std::string_view s, std::size_t pos, TDateTime& time) {
    int h = Digits(s, pos, 2), n = Digits(s, pos + 3, 2), sec = 0, ms = 0;
    if (h < 0 || n < 0 || s[pos + 2] != ':') return false;
    pos += 5;
    if (pos < s.size()) {
        if (s[pos] != ':' || (sec = Digits(s, pos + 1, 2)) < 0) return false;
        pos += 3;
        if (pos < s.size()) {
            if (s[pos] != '.' || (ms = Digits(s, pos + 1, 3)) < 0 || pos + 4 != s.size())
                return false;
        }
    }
    if (h > 23 || n > 59 || sec > 59) return false;
    time = EncodeTime(h, n, sec, ms);
    return true;
}

TDateTime ParseDateTime(const AnsiString& text) {
    std::string_view s = TrimSpaces(text.bytes());
    TDateTime time = 0;
    if (s.size() >= 5 && s[2] == ':') {
        if (ParseTimePart(s, 0, time)) return time;
        ThrowNotA(text, "date and time");
    }
    int y = Digits(s, 0, 4), m = Digits(s, 5, 2), d = Digits(s, 8, 2);
    if (y < 0 || m < 0 || d < 0 || s[4] != '-' || s[7] != '-') ThrowNotA(text, "date and time");
    if (s.size() > 10 && !((s[10] == ' ' || s[10] == 'T') && ParseTimePart(s, 11, time)))
        ThrowNotA(text, "date and time");
    try {
        TDateTime date = EncodeDate(y, m, d);
        return date < 0 ? date - time : date + time;
    } catch (const EConvertError&) {
        ThrowNotA(text, "date and time");
    }
}

}  // namespace

AnsiString FieldTypeName(TFieldType type) {
    switch (type) {
        case ftString: return "ftString";
        case ftInteger: return "ftInteger";
        case ftLargeint: return "ftLargeint";
        case ftFloat: return "ftFloat";
        case ftBoolean: return "ftBoolean";
        case ftDate: return "ftDate";
        case ftTime: return "ftTime";
        case ftDateTime: return "ftDateTime";
        case ftMemo: return "ftMemo";
        case ftBlob: return "ftBlob";
    }
    return "ftUnknown";
}

FieldValue FieldValue::DateTime(TDateTime value) {
    FieldValue v;
    v.kind_ = Kind::DateTime;
    v.u_.d = value;
    return v;
}

AnsiString FieldValue::ToString(TFieldType type) const& { return ToString(type, FormatSettings); }

AnsiString FieldValue::ToString(TFieldType type, const TFormatSettings& settings) const {
    switch (kind_) {
        case Kind::Null: return {};
        case Kind::Integer: return IntToStr(u_.i);
        case Kind::Float:
            return FloatToStr(u_.d, settings);
        case Kind::Boolean:
            return u_.b ? AnsiString("True") : AnsiString("False");
        case Kind::String: return text_;
        case Kind::DateTime:
            if (type == ftDate) return DateToStr(u_.d, settings);
            if (type == ftTime) return TimeToStr(u_.d, settings);
            // Every value of a date-and-time column in one form: midnight shows its time too.
            if (type == ftDateTime)
                return DateToStr(u_.d, settings) + " " + TimeToStr(u_.d, settings);
            return DateTimeToStr(u_.d, settings);
    }
    return {};
}

AnsiString FieldValue::ToString(TFieldType type) && {
    if (kind_ == Kind::String) return std::move(text_);
    return std::as_const(*this).ToString(type);
}

std::int64_t FieldValue::ToInteger() const {
    switch (kind_) {
        case Kind::Null: return 0;
        case Kind::Integer: return u_.i;
        case Kind::Float:
        case Kind::DateTime: return RoundToInteger(u_.d);
        case Kind::Boolean: return u_.b ? 1 : 0;
        case Kind::String: return ParseInteger(text_);
    }
    return 0;
}

double FieldValue::ToFloat() const {
    switch (kind_) {
        case Kind::Null: return 0;
        case Kind::Integer: return static_cast<double>(u_.i);
        case Kind::Float:
        case Kind::DateTime: return u_.d;
        case Kind::Boolean: return u_.b ? 1 : 0;
        case Kind::String: return ParseFloat(text_);
    }
    return 0;
}

bool FieldValue::ToBoolean() const {
    switch (kind_) {
        case Kind::Null: return false;
        case Kind::Integer: return u_.i != 0;
        case Kind::Float:
        case Kind::DateTime: return u_.d != 0;
        case Kind::Boolean: return u_.b;
        case Kind::String: return ParseBoolean(text_);
    }
    return false;
}

TDateTime FieldValue::ToDateTime() const {
    switch (kind_) {
        case Kind::Null: return 0;
        case Kind::Integer: return static_cast<double>(u_.i);
        case Kind::Float:
        case Kind::DateTime: return u_.d;
        case Kind::Boolean: throw EConvertError("a boolean value is not a valid date and time");
        case Kind::String: return ParseDateTime(text_);
    }
    return 0;
}

FieldValue FieldValue::ConvertTo(TFieldType type) const {
    if (kind_ == Kind::Null) return {};
    switch (type) {
        case ftString:
        case ftMemo:
        case ftBlob: return kind_ == Kind::String ? *this : FieldValue(ToString(type));
        case ftInteger:
        case ftLargeint: return FieldValue(ToInteger());
        case ftFloat: return FieldValue(ToFloat());
        case ftBoolean: return FieldValue(ToBoolean());
        case ftDate:
        case ftTime:
        case ftDateTime: return DateTime(ToDateTime());
    }
    return {};
}

bool operator==(const FieldValue& a, const FieldValue& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
        case FieldValue::Kind::Null: return true;
        case FieldValue::Kind::Integer: return a.u_.i == b.u_.i;
        case FieldValue::Kind::Float:
        case FieldValue::Kind::DateTime: return a.u_.d == b.u_.d;
        case FieldValue::Kind::Boolean: return a.u_.b == b.u_.b;
        case FieldValue::Kind::String: return a.text_ == b.text_;
    }
    return false;
}

}  // namespace scribpak
