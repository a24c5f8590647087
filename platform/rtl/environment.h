// Settings read from the environment (the SCRIBPAK_* variables). Each is checked where it is
// read: a value the variable does not take raises ESettingError, whose message names the
// variable, the value and the values it takes. An empty value counts as unset.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/rtl/exceptions.h"

namespace scribpak {

// A setting with a value it does not take.
class ESettingError : public ExceptionOf<ESettingError> {
public:
    using ExceptionOf::ExceptionOf;
};

// The value of the variable, or "" when it is unset or empty.
std::string EnvironmentSetting(const char* name);
// The value, which must be one of choices; fallback when unset.
std::string EnvironmentChoice(const char* name, std::initializer_list<const char*> choices,
                              const char* fallback);
// "1" is true, "0" false; false when unset.
bool EnvironmentFlag(const char* name);
// Raises ESettingError: NAME is "value"; it takes <takes>.
[[noreturn]] void BadEnvironmentSetting(const char* name, const std::string& value, const std::string& takes);

}  // namespace scribpak
