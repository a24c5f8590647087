// The manifest of one shard of a per-record run: OUT/manifests/shard-K-of-N.jsonl, one JSON object
// a line, appended as the shard works, so a task that is killed still shows what it finished.
// The first line of each run of the shard says which shard it is and how many records the source
// had: {"shard":1,"shards":4,"records":2000}. Then a line per record and step (started: before
// the document takes its name, with the size and SHA-256 of what it will hold):
//   {"position":5,"file":"00000005.docx","size":10823,"sha256":"…","status":"started"}
//   {"position":5,"file":"00000005.docx","size":10823,"sha256":"…","status":"done"}
//   {"position":5,"file":"00000005.docx","status":"failed","error":"…"}
// A position's last line says where it stands; file is the document's name in OUT (a line whose
// file is a path, or starts with a dot, is not read).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/shard.h"
#include "platform/rtl/handles.h"

struct evp_md_ctx_st;  // OpenSSL's digest state

namespace scribpak::cli {

struct ManifestEntry {
    long long position = 0;
    std::string file;
    std::string status;  // "started", "done" or "failed"
    long long size = -1;  // with "started" and "done" (not in an older "started" line)
    std::string sha256;   // with size: lower-case hex
    std::string error;    // with "failed"
};

struct Manifest {
    Shard shard;
    long long records = -1;  // from the last run's first line; -1 when none was read
    std::vector<ManifestEntry> entries;  // record lines, in the order written
    int unreadable_lines = 0;  // a task killed while writing leaves at most its last line cut
};

std::string manifest_folder(const std::string& out);
std::string manifest_path(const std::string& out, const Shard& shard);

// The manifest at path; an empty one when there is no such file. EInOutError when it cannot be
// read.
Manifest read_manifest(const std::string& path);

// Appends lines to a manifest, each with one write, so lines of a killed task are whole or cut
// at the end only. Failures are EInOutError naming the manifest.
class ManifestWriter {
public:
    explicit ManifestWriter(const std::string& path);

    void start(const Shard& shard, long long records);
    void write(const ManifestEntry& entry);
    // The line write() writes for entry (without its newline), and writing one made so: a
    // line may be made on any thread, ahead of the moment it is written.
    static std::string line(const ManifestEntry& entry);
    void write_line(std::string line);

private:
    void append(std::string line);

    std::string path_;
    FileDescriptor fd_;
};

// SHA-256 of bytes, in lower-case hex.
std::string sha256_hex(std::string_view bytes);

// A SHA-256 taken piece by piece, as the bytes are written.
class Sha256 {
public:
    // Starts the crypto library on the calling thread, for a program that hashes on threads
    // that end before it does: started on one of those, it leaves that thread's state behind.
    static void start_library();
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void update(std::string_view bytes);
    // In lower-case hex; call once, after the last update.
    std::string hex();

private:
    ::evp_md_ctx_st* context_;
};

// "" when the document of a done entry is in out as the entry says; otherwise what is wrong with
// it: "missing", "10823 bytes, the manifest says 10900", "its SHA-256 is not the manifest's".
std::string document_fault(const std::string& out, const ManifestEntry& entry);

}  // namespace scribpak::cli
