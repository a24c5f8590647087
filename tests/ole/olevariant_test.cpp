#include "platform/ole/olevariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>
#include <variant>

#include "tests/ole/test_server.h"
#include "tests/rtl/acp_guard.h"

namespace scribpak {
namespace {

using test::Sheet;
using test::SheetLog;

struct StringCase {
    OleVariant value;
    AnsiString text;
};

TEST(OleVariant, AsAnsiStringIsTheUsualConversion) {
    const StringCase cases[] = {
        {OleVariant(), ""},
        {OleVariant(true), "True"},
        {OleVariant(false), "False"},
        {OleVariant(42), "42"},
        {OleVariant(std::int64_t{-9007199254740993}), "-9007199254740993"},
        {OleVariant(1.5), "1.5"},
        {OleVariant(0.1 + 0.2), "0.3"},
        {OleVariant(1e20), "1E20"},
        {OleVariant("plain"), "plain"},
        {OleVariant(WideString(u"wide")), "wide"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.AsAnsiString(), c.text) << c.text.c_str();
        EXPECT_EQ(c.value.AsWideString(), c.text.ToUtf16()) << c.text.c_str();
    }
}

TEST(OleVariant, StringsKeepTheirText) {
    const AnsiString chinese(u8"统计报表");
    EXPECT_EQ(OleVariant(chinese).AsAnsiString(), chinese);
    EXPECT_EQ(OleVariant(chinese).AsWideString(), u"统计报表");
    // UTF-8 goes straight to UTF-16, so characters outside the ANSI code page survive.
    EXPECT_EQ(OleVariant(u8"表😀").AsWideString(), u"表😀");
    EXPECT_EQ(OleVariant(u8"").AsWideString(), u"");
    // A literal is text, never a Boolean, and reads, copies, moves and is replaced as any string.
    OleVariant literal = "abc";
    EXPECT_EQ(literal.Type(), VarType::String);
    EXPECT_EQ(std::get<std::string_view>(literal.TextView()), "abc");
    OleVariant copy = literal;
    OleVariant moved = std::move(copy);
    EXPECT_EQ(moved.AsAnsiString(), AnsiString("abc"));
    EXPECT_EQ(moved.AsWideString(), u"abc");
    EXPECT_TRUE(copy.IsEmpty());
    moved = OleVariant(7);
    EXPECT_EQ(moved.AsInteger(), 7);
    EXPECT_EQ(literal.AsAnsiString(), AnsiString("abc"));
}

// A string made from an AnsiString is held as UTF-8, converted once, so the server takes it as
// the engine does; it reads back, copies and moves as any string variant. Bytes the code page
// does not decode become U+FFFD, as they do in UTF-16.
TEST(OleVariant, AnsiTextIsHeldAsWellFormedUtf8) {
    const struct {
        int codePage;
        const char* bytes;  // raw bytes in the code page, or nullptr for utf8's own
        std::string_view utf8;
    } cases[] = {{54936, nullptr, "统计 42"}, {936, nullptr, "统计 42"}, {65001, "a\xFF", "a\xEF\xBF\xBD"}};
    for (const auto& c : cases) {
        AcpGuard acp(c.codePage);
        const AnsiString text = c.bytes ? AnsiString::FromAnsiBytes(std::string(c.bytes))
                                        : AnsiString::FromUtf8(c.utf8);
        const OleVariant original(text);
        OleVariant copy(original);
        const OleVariant moved(std::move(copy));
        for (const OleVariant* v : {&original, &moved}) {
            ASSERT_TRUE(std::holds_alternative<std::string_view>(v->TextView())) << c.codePage;
            EXPECT_EQ(std::get<std::string_view>(v->TextView()), c.utf8) << c.codePage;
            EXPECT_EQ(v->AsWideString(), text.ToUtf16()) << c.codePage;
            EXPECT_EQ(v->AsAnsiString(), AnsiString::FromUtf8(c.utf8)) << c.codePage;
        }
    }
    EXPECT_EQ(OleVariant(AnsiString(" 42 ")).AsInteger(), 42);
    EXPECT_TRUE(OleVariant(AnsiString("True")).AsBoolean());
    EXPECT_TRUE(std::holds_alternative<std::u16string_view>(OleVariant(WideString(u"wide")).TextView()));
}

TEST(OleVariant, NullAndObjectsDoNotConvert) {
    try {
        OleVariant::Null().AsAnsiString();
        FAIL() << "no exception";
    } catch (const EVariantError& e) {
        EXPECT_EQ(e.Message(),
                  AnsiString("could not convert variant of type (Null) into type (String)"));
    }
    OleVariant object(new Sheet);
    EXPECT_THROW(object.AsAnsiString(), EVariantError);
    EXPECT_THROW(object.AsInteger(), EVariantError);
    EXPECT_THROW(OleVariant::Null().AsInteger(), EVariantError);
    EXPECT_THROW(OleVariant::Null().AsDouble(), EVariantError);
    EXPECT_THROW(OleVariant::Null().AsBoolean(), EVariantError);
    EXPECT_EQ(OleVariant::Null().AsObject(), nullptr);
}

TEST(OleVariant, AsInteger) {
    struct Case {
        OleVariant value;
        std::int64_t expected;
    };
    const Case cases[] = {
        {OleVariant(), 0},           {OleVariant(true), -1},       {OleVariant(false), 0},
        {OleVariant(7), 7},          {OleVariant(2.5), 2},         {OleVariant(3.5), 4},
        {OleVariant(-2.5), -2},      {OleVariant(2.6), 3},         {OleVariant(" 12 "), 12},
        {OleVariant("+7"), 7},       {OleVariant("-3"), -3},       {OleVariant("1e3"), 1000},
        {OleVariant("9223372036854775807"), std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.AsInteger(), c.expected) << c.value.AsAnsiString().ToUtf8();

    for (const OleVariant& bad : {OleVariant("abc"), OleVariant(""), OleVariant("12abc"), OleVariant(u8"１２"),
                                  OleVariant(1e300), OleVariant(std::nan(""))})
        EXPECT_THROW(bad.AsInteger(), EVariantError) << bad.AsAnsiString().ToUtf8();
    try {
        OleVariant("abc").AsInteger();
    } catch (const EVariantError& e) {
        EXPECT_EQ(
            e.Message(),
            AnsiString(
                "could not convert variant of type (String) into type (Integer): not a number"));
    }
}

TEST(OleVariant, AsDoubleAndAsBoolean) {
    EXPECT_EQ(OleVariant().AsDouble(), 0.0);
    EXPECT_EQ(OleVariant(3).AsDouble(), 3.0);
    EXPECT_EQ(OleVariant(true).AsDouble(), -1.0);
    EXPECT_EQ(OleVariant(" 2.25").AsDouble(), 2.25);
    EXPECT_THROW(OleVariant("2,25").AsDouble(), EVariantError);

    struct Case {
        OleVariant value;
        bool expected;
    };
    const Case cases[] = {
        {OleVariant(), false},      {OleVariant(true), true}, {OleVariant(0), false},
        {OleVariant(-1), true},     {OleVariant(0.5), true},  {OleVariant("True"), true},
        {OleVariant("false"), false}, {OleVariant("1"), true}, {OleVariant("0"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.AsBoolean(), c.expected) << c.value.AsAnsiString().ToUtf8();
    EXPECT_THROW(OleVariant("yes").AsBoolean(), EVariantError);
}

TEST(OleVariant, ByRefReadsAndWritesTheCallersVariant) {
    OleVariant target(5);
    OleVariant ref = OleVariant::ByRef(target);
    EXPECT_EQ(ref.Type(), VarType::ByRef);
    EXPECT_EQ(&ref.Deref(), &target);
    EXPECT_EQ(ref.AsInteger(), 5);
    EXPECT_EQ(ref.AsAnsiString(), AnsiString("5"));

    ref.DerefMut() = OleVariant("changed");
    EXPECT_EQ(target.AsAnsiString(), AnsiString("changed"));

    // A reference to a reference, and a copy of one, still point to the first variant.
    OleVariant refRef = OleVariant::ByRef(ref);
    OleVariant copy = ref;
    EXPECT_EQ(&refRef.Deref(), &target);
    EXPECT_EQ(&copy.Deref(), &target);
    // A plain variant is its own target.
    EXPECT_EQ(&target.Deref(), &target);
}

TEST(OleVariant, ByRefToAnObjectIsTransparent) {
    OleVariant sheet(new Sheet);
    OleVariant ref = OleVariant::ByRef(sheet);
    EXPECT_EQ(ref.AsObject(), sheet.AsObject());
    EXPECT_EQ(sheet.AsObject()->RefCount(), 1);  // a reference takes no object reference
    EXPECT_EQ(ref.OleFunction("Add", 1, 2).AsInteger(), 3);
}

TEST(OleVariant, CopiesCountReferences) {
    SheetLog log;
    auto* sheet = new Sheet(&log);
    {
        OleVariant a(sheet);
        EXPECT_EQ(sheet->RefCount(), 1);
        OleVariant b = a;
        EXPECT_EQ(sheet->RefCount(), 2);
        OleVariant c = std::move(b);
        EXPECT_EQ(sheet->RefCount(), 2);
        EXPECT_TRUE(b.IsEmpty());
        const OleVariant& same = c;
        c = same;  // self-assignment keeps the reference
        EXPECT_EQ(sheet->RefCount(), 2);
        c = OleVariant(1);  // assignment releases the old value
        EXPECT_EQ(sheet->RefCount(), 1);
        OleVariant d;
        d = a;
        EXPECT_EQ(sheet->RefCount(), 2);
    }
    // The last reference went: the object is deleted, and nobody asked it to quit.
    EXPECT_TRUE(log.destroyed);
    EXPECT_FALSE(log.quit);
}

TEST(OleVariant, ObjectsFromServersAreFreedWithTheirLastVariant) {
    SheetLog log;
    OleVariant sheet(new Sheet(&log));
    OleVariant cell = sheet.OleFunction("Cell", 2, 3);
    ASSERT_TRUE(cell.IsObject());
    EXPECT_EQ(cell.AsObject()->RefCount(), 1);
    sheet = OleVariant::Null();
    EXPECT_TRUE(log.destroyed);
    EXPECT_FALSE(log.quit);
    EXPECT_EQ(cell.OlePropertyGet("Row").AsInteger(), 2);  // the cell lives on its own
}

}  // namespace
}  // namespace scribpak
