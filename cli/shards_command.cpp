// scribix shards check OUT: whether every record of a sharded run has its document, from the
// shards' manifests and the files they list. One manifest is read at a time, so the check of a
// run of millions of records holds one shard's lines at most.
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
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
    // Records counted but not named: ones past the first few by position.
    void add_unnamed(long long n) { count_ += n; }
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

// The shard's positions among 1..records that no line accounts for (present: those that lines
// do, in order): counted from the sizes, and only the first few walked to name them, so that a
// manifest of any size is checked in the time its lines take.
void add_missing(const Shard& shard, long long records, const std::vector<long long>& present,
                 Problems& missing) {
    const long long count = shard.size(records) - static_cast<long long>(present.size());
    long long named = 0;
    std::size_t at = 0;
    for (long long p = first_position(shard);
         p <= records && named < static_cast<long long>(kPositionsShown); p += shard.count) {
        if (at < present.size() && present[at] == p) {
            ++at;
            continue;
        }
        missing.add(p, "");
        ++named;
    }
    missing.add_unnamed(count - named);
}

// Checks the records of one shard against its manifest's last line for each.
void check_shard(const std::string& out, const Manifest& m, Findings& found) {
    std::map<long long, const ManifestEntry*> last;
    for (const ManifestEntry& e : m.entries)
        if (m.shard.holds(e.position) && e.position <= m.records) last[e.position] = &e;
    std::vector<long long> present;
    bool again = false;
    for (const auto& [p, e] : last) {
        if (e->status == "started") continue;  // counted as missing below
        present.push_back(p);
        std::string fault;
        if (e->status == "failed")
            found.failed.add(p, e->error);
        else if (!fs::exists(fs::path(out) / e->file))
            found.missing.add(p, e->file + " is gone");
        else if (!(fault = document_fault(out, *e)).empty()) found.corrupt.add(p, e->file + ": " + fault);
        else continue;
        again = true;
    }
    const long long before = found.missing.count();
    add_missing(m.shard, m.records, present, found.missing);
    if (again || found.missing.count() > before) found.rerun.insert(m.shard.index);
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
        add_missing(absent, total, {}, found.missing);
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
