// Which part of a per-record run a task makes: the records at positions p (from 1, in the
// source's order) with p mod count == index. Given as --shard K/N, or taken from the task's
// environment: a Slurm array task or a Kubernetes indexed job.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace scribpak::cli {

struct Shard {
    int index = 0;
    int count = 1;

    bool holds(long long position) const { return position % count == index; }
    // How many of the positions 1..records the shard holds.
    long long size(long long records) const;
    // "shard 1/4"
    std::string label() const;
};

// The shard, or the reason there is none (for the usage message).
struct ShardChoice {
    Shard shard;
    std::string error;
};

// "K/N" with 0 <= K < N.
ShardChoice parse_shard(std::string_view text);

// The shard of the task this process runs in. With shards (from --shards N), K is the
// Kubernetes JOB_COMPLETION_INDEX or else the Slurm array task's; without, K and N are the Slurm
// array task's: SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN and SLURM_ARRAY_TASK_COUNT.
ShardChoice shard_from_environment(std::optional<int> shards);

}  // namespace scribpak::cli
