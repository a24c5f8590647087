/*
 * Checks how controls behave inside a form: inheriting font and colour from the parent,
 * destruction through the container, tab order, button clicks, and saving a design as text and
 * reading it back. Two relations run side by side here. The owner passed to the constructor keeps
 * the component list, while setParent places a control in the visual tree and drives inheritance.
 * Most controls are created with new and owned by a form on the stack, which frees them.
 */
#include <gtest/gtest.h>

#include "platform/rtl/formfile.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/gauges.h"
#include "platform/widgetset/headless.h"

namespace scribpak {
namespace {

class TControlTest : public ::testing::Test {
protected:
    void SetUp() override { UseHeadlessWidgetset(); }
};

TEST_F(TControlTest, ParentFontAndColourFollowTheParentUntilSet) {
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->setParent(&form);
    auto* label = new TLabel(&form);
    label->setParent(panel);
    // The label's parent is the panel, not the form, so the new height has to pass through two
    // levels to reach it.
    form.Font()->setHeight(-20);
    EXPECT_EQ(panel->Font()->Height(), -20);
    EXPECT_EQ(label->Font()->Height(), -20);
    EXPECT_TRUE(label->ParentFont());

    // Setting one attribute cuts the whole font loose from the parent. The label keeps the height
    // of -20 it had inherited, and the later change to -9 stops at the panel.
    label->Font()->setStyle({fsBold});
    EXPECT_FALSE(label->ParentFont());
    form.Font()->setHeight(-9);
    EXPECT_EQ(label->Font()->Height(), -20);
    EXPECT_EQ(panel->Font()->Height(), -9);

    EXPECT_TRUE(label->ParentColor());
    panel->setColor(clInfoBk);
    EXPECT_EQ(label->Color(), clInfoBk);
    label->setColor(clWhite);
    EXPECT_FALSE(label->ParentColor());
    // Turning the flag back on takes the parent's present colour at once, replacing the white set
    // above.
    label->setParentColor(true);
    EXPECT_EQ(label->Color(), clInfoBk);
}

TEST_F(TControlTest, ContainerDestroysTheControlsInsideIt) {
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->setParent(&form);
    Tracked<TButton> button = new TButton(&form);
    button->setParent(panel);
    EXPECT_EQ(panel->ControlCount(), 1);
    // The form owns the button, but its parent is the panel, so deleting the panel deletes the
    // button too. Both must also leave the form's component list, or the form would later free
    // them a second time.
    delete panel;
    EXPECT_FALSE(button.IsAlive());
    EXPECT_EQ(form.ControlCount(), 0);
    EXPECT_EQ(form.ComponentCount(), 0);
}

TEST_F(TControlTest, ParentCycleIsRefused) {
    TPanel outer(nullptr), inner(nullptr);
    inner.setParent(&outer);
    // inner already sits in outer, so this call would make each the other's ancestor, and a walk
    // up the parents would not end.
    EXPECT_THROW(outer.setParent(&inner), EInvalidOperation);
    // The refused call left inner where it was. Taking it out empties outer before the two stack
    // objects are destroyed.
    inner.setParent(nullptr);
    EXPECT_EQ(outer.ControlCount(), 0);
}

TEST_F(TControlTest, TabOrderFollowsInsertion) {
    TForm form(nullptr);
    auto* a = new TButton(&form);
    a->setParent(&form);
    auto* label = new TLabel(&form);
    label->setParent(&form);
    auto* b = new TButton(&form);
    b->setParent(&form);
    EXPECT_EQ(a->TabOrder(), 0);
    // The label between the buttons takes no tab position, so the second button gets 1 and not 2.
    EXPECT_EQ(b->TabOrder(), 1);
}

TEST_F(TControlTest, ButtonClickSetsTheFormsModalResultThenRunsOnClick) {
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->setParent(&form);
    auto* button = new TBitBtn(&form);
    button->setParent(panel);
    button->setModalResult(mrCancel);
    // Starts at a value different from mrCancel, so the check fails both when the handler does not
    // run and when it runs before the form's result is set.
    TModalResult seen = -1;
    button->setOnClick([&](TObject*) { seen = form.ModalResult(); });
    button->Click();
    EXPECT_EQ(seen, mrCancel);
    EXPECT_THROW(button->setNumGlyphs(5), EInvalidOperation);
}

// A designed form written to a form file and read back keeps its settings.
TEST_F(TControlTest, DesignRoundTripsThroughAFormFile) {
    // Reading creates components from the class names in the text, so the classes have to be
    // registered first.
    for (const TClassInfo* cls : {&TForm::ClassInfo(), &TPanel::ClassInfo(), &TLabel::ClassInfo(),
                                  &TGauge::ClassInfo(), &TBitBtn::ClassInfo()})
        RegisterClass(*cls);
    TForm form(nullptr);
    form.setName("fWait");
    form.setBorderStyle(bsDialog);
    form.setBorderIcons({biHelp});
    form.setPosition(poScreenCenter);
    form.setClientWidth(359);
    form.setClientHeight(133);
    auto* panel = new TPanel(&form);
    panel->setName("Panel1");
    panel->setParent(&form);
    panel->SetBounds(5, 3, 350, 123);
    panel->setBevelInner(bvRaised);
    panel->setBevelOuter(bvLowered);
    auto* gauge = new TGauge(&form);
    gauge->setName("jd2");
    gauge->setParent(panel);
    gauge->setBackColor(clInfoBk);
    gauge->setForeColor(clFuchsia);
    gauge->Font()->setHeight(-8);
    auto* button = new TBitBtn(&form);
    button->setName("BitBtn1");
    button->setParent(panel);
    button->Glyph()->SetSize(32, 16, pf4bit);
    // The bottom left pixel of the 16 rows is the one that decides the glyph's transparent colour,
    // checked after reading.
    button->Glyph()->setPixel(0, 15, clOlive);
    button->setNumGlyphs(2);

    std::string text = WriteComponentText(form);
    TForm read(nullptr);
    ReadComponentTextInto(text, read);
    EXPECT_EQ(read.BorderStyle(), bsDialog);
    EXPECT_EQ(read.BorderIcons(), TBorderIcons{biHelp});
    EXPECT_EQ(read.Position(), poScreenCenter);
    EXPECT_EQ(read.ClientWidth(), 359);
    EXPECT_EQ(read.ClientHeight(), 133);
    // The cast gives null when the name is not found and also when the component has another
    // class.
    auto* readPanel = dynamic_cast<TPanel*>(read.FindComponent("Panel1"));
    ASSERT_NE(readPanel, nullptr);
    EXPECT_EQ(readPanel->Parent(), &read);
    EXPECT_EQ(readPanel->Width(), 350);
    EXPECT_EQ(readPanel->BevelInner(), bvRaised);
    auto* readGauge = dynamic_cast<TGauge*>(read.FindComponent("jd2"));
    ASSERT_NE(readGauge, nullptr);
    EXPECT_EQ(readGauge->Parent(), readPanel);
    EXPECT_EQ(readGauge->BackColor(), clInfoBk);
    EXPECT_EQ(readGauge->Font()->Height(), -8);
    // The gauge's own height of -8 must come back as a font of its own, or the parent's font would
    // replace it.
    EXPECT_FALSE(readGauge->ParentFont());
    auto* readButton = dynamic_cast<TBitBtn*>(read.FindComponent("BitBtn1"));
    ASSERT_NE(readButton, nullptr);
    EXPECT_EQ(readButton->NumGlyphs(), 2);
    EXPECT_EQ(readButton->Glyph()->TransparentColor(), clOlive);
    EXPECT_EQ(readButton->Glyph()->PixelFormat(), pf4bit);
}

}  // namespace
}  // namespace scribpak
