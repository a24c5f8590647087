// scribix shards check OUT: whether every record of a sharded run has its document, from the
// shards' manifests and the files they list. One manifest is read at a time, so the check of a
// run of millions of records holds one shard's lines at most.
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

// The records of one kind of problem: how many, and the first few by position with why.
class Problems {
public:
    void add(long long position, std::string why) {
        ++count_;
        first_.emplace(position, std::move(why));
        if (first_.size() > kPositionsShown) first_.erase(std::prev(first_.end()));
    }
    long long count() const { return count_; }
    // "missing 3: 5, 9, 13", or nothing when there are none.
    void print(const char* kind) const {
        if (count_ == 0) return;
        std::printf("%s %lld:", kind, count_);
        const char* separator = " ";
        for (const auto& [position, why] : first_) {
            std::printf("%s%lld", separator, position);
            if (!why.empty()) std::printf(" (%s)", why.c_str());
            separator = ", ";
        }
        if (count_ > static_cast<long long>(first_.size()))
            std::printf(", and %lld more", count_ - static_cast<long long>(first_.size()));
        std::printf("\n");
    }

private:
    long long count_ = 0;
    std::map<long long, std::string> first_;  // why, or "" for a missing document
};

struct Findings {
    Problems missing, failed, corrupt;
    std::set<int> rerun;  // shards to run again
};

// The first position of a shard: p mod N = K, from 1.
long long first_position(const Shard& shard) { return shard.index == 0 ? shard.count : shard.index; }

// Checks the records of one shard against its manifest's last line for each.
void check_shard(const std::string& out, const Manifest& m, Findings& found) {
    std::unordered_map<long long, const ManifestEntry*> last;
    for (const ManifestEntry& e : m.entries)
        if (m.shard.holds(e.position)) last[e.position] = &e;
    for (long long p = first_position(m.shard); p <= m.records; p += m.shard.count) {
        auto at = last.find(p);
        const ManifestEntry* e = at == last.end() ? nullptr : at->second;
        std::string fault;
        if (!e || e->status == "started") found.missing.add(p, "");
        else if (e->status == "failed") found.failed.add(p, e->error);
        else if (!fs::exists(fs::path(out) / e->file))
            found.missing.add(p, e->file + " is gone");
        else if (!(fault = document_fault(out, *e)).empty()) found.corrupt.add(p, e->file + ": " + fault);
        else continue;
        found.rerun.insert(m.shard.index);
    }
}

int check(const std::string& out) {
    const std::regex manifest_name(R"(shard-\d+-of-\d+\.jsonl)");
    std::vector<std::string> paths;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(manifest_folder(out), ec))
        if (std::regex_match(entry.path().filename().string(), manifest_name)) paths.push_back(entry.path().string());
    if (paths.empty()) {
        std::fprintf(stderr, "scribix shards check: %s holds no manifests: no sharded run wrote there\n",
                     manifest_folder(out).c_str());
        return kIncomplete;
    }
    std::set<int> counts, present;
    std::set<long long> records;
    Findings found;
    for (const std::string& path : paths) {
        const Manifest m = read_manifest(path);
        if (m.unreadable_lines > 0) std::printf("note: %s has %d unreadable lines\n", path.c_str(), m.unreadable_lines);
        if (m.records < 0) continue;  // a task killed before its first line: as if it never ran
        counts.insert(m.shard.count);
        records.insert(m.records);
        present.insert(m.shard.index);
        check_shard(out, m, found);
    }
    if (counts.size() > 1 || records.size() > 1) {
        std::fprintf(stderr,
                     "scribix shards check: the manifests in %s are of %zu shard counts and %zu record counts: "
                     "the run was split in different ways or its source changed between tasks; make it again "
                     "into an empty folder\n",
                     manifest_folder(out).c_str(), counts.size(), records.size());
        return kIncomplete;
    }
    if (counts.empty()) {
        std::fprintf(stderr, "scribix shards check: no manifest in %s says how many records there are\n",
                     manifest_folder(out).c_str());
        return kIncomplete;
    }
    const int shards = *counts.begin();
    const long long total = *records.begin();
    for (int k = 0; k < shards; ++k) {  // shards that never wrote: all their records are missing
        if (present.count(k)) continue;
        const Shard absent{k, shards};
        for (long long p = first_position(absent); p <= total; p += shards) found.missing.add(p, "");
        if (absent.size(total) > 0) found.rerun.insert(k);
    }
    if (found.rerun.empty()) {
        std::printf("%s: complete: %lld records, each with its document (%d shards)\n", out.c_str(), total, shards);
        return 0;
    }
    const long long whole = total - found.missing.count() - found.failed.count() - found.corrupt.count();
    std::printf("%s: not complete: %lld of %lld records have their document (%d shards)\n", out.c_str(), whole,
                total, shards);
    found.missing.print("missing");
    found.failed.print("failed");
    found.corrupt.print("corrupt");
    std::printf("run again:");
    for (int k : found.rerun) std::printf(" --shard %d/%d", k, shards);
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
