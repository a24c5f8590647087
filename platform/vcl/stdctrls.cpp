#include "platform/vcl/stdctrls.h"

namespace scribpak {

TLabel::TLabel(TComponent* owner) : TControl(owner) {
    SetBounds(0, 0, 65, 13);
    setParentColor(true);
}

const TClassInfo& TLabel::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TLabel, TControl>("TLabel");
    return info;
}

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 75, 25);
    setColor(clBtnFace);
}

const TClassInfo& TButton::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TButton, TWinControl>("TButton")
        .Property("Cancel", &TButton::Cancel, &TButton::setCancel).Default(false)
        .Property("Default", &TButton::Default, &TButton::setDefault).Default(false)
        .Property("ModalResult", &TButton::ModalResult, &TButton::setModalResult).Default(mrNone);
    return info;
}

void TButton::Click() {
    if (TForm* form = GetParentForm(this); form && modalResult_ != mrNone) form->setModalResult(modalResult_);
    TWinControl::Click();
}

}  // namespace scribpak
