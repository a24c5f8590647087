// TScribix::SHOWABOUT.
#include "forms/uAbout.h"
#include "report_fixture.h"

namespace scribpak::testing {
namespace {

using AboutTest = ReportTest;

TEST_F(AboutTest, ShowsAFreshBoxModallyEachTimeAndKeepsNone) {
    // Compared again at the end, so a box left behind among the Application's components would
    // show.
    const int owned = Application->ComponentCount();
    // Both answers are queued before the calls, as a modal box would otherwise wait: the first box
    // ends with mrOk, the second by its close box.
    screen.CloseNextModal(mrOk);
    screen.CloseNextModalByCloseBox();
    scribix->SHOWABOUT();
    scribix->SHOWABOUT();
    int modals = 0;
    for (const HeadlessEvent& e : screen.Events())
        if (e.Kind == HeadlessEventKind::Modal) {
            ++modals;
            EXPECT_EQ(e.Form, AnsiString("AboutBox"));
        }
    EXPECT_EQ(modals, 2);
    EXPECT_EQ(Application->ComponentCount(), owned);
    EXPECT_EQ(AboutBox, nullptr);
    EXPECT_TRUE(scribix->WordApp().IsEmpty());
    EXPECT_TRUE(word.made.empty());
}

}  // namespace
}  // namespace scribpak::testing
