// Word's formatting switches applied to a merged value: date-time pictures (\@), numeric pictures
// (\#), text formats (\* Upper, Lower, Caps, FirstCap, roman, Ordinal ...) and the texts before
// and after a value (\b, \f). Month and day names are English, as Word writes them for English.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/word/model/detail/field_code.h"

namespace scribpak::word {

struct DateTime {
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// A value as a date and time: 2026-03-05, 2026/03/05, 2026-03-05 14:30[:00], 2026-03-05T14:30:00
// (a time zone after it is ignored); nullopt when it is none of these or no real date.
std::optional<DateTime> parse_date_time(std::string_view value);
// Word's date-time picture: d dd ddd dddd, M MM MMM MMMM, yy yyyy, h hh (12-hour), H HH, m mm,
// s ss, AM/PM am/pm A/P a/p, 'text' as it stands; everything else, 年月日 included, as it stands.
std::string format_date_time(const DateTime& when, std::string_view picture);

// A value as a number: optional sign, digits with optional thousands commas, optional decimals;
// nullopt otherwise.
std::optional<double> parse_number(std::string_view value);
// Word's numeric picture: 0 a digit or zero, # a digit or a space, x drops the digits to its
// left, "," groups thousands, "." the decimal point, - and + signs, 'text' and any other
// character as it stands (% is a character: Word does not scale), sections
// "positive;negative;zero" (a negative section shows the value without its sign).
std::string format_number(double value, std::string_view picture);

// One \* format: Upper, Lower, Caps, FirstCap, roman, ROMAN, Arabic, Ordinal, alphabetic,
// ALPHABETIC (case of the name ignored except where it chooses the letters' case). MERGEFORMAT,
// CHARFORMAT and names Word would not know change nothing.
std::string apply_text_format(std::string_view value, std::string_view format);

// The switches of a field applied to its value in Word's order: the picture (\@ on a date, \# on
// a number; a value that is neither stays as it is), the \* formats, then \b and \f around a
// value that is not empty.
std::string apply_switches(std::string_view value, const FieldSwitches& switches);

}  // namespace scribpak::word
