// The options of `scribix run` and `scribix template new`, and the rules on how they combine.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/output_options.h"

namespace scribpak::cli {

// A data source given as flags: a SQLite query, a CSV file ("-": standard input) or a
// PostgreSQL query.
struct SourceOptions {
    std::string db, csv, sql, encoding;
    std::optional<std::string> pg;  // --pg, which may be "" (libpq's PG* variables then apply)
    std::vector<std::pair<std::string, std::string>> params;  // --param NAME=VALUE

    int count() const { return !db.empty() + !csv.empty() + pg.has_value(); }
};

// The detail rows of each record's document: a query on the master's database whose :name
// parameters the master record's fields give, or a CSV file joined on a key.
struct DetailOptions {
    std::string sql;                          // --detail-sql
    std::string csv;                          // --detail-csv
    std::pair<std::string, std::string> key;  // --detail-key DETAIL_FIELD=MASTER_FIELD
    std::optional<int> table;                 // --detail-table
    std::string name = "detail";              // --detail-name: of the repeating sections

    bool given() const { return !sql.empty() || !csv.empty(); }
};

struct RunOptions : SourceOptions {
    std::string report;    // a form file holding a TScribix and its dataset
    std::string templ;     // --template
    std::optional<int> table;
    bool titles = false, per_record = false, preview = false, pdf = false;
    bool merge_fields = false, quiet = false, gui = false;
    std::string out;  // --out; "" when not given: SCRIBPAK_PRINT_DIR, else "out"
    std::string printer;
    std::vector<std::pair<std::string, std::string>> fields;  // --field NAME=VALUE
    OutputOptions output;  // --name, -o, --shard
    DetailOptions detail;
};

// Why the source flags do not combine, or "" when they do (with_source: one is needed).
std::string check_source_options(const SourceOptions& o, bool with_source);
// Why the detail options do not combine with the others, or "" when they do.
std::string check_detail_options(const RunOptions& o);
// Why the options are not a valid call, or "" when they are.
std::string check_run_options(const RunOptions& o);

}  // namespace scribpak::cli
