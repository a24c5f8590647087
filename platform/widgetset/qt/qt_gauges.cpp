// The gauge: a framed bar of BackColor filled with ForeColor up to its share, and the
// percentage centred over it, in the font's colour over the empty part and in BackColor over
// the filled part. A gauge with no range (a maximum below its minimum) shows an empty bar.
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "platform/vcl/gauges.h"
#include "platform/widgetset/qt/detail/qt_controls.h"
#include "platform/widgetset/qt/detail/qt_style.h"

namespace scribpak::qt {

namespace {

class GaugeView : public QWidget, public ControlView {
public:
    explicit GaugeView(QWidget* parent) : QWidget(parent), ControlView(static_cast<QWidget&>(*this)) {}

    void Sync(TControl& control) override {
        auto& gauge = static_cast<TGauge&>(control);
        back_ = ToQColor(gauge.BackColor());
        fore_ = ToQColor(gauge.ForeColor());
        percent_ = gauge.PercentDone();
        kind_ = gauge.Kind();
        text_ = QString::fromStdString(gauge.Text().ToUtf8());
        setFont(ToQFont(*gauge.Font()));
        textColor_ = ToQColor(gauge.Font()->Color());
        ControlView::Sync(control);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), back_);
        QRectF inner;
        QPainterPath filled;  // in the widget's coordinates
        {
            // The frame and the bar on whole device pixels.
            DevicePixels device(p, *this);
            QRect r = device.Rect();
            DrawFrameRing(p, r, Qt::black, Qt::black, device.Line());
            QRect bar;
            if (kind_ == gkHorizontalBar)
                bar = QRect(r.x(), r.y(), r.width() * percent_ / 100, r.height());
            if (kind_ == gkVerticalBar) {
                const int h = r.height() * percent_ / 100;
                bar = QRect(r.x(), r.bottom() + 1 - h, r.width(), h);
            }
            p.fillRect(bar, fore_);
            inner = device.Logical(r);
            if (!bar.isEmpty()) filled.addRect(device.Logical(bar));
        }
        if (kind_ == gkPie || kind_ == gkNeedle) DrawRound(p, inner.toAlignedRect());
        if (text_.isEmpty()) return;
        p.setFont(font());
        p.save();
        p.setClipPath(filled);
        p.setPen(back_);
        p.drawText(inner, Qt::AlignCenter, text_);
        p.restore();
        QPainterPath empty;
        empty.addRect(inner);
        p.setClipPath(empty.subtracted(filled));
        p.setPen(textColor_);
        p.drawText(inner, Qt::AlignCenter, text_);
    }

private:
    // A pie filled clockwise from the top, or a needle sweeping the upper half.
    void DrawRound(QPainter& p, const QRect& inner) const {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(fore_);
        if (kind_ == gkPie) {
            p.setBrush(fore_);
            p.drawPie(inner, 90 * 16, -percent_ * 360 * 16 / 100);
        } else {
            const QPointF centre(inner.center().x(), inner.bottom());
            const double angle = 3.14159265358979 * (1.0 - percent_ / 100.0);
            p.drawLine(centre, centre + QPointF(std::cos(angle) * inner.width() / 2, -std::sin(angle) * inner.height()));
        }
        p.restore();
    }

    QColor back_, fore_, textColor_;
    int percent_ = 0;
    TGaugeKind kind_ = gkHorizontalBar;
    QString text_;
};

}  // namespace

void RegisterGaugesViews() {
    RegisterControlView(TGauge::ClassInfo(), [](QWidget* parent) -> ControlView* { return new GaugeView(parent); });
}

}  // namespace scribpak::qt
