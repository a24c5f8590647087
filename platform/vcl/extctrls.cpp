#include "platform/vcl/extctrls.h"

namespace scribpak {

template <>
const TTypeInfo& TypeInfo<TPanelBevel>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TPanelBevel", {"bvNone", "bvLowered", "bvRaised", "bvSpace"});
    return t;
}

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 185, 41);
    setColor(clBtnFace);
}

const TClassInfo& TPanel::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TPanel, TWinControl>("TPanel")
        .Property("BevelInner", &TPanel::BevelInner, &TPanel::setBevelInner).Default(bvNone)
        .Property("BevelOuter", &TPanel::BevelOuter, &TPanel::setBevelOuter).Default(bvRaised);
    return info;
}

}  // namespace scribpak
