// Standard controls: the label and the push button.
#pragma once

#include "platform/vcl/forms.h"

namespace scribpak {

// A caption drawn on its parent, in the parent's colour unless told otherwise.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }
};

// A push button. A click on a button with a ModalResult other than mrNone gives that result to
// its form, which ends the form's ShowModal; then OnClick runs.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    // The button that the Enter key presses.
    bool Default() const { return default_; }
    void setDefault(bool v) { default_ = v; }
    // The button that the Escape key presses.
    bool Cancel() const { return cancel_; }
    void setCancel(bool v) { cancel_ = v; }
    TModalResult ModalResult() const { return modalResult_; }
    void setModalResult(TModalResult v) { modalResult_ = v; }

    void Click() override;

private:
    bool default_ = false;
    bool cancel_ = false;
    TModalResult modalResult_ = mrNone;
};

}  // namespace scribpak
