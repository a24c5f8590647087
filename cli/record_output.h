// Where the documents of a per-record run go when they are named from their records (--name, or
// a sharded run): which records are made, the name of each, saving it without overwriting what
// is not its own, and, in a sharded run, the shard's manifest.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cli/manifest.h"
#include "cli/record_names.h"
#include "cli/record_selection.h"
#include "cli/shard.h"
#include "platform/word/server/server.h"

namespace scribpak::cli {

// A run without a shard names documents by pattern, and a name already in the folder gives the
// next suffix, so nothing is overwritten. A sharded run names each record the same way in every
// task (by pattern, or by position: 00000042.docx), keeps a manifest, leaves out the records
// whose documents are already whole (unless force), and replaces or removes a file only when
// its size and SHA-256 are what a line of the manifest recorded for the same record.
class RecordOutput : public RecordSelector {
public:
    // with_pdf: the run makes PDFs too, and a document whose PDF is missing is made again.
    RecordOutput(std::string out, std::optional<Shard> shard, std::optional<NamePattern> pattern, bool force,
                 bool with_pdf);
    ~RecordOutput() override;

    // Before the fill, with the source open: checks the pattern's fields and, in a sharded run,
    // reads the manifest, checks the documents it lists and starts the manifest's new run.
    void begin(TDataSet& source);

    void restart() override;
    bool take(int position) override;
    int count(int records) const override;
    // A sharded run without a pattern reads only the shard's records; a pattern names every one.
    std::function<bool(int position)> readable() const override;

    // The save of the document of the record taken last, for the print server's writer threads
    // (word::PrintNaming): written beside the others, named in print order.
    std::unique_ptr<word::NamedSave> save(const word::Document& document);

    // The files a manifest line names that were not as the line recorded them, and so were
    // neither replaced nor removed: "" when there were none, else one line to warn with.
    std::string left_alone() const;

private:
    class ShardedSave;
    class PatternSave;
    std::string position_name(long long position) const;
    std::string path_of(const std::string& name) const;
    // The claim of a sharded save: the manifest's lines around giving the file its name.
    std::string claim_sharded(ShardedSave& save);
    // Whether file in out is, byte for byte, what a manifest line recorded for position.
    bool recorded(long long position, const std::string& file) const;

    std::string out_;
    std::optional<Shard> shard_;
    std::optional<NamePattern> pattern_;
    bool force_;
    bool with_pdf_;
    TDataSet* source_ = nullptr;
    std::mutex names_mutex_;  // names_ without a shard: taken by the claims, in print order
    RecordNames names_;
    long long position_ = 0;      // the record taken last
    std::string base_name_;       // its name before a suffix for a clash
    std::string name_;            // its name
    std::unordered_set<long long> whole_;  // positions whose documents are in place
    std::unordered_map<long long, std::vector<ManifestEntry>>
        files_;                            // lines with a size, per position
    std::vector<std::string> left_alone_;  // by the claims, one at a time
    std::unique_ptr<ManifestWriter> manifest_;
};

}  // namespace scribpak::cli
