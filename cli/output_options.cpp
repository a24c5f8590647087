#include "cli/output_options.h"

#include <cctype>
#include <charconv>

#include "cli/shard.h"

namespace scribpak::cli {
namespace {

bool looks_like_shard(const std::string& text) {
    return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0])) && text.find('/') != std::string::npos;
}

}  // namespace

bool read_output_option(std::span<const std::string> args, std::size_t& i, OutputOptions& o, std::string& error) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--name" || a == "-o" || a == "--output") {
        std::string& into = a == "--name" ? o.name : o.file;
        if (has_value) into = args[++i];
        if (into.empty()) error = a + " needs a value";
    } else if (a == "--shard" || a.starts_with("--shard=")) {
        // The value is optional: without it, the shard comes from the environment.
        o.sharded = true;
        if (a != "--shard") o.shard = a.substr(8);
        else if (has_value && looks_like_shard(args[i + 1])) o.shard = args[++i];
        if (a != "--shard" || !o.shard.empty()) error = parse_shard(o.shard).error;
    } else if (a == "--shards") {
        int n = 0;
        const std::string v = has_value ? args[++i] : "";
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (ec != std::errc() || end != v.data() + v.size() || n < 1) error = "--shards takes a number from 1: " + v;
        o.sharded = true;
        o.shards = n;
    } else if (a == "--force") {
        o.force = true;
    } else {
        return false;
    }
    return true;
}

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
