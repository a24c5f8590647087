// Stand-ins for external programs: a shell script put where the code looks, and an environment
// variable set for the length of a test.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "tests/support/scoped_env.h"

namespace scribpak::word::testing {

inline void write_script(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
}

using scribpak::testing::ScopedEnv;

// LibreOffice missing, for the scope's life: SCRIBPAK_SOFFICE unset and no soffice in PATH.
struct WithoutLibreOffice {
    ScopedEnv soffice{"SCRIBPAK_SOFFICE", ""};
    ScopedEnv path{"PATH", "/nonexistent"};
};

}  // namespace scribpak::word::testing
