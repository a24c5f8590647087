#include "platform/rtl/formfile.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/test_components.h"

namespace scribpak::test {
namespace {

class FormFile : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestClasses();
        Log().clear();
    }

    static std::unique_ptr<TTestForm> Read(std::string_view text) {
        return std::unique_ptr<TTestForm>(dynamic_cast<TTestForm*>(ReadComponentText(text, nullptr)));
    }
    static TTestItem* ItemOf(TComponent& root, const AnsiString& name) {
        return dynamic_cast<TTestItem*>(root.FindComponent(name));
    }
};

constexpr std::string_view kForm =
    "object Form1: TTestForm\n"
    "  object Item1: TTestItem\n"
    "    Caption = 'it''s'\n"
    "    Enabled = True\n"
    "    Kind = tkdBold\n"
    "    Options = [toFirst, toThird]\n"
    "    Link = Item2\n"
    "    Font.Name = 'MS Sans Serif'\n"
    "    Font.Size = 12\n"
    "    Lines = (\n"
    "      'a'\n"
    "      'b')\n"
    "    Data = {\n"
    "      0102FF}\n"
    "    OnClick = ItemClick\n"
    "  end\n"
    "  object Item2: TTestItem\n"
    "    Tag = -3\n"
    "    Count = 0\n"
    "    Enabled = False\n"
    "  end\n"
    "end\n";

TEST_F(FormFile, WritesWhatDiffersFromDeclaredDefaults) {
    TTestForm form(nullptr);
    form.setName("Form1");
    auto* item1 = new TTestItem(&form);
    item1->setName("Item1");
    auto* item2 = new TTestItem(&form);
    item2->setName("Item2");
    item1->setCaption("it's");
    item1->setCount(1);  // the declared default: not written
    item1->setEnabled(true);
    item1->setKind(tkdBold);
    item1->setOptions({toFirst, toThird});
    item1->setLink(item2);
    item1->Font()->setName("MS Sans Serif");
    item1->Font()->setSize(12);
    item1->setLines({"a", "b"});
    item1->setData({1, 2, 255});
    SetPropValue(item1, "OnClick", form.ResolveMethod("ItemClick"));
    item2->setTag(-3);
    EXPECT_EQ(WriteComponentText(form), kForm);
}

TEST_F(FormFile, ReadsBackWhatItWrote) {
    auto form = Read(kForm);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Name(), AnsiString("Form1"));
    ASSERT_EQ(form->ComponentCount(), 2);
    TTestItem* item1 = ItemOf(*form, "Item1");
    TTestItem* item2 = ItemOf(*form, "Item2");
    ASSERT_TRUE(item1 && item2);
    EXPECT_EQ(item1->Owner(), form.get());
    EXPECT_EQ(item1->Caption(), AnsiString("it's"));
    EXPECT_EQ(item1->Count(), 0);  // the default was not written, so a new item's 0 stays
    EXPECT_TRUE(item1->Enabled());
    EXPECT_EQ(item1->Kind(), tkdBold);
    EXPECT_EQ(item1->Options(), (TTestOptions{toFirst, toThird}));
    EXPECT_EQ(item1->Link(), item2);  // a reference to a component read later
    EXPECT_EQ(item1->Font()->Name(), AnsiString("MS Sans Serif"));
    EXPECT_EQ(item1->Font()->Size(), 12);
    EXPECT_EQ(item1->Lines(), (std::vector<AnsiString>{"a", "b"}));
    EXPECT_EQ(item1->Data(), (TBytes{1, 2, 255}));
    item1->OnClick()(item1);
    EXPECT_EQ(form->clicks, 1);
    EXPECT_EQ(item2->Tag(), -3);

    // Written again, Item1's Count is now 0, which differs from the default.
    std::string again(kForm);
    again.insert(again.find("    Enabled = True"), "    Count = 0\n");
    EXPECT_EQ(WriteComponentText(*form), again);
}

TEST_F(FormFile, PropertiesAreSetWhileLoadingAndLoadedComesAfterReferences) {
    auto form = Read(kForm);
    TTestItem* item1 = ItemOf(*form, "Item1");
    EXPECT_TRUE(item1->loadingWhenSet);
    EXPECT_EQ(Log(), (std::vector<std::string>{"loaded Item1 link Item2", "loaded Item2"}));
    EXPECT_TRUE(form->ComponentState().Empty());
    EXPECT_TRUE(item1->ComponentState().Empty());
}

TEST_F(FormFile, StringsAreWrittenQuotedWithCharacterCodes) {
    struct Case {
        AnsiString value;
        const char* written;
    };
    const Case cases[] = {
        {"plain", "'plain'"},
        {"it's", "'it''s'"},
        {"'", "''''"},
        {"a\rb", "'a'#13'b'"},
        {"\r\n", "#13#10"},
        {AnsiString(u8"统计报表"), "#32479#35745#25253#34920"},
        {AnsiString(u8"表 x"), "#34920' x'"},
        {AnsiString::FromAnsiBytes(std::string(70, 'x')),
         "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' +\n      'xxxxxx'"},
    };
    for (const Case& c : cases) {
        TTestForm form(nullptr);
        auto* item = new TTestItem(&form);
        item->setName("I");
        item->setEnabled(true);
        item->setCaption(c.value);
        std::string text = WriteComponentText(form);
        std::string expected = std::string("    Caption = ") + c.written + "\n";
        EXPECT_NE(text.find(expected), std::string::npos) << text;
        auto back = Read(text);
        EXPECT_EQ(ItemOf(*back, "I")->Caption(), c.value) << c.written;
    }
}

TEST_F(FormFile, StringsReadFromPiecesCodesAndContinuations) {
    struct Case {
        const char* text;
        AnsiString value;
    };
    const Case cases[] = {
        {"'abc'#13'def'", "abc\rdef"},
        {"#39", "'"},
        {"''", ""},
        {"'a' +\n   'b' + #66", "abB"},
        {"#32479#35745", AnsiString(u8"统计")},
        {"#55357#56832", AnsiString::FromUtf16(u"\U0001F600")},  // a surrogate pair
    };
    for (const Case& c : cases) {
        std::string text = std::string("object F: TTestForm\n object I: TTestItem\n  Caption = ") + c.text +
                           "\n end\nend\n";
        auto form = Read(text);
        EXPECT_EQ(ItemOf(*form, "I")->Caption(), c.value) << c.text;
    }
}

TEST_F(FormFile, TextWithAByteOrderMarkHoldsUtf8) {
    auto form = Read("\xEF\xBB\xBFobject F: TTestForm\n object I: TTestItem\n  Caption = '\xE7\xBB\x9F'\n end\nend");
    EXPECT_EQ(ItemOf(*form, "I")->Caption(), AnsiString(u8"统"));
}

TEST_F(FormFile, IntegersIdentifiersAndDottedReferences) {
    auto form = Read(
        "object F: TTestForm\n"
        "  object A: TTestItem\n"
        "    Count = $7FFFFFFF\n"
        "    Link = F.B\n"
        "    Enabled = TRUE\n"
        "    Kind = TKDBOXED\n"
        "    Options = []\n"
        "  end\n"
        "  object B: TTestItem\n"
        "    Count = -2147483648\n"
        "    Link = b\n"
        "  end\n"
        "end\n");
    TTestItem* a = ItemOf(*form, "A");
    TTestItem* b = ItemOf(*form, "B");
    EXPECT_EQ(a->Count(), 2147483647);
    EXPECT_EQ(b->Count(), -2147483647 - 1);
    EXPECT_EQ(a->Link(), b);
    EXPECT_EQ(b->Link(), b);
    EXPECT_TRUE(a->Enabled());
    EXPECT_EQ(a->Kind(), tkdBoxed);
}

TEST_F(FormFile, NestingFollowsParentsWhileTheRootOwns) {
    constexpr std::string_view text =
        "object F: TTestForm\n"
        "  object Outer: TTestBox\n"
        "    object Inner: TTestBox\n"
        "      Tag = 2\n"
        "    end\n"
        "  end\n"
        "  object TTestBox\n"  // a component without a name
        "  end\n"
        "end\n";
    auto form = Read(text);
    TComponent* outer = form->FindComponent("Outer");
    TComponent* inner = form->FindComponent("Inner");
    ASSERT_TRUE(outer && inner);
    EXPECT_EQ(inner->Owner(), form.get());
    EXPECT_EQ(inner->GetParentComponent(), outer);
    EXPECT_EQ(outer->GetParentComponent(), form.get());
    EXPECT_EQ(form->ComponentCount(), 3);
    EXPECT_EQ(WriteComponentText(*form), text);
}

TEST_F(FormFile, AHandlerTheRootDoesNotHaveIsLeftUnset) {
    auto form = Read("object F: TTestForm\n object I: TTestItem\n  OnClick = NoSuchHandler\n end\nend");
    EXPECT_FALSE(ItemOf(*form, "I")->OnClick());
}

TEST_F(FormFile, ReadsIntoAnExistingRoot) {
    TTestForm form(nullptr);
    ReadComponentTextInto(kForm, form);
    EXPECT_EQ(form.Name(), AnsiString("Form1"));
    EXPECT_EQ(form.ComponentCount(), 2);
    TTestItem wrong(nullptr);
    EXPECT_THROW(ReadComponentTextInto(kForm, wrong), EFormReadError);
}

// A second window of one design under the same owner takes the next free name.
TEST_F(FormFile, ReadingIntoASecondRootOfTheSameOwnerTakesAFreeName) {
    TComponent owner(nullptr);
    std::vector<std::unique_ptr<TTestForm>> forms;
    for (const AnsiString& expected :
         std::initializer_list<AnsiString>{"Form1", "Form1_1", "Form1_2"}) {
        forms.push_back(std::make_unique<TTestForm>(&owner));
        ReadComponentTextInto(kForm, *forms.back());
        EXPECT_EQ(forms.back()->Name(), expected);
        EXPECT_EQ(forms.back()->ComponentCount(), 2);
    }
    forms.erase(forms.begin());  // frees Form1: the next one takes its name again
    forms.push_back(std::make_unique<TTestForm>(&owner));
    ReadComponentTextInto(kForm, *forms.back());
    EXPECT_EQ(forms.back()->Name(), AnsiString("Form1"));
}

TEST_F(FormFile, MalformedTextSaysWhereAndWhat) {
    struct Case {
        const char* text;
        int line;
        int column;
        const char* what;
    };
    // One case a line.
    // clang-format off
    const Case cases[] = {
        {"", 1, 1, "expected 'object', found end of text"},
        {"object F: TNoSuchClass\nend", 1, 11, "class TNoSuchClass not found"},
        {"object F: TTestFont\nend", 1, 11, "not a component class"},
        {"object F: TTestForm\n  Tag 5\nend", 2, 7, "expected '=' after Tag"},
        {"object F: TTestForm\n  Tag = 5\n", 3, 1, "missing 'end' of object F"},
        {"object F: TTestForm\n  Colour = 5\nend", 2, 3, "error reading F.Colour: property Colour does not exist"},
        {"object F: TTestForm\n  Tag = 'x'\nend", 2, 9, "F.Tag: invalid value for a property of type Integer"},
        {"object F: TTestForm\n  Tag = 99999999999\nend", 2, 9, "invalid value for property Tag"},
        {"object F: TTestForm\n  Tag = 1.5\nend", 2, 9, "floating-point values are not supported"},
        {"object F: TTestForm\n  Tag = 99999999999999999999\nend", 2, 9, "number out of range"},
        {"object F: TTestForm\n  object I: TTestItem\n    Caption = 'open\n  end\nend", 3, 15, "string not closed"},
        {"object F: TTestForm\n object I: TTestItem\n  Caption = 'a' +\n end\nend", 4, 2, "expected a string after '+'"},
        {"object F: TTestForm\n object I: TTestItem\n  Caption = #\n end\nend", 3, 13, "character code after '#'"},
        {"object F: TTestForm\n object I: TTestItem\n  Caption = #70000\n end\nend", 3, 13, "above 65535"},
        {"object F: TTestForm\n object I: TTestItem\n  Kind = tkdHuge\n end\nend", 3, 10, "invalid value"},
        {"object F: TTestForm\n object I: TTestItem\n  Options = [toFirst toSecond]\n end\nend", 3, 22,
         "expected ',' or ']'"},
        {"object F: TTestForm\n object I: TTestItem\n  Options = [toFourth]\n end\nend", 3, 13,
         "toFourth is not a member of TTestOptions"},
        {"object F: TTestForm\n object I: TTestItem\n  Data = { 0A0 }\n end\nend", 3, 16, "odd number of hex digits"},
        {"object F: TTestForm\n object I: TTestItem\n  Data = { 0G }\n end\nend", 3, 13, "invalid character 'G'"},
        {"object F: TTestForm\n object I: TTestItem\n  Data = { 00\n", 3, 10, "binary value not closed"},
        {"object F: TTestForm\n object I: TTestItem\n  Link = Nobody\n end\nend", 3, 10,
         "error reading F.I.Link: component Nobody not found"},
        {"object F: TTestForm\n object I: TTestItem\n  Link = F\n end\nend", 3, 10, "invalid value for property Link of type TTestItem"},
        {"object F: TTestForm\n object I: TTestItem\n  Font.Size.X = 1\n end\nend", 3, 3, "holds no object"},
        {"object F: TTestForm\n object I: TTestItem\n end\n object i: TTestItem\n end\nend", 4, 9,
         "a component named i already exists"},
        {"object F: TTestForm\nend\nend", 3, 1, "text after the end of the root object"},
        {"object F: TTestForm\n  Tag = @\nend", 2, 9, "unexpected character '@'"},
    };
    // clang-format on
    for (const Case& c : cases) {
        try {
            Read(c.text);
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const EFormReadError& e) {
            EXPECT_EQ(e.Line(), c.line) << c.text << "\n" << e.what();
            EXPECT_EQ(e.Column(), c.column) << c.text << "\n" << e.what();
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
            std::string where = "line " + std::to_string(c.line) + ", column " + std::to_string(c.column) + ": ";
            EXPECT_EQ(std::string(e.what()).rfind(where, 0), 0u) << e.what();
        }
    }
}

// A root and levels - 1 unnamed objects, each inside the one before: the object of level n
// begins on line n.
std::string Nested(int levels) {
    std::string text = "object F: TTestForm\n";
    for (int level = 2; level <= levels; ++level) text += "object TTestItem\n";
    for (int level = 1; level <= levels; ++level) text += "end\n";
    return text;
}

TEST_F(FormFile, NestingIsBoundedAndTheErrorNamesTheLine) {
    EXPECT_EQ(Read(Nested(256))->ComponentCount(), 255);
    for (int levels : {257, 40000}) {
        try {
            Read(Nested(levels));
            ADD_FAILURE() << levels << " levels read";
        } catch (const EFormReadError& e) {
            EXPECT_EQ(e.Line(), 257);
            EXPECT_NE(std::string(e.what()).find("nested more than 256 levels deep"), std::string::npos) << e.what();
        }
    }
}

TEST_F(FormFile, AFailedReadFreesWhatItMade) {
    const char* text = "object F: TTestForm\n object A: TTestItem\n end\n object B: TTestItem\n  Tag = x\n end\nend";
    EXPECT_THROW(Read(text), EReadError);
    EXPECT_EQ(Log(), (std::vector<std::string>{"destroy B", "destroy A"}));

    TTestForm form(nullptr);
    EXPECT_THROW(ReadComponentTextInto(text, form), EReadError);
    EXPECT_EQ(form.ComponentCount(), 0);
    EXPECT_TRUE(form.ComponentState().Empty());
}

TEST_F(FormFile, AFailureInLoadedLeavesTheRootReferringToNothingFreed) {
    TTestItem root(nullptr);
    EXPECT_THROW(ReadComponentTextInto("object R: TTestItem\n"
                                       "  Link = C\n"
                                       "  object C: TTestItem\n"
                                       "    Caption = 'fail on load'\n"
                                       "  end\n"
                                       "end\n",
                                       root),
                 EInvalidOperation);
    EXPECT_EQ(root.ComponentCount(), 0);
    EXPECT_EQ(root.Link(), nullptr);
}

TEST_F(FormFile, AReferenceOutsideTheRootCannotBeWrittenUnnamed) {
    TTestForm form(nullptr);
    TTestItem outside(nullptr);
    auto* item = new TTestItem(&form);
    item->setName("I");
    item->setLink(&outside);
    EXPECT_THROW(WriteComponentText(form), EPropertyError);
}

TEST_F(FormFile, AnEnumerationOutOfItsRangeIsNotWritten) {
    TTestForm form(nullptr);
    auto* item = new TTestItem(&form);
    item->setKind(static_cast<TTestKind>(3));  // within the type, but no named value
    EXPECT_THROW(WriteComponentText(form), EPropertyError);
}

}  // namespace
}  // namespace scribpak::test
