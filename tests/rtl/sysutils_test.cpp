#include "platform/rtl/sysutils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/exceptions.h"
#include "tests/rtl/acp_guard.h"
#include "tests/support/temp_dir.h"

namespace scribpak {
namespace {

TEST(ExtractFile, PathAndExtension) {
    struct Case {
        AnsiString name;
        AnsiString path;
        AnsiString ext;
    };
    const Case cases[] = {
        {"C:\\Apps\\demo.exe", "C:\\Apps\\", ".exe"},
        {"C:\\data.old\\readme", "C:\\data.old\\", ""},
        {"/usr/bin/x", "/usr/bin/", ""},
        {"archive.tar.gz", "", ".gz"},
        {"name.", "", "."},
        {"C:demo.doc", "C:", ".doc"},
        {"/home/u/.profile", "/home/u/", ".profile"},
        {"dir/sub\\file.txt", "dir/sub\\", ".txt"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name.c_str();
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name.c_str();
    }
}

TEST(ExtractFile, DoubleByteTrailIsNotASeparator) {
    AcpGuard cp(936);
    // 乗 is 0x81 0x5C in code page 936: its second byte is a backslash.
    const AnsiString name(u8"D:\\报表\\乗.doc");
    EXPECT_EQ(ExtractFilePath(name), AnsiString(u8"D:\\报表\\"));
    EXPECT_EQ(ExtractFileExt(AnsiString(u8"文件.乗")), AnsiString(u8".乗"));
}

TEST(FileExists, RegularFilesOnlyWithNonAsciiNames) {
    AcpGuard cp(936);
    scribpak::testing::TempDir temp;
    const auto dir = temp.fs_path();
    const auto file = dir / u8"报表.doc";
    std::ofstream(file) << "x";
    const AnsiString dirName = AnsiString::FromUtf8(dir.string());
    EXPECT_TRUE(FileExists(AnsiString::FromUtf8(file.string())));
    EXPECT_FALSE(FileExists(dirName));
    EXPECT_FALSE(FileExists(dirName + "/missing.doc"));
    EXPECT_FALSE(FileExists(""));
}

TEST(ParamStr, ExecutableAndRecordedArguments) {
    const AnsiString self = ParamStr(0);
    EXPECT_EQ(self.bytes().front(), '/');
    EXPECT_NE(self.bytes().find("test_rtl"), std::string::npos) << self.bytes();

    AcpGuard cp(936);
    const char* argv[] = {"prog", "-in", "报表.doc"};
    SetCommandLine(3, argv);
    EXPECT_EQ(ParamCount(), 2);
    EXPECT_EQ(ParamStr(1), AnsiString("-in"));
    EXPECT_EQ(ParamStr(2), AnsiString(u8"报表.doc"));
    EXPECT_EQ(ParamStr(3), AnsiString(""));
    EXPECT_EQ(ParamStr(-1), AnsiString(""));
    SetCommandLine(0, nullptr);
    EXPECT_EQ(ParamCount(), 0);
}

TEST(FloatToStr, GeneralFormatWith15Digits) {
    struct Case {
        double value;
        AnsiString text;
    };
    const Case cases[] = {
        {0.0, "0"},          {-0.0, "0"},           {1.0, "1"},
        {-2.5, "-2.5"},      {0.1, "0.1"},          {1.0 / 3, "0.333333333333333"},
        {123456.789, "123456.789"},                 {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},  {0.0001, "0.0001"},    {0.00001, "1E-5"},
        {1e14, "100000000000000"},                  {1e15, "1E15"},
        {123456789012345678.0, "1.23456789012346E17"},
        {999999999999999.9, "1E15"},                {-1.25e-10, "-1.25E-10"},
        {0.1 + 0.2, "0.3"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.text.c_str();

    FormatSettings.DecimalSeparator = ',';
    EXPECT_EQ(FloatToStr(2.5), AnsiString("2,5"));
    FormatSettings.DecimalSeparator = '.';
}

TEST(StrToInt, ValidAndInvalidTexts) {
    EXPECT_EQ(StrToInt("42"), 42);
    EXPECT_EQ(StrToInt(" -17"), -17);
    EXPECT_EQ(StrToInt("$1F"), 31);
    EXPECT_EQ(StrToInt("2147483647"), 2147483647);
    EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
    for (const AnsiString& bad :
         std::initializer_list<AnsiString>{"", "abc", "12x", "2147483648", "-", "1 "}) {
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad.c_str();
        EXPECT_EQ(StrToIntDef(bad, -9), -9) << bad.c_str();
    }
    try {
        StrToInt("abc");
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

TEST(AnsiSameText, FoldsCaseByUnicodeRules) {
    struct Case {
        int codePage;
        const char8_t* a;
        const char8_t* b;
        bool same;
    };
    const Case cases[] = {
        {936, u8"Name", u8"NAME", true},        {936, u8"name", u8"names", false},
        {65001, u8"ÄBC", u8"äbc", true},        {1252, u8"ÄBC", u8"äbc", true},
        {936, u8"ＡＢＣ", u8"ａｂｃ", true},   {936, u8"报表", u8"报表", true},
        {1252, u8"Straße", u8"STRASSE", true},  {65001, u8"é", u8"e", false},
    };
    for (const Case& c : cases) {
        AcpGuard cp(c.codePage);
        EXPECT_EQ(AnsiSameText(AnsiString(c.a), AnsiString(c.b)), c.same)
            << c.codePage << " " << reinterpret_cast<const char*>(c.a);
    }
    EXPECT_LT(AnsiCompareText("apple", "BANANA"), 0);
    EXPECT_GT(AnsiCompareText("b", "A"), 0);
    EXPECT_LT(AnsiCompareText("ab", "AbC"), 0);
}

TEST(Trim, SpacesAndControls) {
    EXPECT_EQ(Trim("  a b \t\r\n"), AnsiString("a b"));
    EXPECT_EQ(Trim(" \t "), AnsiString(""));
    EXPECT_EQ(Trim("x"), AnsiString("x"));
}

}  // namespace
}  // namespace scribpak
