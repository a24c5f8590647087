#include "cli/run_options.h"

#include <charconv>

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
        } else if (a == "--table") {
            int n = 0;
            if (!value(v)) return fail("--table needs a number");
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (ec != std::errc() || end != v.data() + v.size() || n < 1)
                return fail("--table takes a table number from 1: " + v);
            o.table = n;
        } else if (a == "--param" || a == "--field") {
            std::pair<std::string, std::string> p;
            if (!value(v) || !split_pair(v, p)) return fail(a + " takes NAME=VALUE");
            (a == "--param" ? o.params : o.fields).push_back(p);
        } else if (read_output_option(args, i, o.output, v)) {
            if (!v.empty()) return fail(v);
        } else if (!a.starts_with("-") && o.report.empty()) {
            o.report = a;
        } else {
            return fail("unknown argument: " + a);
        }
    }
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
    const RunMode mode{o.perRecord, !o.report.empty(), o.preview, !o.printer.empty()};
    if (std::string why = check_output_options(o.output, mode); !why.empty()) return fail(why);
    return parsed;
}

}  // namespace scribpak::cli
