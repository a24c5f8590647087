/*
 * Runs Tfuncself against fixed file names, the running program's path and the system clock, then
 * checks its design-time registration. The objects are built on the stack with a null owner, so
 * nothing else frees them. The registration test calls Register outside and inside a
 * TRegistrationScope; the host palette's single page comes from the second call.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <tuple>

#include "platform/designintf/designintf.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"
#include "util/funcself.h"

namespace scribpak {
namespace {

TEST(Tfuncself, FileexeGivesTheExtensionWithItsDot) {
    Tfuncself f(nullptr);
    struct Case {
        AnsiString name;
        AnsiString ext;
    } cases[] = {
        {"report.doc", ".doc"},
        {"archive.tar.gz", ".gz"},
        {"readme", ""},
        {"C:\\data.old\\readme", ""},  // a backslash follows the last dot
        {"name.", "."},
        {"/home/user/report.docx", ".docx"},
        {"/home/user/data.old/readme", ""},
        {"/home/user/.profile", ".profile"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(f.fileexe(c.name), c.ext) << c.name.c_str();
}

TEST(Tfuncself, CurdirIsTheRunningProgramsFolderWithItsSeparator) {
    Tfuncself f(nullptr);
    const AnsiString dir = f.curdir();
    ASSERT_FALSE(dir.IsEmpty());
    EXPECT_EQ(dir.bytes().back(), '/');
    // Ties the test to its executable: the binary must be called test_util, and ParamStr(0) must
    // give its full path in the same form as curdir.
    EXPECT_EQ(dir + "test_util", ParamStr(0));  // this test program, not a library
}

TEST(Tfuncself, DateFieldsAreZeroUntilDateRuns) {
    Tfuncself f(nullptr);
    EXPECT_EQ(f.year, 0);
    EXPECT_EQ(f.month, 0);
    EXPECT_EQ(f.day, 0);

    // Read the clock on both sides, in case the day turns while the test runs.
    auto today = [] {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // tm_year counts from 1900 and tm_mon from 0, so June 2024 arrives as 124 and 5 and
        // becomes 2024 and 6.
        return std::tuple<int, int, int>(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    };
    auto before = today();
    f.date();
    auto after = today();
    auto got = std::tuple<int, int, int>(f.year, f.month, f.day);
    EXPECT_TRUE(got == before || got == after);
    EXPECT_GE(f.month, 1);
    EXPECT_LE(f.month, 12);
}

TEST(funcself, RegisterPutsTfuncselfOnPageTamrekOfTheHostOnly) {
    funcself::Register();  // outside a host: no effect, no failure
    TDesignRegistry host;
    {
        TRegistrationScope scope(host);
        funcself::Register();
    }
    ASSERT_EQ(host.Palette().size(), 1u);
    EXPECT_EQ(host.Palette()[0].Name, AnsiString("Tamrek"));
    // Compares addresses, so ClassInfo must return the same object on each call.
    EXPECT_EQ(host.Palette()[0].Classes, (std::vector<const TClassInfo*>{&Tfuncself::ClassInfo()}));
    EXPECT_EQ(GetClass("Tfuncself"), &Tfuncself::ClassInfo());
}

}  // namespace
}  // namespace scribpak
