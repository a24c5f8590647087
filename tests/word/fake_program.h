// Stand-ins for external programs: a shell script put where the code looks, and an environment
// variable set for the length of a test.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>

namespace scribpak::word::testing {

inline void write_script(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// LibreOffice missing, for the scope's life: SCRIBPAK_SOFFICE unset and no soffice in PATH.
struct WithoutLibreOffice {
    ScopedEnv soffice{"SCRIBPAK_SOFFICE", ""};
    ScopedEnv path{"PATH", "/nonexistent"};
};

}  // namespace scribpak::word::testing
