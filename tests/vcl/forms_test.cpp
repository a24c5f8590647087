/*
 * Follows a form through its life: sizing, placing, showing, painting, running modally, closing
 * and being destroyed, on a headless screen of 1024 by 768. Answers for a modal form are queued
 * before ShowModal, which takes them and returns the form's modal result. Paints are recorded
 * under the form's name, so forms whose paints are inspected are given one. The fixture empties
 * the shared Application queue first, since showing a form posts a paint message.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/vcl/buttons.h"
#include "platform/vcl/stdctrls.h"
#include "platform/widgetset/headless.h"

namespace scribpak {
namespace {

class TFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless = &UseHeadlessWidgetset({1024, 768});
        while (Application->HandleMessage()) {
        }
    }
    HeadlessWidgetset* headless = nullptr;
};

// A dialog with an OK button (modal result mrOk) and a plain button.
struct Dialog {
    // The tests pass a null owner, which leaves the unique_ptr as the one owner of the form. The
    // form owns both buttons, so the raw pointers hold as long as it lives.
    explicit Dialog(TComponent* owner) : form(new TForm(owner)) {
        form->setName("Dialog1");
        form->setBorderStyle(bsDialog);
        ok = new TButton(form.get());
        ok->setName("OKButton");
        ok->setParent(form.get());
        ok->setModalResult(mrOk);
        plain = new TButton(form.get());
        plain->setName("Plain");
        plain->setParent(form.get());
    }
    std::unique_ptr<TForm> form;
    TButton* ok;
    TButton* plain;
};

TEST_F(TFormTest, ClientSizeExcludesTheFrame) {
    TForm form(nullptr);
    form.setBorderStyle(bsDialog);
    form.setClientWidth(359);
    form.setClientHeight(133);
    // The dialog frame adds 6 to the width and 6 + 19 to the height, giving 365 by 158 outside for
    // a client area of 359 by 133.
    EXPECT_EQ(form.Width(), 359 + 6);
    EXPECT_EQ(form.Height(), 133 + 6 + 19);
    // Changing the border keeps the client size and recomputes the outer one, which now equals it.
    form.setBorderStyle(bsNone);
    EXPECT_EQ(form.ClientWidth(), 359);
    EXPECT_EQ(form.Width(), 359);
}

TEST_F(TFormTest, ScreenCenterCentresWhenShown) {
    TForm form(nullptr);
    form.setBorderStyle(bsDialog);
    form.SetBounds(281, 155, 365, 158);
    form.setPosition(poScreenCenter);
    // setPosition moves nothing yet; the place is computed on Show from the screen size at that
    // time.
    EXPECT_EQ(form.Left(), 281);
    form.Show();
    // Whole-number division: 659 / 2 gives 329, and the top is 610 / 2 = 305.
    EXPECT_EQ(form.Left(), (1024 - 365) / 2);
    EXPECT_EQ(form.Top(), (768 - 158) / 2);

    // With the default position, Show keeps the designed place.
    TForm designed(nullptr);
    designed.SetBounds(281, 155, 365, 158);
    designed.Show();
    EXPECT_EQ(designed.Left(), 281);
    EXPECT_EQ(designed.Top(), 155);
}

TEST_F(TFormTest, ShowPaintsOnUpdateOrOnTheNextPass) {
    TForm form(nullptr);
    form.setName("F");
    form.Show();
    // Show posts a paint message but does not paint. Update paints at once without waiting for the
    // queue.
    EXPECT_TRUE(headless->Paints("F").empty());
    form.Update();
    EXPECT_EQ(headless->Paints("F").size(), 1u);
    Application->ProcessMessages();  // the queued paint finds nothing left to paint
    EXPECT_EQ(headless->Paints("F").size(), 1u);
    form.setCaption("changed");
    Application->ProcessMessages();
    ASSERT_EQ(headless->Paints("F").size(), 2u);
    EXPECT_EQ(headless->Paints("F")[1].Caption, AnsiString("changed"));
}

TEST_F(TFormTest, ShowModalEndsWithTheClickedButtonsResult) {
    Dialog d(nullptr);
    headless->ClickInNextModal("OKButton");
    EXPECT_EQ(d.form->ShowModal(), mrOk);
    EXPECT_FALSE(d.form->Visible());
    EXPECT_FALSE(d.form->Modal());
}

TEST_F(TFormTest, ButtonWithoutModalResultLeavesTheFormOpen) {
    Dialog d(nullptr);
    int clicks = 0;
    d.plain->setOnClick([&](TObject*) { ++clicks; });
    headless->ClickInNextModal("Plain");
    // The click on Plain leaves the form open, so a second answer is needed to end it. mrAbort
    // differs from the mrOk that an unscripted showing returns, which proves this answer was used.
    headless->CloseNextModal(mrAbort);
    EXPECT_EQ(d.form->ShowModal(), mrAbort);
    EXPECT_EQ(clicks, 1);
}

TEST_F(TFormTest, CloseBoxEndsAModalFormWithCancel) {
    Dialog d(nullptr);
    headless->CloseNextModalByCloseBox();
    EXPECT_EQ(d.form->ShowModal(), mrCancel);
}

TEST_F(TFormTest, CloseBoxOfAFormWithoutOneIsRefused) {
    Dialog d(nullptr);
    // Leaves the help icon alone, so the form has no close box to press.
    d.form->setBorderIcons({biHelp});
    headless->CloseNextModalByCloseBox();
    EXPECT_THROW(d.form->ShowModal(), EInvalidOperation);
    // The form must be taken down even when ShowModal ends with an exception.
    EXPECT_FALSE(d.form->Visible());
}

TEST_F(TFormTest, ShowModalWithoutScriptReturnsOk) {
    Dialog d(nullptr);
    EXPECT_EQ(d.form->ShowModal(), mrOk);
    EXPECT_EQ(d.form->ShowModal(), mrOk);  // each showing starts again from mrNone
}

TEST_F(TFormTest, ShowModalOfAVisibleFormFails) {
    Dialog d(nullptr);
    d.form->Show();
    EXPECT_THROW(d.form->ShowModal(), EInvalidOperation);
}

TEST_F(TFormTest, CloseHidesAModelessForm) {
    TForm form(nullptr);
    form.Show();
    form.Close();
    EXPECT_FALSE(form.Visible());
    // Close on a modeless form hides it and sets no modal result, unlike the close box of a modal
    // form above.
    EXPECT_EQ(form.ModalResult(), mrNone);
}

// A form whose design sets OnCreate, as a form file does; with OldCreateOrder the event runs
// when the design has been read.
class TCreatedForm : public TForm {
public:
    explicit TCreatedForm(TComponent* owner, bool oldCreateOrder) : TForm(owner) {
        setOldCreateOrder(oldCreateOrder);
        setOnCreate([this](TObject*) { created = true; });
        // Stands for the end of reading a design. It has to follow both setters, because it looks
        // at the order flag and the handler they set.
        Loaded();
    }
    // Initialised after the TForm base but before the constructor body, so the event raised in
    // that body is not overwritten.
    bool created = false;
};

TEST_F(TFormTest, OnCreateRunsInConstructionWithOldCreateOrder) {
    EXPECT_TRUE(TCreatedForm(nullptr, true).created);
    EXPECT_FALSE(TCreatedForm(nullptr, false).created);
}

TEST_F(TFormTest, DestroyingAVisibleFormTakesItOffTheScreen) {
    auto form = std::make_unique<TForm>(nullptr);
    form->setName("Gone");
    form->Show();
    ASSERT_EQ(headless->Screen().size(), 1u);
    // The paint message posted by Show is still queued here and outlives the form.
    form.reset();
    EXPECT_TRUE(headless->Screen().empty());
    Application->ProcessMessages();  // its queued paint finds no form
}

}  // namespace
}  // namespace scribpak
