// The panel: its colour, its two bevels and its centred caption.
#include <QPainter>

#include "platform/vcl/extctrls.h"
#include "platform/widgetset/qt/detail/qt_controls.h"
#include "platform/widgetset/qt/detail/qt_style.h"

namespace scribpak::qt {

namespace {

void DrawBevel(QPainter& p, QRect& r, TPanelBevel bevel, int line) {
    const QColor shadow = ToQColor(clBtnShadow), highlight = ToQColor(clBtnHighlight);
    if (bevel == bvLowered)
        DrawFrameRing(p, r, shadow, highlight, line);
    else if (bevel == bvRaised)
        DrawFrameRing(p, r, highlight, shadow, line);
    else if (bevel == bvSpace)
        r.adjust(line, line, -line, -line);
}

class PanelView : public QWidget, public ControlView {
public:
    explicit PanelView(QWidget* parent) : QWidget(parent), ControlView(static_cast<QWidget&>(*this)) {}

    void Sync(TControl& control) override {
        auto& panel = static_cast<TPanel&>(control);
        color_ = ToQColor(panel.Color());
        inner_ = panel.BevelInner();
        outer_ = panel.BevelOuter();
        caption_ = QString::fromStdString(panel.Caption().ToUtf8());
        setFont(ToQFont(*panel.Font()));
        textColor_ = ToQColor(panel.Font()->Color());
        ControlView::Sync(control);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), color_);
        QRectF inside;
        {
            DevicePixels device(p, *this);
            QRect r = device.Rect();
            DrawBevel(p, r, outer_, device.Line());
            DrawBevel(p, r, inner_, device.Line());
            inside = device.Logical(r);
        }
        if (caption_.isEmpty()) return;
        p.setFont(font());
        p.setPen(textColor_);
        p.drawText(inside, Qt::AlignCenter | Qt::TextSingleLine, caption_);
    }

private:
    QColor color_;
    TPanelBevel inner_ = bvNone;
    TPanelBevel outer_ = bvRaised;
    QString caption_;
    QColor textColor_;
};

}  // namespace

void RegisterExtCtrlsViews() {
    RegisterControlView(TPanel::ClassInfo(), [](QWidget* parent) -> ControlView* { return new PanelView(parent); });
}

}  // namespace scribpak::qt
