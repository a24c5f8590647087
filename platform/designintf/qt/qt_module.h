// The Qt back end as a module that a program loads only when it is to show windows
// (scribpak-qt.so, beside the package scribpak.so), so that its other runs never map Qt. The
// module holds this folder's objects and links Qt; like a package, it leaves the platform
// layers to the program that loads it, which carries them whole and exports them
// (scribpak_design_host). It exports one C function, scribpak_qt_module, that gives its calls.
#pragma once

#include <string>

#include "platform/designintf/designhost.h"

#define SCRIBPAK_QT_MODULE_ENTRY "scribpak_qt_module"

extern "C" {

struct ScribpakQtModule {
    // Chooses the Qt widgetset for the process and returns ""; or returns why Qt cannot show
    // windows here (QtDisplayProblem), with nothing chosen.
    std::string (*UseWidgetset)();
    // Shows the design window over the form that host loaded from formFile until the user
    // closes it (qt::DesignWindow::Run).
    void (*RunDesignWindow)(scribpak::TDesignHost& host, const scribpak::AnsiString& formFile);
};

const ScribpakQtModule* scribpak_qt_module();
}
