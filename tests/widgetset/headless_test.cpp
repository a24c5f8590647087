/*
 * Tests the headless widgetset itself: scripted clicks and modal answers go in, and recorded
 * events, paints and screen snapshots come out. Clicks are tied to a coming message pass of
 * Application, while modal answers wait in a queue for ShowModal. Nearly all tests use a small
 * progress window or a bare form, and drive it through Show, Update and ProcessMessages. The
 * fixture picks an 800 by 600 screen and drains messages left by earlier tests, because a leftover
 * one could act on a form that is gone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/vcl/buttons.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/gauges.h"
#include "platform/widgetset/headless.h"

namespace scribpak {
namespace {

// A small progress window: a panel holding a gauge and a cancel button.
struct ProgressWindow {
    ProgressWindow() : form(std::make_unique<TForm>(nullptr)) {
        form->setName("fWait");
        form->setCaption("Working");
        form->setBorderIcons({biHelp});
        form->setBorderStyle(bsDialog);
        auto* panel = new TPanel(form.get());
        panel->setName("Panel1");
        panel->setParent(form.get());
        gauge = new TGauge(form.get());
        gauge->setName("jd");
        gauge->setParent(panel);
        button = new TBitBtn(form.get());
        button->setName("BitBtn1");
        button->setCaption("Cancel");
        button->setParent(panel);
        // Captures this, so a ProgressWindow must stay at its address while the button can still
        // be clicked.
        button->setOnClick([this](TObject*) { cancelled = true; });
    }
    // Owns the window. The panel, gauge and button belong to the form and go with it, which makes
    // the two pointers below dangle once it is reset.
    std::unique_ptr<TForm> form;
    TGauge* gauge;
    TBitBtn* button;
    bool cancelled = false;
};

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless = &UseHeadlessWidgetset({800, 600});
        while (Application->HandleMessage()) {
        }
    }
    HeadlessWidgetset* headless = nullptr;
};

TEST_F(HeadlessTest, ScriptedClickIsHandledByTheKthPass) {
    ProgressWindow w;
    w.form->Show();
    // Passes are counted from this call, so the two passes before the EXPECT_FALSE must leave the
    // button alone and the third clicks it.
    headless->ClickOnPass(3, "BitBtn1");
    Application->ProcessMessages();
    Application->ProcessMessages();
    EXPECT_FALSE(w.cancelled);
    Application->ProcessMessages();
    EXPECT_TRUE(w.cancelled);
    EXPECT_TRUE(w.form->Visible());
}

TEST_F(HeadlessTest, ClickByFormAndControlName) {
    ProgressWindow w;
    w.form->Show();
    // A name with a dot picks the form first, then the control on it.
    headless->ClickOnPass(1, "fWait.BitBtn1");
    Application->ProcessMessages();
    EXPECT_TRUE(w.cancelled);
}

TEST_F(HeadlessTest, ClickOnAControlThatCannotBeClickedIsRecordedAsMissed) {
    ProgressWindow w;
    headless->ClickOnPass(1, "BitBtn1");  // the form is not shown
    Application->ProcessMessages();
    w.form->Show();
    w.button->setEnabled(false);
    headless->ClickOnPass(1, "BitBtn1");
    Application->ProcessMessages();
    EXPECT_FALSE(w.cancelled);
    int missed = 0;
    // The comparison yields 0 or 1, so the sum counts the missed clicks: one for the hidden form
    // and one for the disabled button.
    for (const HeadlessEvent& e : headless->Events()) missed += e.Kind == HeadlessEventKind::ClickMissed;
    EXPECT_EQ(missed, 2);
}

TEST_F(HeadlessTest, ClickOnAFormFreedBeforeThePassDoesNothing) {
    auto w = std::make_unique<ProgressWindow>();
    w->form->Show();
    headless->ClickOnPass(1, "BitBtn1");
    // This first round proves that the click works, so the second round differs from it just in
    // freeing the window.
    Application->ProcessMessages();  // click posted and handled
    EXPECT_TRUE(w->cancelled);
    w->cancelled = false;
    headless->ClickOnPass(1, "BitBtn1");
    // Posted before the pass starts, so it stands ahead of the click in the queue. The click must
    // then notice that its form is gone instead of calling a freed button.
    Application->PostMessage([&] { w.reset(); });  // frees the form before the click is handled
    Application->ProcessMessages();
    // Handles whatever the previous pass left behind, so that a late click would also show up
    // here.
    Application->ProcessMessages();
    EXPECT_EQ(w, nullptr);
}

TEST_F(HeadlessTest, ScreenShowsVisibleFormsAndTheirControls) {
    ProgressWindow w;
    w.form->setPosition(poScreenCenter);
    w.form->setClientWidth(359);
    w.form->setClientHeight(133);
    w.form->Show();
    w.gauge->setMaxValue(10);
    w.gauge->setProgress(3);
    auto screen = headless->Screen();
    ASSERT_EQ(screen.size(), 1u);
    const ScreenForm& f = screen[0];
    EXPECT_EQ(f.Name, AnsiString("fWait"));
    EXPECT_EQ(f.Caption, AnsiString("Working"));
    // The outer size counts: 359 + 6 = 365 wide and 133 + 25 = 158 high, which puts the form at
    // 217, 221.
    EXPECT_EQ(f.Left, (800 - 365) / 2);
    EXPECT_EQ(f.Top, (600 - 158) / 2);
    // The controls come as one flat list, a container ahead of what it holds, with Depth giving
    // the nesting: Panel1 at 0, the gauge and the button at 1.
    ASSERT_EQ(f.Controls.size(), 3u);
    EXPECT_EQ(f.Controls[0].Name, AnsiString("Panel1"));
    EXPECT_EQ(f.Controls[0].Depth, 0);
    EXPECT_EQ(f.Controls[1].Depth, 1);
    EXPECT_EQ(f.Find("jd")->Percent, 30);
    EXPECT_EQ(f.Find("BitBtn1")->Caption, AnsiString("Cancel"));
    // Find ignores case, and a control that is not a gauge reports -1 as its percentage.
    EXPECT_EQ(f.Find("bitbtn1")->Percent, -1);
    EXPECT_EQ(headless->VisibleForm("fWait"), w.form.get());
    w.form->Hide();
    EXPECT_TRUE(headless->Screen().empty());
    EXPECT_EQ(headless->VisibleForm("fWait"), nullptr);
}

TEST_F(HeadlessTest, RecordsShowPaintAndHideInOrder) {
    ProgressWindow w;
    w.form->Show();
    // Paints at once, so the paint posted by Show has nothing left to do. The second paint comes
    // from the new progress.
    w.form->Update();
    w.gauge->setProgress(50);
    Application->ProcessMessages();
    w.form->Hide();
    std::vector<HeadlessEventKind> kinds;
    for (const HeadlessEvent& e : headless->Events()) kinds.push_back(e.Kind);
    EXPECT_EQ(kinds, (std::vector<HeadlessEventKind>{HeadlessEventKind::Show, HeadlessEventKind::Paint,
                                                     HeadlessEventKind::Paint, HeadlessEventKind::Hide}));
    auto paints = headless->Paints("fWait");
    EXPECT_EQ(paints[0].Find("jd")->Percent, 0);
    EXPECT_EQ(paints[1].Find("jd")->Percent, 50);
    // Event 2 is the second paint. It happened in the latest pass, so its number equals the
    // current count.
    EXPECT_EQ(headless->Events()[2].Pass, Application->PassCount());
}

// A fill repaints its window once a record: only paints that show something new are kept, each
// holding the latest counts, and the history stays bounded however long the process runs.
TEST_F(HeadlessTest, PaintsThatShowNothingNewTakeThePreviousOnesPlace) {
    ProgressWindow w;
    w.form->Show();
    w.gauge->setMaxValue(1000);
    // With a maximum of 1000, records 1 to 9 show 0%, 10 to 19 show 1% and 20 to 25 show 2%. The
    // 25 updates thus leave three paints.
    for (int record = 1; record <= 25; ++record) {  // 0%, 1% and 2%
        w.gauge->setProgress(record);
        w.form->Update();
    }
    auto paints = headless->Paints("fWait");
    ASSERT_EQ(paints.size(), 3u);
    EXPECT_EQ(paints[1].Find("jd")->Percent, 1);
    // The kept paint holds the last record of its percentage, here 19, and not the 10 that first
    // showed 1%.
    EXPECT_EQ(paints[1].Find("jd")->Progress, 19);
    EXPECT_EQ(paints[2].Find("jd")->Progress, 25);

    headless->MessageBox("between");  // a paint after another event is kept
    // 26 still shows 2%, like the paint before it. It is kept because the message box came in
    // between, and replacing the older paint would break the order of events.
    w.gauge->setProgress(26);
    w.form->Update();
    EXPECT_EQ(headless->Paints("fWait").size(), 4u);

    // Far more events than the limit, so old ones must be dropped. The list may grow to twice
    // kKeptEvents, and the newest message has to survive.
    for (std::size_t i = 0; i < 3 * HeadlessWidgetset::kKeptEvents; ++i) headless->MessageBox(IntToStr(i));
    EXPECT_LE(headless->Events().size(), 2 * HeadlessWidgetset::kKeptEvents);
    EXPECT_EQ(headless->Messages().back(), IntToStr(3 * HeadlessWidgetset::kKeptEvents - 1));
}

TEST_F(HeadlessTest, ModalAnswersAreTakenInOrder) {
    TForm form(nullptr);
    form.setName("AboutBox");
    auto* ok = new TButton(&form);
    ok->setName("OKButton");
    ok->setParent(&form);
    ok->setModalResult(mrOk);
    // Three answers of different kinds go into one queue, and each ShowModal below takes the
    // oldest.
    headless->CloseNextModal(mrRetry);
    headless->CloseNextModalByCloseBox();
    headless->ClickInNextModal("OKButton");
    EXPECT_EQ(form.ShowModal(), mrRetry);
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.ShowModal(), mrOk);  // no answer left: as if OK was pressed
    int modals = 0;
    for (const HeadlessEvent& e : headless->Events()) modals += e.Kind == HeadlessEventKind::Modal;
    EXPECT_EQ(modals, 4);
    EXPECT_TRUE(headless->Screen().empty());
    // mrNone is the result a showing starts from, so it cannot serve as an answer that ends one.
    EXPECT_THROW(headless->CloseNextModal(mrNone), EInvalidOperation);
}

TEST_F(HeadlessTest, ModalFormSnapshotSaysModal) {
    TForm form(nullptr);
    form.setName("Box");
    form.ShowModal();
    // The form is hidden again by now, so the flag is read from the paint recorded while it was
    // still running.
    auto paints = headless->Paints("Box");
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_TRUE(paints[0].Modal);
}

}  // namespace
}  // namespace scribpak
