// The panel: a bevelled container with a centred caption.
#pragma once

#include "platform/vcl/forms.h"

namespace scribpak {

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };
template <> const TTypeInfo& TypeInfo<TPanelBevel>();

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* owner);

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    TPanelBevel BevelInner() const { return bevelInner_; }
    void setBevelInner(TPanelBevel v) { SetLook(bevelInner_, v); }
    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void setBevelOuter(TPanelBevel v) { SetLook(bevelOuter_, v); }

private:
    TPanelBevel bevelInner_ = bvNone;
    TPanelBevel bevelOuter_ = bvRaised;
};

}  // namespace scribpak
