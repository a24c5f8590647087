// The options of `scribix run` that name what it writes: --name and -o, and the sharding of a
// per-record run (--shard, --shards, --force).
#pragma once

#include <optional>
#include <string>

namespace scribpak::cli {

struct OutputOptions {
    std::string name;           // --name PATTERN
    std::string file;           // -o FILE
    bool sharded = false;       // --shard [K/N] or --shards N
    std::string shard;          // the K/N of --shard; "" takes it from the environment
    std::optional<int> shards;  // --shards N
    bool force = false;         // --force
    bool keep_docx = false;     // --keep-docx: -o FILE.pdf keeps the .docx it is made from
};

// What -o FILE writes, chosen by its extension: a Word file (.docx, .docm, .dotx), a PDF made
// from the document (.pdf), or the document on standard output ("-").
enum class OutputKind { Word, Pdf, StandardOutput };
// The kind FILE asks for, with why empty; or why FILE is refused.
OutputKind output_kind(const std::string& file, std::string& why);

// The run's other choices that these options depend on.
struct RunMode {
    bool per_record = false;
    bool form_file = false;  // the report's form file decides per_record, checked once it is read
    bool preview = false;
    bool printer = false;
    bool pdf = false;  // --pdf
};
// Why the options do not go together, or "" when they do.
std::string check_output_options(const OutputOptions& o, const RunMode& mode);

}  // namespace scribpak::cli
