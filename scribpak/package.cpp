// The package entry: the units of the library and their Register procedures, for a design host.
// In an application the same units are linked and their Register procedures stay idle.
#include "platform/designintf/package_entry.h"
#include "report/ScribixReg.h"
#include "util/funcself.h"

namespace {

const ScribpakPackageUnit units[] = {
    {"Scribix", &scribpak::Scribix::Register},
    {"funcself", &scribpak::funcself::Register},
    {"uWait", nullptr},
    {"uAbout", nullptr},
};

const ScribpakPackageInfo info = {SCRIBPAK_PACKAGE_VERSION, "scribpak", units,
                                  sizeof(units) / sizeof(units[0])};

}  // namespace

extern "C" const ScribpakPackageInfo* scribpak_package_info() {
    return &info;
}
