// TDateTime: days since 1899-12-30, the time of day as the fraction.
#include <cmath>
#include <ctime>
#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace scribpak {

TFormatSettings FormatSettings;

namespace {

constexpr std::int64_t kMsecsPerDay = 86'400'000;
constexpr std::int64_t kUnixEpochDay = 25'569;  // 1970-01-01

bool IsLeapYear(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

int DaysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// Days between 1970-01-01 and a date of the proleptic Gregorian calendar, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// The calendar day and the milliseconds into it. Before 1899-12-30 the fraction still counts
// forward from the day's midnight: -1.25 is 1899-12-29 06:00.
void Split(TDateTime value, std::int64_t& day, std::int64_t& msec) {
    day = static_cast<std::int64_t>(std::trunc(value));
    msec = std::llround(std::fabs(value - std::trunc(value)) * kMsecsPerDay);
    if (msec >= kMsecsPerDay) {  // rounds up to midnight of the next calendar day
        msec = 0;
        ++day;
    }
}

// Appends value in decimal, with leading zeros up to width; no string of its own, as a date
// column formats every value of every record.
void AppendPadded(std::string& out, unsigned value, std::size_t width) {
    char digits[10];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (count < width) out.append(width - count, '0');
    while (count > 0) out += digits[--count];
}

}  // namespace

TDateTime EncodeDate(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        throw EConvertError::Utf8("invalid date: " + std::to_string(year) + "-" +
                                  std::to_string(month) + "-" + std::to_string(day));
    return static_cast<TDateTime>(DaysFromCivil(year, month, day) + kUnixEpochDay);
}

TDateTime EncodeTime(std::uint16_t hour, std::uint16_t min, std::uint16_t sec, std::uint16_t msec) {
    if (hour > 23 || min > 59 || sec > 59 || msec > 999)
        throw EConvertError::Utf8("invalid time: " + std::to_string(hour) + ":" +
                                  std::to_string(min) + ":" + std::to_string(sec) + "." +
                                  std::to_string(msec));
    const std::int64_t ms = ((hour * 60 + min) * 60 + sec) * 1000 + msec;
    return static_cast<TDateTime>(ms) / kMsecsPerDay;
}

void DecodeDate(TDateTime value, std::uint16_t& year, std::uint16_t& month, std::uint16_t& day) {
    std::int64_t days = 0, msec = 0;
    Split(value, days, msec);
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days - kUnixEpochDay, y, m, d);
    year = static_cast<std::uint16_t>(y);
    month = static_cast<std::uint16_t>(m);
    day = static_cast<std::uint16_t>(d);
}

void DecodeTime(TDateTime value, std::uint16_t& hour, std::uint16_t& min, std::uint16_t& sec,
                std::uint16_t& msec) {
    std::int64_t days = 0, ms = 0;
    Split(value, days, ms);
    msec = static_cast<std::uint16_t>(ms % 1000);
    sec = static_cast<std::uint16_t>(ms / 1000 % 60);
    min = static_cast<std::uint16_t>(ms / 60000 % 60);
    hour = static_cast<std::uint16_t>(ms / 3600000);
}

TDateTime Now() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    ::localtime_r(&ts.tv_sec, &local);
    return EncodeDate(static_cast<std::uint16_t>(local.tm_year + 1900),
                      static_cast<std::uint16_t>(local.tm_mon + 1),
                      static_cast<std::uint16_t>(local.tm_mday)) +
           EncodeTime(static_cast<std::uint16_t>(local.tm_hour),
                      static_cast<std::uint16_t>(local.tm_min),
                      static_cast<std::uint16_t>(std::min(local.tm_sec, 59)),
                      static_cast<std::uint16_t>(ts.tv_nsec / 1'000'000));
}

AnsiString FormatDateTime(const AnsiString& format, TDateTime value) {
    std::uint16_t y, mo, d, h, mi, s, ms;
    DecodeDate(value, y, mo, d);
    DecodeTime(value, h, mi, s, ms);
    const std::string_view f = format.bytes();
    std::string out;
    bool afterHour = false;  // "m" right after an hour token is minutes
    for (std::size_t i = 0; i < f.size();) {
        const char c = f[i];
        const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        std::size_t run = 1;
        while (i + run < f.size() && (f[i + run] | 0x20) == lower && lower >= 'a' && lower <= 'z')
            ++run;
        if (c == '"' || c == '\'') {
            const std::size_t close = f.find(c, i + 1);
            const std::size_t end = close == std::string::npos ? f.size() : close;
            out += f.substr(i + 1, end - i - 1);
            i = end == f.size() ? end : end + 1;
            continue;
        }
        switch (lower) {
            case 'y':
                run >= 3 ? AppendPadded(out, y, 4) : AppendPadded(out, y % 100, 2);
                break;
            case 'm':
            case 'd':
            case 'h':
            case 'n':
            case 's': {
                const std::uint16_t field = lower == 'd'                ? d
                                            : lower == 'h'              ? h
                                            : lower == 's'              ? s
                                            : lower == 'n' || afterHour ? mi
                                                                        : mo;
                AppendPadded(out, field, run >= 2 ? 2 : 1);
                break;
            }
            case 'z':
                AppendPadded(out, ms, run >= 3 ? 3 : 1);
                break;
            default: out.append(f, i, run); break;
        }
        if (lower >= 'a' && lower <= 'z') afterHour = lower == 'h';
        i += run;
    }
    return AnsiString::FromAnsiBytes(std::move(out));
}

AnsiString DateToStr(TDateTime value) { return DateToStr(value, FormatSettings); }

AnsiString TimeToStr(TDateTime value) { return TimeToStr(value, FormatSettings); }

AnsiString DateTimeToStr(TDateTime value) { return DateTimeToStr(value, FormatSettings); }

AnsiString DateToStr(TDateTime value, const TFormatSettings& settings) {
    return FormatDateTime(settings.ShortDateFormat, value);
}

AnsiString TimeToStr(TDateTime value, const TFormatSettings& settings) {
    return FormatDateTime(settings.LongTimeFormat, value);
}

AnsiString DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
    std::int64_t days = 0, msec = 0;
    Split(value, days, msec);
    if (msec == 0) return DateToStr(value, settings);
    return DateToStr(value, settings) + " " + TimeToStr(value, settings);
}

}  // namespace scribpak
