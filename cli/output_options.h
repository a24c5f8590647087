// The options of `scribix run` that name what it writes: --name and -o, and the sharding of a
// per-record run (--shard, --shards, --force).
#pragma once

#include <optional>
#include <string>

namespace scribpak::cli {

struct OutputOptions {
    std::string name;           // --name PATTERN
    std::string file;           // -o FILE
    bool sharded = false;       // --shard [K/N] or --shards N
    std::string shard;          // the K/N of --shard; "" takes it from the environment
    std::optional<int> shards;  // --shards N
    bool force = false;         // --force
};

// The run's other choices that these options depend on.
struct RunMode {
    bool per_record = false;
    bool form_file = false;  // the report's form file decides per_record, checked once it is read
    bool preview = false;
    bool printer = false;
};
// Why the options do not go together, or "" when they do.
std::string check_output_options(const OutputOptions& o, const RunMode& mode);

}  // namespace scribpak::cli
