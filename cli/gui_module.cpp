#include "cli/gui_module.h"

#include <dlfcn.h>

#include "platform/rtl/sysutils.h"

namespace scribpak::cli {

namespace {

// The module where it is installed beside this program, else where the build tree puts it.
// Both are found from the program's own file, never from the current folder or a search path.
std::string module_path() {
    const std::string dir = ExtractFilePath(ParamStr(0)).ToUtf8();
    const std::string installed = dir + SCRIBPAK_INSTALLED_QT_MODULE;
    if (FileExists(AnsiString::FromUtf8(installed))) return installed;
    return dir + "../scribpak/scribpak-qt.so";
}

}  // namespace

const ScribpakQtModule* use_qt_module(std::string& problem) {
    const std::string path = module_path();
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
