#include "platform/rtl/ansistring.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "platform/rtl/detail/asan.h"
#ifdef SCRIBPAK_ASAN
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/rtl/exceptions.h"
#include "tests/rtl/acp_guard.h"
#include "tests/support/expect_error.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace scribpak {
namespace {

// newlocale (glibc 2.36) does not free its copy of LOCPATH: not this code's leak.
struct GlibcLocaleMemoryKept {
#ifdef SCRIBPAK_ASAN
    GlibcLocaleMemoryKept() { __lsan_disable(); }
    ~GlibcLocaleMemoryKept() { __lsan_enable(); }
#endif
};

// C.UTF-8 is built in; "zh_CN" is made here, in GBK, so only the locale itself can say so; the
// others are not on this machine and are read from their names.
TEST(LocaleCodePage, FollowsTheLocale) {
    [[maybe_unused]] GlibcLocaleMemoryKept kept;
    testing::TempDir dir;
    const std::string folder = dir.path();
    const std::string made = folder + "/zh_CN";
    ASSERT_EQ(std::system(("localedef -i zh_CN -f GBK " + made + " >/dev/null 2>&1").c_str()), 0)
        << "localedef (Debian's locales package) could not make " << made;
    testing::ScopedEnv path("LOCPATH", folder);
    const struct {
        const char* locale;
        int codePage;
    } cases[] = {{"C.UTF-8", 65001},      {"zh_CN", 936},   {"zh_CN.GB18030", 54936}, {"zh_TW.gbk", 936},
                 {"zh_SG.GB2312", 936},   {"fr_FR.ISO-8859-1", 1252}, {"C", 65001},    {"xx_YY", 65001}};
    for (const auto& c : cases) {
        testing::ScopedEnv locale("LC_ALL", c.locale);
        EXPECT_EQ(LocaleCodePage(), c.codePage) << c.locale;
    }
}

TEST(AnsiString, Utf8LiteralHoldsCp936Bytes) {
    AcpGuard cp(936);
    const AnsiString s(u8"统计报表");
    EXPECT_EQ(s.bytes(), "\xCD\xB3\xBC\xC6\xB1\xA8\xB1\xED");
    EXPECT_EQ(s.ToUtf8(), "统计报表");
    EXPECT_EQ(s.ToUtf16(), u"统计报表");
}

// Text converted from UTF-8 gives back that UTF-8 without converting its bytes again; once its
// bytes change (a copy grown, a character appended), its UTF-8 is the new bytes' own.
TEST(AnsiString, KeptUtf8FollowsTheBytes) {
    for (int codePage : {936, 54936}) {
        AcpGuard cp(codePage);
        const AnsiString s = AnsiString::FromUtf8("张三 Zhang San ￥12");
        EXPECT_EQ(s.ToUtf8(), "张三 Zhang San ￥12") << codePage;
        EXPECT_EQ(s, AnsiString::FromAnsiBytes(std::string(s.bytes()))) << codePage;
        EXPECT_STREQ(s.c_str(), std::string(s.bytes()).c_str()) << codePage;
        AnsiString grown = s;
        grown += AnsiString(u8"合计");
        EXPECT_EQ(grown.ToUtf8(), "张三 Zhang San ￥12合计") << codePage;
        grown += '!';
        EXPECT_EQ(grown.ToUtf8(), "张三 Zhang San ￥12合计!") << codePage;
        EXPECT_EQ(s.ToUtf8(), "张三 Zhang San ￥12") << codePage;  // the copy changed, not s
        const AnsiString joined = s + AnsiString("x");
        EXPECT_EQ(joined.ToUtf8(), "张三 Zhang San ￥12x") << codePage;
    }
}

TEST(AnsiString, RoundTripsThroughUtf16AndUtf8) {
    struct Case {
        int codePage;
        std::u16string text;
    };
    const Case cases[] = {
        {936, u"表1有:3行，共计￥12"},
        {54936, u"报表 😀 €"},
        {65001, u"Grüße 😀 统计"},
        {1252, u"Ärger € café"},
        {1251, u"Отчёт"},
    };
    for (const Case& c : cases) {
        AcpGuard cp(c.codePage);
        bool lossy = true;
        const AnsiString s = AnsiString::FromUtf16(c.text, &lossy);
        EXPECT_FALSE(lossy) << c.codePage;
        EXPECT_EQ(s.ToUtf16(), c.text) << c.codePage;
        EXPECT_EQ(AnsiString::FromUtf8(s.ToUtf8()), s) << c.codePage;
    }
}

TEST(AnsiString, UnrepresentableCharacterBecomesQuestionMark) {
    struct Case {
        int codePage;
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {936, u"a😀b", "a?b"},
        {1252, u"x统y", "x?y"},
        {936, u"\xD800z", "?z"},  // a lone surrogate
    };
    for (const Case& c : cases) {
        AcpGuard cp(c.codePage);
        bool lossy = false;
        EXPECT_EQ(AnsiString::FromUtf16(c.text, &lossy).bytes(), c.bytes) << c.codePage;
        EXPECT_TRUE(lossy) << c.codePage;
    }
    AcpGuard cp(936);
    bool lossy = false;
    EXPECT_EQ(AnsiString::FromUtf8("😀", &lossy).bytes(), "?");
    EXPECT_TRUE(lossy);
    EXPECT_EQ(AnsiString::FromUtf8("plain", &lossy).bytes(), "plain");
    EXPECT_FALSE(lossy);
}

TEST(AnsiString, InvalidInputBytesAreReplacedNotFatal) {
    {
        AcpGuard cp(65001);
        bool lossy = false;
        const AnsiString s = AnsiString::FromUtf8("a\xFF\xC3", &lossy);
        EXPECT_TRUE(lossy);
        EXPECT_EQ(s.ToUtf16(), u"a\uFFFD\uFFFD");
        EXPECT_EQ(AnsiString::FromAnsiBytes("\xE7\xBB").ToUtf16(),
                  u"\uFFFD");  // a cut-off sequence
    }
    AcpGuard cp(936);
    const WideString w =
        AnsiString::FromAnsiBytes("\xCD").ToUtf16();  // a lead byte without its trail
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0], u'\xCD');
    EXPECT_EQ(AnsiString::FromAnsiBytes("ok\x80\xFF").ToUtf8().substr(0, 2), "ok");
}

// Each byte pair decodes alone as it does after a byte only ICU's substitution handles.
TEST(AnsiString, Cp936PairsDecodeAsInAnyText) {
    AcpGuard cp(936);
    const WideString bad = AnsiString::FromAnsiBytes("\xFF").ToUtf16();
    ASSERT_EQ(bad.size(), 1u);
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0; trail <= 0xFF; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            ASSERT_EQ(AnsiString::FromAnsiBytes("\xFF" + pair).ToUtf16(),
                      bad + AnsiString::FromAnsiBytes(pair).ToUtf16())
                << std::hex << lead << ' ' << trail;
        }
    }
    EXPECT_EQ(AnsiString::FromAnsiBytes("\x80 \xB1\xED\xB8\xF1 \xA3\xA4").ToUtf16(),
              u"\u20AC \u8868\u683C \uFFE5");
}

TEST(AnsiString, SetAcpRejectsUnknownCodePage) {
    const int before = GetACP();
    for (int codePage : {12345, 37, 0, -1}) {
        EXPECT_ERROR(SetACP(codePage), EConvertError,
                     "code page " + std::to_string(codePage) + " is not supported");
        EXPECT_EQ(GetACP(), before);
    }
}

// Converts in a static destructor, after the main thread's converters are gone.
struct ConvertAtExit {
    ~ConvertAtExit() {
        if (AnsiString(u8"统计").ToUtf16() != u"统计") std::abort();
    }
};

TEST(AnsiString, ConvertsInStaticDestructors) {
    static ConvertAtExit probe;
    EXPECT_EQ(AnsiString(u8"统计").ToUtf16(), u"统计");
}

TEST(Exception, WhatIsUtf8OfTheMessage) {
    AcpGuard cp(936);
    const EInOutError e(AnsiString(u8"文件不存在: a.doc"));
    EXPECT_STREQ(e.what(), "文件不存在: a.doc");
    EXPECT_EQ(e.Message().bytes(), AnsiString(u8"文件不存在: a.doc").bytes());
    EXPECT_EQ(EConvertError::Utf8("统计").Message(), AnsiString(u8"统计"));
}

// A literal is held where the compiler put it until it is changed; it compares, copies and
// converts as the same bytes held in a string do.
TEST(AnsiString, LiteralsBehaveAsOwnedBytes) {
    const AnsiString empty;
    ASSERT_NE(empty.c_str(), nullptr);
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_EQ(empty, AnsiString(""));

    const AnsiString literal = "total";
    const AnsiString owned = AnsiString::FromAnsiBytes("total");
    EXPECT_EQ(literal, owned);
    EXPECT_LT(literal, AnsiString::FromAnsiBytes("totals"));
    EXPECT_STREQ(literal.c_str(), "total");
    EXPECT_EQ(literal.Length(), 5);
    EXPECT_EQ(literal.ToUtf16(), u"total");

    AnsiString grown = literal;
    grown += ':';
    grown += AnsiString(u8"合计");
    EXPECT_EQ(literal, owned);  // the copy changed, not the literal
    EXPECT_EQ(grown.ToUtf8(), "total:\u5408\u8BA1");
    EXPECT_EQ(AnsiString("a") + "b" + 'c', AnsiString("abc"));
    // A literal stops at its first NUL, as a C string does.
    EXPECT_EQ(AnsiString("ab\0cd"), AnsiString("ab"));
}

TEST(AnsiString, IntToStr) {
    EXPECT_EQ(IntToStr(0), AnsiString("0"));
    EXPECT_EQ(IntToStr(-42), AnsiString("-42"));
    EXPECT_EQ(IntToStr(INT64_MIN), AnsiString("-9223372036854775808"));
}

}  // namespace
}  // namespace scribpak
