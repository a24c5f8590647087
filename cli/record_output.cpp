#include "cli/record_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/rtl/exceptions.h"
#include "platform/word/model/document.h"
#include "platform/word/package/atomic_file.h"
#include "platform/word/package/package.h"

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
    // A line with a size and SHA-256 says what the record's file held: a done line, or a started
    // one from a task killed between the save and the next line (not one whose save failed).
    std::unordered_map<long long, const ManifestEntry*> last;
    for (const ManifestEntry& e : old.entries) {
        auto& lines = files_[e.position];
        if (e.status == "failed")
            std::erase_if(lines, [&](const ManifestEntry& l) {
                return l.status == "started" && l.file == e.file;
            });
        else if (e.size >= 0 && !e.sha256.empty())
            lines.push_back(e);
        last[e.position] = &e;
    }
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

std::function<bool(int)> RecordOutput::readable() const {
    if (!shard_ || pattern_) return {};
    return [shard = *shard_](int position) { return shard.holds(position); };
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

std::string RecordOutput::path_of(const std::string& name) const {
    // As fs::path(out_) / name gives it for a name inside the folder, without parsing paths.
    if (out_.empty()) return name;
    return out_.back() == '/' ? out_ + name : out_ + '/' + name;
}

bool RecordOutput::recorded(long long position, const std::string& file) const {
    auto at = files_.find(position);
    if (at == files_.end()) return false;
    return std::any_of(at->second.begin(), at->second.end(), [&](const ManifestEntry& e) {
        return e.file == file && document_fault(out_, e).empty();
    });
}

std::string RecordOutput::left_alone() const {
    if (left_alone_.empty()) return "";
    std::string names;
    for (const std::string& name : left_alone_) names += (names.empty() ? "" : ", ") + name;
    return std::to_string(left_alone_.size()) + (left_alone_.size() == 1 ? " file" : " files") +
           " that the manifest names, not as it recorded, left alone: " + names;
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
            // The claim, one at a time, only writes them.
            ManifestEntry entry{position, name, "started", size, sha256, ""};
            started_line = ManifestWriter::line(entry);
            entry.status = "done";
            done_line = ManifestWriter::line(entry);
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
    std::string started_line, done_line;  // the manifest's lines for the save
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
    if (!save.failure) {
        entry.size = save.size;
        entry.sha256 = save.sha256;
    }
    const bool own = recorded(save.position, save.name);
    if (save.failure)
        manifest_->write(entry);
    else
        manifest_->write_line(std::move(save.started_line));
    try {
        if (save.failure) std::rethrow_exception(save.failure);
        // The record's own document from an earlier run is replaced; any other file is kept.
        if (own)
            save.file->commit();
        else
            save.file->commit_new([&]() -> std::string {
                const auto& lines = files_[save.position];
                const std::string where =
                    "cannot save record " + std::to_string(save.position) + " as " + path;
                if (std::none_of(lines.begin(), lines.end(),
                                 [&](const ManifestEntry& e) { return e.file == save.name; }))
                    throw EInOutError::Utf8(where +
                                            ": a file of that name is in the way, and it is not "
                                            "this record's document");
                left_alone_.push_back(save.name);
                throw EInOutError::Utf8(
                    where +
                    ": the file there is not as the manifest recorded it, so it is left "
                    "alone (remove it to have it made again)");
            });
    } catch (const std::exception& e) {
        entry.status = "failed";
        entry.size = -1;
        entry.sha256.clear();
        entry.error = e.what();
        manifest_->write(entry);
        throw;
    }
    entry.status = "done";
    manifest_->write_line(std::move(save.done_line));
    // A document made before under another name (another pattern) is this record's second one.
    std::vector<std::string> before;
    for (const ManifestEntry& e : files_[save.position])
        if (e.file != save.name && std::find(before.begin(), before.end(), e.file) == before.end())
            before.push_back(e.file);
    std::error_code ec;
    for (const std::string& old : before) {
        if (recorded(save.position, old))
            fs::remove(path_of(old), ec);
        else if (fs::exists(path_of(old), ec))
            left_alone_.push_back(old);
    }
    files_[save.position] = {entry};
    return path;
}

}  // namespace scribpak::cli
