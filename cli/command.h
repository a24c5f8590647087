// The commands of scribix. Each gets its parsed options and returns the exit code.
#pragma once

#include <span>
#include <string>

#include "cli/options.h"

namespace scribpak::cli {

int run_main(const RunOptions& o);
int inspect_main(const InspectOptions& o);
// args: the arguments after "design", which the design host parses again.
int design_main(std::span<const std::string> args);
int template_new_main(const TemplateOptions& o);
int shards_check_main(const ShardsOptions& o);

}  // namespace scribpak::cli
