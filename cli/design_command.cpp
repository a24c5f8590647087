// scribix design ...: runs the design host program installed beside scribix, with the same
// arguments. The host is its own program because it loads the library's units as a package.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/command.h"
#include "platform/rtl/sysutils.h"

namespace scribpak::cli {

int design_main(std::span<const std::string> args) {
    const std::string host = ExtractFilePath(ParamStr(0)).ToUtf8() + "scribix-design";
    std::vector<char*> argv{const_cast<char*>(host.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    execv(host.c_str(), argv.data());
    std::fprintf(stderr, "scribix design: cannot run %s: %s\n", host.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace scribpak::cli
