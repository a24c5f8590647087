#include "platform/db/detail/datetext.h"

#include <optional>
#include <string>

#include "platform/rtl/exceptions.h"

namespace scribpak {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The time part in the form FieldValue reads ("hh:nn", "hh:nn:ss" or "hh:nn:ss.zzz"), or
// nothing when s is not a time with an optional fraction and zone.
std::optional<std::string> NormalTime(std::string_view s) {
    std::size_t end = 5;
    if (s.size() < end) return std::nullopt;
    if (s.size() >= 8 && s[5] == ':') end = 8;
    std::string time(s.substr(0, end));
    s.remove_prefix(end);
    if (!s.empty() && s[0] == '.' && end == 8) {
        std::string fraction;
        std::size_t i = 1;
        for (; i < s.size() && IsDigit(s[i]); ++i)
            if (fraction.size() < 3) fraction += s[i];
        if (fraction.empty()) return std::nullopt;
        fraction.resize(3, '0');
        time += "." + fraction;
        s.remove_prefix(i);
    }
    if (s == "Z") return time;
    if (!s.empty()) {
        if (s[0] != '+' && s[0] != '-') return std::nullopt;
        for (char c : s.substr(1))
            if (!IsDigit(c) && c != ':') return std::nullopt;
    }
    return time;
}

}  // namespace

FieldValue DateTimeFromText(std::string_view utf8, TFieldType type) {
    std::optional<std::string> normal;
    if (utf8.size() >= 3 && utf8[2] == ':') {
        normal = NormalTime(utf8);
    } else if (utf8.size() == 10) {
        normal = std::string(utf8);
    } else if (utf8.size() > 11 && (utf8[10] == ' ' || utf8[10] == 'T')) {
        if (auto time = NormalTime(utf8.substr(11))) normal = std::string(utf8.substr(0, 11)) + *time;
    }
    if (normal) {
        try {
            return FieldValue(AnsiString::FromAnsiBytes(*normal)).ConvertTo(type);
        } catch (const EConvertError&) {
            // Not a valid date after all: the text is kept as it is, below.
        }
    }
    return FieldValue(AnsiString::FromUtf8(utf8));
}

}  // namespace scribpak
