/*
 * Checks the about box on a headless widgetset, without a real screen. The fixture installs a
 * fresh 1024 by 768 screen before each test. Tests then make the box and compare it with its
 * design table, or queue a user action, show the box modally, and look at the result, the recorded
 * paints and the events.
 */
#include "forms/uAbout.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "platform/widgetset/headless.h"
#include "tests/forms/design_settings.h"

namespace scribpak {
namespace {

// Turns enum, colour and size constants into int64, the alternative in which the table holds
// ordinal values.
std::int64_t I(std::int64_t v) { return v; }

class TAboutBoxTest : public ::testing::Test {
protected:
    // Application outlives a single test, so messages still waiting are handled here, before the
    // test body runs.
    void SetUp() override {
        headless = &UseHeadlessWidgetset({1024, 768});
        while (Application->HandleMessage()) {
        }
    }

    // The steps of a showing: made with the application as owner, shown modally, freed.
    TModalResult ShowOnce() {
        // Application is the owner, yet the unique_ptr frees the box on return, after ShowModal
        // has given its result.
        std::unique_ptr<TAboutBox> box(new TAboutBox(Application));
        return box->ShowModal();
    }

    HeadlessWidgetset* headless = nullptr;
};

TEST_F(TAboutBoxTest, MadeBoxHoldsEveryDesignSetting) {
    const std::vector<DesignSetting> settings = WithFonts({
        {"Name", AnsiString("AboutBox")},
        {"Caption", AnsiString("Scribix ")},
        {"BorderStyle", I(bsDialog)},
        {"Position", I(poScreenCenter)},
        {"ClientWidth", I(298)},
        {"ClientHeight", I(129)},
        {"Left", I(226)},
        {"Top", I(133)},
        {"Color", I(clBtnFace)},
        {"PixelsPerInch", I(96)},
        {"TextHeight", I(13)},

        {"Panel1.Left", I(8)}, {"Panel1.Top", I(8)}, {"Panel1.Width", I(281)}, {"Panel1.Height", I(65)},
        {"Panel1.BevelInner", I(bvRaised)},
        {"Panel1.BevelOuter", I(bvLowered)},
        {"Panel1.Caption", AnsiString("Scribix")},
        {"Panel1.ParentColor", true},
        {"Panel1.Color", I(clBtnFace)},  // the form's
        {"Panel1.ParentFont", false},
        {"Panel1.TabOrder", I(0)},

        {"OKButton.Left", I(119)}, {"OKButton.Top", I(92)}, {"OKButton.Width", I(75)}, {"OKButton.Height", I(25)},
        {"OKButton.Caption", AnsiString(u8"确定")},
        {"OKButton.Default", true},
        {"OKButton.ModalResult", I(mrOk)},
        {"OKButton.TabOrder", I(1)},
    }, {FontSettings("Font", -11, {}), FontSettings("Panel1.Font", -27, {fsBold})});
    TAboutBox box(Application);
    // Reports each wrong setting as a failure of its own, so one run shows them all.
    for (const std::string& line : Mismatches(box, settings)) ADD_FAILURE() << line;
    // Just the panel and the button: a further component on the form would fail here.
    EXPECT_EQ(box.ComponentCount(), 2);
    EXPECT_EQ(box.Panel1, box.FindComponent("Panel1"));
    EXPECT_EQ(box.OKButton, box.FindComponent("OKButton"));
    EXPECT_EQ(box.OKButton->Parent(), &box);
    EXPECT_FALSE(box.Visible());
    EXPECT_TRUE(box.HasCloseBox());
}

TEST_F(TAboutBoxTest, ScreenShowsTheCentredModalBox) {
    ShowOnce();
    std::vector<ScreenForm> paints = headless->Paints("AboutBox");
    ASSERT_EQ(paints.size(), 1u);
    const ScreenForm& shown = paints[0];
    EXPECT_EQ(shown.Caption, AnsiString("Scribix "));
    EXPECT_TRUE(shown.Modal);
    // The outer size is 304 by 154, against a client area of 298 by 129, so the box lands at 360,
    // 307 rather than at its design position 226, 133.
    EXPECT_EQ(shown.Left, (1024 - 304) / 2);
    EXPECT_EQ(shown.Top, (768 - 154) / 2);
    ASSERT_EQ(shown.Controls.size(), 2u);
    EXPECT_EQ(shown.Controls[0].Name, AnsiString("Panel1"));
    EXPECT_EQ(shown.Controls[0].Caption, AnsiString("Scribix"));
    EXPECT_EQ(shown.Controls[1].Name, AnsiString("OKButton"));
    EXPECT_EQ(shown.Controls[1].Caption, AnsiString(u8"确定"));
    // Positions of controls are relative to the form, so centring the box leaves them at their
    // design values.
    EXPECT_EQ((std::array{shown.Controls[1].Left, shown.Controls[1].Top}), (std::array{119, 92}));
}

TEST_F(TAboutBoxTest, OkButtonAndCloseBoxBothCloseTheBox) {
    TAboutBox box(Application);
    // The click is queued beforehand because ShowModal does not return until the box closes.
    headless->ClickInNextModal("OKButton");
    EXPECT_EQ(box.ShowModal(), mrOk);
    EXPECT_FALSE(box.Visible());
    headless->CloseNextModalByCloseBox();
    // The same box is shown again, so this also proves that mrOk from the first showing does not
    // linger.
    EXPECT_EQ(box.ShowModal(), mrCancel);
    EXPECT_FALSE(box.Visible());
    EXPECT_TRUE(headless->Screen().empty());
    EXPECT_EQ(box.Caption(), AnsiString("Scribix "));
}

TEST_F(TAboutBoxTest, ShowingsLeaveNoInstanceAndNoGlobal) {
    // Taken as a baseline, since the application may own other components already.
    const int owned = Application->ComponentCount();
    headless->ClickInNextModal("OKButton");
    // Both actions are queued up front and used one per showing, in order: the click ends the
    // first, the close box the second.
    headless->CloseNextModalByCloseBox();
    EXPECT_EQ(ShowOnce(), mrOk);
    EXPECT_EQ(ShowOnce(), mrCancel);
    EXPECT_EQ(Application->ComponentCount(), owned);
    // The box is shown through a local pointer, and the global variable must stay unset
    // throughout.
    EXPECT_EQ(AboutBox, nullptr);
    int modals = 0;
    for (const HeadlessEvent& e : headless->Events())
        modals += e.Kind == HeadlessEventKind::Modal && e.Form == "AboutBox";
    // One modal event per showing; the log must therefore hold nothing from earlier tests.
    EXPECT_EQ(modals, 2);
    EXPECT_TRUE(headless->Screen().empty());
}

TEST_F(TAboutBoxTest, FormFilesCanNameTheBoxAndItsControls) {
    // Looking up the name must give the very same class record, hence the comparison of addresses.
    EXPECT_EQ(GetClass("TAboutBox"), &TAboutBox::ClassInfo());
    EXPECT_NE(GetClass("TPanel"), nullptr);
    EXPECT_NE(GetClass("TButton"), nullptr);
}

}  // namespace
}  // namespace scribpak
