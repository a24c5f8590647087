#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace scribpak {
namespace {

TEST(EncodeDate, CountsDaysFrom18991230) {
    struct Case {
        std::uint16_t y, m, d;
        double serial;
    };
    const Case cases[] = {
        {1899, 12, 30, 0}, {1900, 1, 1, 2},       {1899, 12, 29, -1}, {2000, 2, 29, 36585},
        {2024, 3, 5, 45356}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.serial;
        std::uint16_t y, m, d;
        DecodeDate(c.serial < 0 ? c.serial - 0.75 : c.serial + 0.75, y, m, d);
        EXPECT_EQ(y, c.y) << c.serial;
        EXPECT_EQ(m, c.m) << c.serial;
        EXPECT_EQ(d, c.d) << c.serial;
    }
}

TEST(EncodeDate, InvalidDatesRaise) {
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
    EXPECT_THROW(EncodeDate(2024, 4, 31), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
}

TEST(EncodeTime, RoundTripsToTheMillisecond) {
    const TDateTime t = EncodeTime(14, 7, 9, 250);
    EXPECT_DOUBLE_EQ(t, (14 * 3600 + 7 * 60 + 9.25) / 86400);
    std::uint16_t h, n, s, ms;
    DecodeTime(EncodeDate(2024, 3, 5) + t, h, n, s, ms);
    EXPECT_EQ(h, 14);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(s, 9);
    EXPECT_EQ(ms, 250);
    // Before 1899-12-30 the fraction is still the time of day: -1.25 is 1899-12-29 06:00.
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ(h, 6);
    // Just short of midnight rounds to the next day's 00:00.
    std::uint16_t y, m, d;
    DecodeDate(EncodeDate(2024, 12, 31) + 0.9999999999, y, m, d);
    DecodeTime(EncodeDate(2024, 12, 31) + 0.9999999999, h, n, s, ms);
    EXPECT_EQ(y, 2025);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(h, 0);
}

TEST(FormatDateTime, TokensAndDefaults) {
    const TDateTime when = EncodeDate(2024, 3, 5) + EncodeTime(9, 4, 7, 8);
    struct Case {
        const char* format;
        const char* text;
    };
    const Case cases[] = {
        {"yyyy-mm-dd", "2024-03-05"}, {"yy/m/d", "24/3/5"},     {"hh:nn:ss", "09:04:07"},
        {"h:n:s", "9:4:7"},           {"hh:mm", "09:04"},       {"zzz", "008"},
        {"dd.mm.yyyy 'at' hh", "05.03.2024 at 09"},             {"YYYY\"年\"M\"月\"", "2024年3月"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(AnsiString::FromAnsiBytes(c.format), when).bytes(), c.text)
            << c.format;

    EXPECT_EQ(DateToStr(when), AnsiString("2024-03-05"));
    EXPECT_EQ(TimeToStr(when), AnsiString("09:04:07"));
    EXPECT_EQ(DateTimeToStr(when), AnsiString("2024-03-05 09:04:07"));
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), AnsiString("2024-03-05"));

    const TFormatSettings saved = FormatSettings;
    FormatSettings.ShortDateFormat = "dd/mm/yyyy";
    FormatSettings.LongTimeFormat = "hh.nn";
    EXPECT_EQ(DateTimeToStr(when), AnsiString("05/03/2024 09.04"));
    FormatSettings = saved;
}

TEST(Now, IsTodayInLocalTime) {
    const TDateTime now = Now();
    time_t t = time(nullptr);
    tm local{};
    localtime_r(&t, &local);
    std::uint16_t y, m, d;
    DecodeDate(now, y, m, d);
    EXPECT_EQ(y, local.tm_year + 1900);
    EXPECT_EQ(m, local.tm_mon + 1);
    EXPECT_NEAR(now - static_cast<int>(now),
                (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0, 3.0 / 86400);
}

}  // namespace
}  // namespace scribpak
