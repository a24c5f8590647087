#include "cli/run_options.h"

#include <cctype>
#include <charconv>

#include "cli/shard.h"

namespace scribpak::cli {

const char* const kRunUsage =
    "usage: scribix run REPORT.dfm [OPTIONS]\n"
    "       scribix run --template FILE SOURCE [OPTIONS]\n"
    "sources:\n"
    "  --db FILE --sql TEXT [--param NAME=VALUE]...   a SQLite database, opened read-only\n"
    "  --csv FILE [--encoding NAME]                   a CSV file with a header row (UTF-8, GBK...)\n"
    "  --pg CONNINFO --sql TEXT [--param NAME=VALUE]... a PostgreSQL query\n"
    "options:\n"
    "  --table N          the template table to fill (default 1)\n"
    "  --titles           write the field names into the title row\n"
    "  --per-record       one document per record\n"
    "  --preview          show the documents instead of printing them\n"
    "  --out DIR          where printed documents go (default out/)\n"
    "  --pdf              each printed document also as PDF (needs LibreOffice)\n"
    "  --printer NAME     print through CUPS instead\n"
    "  --field NAME=VALUE a form field written into each document\n"
    "  --merge-fields     with --per-record: form fields named as dataset fields get their values\n"
    "  --quiet            no progress output\n"
  "  --name PATTERN     with --per-record: documents named from the record's fields, as\n"
  "                     \"{id}-{customer}.docx\" (made safe as file names; a clash gets -2, -3...)\n"
  "  -o, --output FILE  table mode: the document is written to FILE\n"
  "  --shard [K/N]      with --per-record: only the records at positions p (from 1) with\n"
  "                     p mod N = K, named by position or --name, listed in OUT/manifests/; without\n"
  "                     K/N, from the Slurm array task (SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN,\n"
  "                     SLURM_ARRAY_TASK_COUNT); run again, it makes what is missing\n"
  "  --shards N         the number of shards, with K from JOB_COMPLETION_INDEX (Kubernetes)\n"
  "  --force            with --shard: make every document of the shard again\n"
    "exit codes: 0 done, 1 the report failed, 2 bad usage, 3 cancelled\n";

namespace {

bool split_pair(const std::string& text, std::pair<std::string, std::string>& out) {
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    out = {text.substr(0, eq), text.substr(eq + 1)};
    return true;
}

std::optional<int> count_from_one(const std::string& text) {
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < 1) return std::nullopt;
    return n;
}

}  // namespace

ParsedRun parse_run_options(std::span<const std::string> args) {
    ParsedRun parsed;
    RunOptions& o = parsed.options;
    auto fail = [&](std::string why) {
        parsed.error = std::move(why);
        return parsed;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        std::string v;
        if (a == "--titles") o.titles = true;
        else if (a == "--per-record") o.perRecord = true;
        else if (a == "--preview") o.preview = true;
        else if (a == "--pdf") o.pdf = true;
        else if (a == "--merge-fields") o.mergeFields = true;
        else if (a == "--quiet") o.quiet = true;
        else if (a == "--template" || a == "--db" || a == "--csv" || a == "--pg" || a == "--sql" ||
                 a == "--encoding" || a == "--out" || a == "--printer") {
            std::string& into = a == "--template" ? o.templ : a == "--db" ? o.db : a == "--csv" ? o.csv
                              : a == "--pg" ? o.pg : a == "--sql" ? o.sql : a == "--encoding" ? o.encoding
                              : a == "--out" ? o.out : o.printer;
            if (!value(into) || into.empty()) return fail(a + " needs a value");
        } else if (a == "--table" || a == "--shards") {
            if (!value(v)) return fail(a + " needs a number");
            const std::optional<int> n = count_from_one(v);
            if (!n) return fail(a + (a == "--table" ? " takes a table number from 1: " : " takes a number from 1: ") + v);
            if (a == "--table") o.table = n;
            else o.shards = n;
        } else if (a == "--param" || a == "--field") {
            std::pair<std::string, std::string> p;
            if (!value(v) || !split_pair(v, p)) return fail(a + " takes NAME=VALUE");
            (a == "--param" ? o.params : o.fields).push_back(p);
        } else if (a == "--name" || a == "-o" || a == "--output") {
            std::string& into = a == "--name" ? o.name : o.output;
            if (!value(into) || into.empty()) return fail(a + " needs a value");
        } else if (a == "--shard" || a.starts_with("--shard=")) {
            o.sharded = true;
            if (a != "--shard") o.shard = a.substr(8);
            else if (i + 1 < args.size() && args[i + 1].find('/') != std::string::npos &&
                     !args[i + 1].empty() && std::isdigit(static_cast<unsigned char>(args[i + 1][0])))
                o.shard = args[++i];
            if (a != "--shard" || !o.shard.empty()) {
                const ShardChoice choice = parse_shard(o.shard);
                if (!choice.error.empty()) return fail(choice.error);
            }
        } else if (a == "--force") {
            o.force = true;
        } else if (!a.starts_with("-") && o.report.empty()) {
            o.report = a;
        } else {
            return fail("unknown argument: " + a);
        }
    }
    o.sharded = o.sharded || o.shards;
    const int sources = !o.db.empty() + !o.csv.empty() + !o.pg.empty();
    if (o.report.empty() == o.templ.empty())
        return fail("give either a report form file or --template");
    if (!o.templ.empty() && sources != 1) return fail("--template needs one source: --db, --csv or --pg");
    if (!o.report.empty() && sources != 0) return fail("a report form file brings its own dataset");
    if ((!o.db.empty() || !o.pg.empty()) && o.sql.empty()) return fail("--db and --pg need --sql");
    if (!o.sql.empty() && o.db.empty() && o.pg.empty()) return fail("--sql goes with --db or --pg");
    if (!o.params.empty() && o.sql.empty()) return fail("--param goes with --sql");
    if (!o.encoding.empty() && o.csv.empty()) return fail("--encoding goes with --csv");
    if (o.mergeFields && !o.perRecord && o.report.empty()) return fail("--merge-fields needs --per-record");
    if (o.pdf && !o.printer.empty()) return fail("--pdf and --printer do not go together");
    if (!o.shard.empty() && o.shards) return fail("--shard K/N and --shards N do not go together");
    if (o.force && !o.sharded) return fail("--force goes with --shard");
    if (!o.output.empty() && o.perRecord) return fail("-o names the one document of table mode; with --per-record use --name");
    const bool named = o.sharded || !o.name.empty() || !o.output.empty();
    if (named && o.preview) return fail("--name, -o and --shard save documents, and --preview shows them instead");
    if (named && !o.printer.empty()) return fail("--name, -o and --shard save documents, and --printer prints them instead");
    if ((o.sharded || !o.name.empty()) && !o.perRecord && o.report.empty())
        return fail(std::string(o.sharded ? "--shard" : "--name") + " needs --per-record");
    return parsed;
}

}  // namespace scribpak::cli
