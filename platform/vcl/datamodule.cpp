#include "platform/vcl/datamodule.h"

#include "platform/rtl/typinfo.h"

namespace scribpak {

const TClassInfo& TDataModule::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TDataModule, TComponent>("TDataModule");
    return info;
}

namespace {
const bool registered = (RegisterClass(TDataModule::ClassInfo()), true);
}  // namespace

}  // namespace scribpak
