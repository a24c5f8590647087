// The scribix command: a dispatcher over its subcommands.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.h"
#include "platform/rtl/sysutils.h"

namespace {

using scribpak::cli::Command;

constexpr std::array kCommands{
    Command{"run", "REPORT.dfm | --template FILE SOURCE [OPTIONS]   (see scribix run --help)",
            scribpak::cli::run_run},
    Command{"inspect", "TEMPLATE [--json]", scribpak::cli::run_inspect},
    Command{"shards", "check OUT   (whether a sharded run made every record's document)",
            scribpak::cli::run_shards},
    Command{"design", "FORMFILE [--json] [--edit COMPONENT.PROPERTY] [--package FILE]",
            scribpak::cli::run_design},
};

int usage() {
    std::fputs("usage: scribix --version\n", stderr);
    for (const Command& c : kCommands)
        std::fprintf(stderr, "       scribix %.*s %.*s\n", static_cast<int>(c.name.size()), c.name.data(),
                     static_cast<int>(c.usage.size()), c.usage.data());
    return scribpak::cli::kBadUsage;
}

}  // namespace

int main(int argc, char** argv) {
    scribpak::SetCommandLine(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        std::puts("scribix 1.0.0.0");
        return 0;
    }
    for (const Command& c : kCommands) {
        if (!args.empty() && args[0] == c.name) {
            return c.run(std::span<const std::string>(args).subspan(1));
        }
    }
    return usage();
}
