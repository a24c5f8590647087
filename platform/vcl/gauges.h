// The gauge: a bar that shows how far a value has come between MinValue and MaxValue.
#pragma once

#include "platform/vcl/controls.h"

namespace scribpak {

enum TGaugeKind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };
template <> const TTypeInfo& TypeInfo<TGaugeKind>();

// Progress is held within [MinValue, MaxValue]; with MaxValue at or below MinValue the range is
// empty, Progress stays at MinValue and the bar shows 0 %. A change of what the gauge shows
// repaints it; a change of its value also lets a back end that paints between message passes
// show the step at once.
class TGauge : public TControl {
public:
    explicit TGauge(TComponent* owner);

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    int MinValue() const { return minValue_; }
    void setMinValue(int v);
    int MaxValue() const { return maxValue_; }
    void setMaxValue(int v);
    int Progress() const { return progress_; }
    void setProgress(int v);
    // The value last written to Progress, before it was held in the range: what a gauge whose
    // total is unknown (MaxValue below MinValue, a count of -1) can still show.
    int RequestedProgress() const { return requestedProgress_; }
    // The filled share in whole percent, rounded down.
    int PercentDone() const;

    TColor BackColor() const { return backColor_; }
    void setBackColor(TColor v) { SetLook(backColor_, v); }
    TColor ForeColor() const { return foreColor_; }
    void setForeColor(TColor v) { SetLook(foreColor_, v); }
    bool ShowText() const { return showText_; }
    void setShowText(bool v) { SetLook(showText_, v); }
    TGaugeKind Kind() const { return kind_; }
    void setKind(TGaugeKind v) { SetLook(kind_, v); }

    // What the gauge shows as text: "30%", or empty without ShowText.
    AnsiString Text() const;

private:
    void Clamp();
    // Invalidate, and tells the widgetset that the value moved (TWidgetset::ControlMoved).
    void Moved();

    int minValue_ = 0;
    int maxValue_ = 100;
    int progress_ = 0;
    int requestedProgress_ = 0;
    TColor backColor_ = clWhite;
    TColor foreColor_ = clBlack;
    bool showText_ = true;
    TGaugeKind kind_ = gkHorizontalBar;
};

}  // namespace scribpak
