#include "scribpak/version.h"

extern "C" const ScribpakVersionInfo* scribpak_version_info() {
    static const ScribpakVersionInfo info = {{1, 0, 0, 0}, {1, 0, 0, 0}, 0x0804, 936,
                                             "", "", "", "", "", "", "", "", ""};
    return &info;
}
