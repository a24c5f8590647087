#include "forms/uWait.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>

#include "platform/rtl/formfile.h"
#include "platform/widgetset/headless.h"
#include "tests/forms/design_settings.h"

namespace scribpak {
namespace {

std::int64_t I(std::int64_t v) { return v; }
// A handler of that name, set (type information compares handlers by name and presence).
TMethod Handler(const AnsiString& name) { return {name, std::any(true)}; }

class TfWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless = &UseHeadlessWidgetset({1024, 768});
        while (Application->HandleMessage()) {
        }
    }
    void TearDown() override { fWait = nullptr; }

    HeadlessWidgetset* headless = nullptr;
    TComponent owner{nullptr};  // stands for the report component that makes the window
};

TEST_F(TfWaitTest, MadeWindowHoldsEveryDesignSetting) {
    const AnsiString printing(u8"正在进行打印");
    const std::vector<DesignSetting> settings = WithFonts({
        {"Name", AnsiString("fWait")},
        {"Caption", printing},
        {"BorderStyle", I(bsDialog)},
        {"BorderIcons", I(TBorderIcons{biHelp}.ToInt())},
        {"Position", I(poScreenCenter)},
        {"Left", I(281)},
        {"Top", I(155)},
        {"ClientWidth", I(359)},
        {"ClientHeight", I(133)},
        {"Color", I(clBtnFace)},
        {"OldCreateOrder", true},
        {"OnCreate", Handler("FormCreate")},
        {"PixelsPerInch", I(96)},
        {"TextHeight", I(13)},

        {"Panel1.Left", I(5)}, {"Panel1.Top", I(3)}, {"Panel1.Width", I(350)}, {"Panel1.Height", I(123)},
        {"Panel1.BevelInner", I(bvRaised)},
        {"Panel1.BevelOuter", I(bvLowered)},
        {"Panel1.Caption", AnsiString()},
        {"Panel1.TabOrder", I(0)},

        {"Label1.Left", I(50)}, {"Label1.Top", I(24)}, {"Label1.Width", I(85)}, {"Label1.Height", I(16)},
        {"Label1.Caption", printing},
        {"Label1.ParentFont", false},

        {"jd.Left", I(12)}, {"jd.Top", I(79)}, {"jd.Width", I(333)}, {"jd.Height", I(29)},
        {"jd.BackColor", I(clInfoBk)},
        {"jd.ForeColor", I(clFuchsia)},
        {"jd.Progress", I(0)},
        {"jd.MinValue", I(0)},
        {"jd.MaxValue", I(100)},
        {"jd.Kind", I(gkHorizontalBar)},
        {"jd.ShowText", true},
        {"jd.ParentFont", true},
        {"jd.Font.Height", I(-11)},  // the form's font

        {"jd2.Left", I(12)}, {"jd2.Top", I(68)}, {"jd2.Width", I(333)}, {"jd2.Height", I(12)},
        {"jd2.BackColor", I(clInfoBk)},
        {"jd2.ForeColor", I(clFuchsia)},
        {"jd2.Progress", I(0)},
        {"jd2.MaxValue", I(100)},
        {"jd2.Kind", I(gkHorizontalBar)},
        {"jd2.ShowText", true},
        {"jd2.ParentFont", false},

        {"BitBtn1.Left", I(216)}, {"BitBtn1.Top", I(8)}, {"BitBtn1.Width", I(102)}, {"BitBtn1.Height", I(49)},
        {"BitBtn1.Caption", AnsiString(u8"取消")},
        {"BitBtn1.ParentFont", false},
        {"BitBtn1.TabOrder", I(0)},
        {"BitBtn1.OnClick", Handler("BitBtn1Click")},
        {"BitBtn1.NumGlyphs", I(2)},
    }, {FontSettings("Font", -11, {}), FontSettings("Label1.Font", -13, {fsBold}),
        FontSettings("jd2.Font", -8, {}), FontSettings("BitBtn1.Font", -12, {fsBold})});
    TfWait window(&owner);
    for (const std::string& line : Mismatches(window, settings)) ADD_FAILURE() << line;
    EXPECT_FALSE(window.Visible());
    EXPECT_EQ(window.Width(), 359 + 2 * 3);        // the dialog frame
    EXPECT_EQ(window.Height(), 133 + 2 * 3 + 19);  // and the caption bar
    EXPECT_FALSE(window.HasCloseBox());
}

TEST_F(TfWaitTest, FieldsAreTheComponentsOfTheDesignInStoredOrder) {
    TfWait window(&owner);
    EXPECT_EQ(window.ComponentCount(), 5);
    EXPECT_EQ(window.Panel1, window.FindComponent("Panel1"));
    EXPECT_EQ(window.Panel1->Parent(), &window);
    ASSERT_EQ(window.Panel1->ControlCount(), 4);
    const std::vector<TControl*> stored = {window.Label1, window.jd, window.jd2, window.BitBtn1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(window.Panel1->Controls(i), stored[i]) << "control " << i;
        EXPECT_EQ(stored[i]->Owner(), &window);
    }
    EXPECT_EQ(window.jd->Name(), AnsiString("jd"));
    EXPECT_EQ(window.jd2->Name(), AnsiString("jd2"));
    // The thin field gauge's last row is the record gauge's first.
    EXPECT_EQ(window.jd2->Top() + window.jd2->Height() - 1, window.jd->Top());
}

TEST_F(TfWaitTest, CreationEventRanWhileConstructing) {
    TfWait window(&owner);
    EXPECT_FALSE(window.cancelled);
    EXPECT_EQ(window.jd->Progress(), 0);
    EXPECT_EQ(window.jd2->Progress(), 0);
    // The event is the published FormCreate, bound to this window.
    window.cancelled = true;
    window.DoCreate();
    EXPECT_FALSE(window.cancelled);
}

TEST_F(TfWaitTest, CancelClickThroughTheQueueSetsTheFlagAndKeepsTheWindow) {
    TfWait window(&owner);
    window.Show();
    window.Update();
    for (int press = 1; press <= 2; ++press) {
        headless->ClickOnPass(1, "fWait.BitBtn1");
        Application->ProcessMessages();
        EXPECT_TRUE(window.cancelled) << "press " << press;
        EXPECT_EQ(headless->VisibleForm("fWait"), &window) << "press " << press;
    }
    EXPECT_EQ(window.jd->Progress(), 0);
    EXPECT_EQ(window.BitBtn1->Caption(), AnsiString(u8"取消"));
}

TEST_F(TfWaitTest, WindowOpensCentredWhateverItsStoredPosition) {
    for (TScreenSize screen : {TScreenSize{1024, 768}, TScreenSize{800, 600}, TScreenSize{1920, 1080}}) {
        UseHeadlessWidgetset(screen);
        TfWait window(&owner);
        window.Show();
        EXPECT_EQ(window.Left(), (screen.Width - 365) / 2) << screen.Width;
        EXPECT_EQ(window.Top(), (screen.Height - 158) / 2) << screen.Height;
    }
}

TEST_F(TfWaitTest, ScreenShowsTheDesignedWindow) {
    TfWait window(&owner);
    window.Show();
    window.Update();
    std::vector<ScreenForm> paints = headless->Paints("fWait");
    ASSERT_EQ(paints.size(), 1u);
    const ScreenForm& shown = paints[0];
    EXPECT_EQ(shown.Caption, AnsiString(u8"正在进行打印"));
    EXPECT_FALSE(shown.Modal);
    EXPECT_EQ(shown.Left, (1024 - 365) / 2);
    struct Expected {
        AnsiString name;
        AnsiString className;
        const char8_t* caption;
        int left, top, width, height, depth, percent;
    };
    const Expected expected[] = {
        {"Panel1", "TPanel", u8"", 5, 3, 350, 123, 0, -1},
        {"Label1", "TLabel", u8"正在进行打印", 50, 24, 85, 16, 1, -1},
        {"jd", "TGauge", u8"", 12, 79, 333, 29, 1, 0},
        {"jd2", "TGauge", u8"", 12, 68, 333, 12, 1, 0},
        {"BitBtn1", "TBitBtn", u8"取消", 216, 8, 102, 49, 1, -1},
    };
    ASSERT_EQ(shown.Controls.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ScreenControl& c = shown.Controls[i];
        const Expected& e = expected[i];
        EXPECT_EQ(c.Name, e.name);
        EXPECT_EQ(c.ClassName, e.className) << e.name.c_str();
        EXPECT_EQ(c.Caption, AnsiString(std::u8string_view(e.caption))) << e.name.c_str();
        EXPECT_EQ((std::array{c.Left, c.Top, c.Width, c.Height}),
                  (std::array{e.left, e.top, e.width, e.height}))
            << e.name.c_str();
        EXPECT_EQ(c.Depth, e.depth) << e.name.c_str();
        EXPECT_EQ(c.Percent, e.percent) << e.name.c_str();
        EXPECT_TRUE(c.Visible && c.Enabled) << e.name.c_str();
    }
    EXPECT_EQ(shown.Find("jd")->Text, AnsiString("0%"));
    EXPECT_EQ(shown.Find("jd2")->Text, AnsiString("0%"));

    // The gauges as the fill drives them: record 3 of 10, field 4 of 4.
    window.jd->setMaxValue(10);
    window.jd->setProgress(3);
    window.jd2->setMaxValue(4);
    window.jd2->setProgress(4);
    Application->ProcessMessages();
    paints = headless->Paints("fWait");
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[1].Find("jd")->Text, AnsiString("30%"));
    EXPECT_EQ(paints[1].Find("jd2")->Text, AnsiString("100%"));
}

TEST_F(TfWaitTest, GlyphHoldsANormalAndADisabledImage) {
    TfWait window(&owner);
    const TBitmap& glyph = *window.BitBtn1->Glyph();
    ASSERT_EQ(glyph.Width(), 32);
    ASSERT_EQ(glyph.Height(), 16);
    EXPECT_EQ(glyph.PixelFormat(), pf4bit);
    EXPECT_EQ(glyph.Palette().size(), 16u);
    EXPECT_EQ(glyph.Pixel(0, 15), clOlive);
    EXPECT_EQ(glyph.TransparentColor(), clOlive);

    // The colours used in a quarter of one image (x0, y0: its top-left corner, 8 by 8).
    auto coloursIn = [&](int x0, int y0, int side) {
        std::set<TColor> colours;
        for (int y = y0; y < y0 + side; ++y)
            for (int x = x0; x < x0 + side; ++x) colours.insert(glyph.Pixel(x, y));
        return colours;
    };
    std::set<TColor> normal = coloursIn(0, 0, 16);
    EXPECT_EQ(normal, (std::set<TColor>{clOlive, clWhite, clBlack, clBlue, clGray}));
    EXPECT_TRUE(coloursIn(8, 0, 8).count(clBlack)) << "lines on the sheet, upper right";
    EXPECT_TRUE(coloursIn(8, 0, 8).count(clWhite)) << "the sheet, upper right";
    EXPECT_TRUE(coloursIn(0, 8, 8).count(clBlue)) << "the stroke, lower left";
    EXPECT_FALSE(coloursIn(8, 0, 8).count(clBlue));

    std::set<TColor> disabled = coloursIn(16, 0, 16);
    for (TColor c : disabled)
        EXPECT_TRUE(c == clOlive || c == clGray || c == clWhite || c == clSilver) << std::hex << c;
    EXPECT_TRUE(disabled.count(clGray) && disabled.count(clWhite));

    int differing = 0, sameShape = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            differing += glyph.Pixel(x, y) != glyph.Pixel(x + 16, y);
            sameShape += (glyph.Pixel(x, y) == clOlive) == (glyph.Pixel(x + 16, y) == clOlive);
        }
    EXPECT_GT(differing, 0);
    EXPECT_EQ(sameShape, 256) << "the disabled image is the same drawing";
}

TEST_F(TfWaitTest, TrackedReferenceOutlivesTheWindow) {
    EXPECT_FALSE(fWait.Assigned());
    fWait = new TfWait(&owner);
    fWait->Show();
    EXPECT_TRUE(fWait.IsAlive());
    fWait->Hide();
    fWait->Free();
    EXPECT_TRUE(fWait.Assigned());
    EXPECT_FALSE(fWait.IsAlive());
    EXPECT_THROW((void)fWait->cancelled, EInvalidOperation);
    EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST_F(TfWaitTest, SecondWindowLeavesTheFirstAliveAndTakesTheReference) {
    auto* first = new TfWait(&owner);
    fWait = first;
    first->Show();
    fWait = new TfWait(&owner);
    fWait->Show();
    EXPECT_NE(fWait.Get(), first);
    EXPECT_EQ(owner.ComponentCount(), 2);
    EXPECT_EQ(first->Name(), AnsiString("fWait"));
    EXPECT_EQ(fWait->Name(), AnsiString("fWait_1"));
    EXPECT_EQ(headless->Screen().size(), 2u);
    // Each window is bound to its own controls.
    EXPECT_EQ(fWait->BitBtn1->Owner(), fWait.Get());
    EXPECT_EQ(first->BitBtn1->Owner(), first);
    // A click reaches the latest window.
    headless->ClickOnPass(1, "BitBtn1");
    Application->ProcessMessages();
    EXPECT_TRUE(fWait->cancelled);
    EXPECT_FALSE(first->cancelled);
}

TEST_F(TfWaitTest, OwnerFreesTheWindowsStillAlive) {
    auto maker = std::make_unique<TComponent>(nullptr);
    fWait = new TfWait(maker.get());
    fWait->Show();
    maker.reset();
    EXPECT_FALSE(fWait.IsAlive());
    EXPECT_TRUE(headless->Screen().empty());
}

TEST_F(TfWaitTest, FormFilesCanNameTheWindowAndItsControls) {
    for (const char* name : {"TfWait", "TPanel", "TLabel", "TGauge", "TBitBtn"})
        EXPECT_NE(GetClass(name), nullptr) << name;
    EXPECT_EQ(GetClass("TfWait"), &TfWait::ClassInfo());
    std::unique_ptr<TComponent> read(ReadComponentText("object Other: TfWait\n  Tag = 7\nend\n", &owner));
    auto* window = dynamic_cast<TfWait*>(read.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Name(), AnsiString("Other"));
    EXPECT_EQ(window->Tag(), 7);
    EXPECT_EQ(window->ClientWidth(), 359);
    EXPECT_NE(window->BitBtn1, nullptr);
}

}  // namespace
}  // namespace scribpak
