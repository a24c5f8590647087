#include "platform/widgetset/qt/detail/qt_controls.h"

#include <QEventLoop>
#include <unordered_map>
#include <vector>

#include "platform/vcl/forms.h"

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

std::vector<QEventLoop*> waiting;  // the modal loops, innermost last

}  // namespace

void PostInput(std::function<void()> message) {
    Application->PostMessage(std::move(message));
    if (!waiting.empty()) waiting.back()->quit();
}

void WaitForInput() {
    QEventLoop loop;
    waiting.push_back(&loop);
    loop.exec();
    waiting.pop_back();
}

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
