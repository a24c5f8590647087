#include "platform/widgetset/qt/qt_display.h"

#include <cstdlib>
#include <filesystem>

namespace scribpak::qt {

namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A local X display (":1", ":1.0") has its socket in /tmp/.X11-unix; a remote one
// ("host:10.0") cannot be checked without connecting, and is left to Qt.
std::string X11Problem() {
    const std::string display = Env("DISPLAY");
    if (display.empty()) return "no X11 display: DISPLAY is not set";
    if (display[0] != ':') return "";
    const std::string number = display.substr(1, display.find('.') - 1);
    if (fs::exists("/tmp/.X11-unix/X" + number)) return "";
    return "the X11 display " + display + " is not running";
}

std::string WaylandProblem() {
    const std::string display = Env("WAYLAND_DISPLAY");
    if (display.empty()) return "no Wayland display: WAYLAND_DISPLAY is not set";
    const fs::path socket = display[0] == '/' ? fs::path(display) : fs::path(Env("XDG_RUNTIME_DIR")) / display;
    if (fs::exists(socket)) return "";
    return "the Wayland display " + display + " is not running";
}

}  // namespace

std::string DisplayProblem() {
    const std::string platform = Env("QT_QPA_PLATFORM");
    if (platform.starts_with("xcb")) return X11Problem();
    if (platform.starts_with("wayland")) return WaylandProblem();
    if (!platform.empty()) return "";
    const std::string x11 = X11Problem(), wayland = WaylandProblem();
    if (x11.empty() || wayland.empty()) return "";
    if (!Env("DISPLAY").empty()) return x11;
    if (!Env("WAYLAND_DISPLAY").empty()) return wayland;
    return "no display to show windows on: neither DISPLAY nor WAYLAND_DISPLAY is set";
}

}  // namespace scribpak::qt
