// The Qt side of the controls: one view per control, made by the view class registered for the
// control's class (or the nearest class it derives from), as each control class of the
// framework has its platform class. A view copies what its control shows when the form is
// painted and draws from that copy, so Qt never reaches a control between two paints.
#pragma once

#include <QWidget>

#include <functional>

#include "platform/vcl/controls.h"

namespace scribpak::qt {

class ControlView {
public:
    explicit ControlView(QWidget& widget) : widget_(widget) {}
    virtual ~ControlView() = default;
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    QWidget& Widget() const { return widget_; }
    // Copies the control's place, visibility and what it shows, and asks Qt to repaint.
    virtual void Sync(TControl& control);

private:
    QWidget& widget_;
};

// Makes the view of a control as a child widget of parent (which owns it).
using ControlViewMaker = ControlView* (*)(QWidget* parent);

// Registers the view class of a control class; a later registration replaces an earlier one.
void RegisterControlView(const TClassInfo& controlClass, ControlViewMaker make);
// The view for control, from the registration of its class or the nearest one above it; a
// plain view that draws nothing for a class without one.
ControlView* MakeControlView(const TControl& control, QWidget* parent);

// Puts a message on the application's queue for what the user did, and wakes the modal loop
// waiting in WaitForInput so that the message is handled.
void PostInput(std::function<void()> message);
// Runs Qt's event loop until PostInput is called. A modal form waits here: a nested loop of
// Qt's own, since a loop of processEvents calls gets no window events when the form was
// opened from the handler of one (a key or a click).
void WaitForInput();

// The view classes of each unit, registered by the back end when it starts.
void RegisterExtCtrlsViews();
void RegisterStdCtrlsViews();
void RegisterGaugesViews();
void RegisterButtonsViews();

}  // namespace scribpak::qt
