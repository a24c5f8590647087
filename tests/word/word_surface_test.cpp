// The Word server answers every member of report/WordSurface.h, called as the list says the
// report unit calls it. A member added to the list is called here too, or the test says that it
// does not know its arguments.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/word/server/word_server.h"
#include "report/WordSurface.h"
#include "tests/support/temp_dir.h"

namespace scribpak::word {
namespace {

using scribpak::testing::TempDir;
using wordsurface::Kind;

const std::string kTemplate = SCRIBPAK_SOURCE_DIR "/tests/fixtures/report.docx";

// A fresh server with one document of the report template, and each object the list names.
struct Surface {
    explicit Surface(const TempDir& dir) {
        PrintSettings settings;
        settings.mode = PrintMode::Memory;
        settings.preview_dir = dir.file("preview");
        objects["application"] = word_application(std::make_shared<Server>(settings));
        OleVariant& app = objects["application"];
        OleVariant path = AnsiString::FromUtf8(kTemplate);
        objects["documents"] = app.OleFunction("Documents");
        objects["documents"].OleFunction("Add", OleVariant::ByRef(path));
        objects["document"] = app.OleFunction("ActiveDocument");
        objects["form fields"] = objects["document"].OleFunction("FormFields");
        objects["form field"] = objects["form fields"].OleFunction("Item", 1);
        objects["tables"] = objects["document"].OleFunction("Tables");
        objects["table"] = objects["tables"].OleFunction("Item", 1);
        objects["columns"] = objects["table"].OleFunction("Columns");
        objects["rows"] = objects["table"].OleFunction("Rows");
        objects["cell"] = objects["table"].OleFunction("Cell", 1, 1);
        objects["range"] = objects["cell"].OleFunction("Range");
    }
    std::map<std::string, OleVariant, std::less<>> objects;
};

// The arguments of each description in the list, as the unit passes them. By-reference
// arguments point into `held`, which outlives the call.
std::vector<OleVariant> arguments_for(std::string_view described, std::vector<OleVariant>& held) {
    const std::map<std::string_view, std::vector<OleVariant>> values = {
        {"", {}},
        {"string, by reference", {AnsiString(u8"合计")}},
        {"template path as a string variant, by reference", {AnsiString::FromUtf8(kTemplate)}},
        {"Boolean True, by value", {true}},
        {"Boolean False, by value", {false}},
        {"field number: integer, by value", {1}},
        {"field name: variant, by reference", {"rq"}},
        {"table number: integer, by reference", {1}},
        {"row, column: integers, by reference", {1, 1}},
    };
    auto it = values.find(described);
    if (it == values.end()) return {};
    held = it->second;
    const bool by_reference = described.find("by reference") != std::string_view::npos;
    std::vector<OleVariant> args;
    for (OleVariant& value : held) args.push_back(by_reference ? OleVariant::ByRef(value) : value);
    return args;
}

OleVariant call(OleVariant& object, const wordsurface::Member& m, std::vector<OleVariant>& args) {
    const std::string name(m.name);
    switch (args.size()) {
        case 0:
            return m.kind == Kind::Call ? object.OleFunction(name) : OleVariant();
        case 1:
            if (m.kind == Kind::Write) {
                object.OlePropertySet(name, args[0]);
                return {};
            }
            return object.OleFunction(name, args[0]);
        default:
            return object.OleFunction(name, args[0], args[1]);
    }
}

// The unit creates Word by the list's program id, which the engine is registered under.
TEST(WordSurface, TheEngineAnswersTheUnitsProgramId) {
    EXPECT_EQ(kProgId.bytes(), wordsurface::ProgId);
    register_word_server();
    OleVariant word = CreateOleObject(AnsiString::FromAnsiBytes(std::string(wordsurface::ProgId)));
    EXPECT_TRUE(word.IsObject());
    word.OleProcedure("Quit", false);
}

TEST(WordSurface, TheServerAnswersEveryMemberAsTheUnitCallsIt) {
    for (const wordsurface::Member& m : wordsurface::Members) {
        SCOPED_TRACE(std::string(m.object) + "." + std::string(m.name) + "(" +
                     std::string(m.arguments) + ")");
        TempDir dir;
        Surface surface(dir);
        auto object = surface.objects.find(m.object);
        ASSERT_NE(object, surface.objects.end()) << "no object of that name in this test";
        std::vector<OleVariant> held;
        std::vector<OleVariant> args = arguments_for(m.arguments, held);
        ASSERT_FALSE(args.empty() && !m.arguments.empty()) << "no arguments known for it here";
        ASSERT_FALSE(m.kind == Kind::Write && args.size() != 1) << "a write takes one value";
        EXPECT_NO_THROW(call(object->second, m, args));
    }
}

}  // namespace
}  // namespace scribpak::word
