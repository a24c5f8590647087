// Whether Qt can open windows here: Qt ends the process when its platform cannot start, so a
// program asks first and reports the reason itself.
#pragma once

#include <string>

namespace scribpak::qt {

// Why no window can be shown (no display named, or the named one not there), or "" when Qt's
// platform can start: an X11 or Wayland display, or a platform set in QT_QPA_PLATFORM that
// needs none (offscreen).
std::string DisplayProblem();

}  // namespace scribpak::qt
