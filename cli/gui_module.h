// --gui of scribix run and scribix design: the Qt back end, loaded from the module installed
// beside the program (platform/designintf/qt/qt_module.h) only when windows are asked for.
#pragma once

#include <string>

#include "platform/designintf/qt/qt_module.h"

namespace scribpak::cli {

// Loads the module and chooses its widgetset. nullptr, with why in problem, when the module
// cannot be loaded or Qt has no display to show windows on.
const ScribpakQtModule* use_qt_module(std::string& problem);

}  // namespace scribpak::cli
