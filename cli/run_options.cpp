#include "cli/run_options.h"

namespace scribpak::cli {

std::string check_source_options(const SourceOptions& o, bool with_source) {
    const bool query = !o.db.empty() || o.pg;
    if (with_source && o.count() > 1) return "give one source: --db, --csv or --pg";
    if (query && o.sql.empty()) return "--db and --pg need --sql";
    if (!o.sql.empty() && !query) return "--sql goes with --db or --pg";
    if (!o.params.empty() && o.sql.empty()) return "--param goes with --sql";
    if (!o.encoding.empty() && o.csv.empty()) return "--encoding goes with --csv";
    return "";
}

std::string check_detail_options(const RunOptions& o) {
    const DetailOptions& d = o.detail;
    const bool key = !d.key.first.empty();
    if (!d.sql.empty() && !d.csv.empty())
        return "give one detail source: --detail-sql or --detail-csv";
    if (!d.csv.empty() && !key) return "--detail-csv needs --detail-key DETAIL_FIELD=MASTER_FIELD";
    if (key && d.csv.empty()) return "--detail-key goes with --detail-csv";
    if (d.table && !d.given()) return "--detail-table goes with --detail-sql or --detail-csv";
    if (!d.given()) return "";
    if (!o.per_record) return "--detail-sql and --detail-csv need --per-record";
    if (!d.sql.empty() && o.db.empty() && !o.pg)
        return "--detail-sql needs --db or --pg: it runs on the same database";
    return "";
}

std::string check_run_options(const RunOptions& o) {
    if (o.report.empty() == o.templ.empty()) return "give either a report form file or --template";
    if (!o.templ.empty() && o.count() != 1) return "--template needs one source: --db, --csv or --pg";
    if (!o.report.empty() && o.count() != 0) return "a report form file brings its own dataset";
    if (std::string why = check_source_options(o, true); !why.empty()) return why;
    if (o.pdf && !o.printer.empty()) return "--pdf and --printer do not go together";
    if (std::string why = check_detail_options(o); !why.empty()) return why;
    return check_output_options(
        o.output, {o.per_record, !o.report.empty(), o.preview, !o.printer.empty(), o.pdf});
}

}  // namespace scribpak::cli
