/*
 * Checks how TGauge turns a progress value and a range into a clamped value, a percentage and a
 * text, and when a change repaints its form. The repaint test reads the recorded paints of a
 * headless form, while the others need no form at all.
 */
#include <gtest/gtest.h>

#include "platform/vcl/gauges.h"
#include "platform/widgetset/headless.h"

namespace scribpak {
namespace {

TEST(TGaugeTest, Defaults) {
    TGauge gauge(nullptr);
    EXPECT_EQ(gauge.MinValue(), 0);
    EXPECT_EQ(gauge.MaxValue(), 100);
    EXPECT_EQ(gauge.Progress(), 0);
    EXPECT_TRUE(gauge.ShowText());
    EXPECT_EQ(gauge.Kind(), gkHorizontalBar);
    EXPECT_EQ(gauge.Text(), AnsiString("0%"));
}

TEST(TGaugeTest, PercentDoneAndClamping) {
    struct Case {
        int max, progress, expectProgress, expectPercent;
    };
    // The percentage is cut, not rounded: 2 of 3 is 200 / 3 = 66. In the last row, 100 times the
    // progress does not fit in 32 bits.
    const Case cases[] = {
        {10, 3, 3, 30},   {4, 4, 4, 100},   {3, 2, 2, 66},  // rounded down
        {100, 150, 100, 100}, {100, -5, 0, 0},                // held in the range
        {-1, 1, 0, 0},    {0, 0, 0, 0},                       // empty range: empty bar
        {2147483647, 2147483647, 2147483647, 100},            // no overflow
    };
    for (const Case& c : cases) {
        TGauge gauge(nullptr);
        // The maximum goes first, because setProgress clamps to the range in force at that moment.
        // Under the default maximum of 100, the largest progress would be cut to 100.
        gauge.setMaxValue(c.max);
        gauge.setProgress(c.progress);
        EXPECT_EQ(gauge.Progress(), c.expectProgress) << c.max << "/" << c.progress;
        EXPECT_EQ(gauge.PercentDone(), c.expectPercent) << c.max << "/" << c.progress;
    }
}

TEST(TGaugeTest, LoweringMaxValueClampsProgress) {
    TGauge gauge(nullptr);
    gauge.setProgress(80);
    gauge.setMaxValue(50);
    EXPECT_EQ(gauge.Progress(), 50);
    EXPECT_EQ(gauge.PercentDone(), 100);
}

TEST(TGaugeTest, RepaintsItsFormWhenWhatItShowsChanges) {
    HeadlessWidgetset& headless = UseHeadlessWidgetset();
    TForm form(nullptr);
    form.setName("F");
    auto* gauge = new TGauge(&form);
    gauge->setName("jd");
    gauge->setParent(&form);
    form.Show();
    // Paints the gauge at 0% now, so that the changes below need a paint of their own.
    form.Update();
    gauge->setMaxValue(10);
    gauge->setProgress(3);
    // Both setters ran before this pass, and together they yield one paint showing 3 of 10.
    Application->ProcessMessages();
    gauge->setProgress(3);  // unchanged: nothing to paint
    Application->ProcessMessages();
    auto paints = headless.Paints("F");
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[0].Find("jd")->Percent, 0);
    EXPECT_EQ(paints[1].Find("jd")->Percent, 30);
    EXPECT_EQ(paints[1].Find("jd")->Text, AnsiString("30%"));
}

}  // namespace
}  // namespace scribpak
