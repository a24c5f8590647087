#include "platform/rtl/strings.h"

#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/typinfo.h"
#include "tests/rtl/acp_guard.h"
#include "tests/support/expect_error.h"

namespace scribpak {
namespace {

TEST(TStringList, AddInsertDeleteClear) {
    TStringList list;
    EXPECT_EQ(list.Add("b"), 0);
    EXPECT_EQ(list.Add("d"), 1);
    list.Insert(0, "a");
    list.Insert(2, "c");
    list.Insert(4, "e");
    EXPECT_EQ(list.Text(), AnsiString("a\r\nb\r\nc\r\nd\r\ne\r\n"));
    list.Delete(4);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], AnsiString("b"));
    EXPECT_EQ(list.Strings(2), AnsiString("d"));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Text(), AnsiString(""));
}

TEST(TStringList, IndexOutOfRangeNamesIndexAndCount) {
    TStringList list;
    list.Add("x");
    list.Add("y");
    EXPECT_ERROR((void)list[2], EStringListError,
                 "list index out of bounds (2), the list has 2 items");
    EXPECT_THROW((void)list.Strings(-1), EStringListError);
    EXPECT_THROW(list.Insert(3, "z"), EStringListError);
    EXPECT_THROW(list.Delete(2), EStringListError);
    EXPECT_THROW(list.Put(-1, "z"), EStringListError);
    EXPECT_EQ(list.Count(), 2);
}

TEST(TStringList, IndexOfIgnoresCaseByUnicodeRules) {
    for (int codePage : {936, 65001, 1252}) {
        AcpGuard cp(codePage);
        TStringList list;
        list.Add("Alpha");
        list.Add(AnsiString(u8"ÄBC"));
        list.Add(AnsiString(u8"äbc"));
        EXPECT_EQ(list.IndexOf("ALPHA"), 0) << codePage;
        EXPECT_EQ(list.IndexOf(AnsiString(u8"äBc")), 1) << codePage;  // the first of equals
        EXPECT_EQ(list.IndexOf("abc"), -1) << codePage;
        EXPECT_EQ(list.IndexOf(""), -1) << codePage;
    }
    AcpGuard cp(936);
    TStringList fields;
    fields.Add(AnsiString(u8"姓名"));
    fields.Add(AnsiString(u8"日期"));
    EXPECT_EQ(fields.IndexOf(AnsiString(u8"日期")), 1);
}

TEST(TStringList, SetTextSplitsAtCrLfAndCrlf) {
    struct Case {
        AnsiString text;
        std::vector<AnsiString> lines;
    };
    const Case cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"", {}},
        {"a\n\r\nb", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.Add("old");
        list.setText(c.text);
        ASSERT_EQ(list.Count(), static_cast<int>(c.lines.size())) << c.text.c_str();
        for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list[i], c.lines[i]) << c.text.c_str();
    }
}

TEST(TStringList, CommaTextQuotesWhatNeedsIt) {
    TStringList list;
    list.Add("plain");
    list.Add("two words");
    list.Add("a,b");
    list.Add("say \"hi\"");
    list.Add("");
    EXPECT_EQ(list.CommaText(), AnsiString("plain,\"two words\",\"a,b\",\"say \"\"hi\"\"\",\"\""));
    TStringList back;
    back.setCommaText(list.CommaText());
    EXPECT_EQ(back.Text(), list.Text());
    back.setCommaText(" x y ,z,");
    EXPECT_EQ(back.Text(), AnsiString("x\r\ny\r\nz\r\n\r\n"));
}

TEST(TStringList, NamesAndValues) {
    TStringList params;
    params.setText("in=a.doc\nOut=b.doc\nflag\nexpr=x=1");
    EXPECT_EQ(params.Names(0), AnsiString("in"));
    EXPECT_EQ(params.Names(2), AnsiString(""));
    EXPECT_EQ(params.Values("OUT"), AnsiString("b.doc"));
    EXPECT_EQ(params.Values("expr"), AnsiString("x=1"));
    EXPECT_EQ(params.Values("missing"), AnsiString(""));
    params.setValues("out", "c.doc");
    EXPECT_EQ(params[1], AnsiString("out=c.doc"));
    params.setValues("new", "1");
    EXPECT_EQ(params.Count(), 5);
    params.setValues("IN", "");
    EXPECT_EQ(params.IndexOfName("in"), -1);
    EXPECT_EQ(params.Count(), 4);
}

TEST(TStringList, AssignCopiesTheTexts) {
    TStringList a, b;
    a.setText("1\n2");
    b.Add("old");
    b.Assign(&a);
    EXPECT_EQ(b.Text(), AnsiString("1\r\n2\r\n"));
    b.Assign(&b);
    EXPECT_EQ(b.Count(), 2);
    EXPECT_TRUE(b.InheritsFrom(TStrings::ClassInfo()));
    EXPECT_EQ(b.ClassName(), AnsiString("TStringList"));
}

}  // namespace
}  // namespace scribpak
