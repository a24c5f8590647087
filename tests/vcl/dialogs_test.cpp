#include "platform/vcl/dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/widgetset/headless.h"
#include "tests/support/temp_dir.h"

namespace scribpak {
namespace {

namespace fs = std::filesystem;

class TOpenDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless = &UseHeadlessWidgetset();
        std::ofstream(dir / "report.doc") << "x";
    }
    AnsiString In(const std::string& name) const { return AnsiString::FromUtf8((dir / name).string()); }

    HeadlessWidgetset* headless = nullptr;
    scribpak::testing::TempDir temp;
    const fs::path dir = temp.fs_path();
};

TEST_F(TOpenDialogTest, DefaultsAndOptionBits) {
    TOpenDialog dialog(Application);
    EXPECT_EQ(dialog.Options(), (TOpenOptions{ofHideReadOnly, ofEnableSizing}));
    EXPECT_EQ(dialog.FilterIndex(), 1);
    EXPECT_EQ((TOpenOptions{ofPathMustExist, ofFileMustExist}).ToInt(), 768u);
    EXPECT_EQ(TOpenOptions{ofEnableSizing}.ToInt(), 1u << 19);
    EXPECT_EQ(TOpenOptions{ofNoValidate}.ToInt(), 32u);
}

TEST_F(TOpenDialogTest, ConfirmGivesTheFullPath) {
    TOpenDialog dialog(nullptr);
    dialog.setInitialDir(AnsiString::FromUtf8(dir.string()));
    headless->ChooseFile("report.doc");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), In("report.doc"));
}

TEST_F(TOpenDialogTest, CancelLeavesTheFileNameAlone) {
    TOpenDialog dialog(nullptr);
    dialog.setFileName("old.doc");
    headless->CancelFileDialog();
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), AnsiString("old.doc"));
    EXPECT_FALSE(dialog.Execute());  // no script: cancelled
    ASSERT_EQ(headless->Events().size(), 2u);
    EXPECT_EQ(headless->Events()[0].Kind, HeadlessEventKind::FileDialog);
    EXPECT_EQ(headless->Events()[0].Text, AnsiString("old.doc"));
}

TEST_F(TOpenDialogTest, MustExistRefusesMissingNames) {
    struct Case {
        TOpenOptions options;
        std::string name;
        bool accepted;
    };
    const Case cases[] = {
        {{ofFileMustExist}, "report.doc", true},
        {{ofFileMustExist}, "missing.doc", false},
        {{ofFileMustExist}, ".", false},  // a folder is not a file
        {{ofPathMustExist}, "missing.doc", true},
        {{ofPathMustExist}, "nofolder/x.doc", false},
        {{ofFileMustExist}, "nofolder/x.doc", false},
        {{}, "nofolder/x.doc", true},
    };
    for (const Case& c : cases) {
        TOpenDialog dialog(nullptr);
        dialog.setOptions(c.options);
        headless->ChooseFile(In(c.name));
        EXPECT_EQ(dialog.Execute(), c.accepted) << c.name;
        EXPECT_EQ(dialog.FileName(), c.accepted ? In(c.name) : AnsiString()) << c.name;
    }
}

TEST_F(TOpenDialogTest, RefusedNameIsAskedAgain) {
    TOpenDialog dialog(nullptr);
    dialog.setOptions(dialog.Options() + TOpenOptions{ofPathMustExist, ofFileMustExist});
    headless->ChooseFile(In("missing.doc"));
    headless->ChooseFile(In("report.doc"));
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), In("report.doc"));
    std::vector<HeadlessEventKind> kinds;
    for (const HeadlessEvent& e : headless->Events()) kinds.push_back(e.Kind);
    EXPECT_EQ(kinds, (std::vector<HeadlessEventKind>{HeadlessEventKind::FileDialog, HeadlessEventKind::NameRefused,
                                                     HeadlessEventKind::FileDialog}));
}

TEST(MatchesMask, ThreeLetterExtensionsTakeLongerOnesThatBeginWithThem) {
    const struct {
        const char* name;
        const char* mask;
        bool matches;
    } cases[] = {
        {"report.doc", "*.doc", true},  {"report.docx", "*.doc", true},
        {"REPORT.DOCM", "*.doc", true}, {"report.dotx", "*.doc", false},
        {"report.txt", "*.doc", false}, {"report.doc.txt", "*.doc", false},
        {"report.do", "*.doc", false},  {"docx", "*.doc", false},
        {"r1.docx", "r?.doc", true},    {"a.docx", "*.docx", true},
        {"a.docxx", "*.docx", false},   {"a.dot", "*.do?", true},
        {"anything", "*.*", true},      {"a.docx", "a.doc", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesMask(AnsiString::FromAnsiBytes(c.name), AnsiString::FromAnsiBytes(c.mask)),
                  c.matches)
            << c.name << " against " << c.mask;
}

TEST_F(TOpenDialogTest, Filter) {
    TOpenDialog dialog(nullptr);
    dialog.setFilter(AnsiString(u8"Word文档(*.doc)|*.doc|Templates|*.dot;*.dotx"));
    auto entries = dialog.FilterEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Caption, AnsiString(u8"Word文档(*.doc)"));
    EXPECT_EQ(entries[1].Masks, (std::vector<AnsiString>{"*.dot", "*.dotx"}));
    EXPECT_TRUE(dialog.MatchesFilter("A.DOC"));
    EXPECT_TRUE(dialog.MatchesFilter("a.docx"));  // by the extension's first three letters
    EXPECT_FALSE(dialog.MatchesFilter("a.dotx"));
    dialog.setFilterIndex(2);
    EXPECT_TRUE(dialog.MatchesFilter("a.dotx"));
    dialog.setFilter("caption only");
    EXPECT_THROW(dialog.FilterEntries(), EInvalidOperation);
    dialog.setFilter("");
    EXPECT_TRUE(dialog.MatchesFilter("anything"));
}

TEST(ShowMessageTest, IsRecordedAndReturns) {
    HeadlessWidgetset& headless = UseHeadlessWidgetset();
    ShowMessage(AnsiString(u8"请输入正确的模板文件！"));
    ASSERT_EQ(headless.Messages().size(), 1u);
    EXPECT_EQ(headless.Messages()[0], AnsiString(u8"请输入正确的模板文件！"));
}

}  // namespace
}  // namespace scribpak
