// The package as a design host loads it from its built file: palette, editors, the file dialog
// and the about box, and the version record.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "platform/designintf/designhost.h"
#include "platform/widgetset/headless.h"
#include "scribpak/version.h"

namespace scribpak {
namespace {

// Two components of one class, for selecting one or both. Only the first has a file name, which
// the tests look for as the old value.
constexpr const char* kForm =
    "object Reports: TDataModule\n"
    "  object Scribix1: TScribix\n"
    "    FILEName = 'old.doc'\n"
    "  end\n"
    "  object Scribix2: TScribix\n"
    "  end\n"
    "end\n";

class PackageTest : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so the headless widget set is in
    // place before the host is made and the package loaded. Keep screen declared before host.
    PackageTest() : screen(UseHeadlessWidgetset()) {
        host.LoadPackage(SCRIBPAK_PACKAGE);
        root = &host.LoadForm(kForm);
    }
    // Takes a fresh copy of the rows of the current selection, so call it again after an edit.
    // Indexing the map with a missing name adds an empty row.
    std::map<std::string, TPropertyRow> Rows() {
        std::map<std::string, TPropertyRow> rows;
        for (const TPropertyRow& r : host.Properties()) rows[r.Name.ToUtf8()] = r;
        return rows;
    }
    HeadlessWidgetset& screen;
    TDesignHost host;
    TComponent* root = nullptr;
};

TEST_F(PackageTest, PaletteHoldsBothComponentsOnTamrek) {
    const TPalettePage* page = host.Registry().FindPage("Tamrek");
    ASSERT_NE(page, nullptr);
    // Stops the test on a wrong size, since the next lines index both classes.
    ASSERT_EQ(page->Classes.size(), 2u);
    EXPECT_EQ(page->Classes[0]->Name(), AnsiString("TScribix"));
    EXPECT_EQ(page->Classes[1]->Name(), AnsiString("Tfuncself"));
}

TEST_F(PackageTest, PropertiesShowTheirEditors) {
    host.Select({root->FindComponent("Scribix1")});
    auto rows = Rows();
    EXPECT_EQ(rows["FILEName"].EditorClass, AnsiString("TDOCFileProperty"));
    EXPECT_EQ(rows["FILEName"].Attributes, 132);
    EXPECT_EQ(rows["FILEName"].Value, AnsiString("old.doc"));
    EXPECT_EQ(rows["About"].EditorClass, AnsiString("TAboutScribixProp"));
    EXPECT_EQ(rows["About"].Attributes, 68);
}

TEST_F(PackageTest, NeitherEditorIsOfferedForSeveralComponents) {
    host.Select({root->FindComponent("Scribix1"), root->FindComponent("Scribix2")});
    auto rows = Rows();
    // Uses count because rows["FILEName"] would create the very row whose absence is tested.
    EXPECT_EQ(rows.count("FILEName"), 0u);
    EXPECT_EQ(rows.count("About"), 0u);
}

TEST_F(PackageTest, FileNameEditedThroughTheDialogAndSaved) {
    host.Select({root->FindComponent("Scribix1")});
    const std::string chosen = std::string(SCRIBPAK_SOURCE_DIR) + "/tests/fixtures/report.docx";
    // The answer must be set before Edit, which runs the dialog and returns only once the property
    // has its new value.
    screen.ChooseFile(AnsiString::FromUtf8(chosen));
    host.Edit("FILEName");
    EXPECT_EQ(Rows()["FILEName"].Value.ToUtf8(), chosen);
    // The form text is what would be saved, so the edit must have reached the component and not
    // just the row shown.
    EXPECT_NE(host.FormText().find("report.docx"), std::string::npos);
    bool opened = false;
    // The dialog must have been opened with the old name. With several dialog events the last one
    // decides, and with none the flag stays false.
    for (const HeadlessEvent& e : screen.Events())
        if (e.Kind == HeadlessEventKind::FileDialog) opened = e.Text == AnsiString("old.doc");
    EXPECT_TRUE(opened);
}

TEST_F(PackageTest, AboutEditedThroughTheAboutBox) {
    host.Select({root->FindComponent("Scribix1")});
    host.Edit("About");
    int modals = 0;
    // Each comparison counts as 0 or 1, so the sum is the number of times the about box was shown;
    // exactly one is expected.
    for (const HeadlessEvent& e : screen.Events())
        modals += e.Kind == HeadlessEventKind::Modal && e.Form == AnsiString("AboutBox");
    EXPECT_EQ(modals, 1);
    EXPECT_EQ(Rows()["About"].Value, AnsiString("(unknown)"));
}

TEST(PackageVersion, ReadFromTheLibrary) {
    // RTLD_NOLOAD yields a handle only if an earlier test in this process has already loaded the
    // package. Run alone, this test gets null and loads it on the next line.
    void* lib = dlopen(SCRIBPAK_PACKAGE, RTLD_NOW | RTLD_NOLOAD);
    if (!lib) lib = dlopen(SCRIBPAK_PACKAGE, RTLD_NOW);
    ASSERT_NE(lib, nullptr) << dlerror();
    using Entry = const ScribpakVersionInfo* (*)();
    // dlsym finds the function by its plain exported name and returns an untyped pointer; the cast
    // must match the function's real signature, as nothing checks it.
    auto entry = reinterpret_cast<Entry>(dlsym(lib, "scribpak_version_info"));
    ASSERT_NE(entry, nullptr);
    const ScribpakVersionInfo* v = entry();
    // Copies the four numbers into a vector, so that they are compared as a whole and printed on
    // failure.
    EXPECT_EQ(std::vector<int>(v->FileVersion, v->FileVersion + 4), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(std::vector<int>(v->ProductVersion, v->ProductVersion + 4), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(v->Language, 0x0804);
    EXPECT_EQ(v->CodePage, 936);
    // Compares the characters, not the pointers.
    for (const char* text : {v->CompanyName, v->FileDescription, v->ProductName, v->Comments})
        EXPECT_STREQ(text, "");
}

}  // namespace
}  // namespace scribpak
