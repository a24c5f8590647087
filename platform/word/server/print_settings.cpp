// PrintSettings::from_environment (server.h): the server's settings read from the environment.
#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/rtl/environment.h"
#include "platform/word/programs/detail/process.h"
#include "platform/word/programs/print_variables.h"
#include "platform/word/server/server.h"

namespace scribpak::word {
namespace fs = std::filesystem;
namespace {

// A folder setting: any path but that of something other than a folder (a missing folder is
// made when it is first written).
std::string folder_setting(const char* name, std::string fallback) {
    std::string value = EnvironmentSetting(name);
    if (value.empty()) return fallback;
    std::error_code ec;
    if (fs::exists(value, ec) && !fs::is_directory(value, ec))
        BadEnvironmentSetting(name, value, "a folder (made when it is missing), not a file");
    return value;
}

// CUPS printer names: printable characters but space, tab, '/', '\\', '?', quotes and '#'.
bool is_printer_name(const std::string& name) {
    return name.size() <= 127 && std::all_of(name.begin(), name.end(), [](char c) {
               return static_cast<unsigned char>(c) > ' ' && c != 0x7f &&
                      std::string_view("/\\?'\"#").find(c) == std::string_view::npos;
           });
}

}  // namespace

PrintSettings PrintSettings::from_environment() {
    PrintSettings s;
    const std::string mode =
        EnvironmentChoice(kPrintVariable.name, {"folder", "printer", "memory"}, "folder");
    s.mode = mode == "printer"  ? PrintMode::Printer
             : mode == "memory" ? PrintMode::Memory
                                : PrintMode::Folder;
    s.print_dir = folder_setting(kPrintDirVariable.name, s.print_dir);
    s.pdf = EnvironmentFlag(kPrintPdfVariable.name);
    s.printer = EnvironmentSetting(kPrinterVariable.name);
    if (!is_printer_name(s.printer))
        BadEnvironmentSetting(kPrinterVariable.name, s.printer,
                              "a CUPS printer name (no spaces, '/', '\\', '?', quotes or '#')");
    s.preview_dir = folder_setting(kPreviewDirVariable.name, s.preview_dir);
    s.viewer = EnvironmentSetting(kViewerVariable.name);
    if (!s.viewer.empty() && find_program(s.viewer).empty())
        BadEnvironmentSetting(kViewerVariable.name, s.viewer,
                              "a program: a path, or a name found in PATH");
    return s;
}

}  // namespace scribpak::word
