#include "cli/shard.h"

#include <charconv>
#include <cstdlib>

namespace scribpak::cli {
namespace {

std::optional<int> whole_number(std::string_view text) {
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < 0) return std::nullopt;
    return n;
}

// The variable as a whole number; error says why not when it is set but is none.
std::optional<int> number_from(const char* variable, std::string& error) {
    const char* value = std::getenv(variable);
    if (!value) return std::nullopt;
    std::optional<int> n = whole_number(value);
    if (!n) error = std::string(variable) + " is \"" + value + "\", not a whole number";
    return n;
}

ShardChoice checked(int index, int count, const std::string& from) {
    if (count < 1) return {{}, from + ": the number of shards must be at least 1"};
    if (index < 0 || index >= count)
        return {{}, from + ": shard " + std::to_string(index) + " is not below the number of shards " +
                        std::to_string(count) + " (shards count from 0)"};
    return {{index, count}, ""};
}

}  // namespace

long long Shard::size(long long records) const {
    if (records < 1) return 0;
    return records / count + (index != 0 && index <= records % count);
}

std::string Shard::label() const { return "shard " + std::to_string(index) + "/" + std::to_string(count); }

ShardChoice parse_shard(std::string_view text) {
    const std::size_t slash = text.find('/');
    std::optional<int> k = whole_number(text.substr(0, slash));
    std::optional<int> n = slash == std::string_view::npos ? std::nullopt : whole_number(text.substr(slash + 1));
    if (!k || !n) return {{}, "--shard takes K/N, two whole numbers: " + std::string(text)};
    return checked(*k, *n, "--shard " + std::string(text));
}

ShardChoice shard_from_environment(std::optional<int> shards) {
    std::string error;
    const std::optional<int> job_index = number_from("JOB_COMPLETION_INDEX", error);
    const std::optional<int> task_id = number_from("SLURM_ARRAY_TASK_ID", error);
    const std::optional<int> task_min = number_from("SLURM_ARRAY_TASK_MIN", error);
    const std::optional<int> task_count = number_from("SLURM_ARRAY_TASK_COUNT", error);
    if (!error.empty()) return {{}, error};
    const bool slurm = task_id && task_count;
    if (shards) {
        if (job_index) return checked(*job_index, *shards, "JOB_COMPLETION_INDEX with --shards");
        if (slurm) return checked(*task_id - task_min.value_or(0), *shards, "the Slurm array task with --shards");
        return {{}, "--shards N takes the shard from JOB_COMPLETION_INDEX (a Kubernetes indexed job) or "
                    "SLURM_ARRAY_TASK_ID, and neither is set"};
    }
    if (slurm) return checked(*task_id - task_min.value_or(0), *task_count, "the Slurm array task");
    return {{}, "--shard without K/N takes the shard from a Slurm array task (SLURM_ARRAY_TASK_ID and "
                "SLURM_ARRAY_TASK_COUNT), and this is none; give --shard K/N, or --shards N in a "
                "Kubernetes indexed job"};
}

}  // namespace scribpak::cli
