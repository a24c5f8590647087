#include "platform/rtl/environment.h"

#include <cstdlib>

namespace scribpak {

std::string EnvironmentSetting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string EnvironmentChoice(const char* name, std::initializer_list<const char*> choices,
                              const char* fallback) {
    const std::string value = EnvironmentSetting(name);
    if (value.empty()) return fallback;
    std::string takes;
    std::size_t i = 0;
    for (const char* choice : choices) {
        if (value == choice) return value;
        takes += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + std::string(choice);
        ++i;
    }
    BadEnvironmentSetting(name, value, takes);
}

bool EnvironmentFlag(const char* name) { return EnvironmentChoice(name, {"0", "1"}, "0") == "1"; }

void BadEnvironmentSetting(const char* name, const std::string& value, const std::string& takes) {
    throw ESettingError::Utf8(std::string(name) + " is \"" + value + "\"; it takes " + takes);
}

}  // namespace scribpak
