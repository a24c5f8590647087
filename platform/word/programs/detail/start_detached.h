#pragma once

#include <string>
#include <vector>

namespace scribpak::word {

// Starts program (a path, or a name found in PATH) with args and does not wait for it: it runs
// on after the server ends. Raises EInOutError when it cannot be started.
void start_detached(const std::string& program, const std::vector<std::string>& args);

}  // namespace scribpak::word
