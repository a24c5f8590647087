// scribix shards check OUT: whether every record of a sharded run has its document, from the
// shards' manifests and the files they list.
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/command.h"
#include "cli/manifest.h"

namespace scribpak::cli {
namespace {

namespace fs = std::filesystem;

constexpr int kIncomplete = 1;
constexpr std::size_t kPositionsShown = 20;

struct Problem {
    long long position;
    std::string why;  // "" for a missing document
};

// The records of one kind of problem: "missing 3: 5, 9, 13".
void print_problems(const char* kind, const std::vector<Problem>& problems) {
    if (problems.empty()) return;
    std::printf("%s %zu:", kind, problems.size());
    for (std::size_t i = 0; i < problems.size() && i < kPositionsShown; ++i) {
        std::printf("%s %lld", i ? "," : "", problems[i].position);
        if (!problems[i].why.empty()) std::printf(" (%s)", problems[i].why.c_str());
    }
    if (problems.size() > kPositionsShown) std::printf(", and %zu more", problems.size() - kPositionsShown);
    std::printf("\n");
}

int check(const std::string& out) {
    const std::regex manifest_name(R"(shard-\d+-of-\d+\.jsonl)");
    std::vector<std::pair<std::string, Manifest>> manifests;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(manifest_folder(out), ec))
        if (std::regex_match(entry.path().filename().string(), manifest_name))
            manifests.emplace_back(entry.path().string(), read_manifest(entry.path().string()));
    if (manifests.empty()) {
        std::fprintf(stderr, "scribix shards check: %s holds no manifests: no sharded run wrote there\n",
                     manifest_folder(out).c_str());
        return kIncomplete;
    }
    std::set<int> counts;
    std::set<long long> records;
    std::unordered_map<long long, const ManifestEntry*> last;  // by position
    for (const auto& [path, m] : manifests) {
        if (m.records < 0) continue;  // a task killed before its first line
        counts.insert(m.shard.count);
        records.insert(m.records);
        for (const ManifestEntry& e : m.entries)
            if (m.shard.holds(e.position)) last[e.position] = &e;
        if (m.unreadable_lines > 0)
            std::printf("note: %s has %d unreadable lines\n", path.c_str(), m.unreadable_lines);
    }
    if (counts.size() != 1 || records.size() != 1) {
        std::fprintf(stderr,
                     "scribix shards check: the manifests in %s are of %zu shard counts and %zu record counts: "
                     "the run was split in different ways or its source changed between tasks; make it again "
                     "into an empty folder\n",
                     manifest_folder(out).c_str(), counts.size(), records.size());
        return kIncomplete;
    }
    const int shards = *counts.begin();
    const long long total = *records.begin();
    std::vector<Problem> missing, failed, corrupt;
    std::set<int> rerun;
    std::unordered_map<std::string, long long> owner;  // file -> position
    for (long long p = 1; p <= total; ++p) {
        auto at = last.find(p);
        const ManifestEntry* e = at == last.end() ? nullptr : at->second;
        std::string fault;
        if (!e || e->status == "started") {
            missing.push_back({p, ""});
        } else if (e->status == "failed") {
            failed.push_back({p, e->error});
        } else if (!(fault = document_fault(out, *e)).empty()) {
            corrupt.push_back({p, e->file + ": " + fault});
        } else if (auto [o, fresh] = owner.try_emplace(e->file, p); !fresh) {
            corrupt.push_back({p, e->file + " is record " + std::to_string(o->second) + "'s document too"});
        } else {
            continue;
        }
        rerun.insert(static_cast<int>(p % shards));
    }
    const long long whole = total - static_cast<long long>(missing.size() + failed.size() + corrupt.size());
    if (rerun.empty()) {
        std::printf("%s: complete: %lld records, each with its document (%d shards)\n", out.c_str(), total, shards);
        return 0;
    }
    std::printf("%s: not complete: %lld of %lld records have their document (%d shards)\n", out.c_str(), whole,
                total, shards);
    print_problems("missing", missing);
    print_problems("failed", failed);
    print_problems("corrupt", corrupt);
    std::printf("run again:");
    for (int k : rerun) std::printf(" --shard %d/%d", k, shards);
    std::printf("\n");
    return kIncomplete;
}

}  // namespace

int shards_check_main(const ShardsOptions& o) {
    try {
        return check(o.out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scribix shards check: %s\n", e.what());
        return kIncomplete;
    }
}

}  // namespace scribpak::cli
