#include "cli/command_notes.h"

#include <algorithm>

#include "platform/word/programs/print_variables.h"

namespace scribpak::cli {
namespace {

const std::pair<std::string, std::string> kDone{"0", "done"};
const std::pair<std::string, std::string> kFailed{"1", "the command failed; the reason is printed"};
const std::pair<std::string, std::string> kBadUsage{
    "2", "bad usage: an unknown option or command, or a bad value"};
const std::pair<std::string, std::string> kBySignal{
    "128+N",
    "ended by signal N (Ctrl-C: 130, SIGTERM: 143, SIGHUP: 129); files half-written are removed"};

NamedLines plain_exit_status() { return {kDone, kFailed, kBadUsage, kBySignal}; }

// The settings of the Word server as scribix run uses them, from the table the server reads.
NamedLines run_environment() {
    NamedLines lines;
    for (const word::SettingVariable* v : word::kPrintVariables)
        lines.emplace_back(v->name, v->in_run);
    lines.insert(
        lines.end(),
        {{"SLURM_ARRAY_TASK_ID",
          "with SLURM_ARRAY_TASK_MIN and SLURM_ARRAY_TASK_COUNT: the K/N of --shard "
          "given without one (K = ID - MIN, N = COUNT)"},
         {"JOB_COMPLETION_INDEX", "the K of --shards N (a Kubernetes indexed job)"},
         {"PGHOST, PGDATABASE, ...", "libpq's settings, for what --pg CONNINFO leaves out"},
         {"TZ, PGTZ", "the time zone in which timestamptz values are shown (PGTZ: the server's)"},
         {"TERM", "dumb: progress as plain lines, with no escape sequences"}});
    return lines;
}

void add_lines(std::string& text, const char* heading, const NamedLines& lines, bool below) {
    if (lines.empty()) return;
    std::size_t width = 0;
    for (const auto& line : lines) width = std::max(width, line.first.size());
    if (!text.empty()) text += "\n";
    text += std::string(heading) + ":\n";
    for (const auto& [name, meaning] : lines) {
        if (below)
            text += "  " + name + "\n      " + meaning + "\n";
        else
            text += "  " + name + std::string(width - name.size() + 2, ' ') + meaning + "\n";
    }
}

}  // namespace

CommandNotes scribix_notes() {
    return {
        "Run 'scribix COMMAND --help' for the options of a command; 'man scribix-COMMAND' for its "
        "page.",
        {},
        {kDone,
         kFailed,
         kBadUsage,
         {"3",
          "scribix run was cancelled (Ctrl-C, Esc); the documents written so far are kept and "
          "listed"},
         kBySignal},
        {{"scribix run examples/sales/sales.dfm", "the bundled sales report, written to out/"},
         {"scribix inspect examples/sales/sales.docx",
          "the tables and form fields of its template"}}};
}

CommandNotes run_notes() {
    return {
        "Ctrl-C or Esc cancels the fill at the next record; a second Ctrl-C stops at once.\n"
        "A run in the background (&) leaves the keyboard alone and runs to its end.\n"
        "The written documents are listed on standard output, in print order; progress and\n"
        "messages go to standard error.\n"
        "A sharded run names each document by position (00000042.docx) or --name, keeps a\n"
        "manifest per shard in OUT/manifests/, and run again makes only what is missing\n"
        "(scribix shards check OUT).",
        run_environment(),
        {kDone,
         {"1",
          "the report failed, or a document or PDF could not be made: the component's "
          "message, then the reason"},
         kBadUsage,
         {"3",
          "cancelled (Ctrl-C, Esc, or Ctrl-C during a conversion): the documents written so "
          "far are kept and listed"},
         {"128+N",
          "ended by signal N: SIGTERM or SIGHUP during a conversion (after listing what "
          "was written), or a second Ctrl-C (130)"}},
        {{"scribix run examples/sales/sales.dfm",
          "the report a form file defines, printed to out/"},
         {"scribix run --template sales.docx --db sales.db "
          "--sql 'select * from sales order by 日期' --titles -o sales.pdf",
          "a table filled from SQLite, written as one PDF"},
         {"scribix run --template letter.docx --csv customers.csv --per-record --merge-fields "
          "--name '{id}-{name}.docx'",
          "one letter per customer, named from its record"},
         {"scribix run --template invoice.docx --db invoices.db "
          "--sql 'select * from invoices order by id' --per-record "
          "--detail-sql 'select 品名, 数量, 单价, 金额 from invoice_lines where order_id = :id'",
          "one invoice per order with its lines, logo and product picture (examples/invoices)"},
         {"scribix run --template report.docx --csv - -o - < data.csv > report.docx",
          "from standard input to standard output"},
         {"scribix run --template statement.docx --db accounts.db "
          "--sql 'select * from accounts order by id' --per-record --shard 3/16 --out statements",
          "the fourth of 16 shards of a per-record run"}}};
}

CommandNotes inspect_notes() {
    return {"",
            {},
            plain_exit_status(),
            {{"scribix inspect sales.docx", "its tables (rows and columns) and form fields"},
             {"scribix inspect --json sales.docx", "the same as JSON"}}};
}

CommandNotes design_notes() {
    return {"",
            {{"SCRIBPAK_PACKAGE",
              "the package to load when --package is not given (default: the installed one)"}},
            plain_exit_status(),
            {{"scribix design report.dfm",
              "the palette and the published properties of its components"},
             {"scribix design report.dfm --edit Report.FILEName",
              "run the template path's editor, save on change"},
             {"scribix design --gui report.dfm", "the design window"}}};
}

CommandNotes template_notes() {
    return {"",
            {},
            {kDone, kFailed, kBadUsage},
            {{"scribix template new customers.docx --columns id,name,city",
              "a template with a three-column table"}}};
}

CommandNotes template_new_notes() {
    return {
        "The table's title row comes from --columns or from the fields of the source, with one\n"
        "empty data row below it, as `scribix run` fills it.",
        {},
        plain_exit_status(),
        {{"scribix template new customers.docx --field-names rq,Title --columns id,name,city",
          "two form fields and a table of three columns"},
         {"scribix template new sales.docx --db sales.db --sql 'select * from sales'",
          "titles from a query"}}};
}

CommandNotes shards_notes() { return {"", {}, {kDone, kFailed, kBadUsage}, {}}; }

CommandNotes shards_check_notes() {
    return {
        "Reads the manifests in OUT/manifests/ and the documents they list, and says complete, or\n"
        "which records are missing, failed or corrupt and which shards to run again.",
        {},
        {{"0", "complete: every record has its document"},
         {"1",
          "not complete, or no manifests: what is missing and the shards to run again are listed"},
         kBadUsage},
        {{"scribix shards check statements", "whether the sharded run into statements/ is whole"}}};
}

std::string notes_help(const CommandNotes& notes) {
    std::string text = notes.description.empty() ? "" : notes.description + "\n";
    add_lines(text, "Environment", notes.environment, false);
    add_lines(text, "Exit status", notes.exit_status, false);
    add_lines(text, "Examples", notes.examples, true);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace scribpak::cli
