#include "cli/output_options.h"

namespace scribpak::cli {

std::string check_output_options(const OutputOptions& o, const RunMode& mode) {
    const bool named = o.sharded || !o.name.empty() || !o.file.empty();
    if (!o.shard.empty() && o.shards) return "--shard K/N and --shards N do not go together";
    if (o.force && !o.sharded) return "--force goes with --shard";
    if (named && mode.preview) return "--name, -o and --shard save documents, and --preview shows them instead";
    if (named && mode.printer) return "--name, -o and --shard save documents, and --printer prints them instead";
    if (mode.form_file) return "";
    if (!o.file.empty() && mode.per_record) return "-o names the one document of table mode; with --per-record use --name";
    if ((o.sharded || !o.name.empty()) && !mode.per_record)
        return std::string(o.sharded ? "--shard" : "--name") + " needs --per-record";
    return "";
}

}  // namespace scribpak::cli
