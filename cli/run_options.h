// The options of `scribix run`, read from its arguments.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/output_options.h"

namespace scribpak::cli {

struct RunOptions {
    std::string report;    // a form file holding a TScribix and its dataset
    std::string templ;     // --template
    std::string db, csv, pg, sql, encoding;
    std::vector<std::pair<std::string, std::string>> params;  // --param NAME=VALUE
    std::optional<int> table;
    bool titles = false, perRecord = false, preview = false, pdf = false;
    bool mergeFields = false, quiet = false;
    std::string out = "out";
    std::string printer;
    std::vector<std::pair<std::string, std::string>> fields;  // --field NAME=VALUE
    OutputOptions output;  // --name, -o, --shard
};

// The options, or the reason the arguments are not a valid call (for the usage message).
struct ParsedRun {
    RunOptions options;
    std::string error;
};
ParsedRun parse_run_options(std::span<const std::string> args);

extern const char* const kRunUsage;

}  // namespace scribpak::cli
