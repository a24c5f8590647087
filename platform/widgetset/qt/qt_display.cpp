#include "platform/widgetset/qt/detail/qt_display.h"

#include <dlfcn.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

namespace scribpak::qt {

namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Connects to the display as Qt's xcb platform would, through the same library (libxcb, which
// that platform links): a name that is no display, a server that is not running or one that
// refuses this client are all told here instead of ending the process inside Qt. Without libxcb
// the platform cannot start either.
std::string X11ConnectProblem(const std::string& display) {
    // Left loaded: Qt's platform loads it next, and a library unloaded and loaded again leaves
    // thread data behind that the leak checker trips on.
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb) return "Qt's X11 platform cannot start: libxcb.so.1 cannot be loaded";
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    auto has_error = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    std::string problem;
    if (!connect || !has_error || !disconnect) {
        problem = "Qt's X11 platform cannot start: libxcb.so.1 lacks xcb_connect";
    } else {
        void* connection = connect(display.c_str(), nullptr);
        if (has_error(connection)) problem = "the X11 display " + display + " cannot be opened";
        disconnect(connection);
    }
    return problem;
}

// A local X display (":1", ":1.0") has its socket in /tmp/.X11-unix; any display is then
// connected to.
std::string X11Problem() {
    const std::string display = Env("DISPLAY");
    if (display.empty()) return "no X11 display: DISPLAY is not set";
    if (display.find(':') == std::string::npos)
        return "DISPLAY=" + display +
               " names no X11 display (it takes the form [host]:number[.screen])";
    if (display[0] == ':' &&
        !fs::exists("/tmp/.X11-unix/X" + display.substr(1, display.find('.') - 1)))
        return "the X11 display " + display + " is not running";
    return X11ConnectProblem(display);
}

std::string WaylandProblem() {
    const std::string display = Env("WAYLAND_DISPLAY");
    if (display.empty()) return "no Wayland display: WAYLAND_DISPLAY is not set";
    const fs::path socket = display[0] == '/' ? fs::path(display) : fs::path(Env("XDG_RUNTIME_DIR")) / display;
    if (fs::exists(socket)) return "";
    return "the Wayland display " + display + " is not running";
}

// The folders Qt looks for platform plugins in: its own, and those that QT_PLUGIN_PATH and
// QT_QPA_PLATFORM_PLUGIN_PATH name.
QStringList PluginFolders() {
    QStringList folders{QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms"};
    for (const QString& dir :
         QString::fromLocal8Bit(Env("QT_PLUGIN_PATH")).split(':', Qt::SkipEmptyParts))
        folders << dir + "/platforms";
    if (const std::string dir = Env("QT_QPA_PLATFORM_PLUGIN_PATH"); !dir.empty())
        folders << QString::fromLocal8Bit(dir);
    return folders;
}

// Whether a file is there for the platform as Qt names its own (libqxcb.so, libqwayland-egl.so).
bool PluginFileFor(const QStringList& folders, const std::string& name) {
    for (const QString& folder : folders)
        if (!QDir(folder)
                 .entryList({"libq" + QString::fromStdString(name) + "*.so"}, QDir::Files)
                 .isEmpty())
            return true;
    return false;
}

// The names of every platform plugin there, from their metadata. QPluginLoader may load a
// plugin to read it, so this is only for a name no file gives away (a plugin of another name,
// or none at all).
std::set<std::string> PluginNames(const QStringList& folders) {
    std::set<std::string> names;
    for (const QString& folder : folders)
        for (const QString& file : QDir(folder).entryList({"*.so"}, QDir::Files)) {
            const QJsonObject meta =
                QPluginLoader(folder + "/" + file).metaData().value("MetaData").toObject();
            for (const auto& key : meta.value("Keys").toArray())
                names.insert(key.toString().toLower().toStdString());
        }
    return names;
}

// QT_QPA_PLATFORM: "name[:options]", or several separated by ';' (the first that starts is used).
std::string PluginProblem(const std::string& platform) {
    const QStringList folders = PluginFolders();
    std::vector<std::string> requested;
    for (const QString& entry : QString::fromStdString(platform).split(';', Qt::SkipEmptyParts)) {
        requested.push_back(entry.section(':', 0, 0).trimmed().toLower().toStdString());
        if (PluginFileFor(folders, requested.back())) return "";
    }
    const std::set<std::string> plugins = PluginNames(folders);
    std::string names;
    for (const std::string& name : requested) {
        if (plugins.count(name)) return "";
        names += (names.empty() ? "" : ", ") + name;
    }
    std::string known;
    for (const std::string& name : plugins) known += (known.empty() ? "" : ", ") + name;
    return "QT_QPA_PLATFORM=" + platform + ": Qt has no platform plugin " + names +
           (known.empty() ? " (it finds none at all)" : " (it has " + known + ")");
}

}  // namespace

std::string DisplayProblem() {
    const std::string platform = Env("QT_QPA_PLATFORM");
    if (!platform.empty())
        if (std::string problem = PluginProblem(platform); !problem.empty()) return problem;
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
