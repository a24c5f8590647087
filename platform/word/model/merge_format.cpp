/*
 * Turns the value of a Word field into the text its switches ask for. Control enters at
 * apply_switches, which reads the value as a date or as a number, writes it by the picture, passes
 * the result through the general formats and adds the text before and after. The parsers answer
 * nullopt for text they can't read, and that text then goes on unchanged instead of raising an
 * error. A number picture is cut into sections, and the value, rounded as the first section shows
 * it, picks the one to write with. Nothing is remembered between calls.
 */
#include "platform/word/model/detail/merge_format.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/rtl/detail/ident.h"

namespace scribpak::word {
namespace {

// Indexed by month - 1. The short forms are cut from the first three bytes, so the names must stay
// ASCII and at least three letters long.
constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
// Starts with Sunday because weekday gives 0 for it.
constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// Gives a view into the caller's text, valid only as long as that text is. Only spaces and tabs
// go; a line break stays and makes the parsers refuse the value.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Reads `digits` digits (at least one, at most `digits`) at s[i]; -1 when there is none.
int read_int(std::string_view s, std::size_t& i, int digits) {
    // i moves past the digits read, so a caller can tell from it how many there were. Callers ask
    // for four digits at most, which keeps value far from overflow.
    int value = 0, n = 0;
    while (i < s.size() && n < digits && s[i] >= '0' && s[i] <= '9')
        value = value * 10 + (s[i++] - '0'), ++n;
    return n == 0 ? -1 : value;
}

int days_in_month(int year, int month) {
    // month must be 1 to 12, as it indexes the table; parse_date_time checks it before calling.
    static constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A century is a leap year only when 400 divides it: 2000 has a 29 February, 1900 has not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDaysIn[month - 1];
}

// 0 for Sunday.
int weekday(const DateTime& d) {
    // January and February count with the year before, so that a leap day comes last in its year
    // and one fixed offset per month is enough. For 15 March 2024 the sum is 2024 + 506 - 20 + 5 +
    // 2 + 15 = 2532, and 2532 % 7 = 5, a Friday.
    static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    int y = d.month < 3 ? d.year - 1 : d.year;
    return (y + y / 4 - y / 100 + y / 400 + kOffsets[d.month - 1] + d.day) % 7;
}

std::string two_digits(int n) {
    char out[16];
    std::snprintf(out, sizeof out, "%02d", n);
    return out;
}

// How many times c repeats from picture[i].
std::size_t run_length(std::string_view picture, std::size_t i, char c) {
    // At least 1 when c is the character at i, which is what lets format_date_time step on by the
    // result without standing still.
    std::size_t n = 0;
    while (i + n < picture.size() && picture[i + n] == c) ++n;
    return n;
}

std::string numeric(int value, std::size_t width) {
    // A placeholder written once gives "5", written twice "05".
    return width >= 2 ? two_digits(value) : std::to_string(value);
}

std::string roman(long n) {
    // Sorted from large to small with the subtractive pairs as entries of their own, so taking the
    // largest value that fits is enough: 1994 goes m, cm, xc, iv. Zero gives an empty string.
    static constexpr std::pair<int, const char*> kNumerals[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    std::string out;
    for (const auto& [value, letters] : kNumerals)
        for (; n >= value; n -= value) out += letters;
    return out;
}

std::string alphabetic(long n) {
    // Word repeats the letter: 27 is "aa".
    std::string letter(1, static_cast<char>('a' + (n - 1) % 26));
    std::string out;
    // n must be at least 1. For 28, (28 - 1) % 26 = 1 picks "b" and 27 / 26 = 1 runs the loop
    // twice: "bb". For 26 it is "z", once.
    for (long i = 0; i <= (n - 1) / 26; ++i) out += letter;
    return out;
}

std::string ordinal(long n) {
    // The last two digits are tested before the last one, so that 11 to 13 keep "th": 111 gives
    // "111th", while 21 gives "21st".
    const long tens = n % 100, units = n % 10;
    const char* suffix = tens >= 11 && tens <= 13 ? "th"
                         : units == 1             ? "st"
                         : units == 2             ? "nd"
                         : units == 3             ? "rd"
                                                  : "th";
    return std::to_string(n) + suffix;
}

// s in upper case, or in lower case when upper is false.
std::string in_case(std::string_view s, bool upper) {
    // Case is changed by ICU on the whole string, not byte by byte, since a mapping can change the
    // length: a German sharp s becomes "SS" in upper case. toUpper and toLower follow ICU's
    // default locale.
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    std::string out;
    (upper ? text.toUpper() : text.toLower()).toUTF8String(out);
    return out;
}

// The first letter of each word (every word, or the first only) in title case; with every word,
// the other letters in lower case, as Word's Caps does.
std::string capitalised(std::string_view s, bool every_word) {
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    icu::UnicodeString out;
    // done is set only when every_word is false; after that the remaining text is copied as it
    // stands.
    bool word_start = true, done = false;
    for (int32_t i = 0; i < text.length();) {
        UChar32 c = text.char32At(i);
        // Steps by code point: a character outside the basic plane takes two UTF-16 units, and
        // splitting it would break it.
        i += U16_LENGTH(c);
        // Only white space begins a new word, so "jean-luc" becomes "Jean-luc" under Caps. White
        // space is copied as it is, and leading blanks don't use up the first word.
        if (u_isUWhiteSpace(c)) {
            word_start = true;
            out.append(c);
            continue;
        }
        if (word_start && !done)
            out.append(static_cast<UChar32>(u_totitle(c)));
        else
            out.append(every_word ? static_cast<UChar32>(u_tolower(c)) : c);
        if (word_start && !every_word) done = true;
        word_start = false;
    }
    std::string utf8;
    out.toUTF8String(utf8);
    return utf8;
}

// A section of a numeric picture split at its decimal point: the placeholders and characters
// of the whole part and of the fraction.
struct Section {
    std::string whole, fraction;  // placeholder characters and literals, quotes removed
    // Each mask is as long as its text and matches it position by position; format_whole and
    // format_section index both with the same i.
    std::string literal_mask_whole, literal_mask_fraction;  // 'l' where the character is literal
    // grouped means an unquoted comma stood in the whole part. has_sign means the picture places
    // the sign itself, so format_number adds none in front.
    bool grouped = false, has_sign = false;
};

Section read_section(std::string_view picture) {
    Section s;
    bool in_fraction = false, quoted = false;
    for (char c : picture) {
        // A quote is dropped and only switches the mode. Between quotes a point, comma or
        // placeholder character is plain text.
        if (c == '\'') {
            quoted = !quoted;
            continue;
        }
        std::string& text = in_fraction ? s.fraction : s.whole;
        std::string& mask = in_fraction ? s.literal_mask_fraction : s.literal_mask_whole;
        // Only the first unquoted point divides the section. A later one, like a comma in the
        // fraction, is kept as a literal. "#,##0.00" gives whole "###0", fraction "00" and grouped
        // set.
        if (!quoted && c == '.' && !in_fraction) {
            in_fraction = true;
            continue;
        }
        if (!quoted && c == ',' && !in_fraction) {
            s.grouped = true;
            continue;
        }
        const bool placeholder =
            !quoted && (c == '0' || c == '#' || c == 'x' || c == '-' || c == '+');
        if (placeholder && (c == '-' || c == '+')) s.has_sign = true;
        text += c;
        mask += placeholder ? 'p' : 'l';
    }
    return s;
}

// Keeps the quotes in the pieces, as read_section still needs them, and returns views into
// picture.
std::vector<std::string_view> split_sections(std::string_view picture) {
    std::vector<std::string_view> out;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        if (picture[i] == '\'')
            quoted = !quoted;
        else if (picture[i] == ';' && !quoted)
            out.push_back(picture.substr(start, i - start)), start = i + 1;
    }
    // Runs even when nothing is left, so there is at least one section and format_number may take
    // sections[0] unasked. "0;;" gives three, the last two empty.
    out.push_back(picture.substr(start));
    return out;
}

bool is_digit_placeholder(char c) { return c == '0' || c == '#' || c == 'x'; }

// The whole part: digits filled from the right into the placeholders, the leftmost taking any
// digits left over (unless an x drops them), grouping applied to the digits, literals kept.
std::string format_whole(const Section& s, std::string digits, bool negative) {
    std::string field;  // digits, zeros and spaces, one per placeholder (more at the leftmost)
    // Counted beforehand so that the loop below, which walks from the right, knows when it has
    // reached the leftmost placeholder.
    std::size_t placeholders = 0;
    for (std::size_t i = 0; i < s.whole.size(); ++i)
        if (s.literal_mask_whole[i] == 'p' && is_digit_placeholder(s.whole[i])) ++placeholders;
    // A whole part of zero counts as having no digits, so the placeholder decides what shows: "0"
    // writes a zero, "#" a space.
    if (digits == "0") digits.clear();
    std::string prefix, suffix;
    std::size_t seen = 0, k = digits.size();
    std::string reversed;
    // Walks right to left because the ones digit belongs to the last placeholder. The test comes
    // before the decrement, as j is unsigned and can't go below zero.
    for (std::size_t j = s.whole.size(); j-- > 0;) {
        const char c = s.whole[j];
        // What stands right of all digit placeholders goes to suffix, the rest to prefix.
        // Inserting at the front restores the reading order.
        if (s.literal_mask_whole[j] == 'l') {
            (seen == 0 ? suffix : prefix).insert(0, 1, c);
            continue;
        }
        // A "-" leaves a space for a value that isn't negative, so columns line up; a "+" shows
        // one sign or the other.
        if (c == '-' || c == '+') {
            const char sign = negative ? '-' : c == '+' ? '+' : ' ';
            (seen == 0 ? suffix : prefix).insert(0, 1, sign);
            continue;
        }
        ++seen;
        // For the digits "1234", the picture "##" takes 4, then the leftmost placeholder takes 3,
        // 2 and 1, giving "1234". With "x#" the x takes 3 and sets k to 0, giving "34".
        if (k > 0) {
            reversed += digits[--k];
            if (c == 'x')
                k = 0;
            else if (seen == placeholders)
                while (k > 0) reversed += digits[--k];
        } else {
            reversed += c == '#' ? ' ' : '0';
        }
    }
    // Literals between placeholders go before the digits: Word's pictures rarely have them.
    std::string grouped;
    // reversed starts at the ones digit, so each multiple of 3 is a group boundary: "4321" becomes
    // "432,1" and, turned round, "1,234". Before a padding space a space replaces the comma, which
    // keeps the width: 12 under "#,###" gives three spaces and "12".
    for (std::size_t i = 0; i < reversed.size(); ++i) {
        if (s.grouped && i > 0 && i % 3 == 0) grouped += reversed[i] == ' ' ? ' ' : ',';
        grouped += reversed[i];
    }
    field.assign(grouped.rbegin(), grouped.rend());
    return prefix + field + suffix;
}

std::string format_section(double magnitude, const Section& s, bool negative) {
    int decimals = 0;
    for (std::size_t i = 0; i < s.fraction.size(); ++i)
        if (s.literal_mask_fraction[i] == 'p' && is_digit_placeholder(s.fraction[i])) ++decimals;
    // Halves round away from zero, as Word rounds.
    const double scale = std::pow(10.0, decimals);
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::round(magnitude * scale) / scale);
    std::string_view text = buffer;
    // With no decimals snprintf writes no point; whole is then the entire text and fraction stays
    // empty.
    const std::size_t point = text.find('.');
    std::string whole(text.substr(0, point));
    std::string fraction =
        point == std::string_view::npos ? "" : std::string(text.substr(point + 1));
    std::string out = format_whole(s, whole, negative);
    // With nothing after the point, the point itself is left out too: the picture "0." writes 5 as
    // "5".
    if (s.fraction.empty() && s.literal_mask_fraction.empty()) return out;
    out += '.';
    std::size_t next = 0;
    // Fills from the left, one digit per placeholder. As many digits were printed as there are
    // placeholders, so literals in between shift nothing.
    for (std::size_t i = 0; i < s.fraction.size(); ++i) {
        const char c = s.fraction[i];
        if (s.literal_mask_fraction[i] == 'l')
            out += c;
        else if (c == '-' || c == '+')
            out += negative ? '-' : c == '+' ? '+' : ' ';
        else
            out += next < fraction.size() ? fraction[next++] : '0';
    }
    return out;
}

// Rounded as the picture shows it, so that a value that shows as zero takes the zero section.
double rounded(double value, const Section& s) {
    // Must count decimals as format_section does, or the section chosen would not fit the digits
    // shown. With "0.00", -0.004 becomes negative zero, which equals 0 and is not below it, so it
    // is written without a minus.
    int decimals = 0;
    for (std::size_t i = 0; i < s.fraction.size(); ++i)
        if (s.literal_mask_fraction[i] == 'p' && is_digit_placeholder(s.fraction[i])) ++decimals;
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

}  // namespace

std::optional<DateTime> parse_date_time(std::string_view value) {
    std::string_view s = trimmed(value);
    std::size_t i = 0;
    DateTime d;
    d.year = read_int(s, i, 4);
    // read_int also accepts fewer digits, so i shows whether there were exactly four: "24-03-15"
    // is refused. The length test must stand before the reads of s[i].
    if (d.year < 0 || i != 4 || i >= s.size() || (s[i] != '-' && s[i] != '/' && s[i] != '.'))
        return std::nullopt;
    // The second separator must be the same as the first: "2024-03/15" is not a date.
    const char separator = s[i++];
    d.month = read_int(s, i, 2);
    if (d.month < 1 || d.month > 12 || i >= s.size() || s[i++] != separator) return std::nullopt;
    d.day = read_int(s, i, 2);
    // The month is known to be in range here, as days_in_month requires. 29 February passes only
    // in a leap year.
    if (d.day < 1 || d.day > days_in_month(d.year, d.month)) return std::nullopt;
    if (i < s.size() && (s[i] == 'T' || s[i] == ' ')) {
        ++i;
        d.hour = read_int(s, i, 2);
        if (d.hour < 0 || d.hour > 23 || i >= s.size() || s[i++] != ':') return std::nullopt;
        d.minute = read_int(s, i, 2);
        if (d.minute < 0 || d.minute > 59) return std::nullopt;
        if (i < s.size() && s[i] == ':') {
            ++i;
            d.second = read_int(s, i, 2);
            if (d.second < 0 || d.second > 59) return std::nullopt;
            while (i < s.size() && (s[i] == '.' || (s[i] >= '0' && s[i] <= '9'))) ++i;
        }
        // A zone is accepted but not applied: everything from the Z or sign on is skipped, and
        // "10:30:00+02:00" stays 10:30.
        if (i < s.size() && (s[i] == 'Z' || s[i] == '+' || s[i] == '-')) i = s.size();
    }
    // Text left over refuses the whole value, so a sentence that merely begins with a date is not
    // rewritten.
    if (i != s.size()) return std::nullopt;
    return d;
}

std::string format_date_time(const DateTime& when, std::string_view picture) {
    std::string out;
    for (std::size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (c == '\'') {
            // A quote without a partner makes the rest of the picture literal. i then passes the
            // end, which finishes the loop.
            const std::size_t end = picture.find('\'', i + 1);
            const std::size_t stop = end == std::string_view::npos ? picture.size() : end;
            out += picture.substr(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const std::string_view rest = picture.substr(i);
        // Tested before the switch, where the M of the marker would be taken for a month. Only all
        // upper or all lower case counts.
        if (rest.starts_with("AM/PM") || rest.starts_with("am/pm")) {
            const bool pm = when.hour >= 12;
            out += rest[0] == 'A' ? (pm ? "PM" : "AM") : (pm ? "pm" : "am");
            i += 5;
            continue;
        }
        if (rest.starts_with("A/P") || rest.starts_with("a/p")) {
            const bool pm = when.hour >= 12;
            out += rest[0] == 'A' ? (pm ? "P" : "A") : (pm ? "p" : "a");
            i += 3;
            continue;
        }
        const std::size_t n = run_length(picture, i, c);
        switch (c) {
            case 'd':
            case 'D':
                out += n >= 4   ? kDays[weekday(when)]
                       : n == 3 ? std::string(kDays[weekday(when)], 3)
                                : numeric(when.day, n);
                break;
            // Case matters for this letter: M is the month, m further down the minute.
            case 'M':
                out += n >= 4   ? kMonths[when.month - 1]
                       : n == 3 ? std::string(kMonths[when.month - 1], 3)
                                : numeric(when.month, n);
                break;
            case 'y':
            case 'Y':
                // One or two letters give "24" for 2024, three or more the year in full.
                out += n <= 2 ? two_digits(when.year % 100) : std::to_string(when.year);
                break;
            case 'h':
                // A 12-hour clock has no zero: hour 0 and hour 12 both show 12, hour 13 shows 1.
                out += numeric(when.hour % 12 == 0 ? 12 : when.hour % 12, n);
                break;
            case 'H':
                out += numeric(when.hour, n);
                break;
            case 'm':
                out += numeric(when.minute, n);
                break;
            case 's':
            case 'S':
                out += numeric(when.second, n);
                break;
            default:
                // Separators and letters with no meaning here are copied, the whole run at once.
                out.append(n, c);
                break;
        }
        i += n;
    }
    return out;
}

std::optional<double> parse_number(std::string_view value) {
    std::string_view s = trimmed(value);
    std::string plain;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Thousands commas stand between digits.
        if (s[i] == ',' && i > 0 && i + 1 < s.size() && s[i - 1] >= '0' && s[i - 1] <= '9' &&
            s[i + 1] >= '0' && s[i + 1] <= '9')
            continue;
        plain += s[i];
    }
    // from_chars takes a leading minus but no plus.
    if (plain.starts_with('+')) plain.erase(0, 1);
    if (plain.empty()) return std::nullopt;
    // Keeps out forms from_chars would accept, such as "1e5", "inf" and "nan", so that they stay
    // text.
    for (char c : plain)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) return std::nullopt;
    double number = 0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), number);
    // The end must be reached: "1.2.3" and "1-2" start like numbers but are refused, as is a value
    // too large for a double.
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::string format_number(double value, std::string_view picture) {
    const std::vector<std::string_view> sections = split_sections(picture);
    const Section first = read_section(sections[0]);
    // Sections are chosen by the value as the first one shows it, not by the raw value.
    const double shown = rounded(value, first);
    if (shown == 0 && sections.size() >= 3)
        return format_section(0, read_section(sections[2]), false);
    // The second section gets the magnitude and no sign, since its own text marks the value:
    // "0;(0)" writes -5 as "(5)".
    if (shown < 0 && sections.size() >= 2)
        return format_section(-value, read_section(sections[1]), false);
    const bool negative = shown < 0;
    std::string out = format_section(std::fabs(value), first, negative);
    // The minus goes before any literal prefix, so "$0" writes -5 as "-$5".
    return negative && !first.has_sign ? "-" + out : out;
}

std::string apply_text_format(std::string_view value, std::string_view format) {
    // The case formats work on any text and come first; those further down need a number.
    if (SameIdent(format, "Upper")) return in_case(value, true);
    if (SameIdent(format, "Lower")) return in_case(value, false);
    if (SameIdent(format, "Caps")) return capitalised(value, true);
    if (SameIdent(format, "FirstCap")) return capitalised(value, false);
    const std::optional<double> number = parse_number(value);
    // 0 stands for "no usable number". The upper bound keeps the result within a 32-bit long, and
    // halves round away from zero: 2.5 becomes 3.
    const long whole = number && *number >= 1 && *number < 1e9 ? std::lround(*number) : 0;
    if (whole <= 0) return std::string(value);
    if (SameIdent(format, "Arabic")) return std::to_string(whole);
    if (SameIdent(format, "Ordinal")) return ordinal(whole);
    // The spelling of the switch picks the case of the result: "ROMAN" and "Roman" give "XIV" for
    // 14, other spellings "xiv". From 4000 on the value comes back unchanged.
    if (SameIdent(format, "roman") && whole < 4000)
        return format == "ROMAN" || format == "Roman" ? in_case(roman(whole), true) : roman(whole);
    // Here the first letter of the switch alone decides the case.
    if (SameIdent(format, "alphabetic"))
        return format[0] == 'A' ? in_case(alphabetic(whole), true) : alphabetic(whole);
    return std::string(value);
}

std::string apply_switches(std::string_view value, const FieldSwitches& switches) {
    std::string out(value);
    // A date picture takes precedence: with one present the number picture is not tried, even when
    // the value is no date.
    if (switches.date_picture) {
        if (const std::optional<DateTime> when = parse_date_time(value))
            out = format_date_time(*when, *switches.date_picture);
    } else if (switches.number_picture) {
        if (const std::optional<double> number = parse_number(value))
            out = format_number(*number, *switches.number_picture);
    }
    // Each format works on the result of the one before. "1,234" from a number picture still reads
    // as a number, so Ordinal makes it "1234th".
    for (const std::string& format : switches.formats) out = apply_text_format(out, format);
    // An empty result stays empty, so a missing value doesn't leave its surrounding text behind.
    if (!out.empty()) out = switches.before + out + switches.after;
    return out;
}

}  // namespace scribpak::word
