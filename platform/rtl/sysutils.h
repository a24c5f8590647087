// File names, the command line, dates and times, number and text helpers, in the framework's
// spelling. Texts are AnsiStrings in the process's code page.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/ansistring.h"

namespace scribpak {

// Days since 1899-12-30; the fraction is the time of day (its absolute value for dates before
// that day, as the framework counts).
using TDateTime = double;

// The formats the text conversions below use. Date tokens: yyyy, yy, mm, m, dd, d; time tokens:
// hh, h, nn, n, ss, s, zzz ("mm" and "m" right after an hour token mean minutes). Text in quotes
// is copied; any other character stands for itself.
struct TFormatSettings {
    AnsiString ShortDateFormat = "yyyy-mm-dd";
    AnsiString LongTimeFormat = "hh:nn:ss";
    char DecimalSeparator = '.';
    friend bool operator==(const TFormatSettings&, const TFormatSettings&) = default;
};
extern TFormatSettings FormatSettings;

// Files. Names are converted to UTF-8 for the file system. '\', '/' and the drive colon ':'
// all separate a path's parts.
bool FileExists(const AnsiString& fileName);      // an existing regular file
AnsiString ExtractFilePath(const AnsiString& fileName);  // up to and including the last separator
AnsiString ExtractFileExt(const AnsiString& fileName);   // from the last '.' of the name part on

// The command line. main records its arguments (UTF-8, as Linux passes them) once.
void SetCommandLine(int argc, const char* const* argv);
int ParamCount();
AnsiString ParamStr(int index);  // 0: the running executable's full path; "" when out of range

// Dates and times. EncodeDate and EncodeTime raise EConvertError for an invalid value.
TDateTime Now();  // local time
TDateTime EncodeDate(std::uint16_t year, std::uint16_t month, std::uint16_t day);
TDateTime EncodeTime(std::uint16_t hour, std::uint16_t min, std::uint16_t sec, std::uint16_t msec);
void DecodeDate(TDateTime value, std::uint16_t& year, std::uint16_t& month, std::uint16_t& day);
void DecodeTime(TDateTime value, std::uint16_t& hour, std::uint16_t& min, std::uint16_t& sec,
                std::uint16_t& msec);
AnsiString FormatDateTime(const AnsiString& format, TDateTime value);
AnsiString DateToStr(TDateTime value);      // ShortDateFormat
AnsiString TimeToStr(TDateTime value);      // LongTimeFormat
AnsiString DateTimeToStr(TDateTime value);  // the date, then the time when it is not midnight
// The same with the formats given, not the global ones: safe on any thread.
AnsiString DateToStr(TDateTime value, const TFormatSettings& settings);
AnsiString TimeToStr(TDateTime value, const TFormatSettings& settings);
AnsiString DateTimeToStr(TDateTime value, const TFormatSettings& settings);

// Numbers. FloatToStr gives up to 15 significant digits, with an exponent ("1E20", "1.5E-7")
// when the decimal exponent is 15 or more or below -4.
AnsiString FloatToStr(double value);
AnsiString FloatToStr(double value, const TFormatSettings& settings);
int StrToInt(const AnsiString& text);  // decimal or $hex; EConvertError otherwise
int StrToIntDef(const AnsiString& text, int defaultValue);

// Text. The comparisons fold case by Unicode rules, not only ASCII.
bool AnsiSameText(const AnsiString& a, const AnsiString& b);
int AnsiCompareText(const AnsiString& a, const AnsiString& b);  // <0, 0 or >0
// AnsiSameText's rule on UTF-8 texts (the document engine's names).
bool SameTextUtf8(std::string_view a, std::string_view b);
AnsiString Trim(const AnsiString& text);  // without leading and trailing spaces and controls

}  // namespace scribpak
