#include "platform/widgetset/qt/qt_controls.h"

#include <unordered_map>

namespace scribpak::qt {

namespace {

std::unordered_map<const TClassInfo*, ControlViewMaker>& Makers() {
    static std::unordered_map<const TClassInfo*, ControlViewMaker> makers;
    return makers;
}

class PlainWidget : public QWidget, public ControlView {
public:
    explicit PlainWidget(QWidget* parent) : QWidget(parent), ControlView(static_cast<QWidget&>(*this)) {}
};

}  // namespace

void ControlView::Sync(TControl& control) {
    const QRect bounds(control.Left(), control.Top(), control.Width(), control.Height());
    if (widget_.geometry() != bounds) widget_.setGeometry(bounds);
    widget_.setVisible(control.Visible());
    widget_.setEnabled(control.Enabled());
    widget_.update();
}

void RegisterControlView(const TClassInfo& controlClass, ControlViewMaker make) { Makers()[&controlClass] = make; }

ControlView* MakeControlView(const TControl& control, QWidget* parent) {
    for (const TClassInfo* c = &control.ClassType(); c; c = c->Parent())
        if (auto it = Makers().find(c); it != Makers().end()) return it->second(parent);
    return new PlainWidget(parent);
}

}  // namespace scribpak::qt
