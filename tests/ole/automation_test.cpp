#include "platform/ole/automation.h"

#include <gtest/gtest.h>

#include <cctype>

#include "tests/ole/test_server.h"

namespace scribpak {
namespace {

using test::Sheet;
using test::SheetLog;

// The code and message of the automation error a call raises.
template <class Call>
std::pair<OleErrorCode, std::string> ErrorOf(Call call) {
    try {
        call();
    } catch (const EOleException& e) {
        return {e.Code(), e.Message().ToUtf8()};
    }
    ADD_FAILURE() << "no EOleException";
    return {};
}

TEST(OleVariantInvoke, MethodsAndProperties) {
    OleVariant sheet(new Sheet);
    EXPECT_EQ(sheet.OleFunction("Add", 2, 40).AsInteger(), 42);

    OleVariant cell = sheet.OleFunction("Cell", 1, 2);
    cell.OlePropertySet("Text", AnsiString(u8"统计报表"));
    EXPECT_EQ(cell.OlePropertyGet("Text").AsAnsiString(), AnsiString(u8"统计报表"));
    EXPECT_EQ(cell.OlePropertyGet("Row").AsInteger(), 1);
}

TEST(OleVariantInvoke, MemberNamesIgnoreCase) {
    OleVariant sheet(new Sheet);
    for (const char* name : {"Add", "add", "ADD", "aDd"}) EXPECT_EQ(sheet.OleFunction(name, 1, 1).AsInteger(), 2);
    EXPECT_EQ(FoldMemberName("ActiveDocument"), "activedocument");
}

// Names of every length up to past 16 bytes: equal ignoring case, and unequal for one letter
// changed at the first, a middle and the last place.
TEST(MemberNameEqual, ComparesWholeNamesOfAnyLength) {
    const std::string full = "SaveAsDocumentTextX";
    const MemberNameEqual equal;
    for (std::size_t n = 1; n <= full.size(); ++n) {
        const std::string name = full.substr(0, n);
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(equal(name, name)) << name;
        EXPECT_TRUE(equal(name, upper)) << name;
        for (std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
            std::string other = name;
            other[at] = '#';
            EXPECT_FALSE(equal(name, other)) << name << " at " << at;
        }
    }
    EXPECT_FALSE(equal("Item", "Items"));
}

TEST(OleVariantInvoke, ByRefArgumentsAreWrittenBack) {
    OleVariant sheet(new Sheet);
    OleVariant n(41);
    sheet.OleProcedure("Bump", OleVariant::ByRef(n));
    EXPECT_EQ(n.AsInteger(), 42);
    // By value, the caller's variant stays as it was.
    sheet.OleProcedure("Bump", n);
    EXPECT_EQ(n.AsInteger(), 42);
}

TEST(OleVariantInvoke, ObjectStaysAliveWhileItsMemberRuns) {
    SheetLog log;
    OleVariant sheet(new Sheet(&log));
    // The member empties the caller's variant, the only reference, and then uses itself.
    sheet.OleProcedure("Clear", OleVariant::ByRef(sheet));
    EXPECT_TRUE(sheet.IsEmpty());
    EXPECT_TRUE(log.destroyed);
}

TEST(OleVariantInvoke, CallsOnNothingRaiseNotAnObject) {
    struct Case {
        OleVariant target;
        InvokeKind kind;
        const char* message;
    };
    const Case cases[] = {
        {OleVariant(), InvokeKind::Method, "cannot call 'Documents' on an empty variant"},
        {OleVariant::Null(), InvokeKind::PropertyGet, "cannot read 'Documents' on a Null variant"},
        {OleVariant(3), InvokeKind::PropertyPut,
         "cannot write 'Documents' on a variant of type (Integer), which is not an object"},
    };
    for (const auto& c : cases) {
        auto [code, message] = ErrorOf([&] { c.target.invoke("Documents", c.kind, {}); });
        EXPECT_EQ(code, OleErrorCode::NotAnObject);
        EXPECT_EQ(message, c.message);
    }
    OleVariant empty;
    EXPECT_EQ(ErrorOf([&] { OleVariant::ByRef(empty).OleFunction("Documents"); }).first, OleErrorCode::NotAnObject);
}

TEST(OleVariantInvoke, ErrorsSayWhatFailed) {
    OleVariant sheet(new Sheet);
    struct Case {
        std::function<void()> call;
        OleErrorCode code;
        const char* message;
    };
    const Case cases[] = {
        {[&] { sheet.OleFunction("Rows"); }, OleErrorCode::UnknownName,
         "unknown name: Sheet has no member 'Rows'"},
        {[&] { sheet.OleFunction("Add", 1); }, OleErrorCode::BadParamCount,
         "Sheet.Add: expects 2 arguments, got 1"},
        {[&] { sheet.OleFunction("add", 1, u8"x"); }, OleErrorCode::TypeMismatch,
         "Sheet.add: argument 2: could not convert variant of type (String) into type (Integer): "
         "not a number"},
        {[&] { sheet.OleFunction("Add", OleVariant::Null(), 1); }, OleErrorCode::TypeMismatch,
         "Sheet.Add: argument 1: could not convert variant of type (Null) into type (Integer)"},
        {[&] { sheet.OleFunction("Cell", 1, 1).OlePropertySet("Text", sheet); },
         OleErrorCode::TypeMismatch,
         "Cell.Text: argument 1: could not convert variant of type (Dispatch) into type (String)"},
        {[&] { sheet.OleFunction("Fail"); }, OleErrorCode::ServerException,
         "Table 3 does not exist"},
        {[&] { sheet.OleFunction("Crash"); }, OleErrorCode::ServerException,
         "Sheet.Crash failed: vector index 9"},
        {[&] { sheet.OleFunction("Gone"); }, OleErrorCode::Disconnected,
         "The sheet has been closed"},
        // An error inside a nested call is reported once, by the object that raised it.
        {[&] { sheet.OleFunction("Cell", 1, 1).OleFunction("Row", 5); },
         OleErrorCode::BadParamCount, "Cell.Row: expects 0 arguments, got 1"},
    };
    for (const auto& c : cases) {
        auto [code, message] = ErrorOf(c.call);
        EXPECT_EQ(code, c.code) << c.message;
        EXPECT_EQ(message, c.message);
    }
}

// The one check of a call against its member's entry: access, then the number of arguments.
TEST(CheckMemberCall, AccessAndArgumentCounts) {
    using enum MemberAccess;
    struct Case {
        MemberAccess access;
        std::size_t min, max;
        InvokeKind kind;
        std::size_t given;
        const char* message;  // "" when the call fits
    } cases[] = {
        {Method, 0, 3, InvokeKind::Method, 2, ""},
        {Method, 0, 1, InvokeKind::Method, 3, "Document.Close: expects 0 to 1 arguments, got 3"},
        {Method, 1, kAnyArgumentCount, InvokeKind::Method, 0,
         "Document.Close: expects at least 1 argument, got 0"},
        {Get, 1, 1, InvokeKind::PropertyGet, 1, ""},
        {Get, 0, 0, InvokeKind::PropertyPut, 1, "Document.Close is read-only"},
        {GetPut, 0, 0, InvokeKind::PropertyPut, 1, ""},
        {GetPut, 0, 0, InvokeKind::PropertyPut, 0, "Document.Close: expects 1 argument, got 0"},
        {GetPut, 0, 0, InvokeKind::PropertyGet, 1, "Document.Close: expects 0 arguments, got 1"},
        {Method, 0, 0, InvokeKind::PropertyPut, 1, "Document.Close: expects 0 arguments, got 1"},
    };
    for (const Case& c : cases) {
        auto call = [&] {
            CheckMemberCall("Document", "Close", c.access, c.min, c.max, c.kind, c.given);
        };
        if (*c.message == '\0') {
            EXPECT_NO_THROW(call());
            continue;
        }
        auto [code, message] = ErrorOf(call);
        EXPECT_EQ(code, c.access == Get ? OleErrorCode::UnknownName : OleErrorCode::BadParamCount);
        EXPECT_EQ(message, c.message);
    }
}

TEST(ArgHelpers, FollowByRefAndReportPositions) {
    OleVariant path("C:\\t.dot"), flag(false), number("12");
    OleVariant args[3] = {OleVariant::ByRef(path), OleVariant::ByRef(flag), number};
    EXPECT_EQ(ArgString(args, 0), AnsiString("C:\\t.dot"));
    EXPECT_EQ(ArgWideString(args, 0), u"C:\\t.dot");
    EXPECT_FALSE(ArgBool(args, 1));
    EXPECT_EQ(ArgInt(args, 2), 12);

    try {
        ArgInt(args, 3);
        FAIL() << "no exception";
    } catch (const EOleArgumentError& e) {
        EXPECT_EQ(e.Code(), OleErrorCode::BadParamCount);
        EXPECT_EQ(e.Message(), AnsiString("argument 4 is missing (3 arguments given)"));
    }
    EXPECT_EQ(ErrorOf([&] { ArgBool(args, 0); }).first, OleErrorCode::TypeMismatch);
}

class OleRegistry : public ::testing::Test {
protected:
    void TearDown() override { UnregisterOleClass("Test.Sheet"); }
};

TEST_F(OleRegistry, ProgIdsIgnoreCase) {
    int made = 0;
    RegisterOleClass("Test.Sheet", [&] { ++made; return OleVariant(new Sheet); });
    for (const char* id : {"Test.Sheet", "test.sheet", "TEST.SHEET"}) {
        OleVariant sheet = CreateOleObject(AnsiString::FromAnsiBytes(id));
        EXPECT_EQ(sheet.OleFunction("Add", 1, 2).AsInteger(), 3);
    }
    EXPECT_EQ(made, 3);  // a new object each time

    // Registering again replaces the factory.
    RegisterOleClass("test.SHEET", [&] { made = -1; return OleVariant(new Sheet); });
    CreateOleObject("Test.Sheet");
    EXPECT_EQ(made, -1);
}

TEST_F(OleRegistry, MissingClassIsNotRegistered) {
    RegisterOleClass("Test.Sheet", [] { return OleVariant(new Sheet); });
    UnregisterOleClass("TEST.sheet");
    auto [code, message] = ErrorOf([] { CreateOleObject("Test.Sheet"); });
    EXPECT_EQ(code, OleErrorCode::ClassNotRegistered);
    EXPECT_EQ(message,
              "invalid class string: 'Test.Sheet' (no automation server is registered under this "
              "program id)");
    EXPECT_NO_THROW(UnregisterOleClass("Never.Registered"));
}

TEST_F(OleRegistry, FactoryFailures) {
    RegisterOleClass("Test.Sheet", []() -> OleVariant { throw EInOutError(AnsiString("no template folder")); });
    EXPECT_THROW(CreateOleObject("Test.Sheet"), EInOutError);

    RegisterOleClass("Test.Sheet", [] { return OleVariant(); });
    EXPECT_EQ(ErrorOf([] { CreateOleObject("Test.Sheet"); }).first, OleErrorCode::ServerException);

    EXPECT_THROW(RegisterOleClass("Test.Sheet", nullptr), EOleError);
    EXPECT_THROW(RegisterOleClass("", [] { return OleVariant(new Sheet); }), EOleError);
}

TEST_F(OleRegistry, FactoryMayUnregisterItself) {
    RegisterOleClass("Test.Sheet", [] { UnregisterOleClass("Test.Sheet"); return OleVariant(new Sheet); });
    EXPECT_TRUE(CreateOleObject("Test.Sheet").IsObject());
    EXPECT_THROW(CreateOleObject("Test.Sheet"), EOleException);
}

}  // namespace
}  // namespace scribpak
