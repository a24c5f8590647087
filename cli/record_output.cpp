#include "cli/record_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/rtl/exceptions.h"
#include "platform/word/atomic_file.h"
#include "platform/word/document.h"
#include "platform/word/package.h"

namespace scribpak::cli {
namespace {

namespace fs = std::filesystem;

}  // namespace

RecordOutput::RecordOutput(std::string out, std::optional<Shard> shard, std::optional<NamePattern> pattern, bool force,
                           bool with_pdf)
    : out_(std::move(out)), shard_(shard), pattern_(std::move(pattern)), force_(force), with_pdf_(with_pdf) {}

RecordOutput::~RecordOutput() = default;

void RecordOutput::begin(TDataSet& source) {
    source_ = &source;
    if (pattern_) pattern_->check_fields(source);
    if (!shard_) return;
    const std::string path = manifest_path(out_, *shard_);
    const Manifest old = read_manifest(path);
    // A record's file is its own when a line says it was made, or says it was being saved
    // without a failure after it: a task killed between the save and the next line.
    std::unordered_map<long long, const ManifestEntry*> last;
    auto own = [&](const ManifestEntry& e) {
        auto& files = files_[e.position];
        if (std::find(files.begin(), files.end(), e.file) == files.end()) files.push_back(e.file);
    };
    for (const ManifestEntry& e : old.entries) {
        const ManifestEntry*& before = last[e.position];
        if (before && before->status == "started" && !(e.status == "failed" && e.file == before->file)) own(*before);
        if (e.status == "done") own(e);
        before = &e;
    }
    for (const auto& [position, e] : last)
        if (e->status == "started") own(*e);
    if (!force_)
        for (const auto& [position, e] : last)
            if (e->status == "done" && shard_->holds(position) && document_fault(out_, *e).empty() &&
                (!with_pdf_ || fs::exists(fs::path(path_of(e->file)).replace_extension(".pdf"))))
                whole_.insert(position);
    Sha256::start_library();  // the documents are hashed on the writer threads
    manifest_ = std::make_unique<ManifestWriter>(path);
    manifest_->start(*shard_, source.RecordCount());
}

void RecordOutput::restart() {
    std::lock_guard lock(names_mutex_);
    names_.clear();
}

bool RecordOutput::take(int position) {
    // Every record is named, taken or not, so that a clash gets the same suffix in every task.
    if (pattern_) base_name_ = pattern_->expand(*source_);
    const bool taken = (!shard_ || shard_->holds(position)) && !whole_.count(position);
    if (!pattern_ && !taken) return false;
    if (!pattern_) base_name_ = position_name(position);
    // Without a shard, a name is taken when its save claims it, since a file already in the
    // folder gives the next suffix then.
    if (shard_) name_ = pattern_ ? names_.take(base_name_) : base_name_;
    position_ = position;
    return taken;
}

int RecordOutput::count(int records) const {
    if (!shard_) return records;
    return static_cast<int>(shard_->size(records)) - static_cast<int>(whole_.size());
}

std::string RecordOutput::position_name(long long position) const {
    char name[32];
    std::snprintf(name, sizeof name, "%08lld.docx", position);
    return name;
}

std::string RecordOutput::path_of(const std::string& name) const { return (fs::path(out_) / name).string(); }

bool RecordOutput::owns(long long position, const std::string& file) const {
    auto at = files_.find(position);
    return at != files_.end() && std::find(at->second.begin(), at->second.end(), file) != at->second.end();
}

// A record of a named run without a shard: written under a temporary name in the folder, then
// given its name, or the next suffix when a file has it.
class RecordOutput::PatternSave : public word::NamedSave {
public:
    PatternSave(RecordOutput& output, std::string base_name)
        : output_(output), base_name_(std::move(base_name)) {}

    void write(const word::Document& document) override {
        writer_.emplace(output_.path_of(base_name_));
        document.write_parts(*writer_);
        writer_->sync();
    }

    std::string claim() override {
        std::lock_guard lock(output_.names_mutex_);
        auto next = [this] { return output_.path_of(output_.names_.take(base_name_)); };
        return writer_->commit_new(next(), next);
    }

private:
    RecordOutput& output_;
    std::string base_name_;
    std::optional<word::PackageWriter> writer_;
};

// A record of a sharded run: made in memory, written under a temporary name in the folder with
// its SHA-256 taken as it goes, then claimed between the manifest's lines.
class RecordOutput::ShardedSave : public word::NamedSave {
public:
    ShardedSave(RecordOutput& output, long long position, std::string name)
        : output_(output), position(position), name(std::move(name)) {}

    void write(const word::Document& document) override {
        // A failure here is the manifest's to record, after the line saying the save started.
        try {
            const std::string bytes = document.save_to_bytes();
            file.emplace(output_.path_of(name));
            Sha256 sha;
            constexpr std::size_t kPiece = 1 << 16;
            for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
                const std::string_view piece = std::string_view(bytes).substr(at, kPiece);
                sha.update(piece);
                file->write(piece);
            }
            file->sync();
            size = static_cast<long long>(bytes.size());
            sha256 = sha.hex();
        } catch (...) {
            failure = std::current_exception();
        }
    }

    std::string claim() override { return output_.claim_sharded(*this); }

    RecordOutput& output_;
    const long long position;
    const std::string name;
    std::optional<word::AtomicFile> file;
    long long size = 0;
    std::string sha256;
    std::exception_ptr failure;
};

std::unique_ptr<word::NamedSave> RecordOutput::save(const word::Document&) {
    if (shard_) return std::make_unique<ShardedSave>(*this, position_, name_);
    return std::make_unique<PatternSave>(*this, base_name_);
}

std::string RecordOutput::claim_sharded(ShardedSave& save) {
    const std::string path = path_of(save.name);
    ManifestEntry entry;
    entry.position = save.position;
    entry.file = save.name;
    entry.status = "started";
    const bool own = owns(save.position, save.name);
    manifest_->write(entry);
    try {
        if (save.failure) std::rethrow_exception(save.failure);
        // The record's own document from an earlier run is replaced; any other file is kept.
        if (own)
            save.file->commit();
        else
            save.file->commit_new([&]() -> std::string {
                throw EInOutError::Utf8(
                    "cannot save record " + std::to_string(save.position) + " as " + path +
                    ": a file of that name is in the way, and it is not this record's document");
            });
    } catch (const std::exception& e) {
        entry.status = "failed";
        entry.error = e.what();
        manifest_->write(entry);
        throw;
    }
    entry.status = "done";
    entry.size = save.size;
    entry.sha256 = save.sha256;
    manifest_->write(entry);
    // A document made before under another name (another pattern) is this record's second one.
    std::error_code ec;
    for (const std::string& old : files_[save.position])
        if (old != save.name) fs::remove(path_of(old), ec);
    files_[save.position] = {save.name};
    return path;
}

}  // namespace scribpak::cli
