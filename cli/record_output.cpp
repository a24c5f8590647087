#include "cli/record_output.h"

#include <fcntl.h>
#include <unistd.h>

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

constexpr int kMaxClaims = 10000;

}  // namespace

RecordOutput::RecordOutput(std::string out, std::optional<Shard> shard, std::optional<NamePattern> pattern, bool force)
    : out_(std::move(out)), shard_(shard), pattern_(std::move(pattern)), force_(force) {}

RecordOutput::~RecordOutput() = default;

void RecordOutput::begin(TDataSet& source) {
    source_ = &source;
    if (pattern_) pattern_->check_fields(source);
    if (!shard_) return;
    const std::string path = manifest_path(out_, *shard_);
    const Manifest old = read_manifest(path);
    std::unordered_map<long long, const ManifestEntry*> last;
    for (const ManifestEntry& e : old.entries) {
        last[e.position] = &e;
        auto& files = files_[e.position];
        if (std::find(files.begin(), files.end(), e.file) == files.end()) files.push_back(e.file);
    }
    if (!force_)
        for (const auto& [position, e] : last)
            if (e->status == "done" && shard_->holds(position) && document_fault(out_, *e).empty())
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
    const std::string bytes = document.save_to_bytes();
    std::string path;
    if (shard_) {
        path = save_sharded(bytes);
    } else {
        path = claim(name_);
        try {
            word::write_file_atomically(path, bytes);
        } catch (...) {
            ::unlink(path.c_str());
            throw;
        }
    }
    written_.push_back(path);
    return path;
}

// Creates an empty file under name, or the next free suffixed name, and returns its path: the
// document then replaces only a file this run made.
std::string RecordOutput::claim(std::string name) {
    for (int attempt = 0; attempt < kMaxClaims; ++attempt, name = names_.take(base_name_)) {
        const std::string path = (fs::path(out_) / name).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            throw EInOutError::Utf8("cannot write " + path + ": " + std::generic_category().message(errno));
    }
    throw EInOutError::Utf8("cannot name the document of record " + std::to_string(position_) + ": " + base_name_ +
                            " and its next " + std::to_string(kMaxClaims) + " suffixed names are taken in " + out_);
}

bool RecordOutput::owns(long long position, const std::string& file) const {
    auto at = files_.find(position);
    return at != files_.end() && std::find(at->second.begin(), at->second.end(), file) != at->second.end();
}

std::string RecordOutput::save_sharded(const std::string& bytes) {
    const std::string path = (fs::path(out_) / name_).string();
    ManifestEntry entry;
    entry.position = position_;
    entry.file = name_;
    entry.status = "started";
    std::error_code ec;
    if (fs::exists(path, ec) && !owns(position_, name_)) {
        entry.status = "failed";
        entry.error = "a file of that name is in the way, and it is not this record's document";
        manifest_->write(entry);
        throw EInOutError::Utf8("cannot save record " + std::to_string(position_) + " as " + path + ": " + entry.error);
    }
    manifest_->write(entry);
    files_[position_].push_back(name_);
    try {
        word::write_file_atomically(path, bytes);
    } catch (const std::exception& e) {
        entry.status = "failed";
        entry.error = e.what();
        manifest_->write(entry);
        throw;
    }
    entry.status = "done";
    entry.size = static_cast<long long>(bytes.size());
    entry.sha256 = sha256_hex(bytes);
    manifest_->write(entry);
    // A document made before under another name (another pattern) is this record's second one.
    for (const std::string& old : files_[position_])
        if (old != name_) fs::remove(fs::path(out_) / old, ec);
    return path;
}

}  // namespace scribpak::cli
