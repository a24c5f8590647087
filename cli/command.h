// The subcommands of scribix. A command gets the arguments after its name (UTF-8, as Linux passes
// them) and returns the exit code; kBadUsage makes main print the usage text.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace scribpak::cli {

constexpr int kBadUsage = 2;

struct Command {
    std::string_view name;
    std::string_view usage;  // the arguments, as the usage text shows them
    int (*run)(std::span<const std::string> args);
};

int run_inspect(std::span<const std::string> args);
int run_design(std::span<const std::string> args);
int run_run(std::span<const std::string> args);
int run_shards(std::span<const std::string> args);

}  // namespace scribpak::cli
