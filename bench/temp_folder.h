// A folder for a bench's output under TMPDIR (TMPDIR=/dev/shm leaves the disk out), removed
// with everything in it when the bench exits, also by children that leave with _exit: they
// never remove it, so only the process that made it does.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace scribpak::bench {

inline const std::string& temp_folder() {
    static const pid_t owner = getpid();
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "scribpak-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the bench");
        return pattern;
    }();
    static const struct Remover {
        ~Remover() {
            std::error_code ec;
            if (getpid() == owner) std::filesystem::remove_all(dir, ec);
        }
    } remover;
    return dir;
}

}  // namespace scribpak::bench
