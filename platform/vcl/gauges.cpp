#include "platform/vcl/gauges.h"

#include <algorithm>
#include <cstdint>

#include "platform/vcl/forms.h"

namespace scribpak {

template <>
const TTypeInfo& TypeInfo<TGaugeKind>() {
    static const TTypeInfo t =
        TTypeInfo::Enumeration("TGaugeKind", {"gkText", "gkHorizontalBar", "gkVerticalBar", "gkPie", "gkNeedle"});
    return t;
}

TGauge::TGauge(TComponent* owner) : TControl(owner) { SetBounds(0, 0, 100, 100); }

const TClassInfo& TGauge::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TGauge, TControl>("TGauge")
        .Property("BackColor", &TGauge::BackColor, &TGauge::setBackColor).Default(clWhite)
        .Property("ForeColor", &TGauge::ForeColor, &TGauge::setForeColor).Default(clBlack)
        .Property("Kind", &TGauge::Kind, &TGauge::setKind).Default(gkHorizontalBar)
        .Property("MinValue", &TGauge::MinValue, &TGauge::setMinValue).Default(0)
        .Property("MaxValue", &TGauge::MaxValue, &TGauge::setMaxValue).Default(100)
        .Property("Progress", &TGauge::Progress, &TGauge::setProgress).Default(0)
        .Property("ShowText", &TGauge::ShowText, &TGauge::setShowText).Default(true);
    return info;
}

void TGauge::setMinValue(int v) {
    if (v == minValue_) return;
    minValue_ = v;
    Clamp();
    Invalidate();
}

void TGauge::setMaxValue(int v) {
    if (v == maxValue_) return;
    maxValue_ = v;
    Clamp();
    Moved();
}

void TGauge::setProgress(int v) {
    int old = progress_, oldRequested = requestedProgress_;
    progress_ = requestedProgress_ = v;
    Clamp();
    if (progress_ != old || requestedProgress_ != oldRequested) Moved();
}

// A fill moves a gauge at every value, so the form is found once for the repaint and the notice,
// and not at all when nothing is drawn.
void TGauge::Moved() {
    if (WidgetsetDrawsNothing()) return;
    TForm* form = GetParentForm(this);
    if (!form) return;
    form->RequestPaint();
    if (form->Visible()) Widgetset().ControlMoved(*form);
}

void TGauge::Clamp() { progress_ = std::clamp(progress_, minValue_, std::max(minValue_, maxValue_)); }

int TGauge::PercentDone() const {
    if (maxValue_ <= minValue_) return 0;
    std::int64_t done = std::int64_t{progress_} - minValue_, range = std::int64_t{maxValue_} - minValue_;
    return static_cast<int>(done * 100 / range);
}

AnsiString TGauge::Text() const { return showText_ ? IntToStr(PercentDone()) + "%" : AnsiString(); }

}  // namespace scribpak
