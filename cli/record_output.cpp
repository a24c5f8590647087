#include "cli/record_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/rtl/exceptions.h"
#include "platform/word/atomic_file.h"
#include "platform/word/document.h"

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
            std::erase_if(lines, [&](const ManifestEntry& l) { return l.status == "started" && l.file == e.file; });
        else if (e.size >= 0 && !e.sha256.empty())
            lines.push_back(e);
        last[e.position] = &e;
    }
    if (!force_)
        for (const auto& [position, e] : last)
            if (e->status == "done" && shard_->holds(position) && document_fault(out_, *e).empty() &&
                (!with_pdf_ || fs::exists(fs::path(path_of(e->file)).replace_extension(".pdf"))))
                whole_.insert(position);
    manifest_ = std::make_unique<ManifestWriter>(path);
    manifest_->start(*shard_, source.RecordCount());
}

void RecordOutput::restart() { names_.clear(); }

bool RecordOutput::take(int position) {
    // Every record is named, taken or not, so that a clash gets the same suffix in every task.
    if (pattern_) base_name_ = pattern_->expand(*source_);
    const bool taken = (!shard_ || shard_->holds(position)) && !whole_.count(position);
    if (!pattern_ && !taken) return false;
    if (!pattern_) base_name_ = position_name(position);
    name_ = pattern_ ? names_.take(base_name_) : base_name_;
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

std::string RecordOutput::save(const word::Document& document) {
    if (shard_) return save_sharded(document.save_to_bytes());
    // A name already in the folder, from another run or another file, gives the next suffix.
    return document.save_new(path_of(name_), [this] { return path_of(names_.take(base_name_)); });
}

std::string RecordOutput::path_of(const std::string& name) const { return (fs::path(out_) / name).string(); }

bool RecordOutput::recorded(long long position, const std::string& file) const {
    auto at = files_.find(position);
    if (at == files_.end()) return false;
    return std::any_of(at->second.begin(), at->second.end(),
                       [&](const ManifestEntry& e) { return e.file == file && document_fault(out_, e).empty(); });
}

std::string RecordOutput::left_alone() const {
    if (left_alone_.empty()) return "";
    std::string names;
    for (const std::string& name : left_alone_) names += (names.empty() ? "" : ", ") + name;
    return std::to_string(left_alone_.size()) + (left_alone_.size() == 1 ? " file" : " files") +
           " that the manifest names, not as it recorded, left alone: " + names;
}

std::string RecordOutput::save_sharded(const std::string& bytes) {
    const std::string path = path_of(name_);
    ManifestEntry entry;
    entry.position = position_;
    entry.file = name_;
    entry.status = "started";
    entry.size = static_cast<long long>(bytes.size());
    entry.sha256 = sha256_hex(bytes);
    const bool own = recorded(position_, name_);
    manifest_->write(entry);
    try {
        word::AtomicFile file(path);
        file.write(bytes);
        // The record's own document from an earlier run is replaced; any other file is kept.
        if (own)
            file.commit();
        else
            file.commit_new([&]() -> std::string {
                const auto& lines = files_[position_];
                const std::string where = "cannot save record " + std::to_string(position_) + " as " + path;
                if (std::none_of(lines.begin(), lines.end(), [&](const ManifestEntry& e) { return e.file == name_; }))
                    throw EInOutError::Utf8(where + ": a file of that name is in the way, and it is not this record's document");
                left_alone_.push_back(name_);
                throw EInOutError::Utf8(where + ": the file there is not as the manifest recorded it, so it is left "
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
    manifest_->write(entry);
    // A document made before under another name (another pattern) is this record's second one.
    std::vector<std::string> before;
    for (const ManifestEntry& e : files_[position_])
        if (e.file != name_ && std::find(before.begin(), before.end(), e.file) == before.end()) before.push_back(e.file);
    std::error_code ec;
    for (const std::string& old : before) {
        if (recorded(position_, old))
            fs::remove(path_of(old), ec);
        else if (fs::exists(path_of(old), ec))
            left_alone_.push_back(old);
    }
    files_[position_] = {entry};
    return path;
}

}  // namespace scribpak::cli
