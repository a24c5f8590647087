// TDataModule: a non-visual container, the root of a form file that holds a report and its
// dataset.
#pragma once

#include "platform/rtl/classes.h"

namespace scribpak {

class TDataModule : public TComponent {
public:
    explicit TDataModule(TComponent* owner) : TComponent(owner) {}

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }
};

}  // namespace scribpak
