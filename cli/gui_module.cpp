#include "cli/gui_module.h"

#include <dlfcn.h>

#include "platform/rtl/sysutils.h"

namespace scribpak::cli {

const ScribpakQtModule* use_qt_module(std::string& problem) {
    // Where it is installed beside this program, else where the build tree puts it: both found
    // from the program's own file, never from the current folder or a search path.
    const std::string dir = ExtractFilePath(ParamStr(0)).ToUtf8();
    const std::string installed = dir + SCRIBPAK_INSTALLED_QT_MODULE;
    std::string path = installed;
    if (!FileExists(AnsiString::FromUtf8(path))) path = dir + "../scribpak/scribpak-qt.so";
    if (!FileExists(AnsiString::FromUtf8(path))) {
        problem = "the Qt back end is not installed: there is no " + installed;
        return nullptr;
    }
    // The module stays loaded: the widgetset it makes lives as long as the process.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        problem = "the Qt back end cannot be loaded: " + std::string(why ? why : path);
        return nullptr;
    }
    auto entry = reinterpret_cast<const ScribpakQtModule* (*)()>(dlsym(library, SCRIBPAK_QT_MODULE_ENTRY));
    if (!entry) {
        problem = "the Qt back end " + path + " has no entry " SCRIBPAK_QT_MODULE_ENTRY;
        return nullptr;
    }
    const ScribpakQtModule* module = entry();
    problem = module->UseWidgetset();
    return problem.empty() ? module : nullptr;
}

}  // namespace scribpak::cli
