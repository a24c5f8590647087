// The push button's view, which the bitmap button's view extends.
#pragma once

#include <QPushButton>

#include "platform/rtl/tracked.h"
#include "platform/vcl/stdctrls.h"
#include "platform/widgetset/qt/detail/qt_controls.h"

namespace scribpak::qt {

// A Qt push button showing the control's caption in its font. A click is posted to the
// application's message queue, where it presses the control as a click of the user's does on
// the other back ends.
class ButtonView : public QPushButton, public ControlView {
public:
    explicit ButtonView(QWidget* parent);
    void Sync(TControl& control) override;

private:
    Tracked<TControl> control_;
};

// Posts a press of control, handled when the message queue next runs; nothing happens if the
// control is gone, hidden or disabled by then.
void PostClick(TControl& control);

}  // namespace scribpak::qt
