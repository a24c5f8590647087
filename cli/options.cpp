#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

#include "cli/command_notes.h"
#include "cli/shard.h"

namespace scribpak::cli {
namespace {

// Help in CLI11's layout, with the command's own usage lines at its head.
class CommandFormatter : public CLI::Formatter {
public:
    explicit CommandFormatter(std::string usage) : usage_(std::move(usage)) { column_width(34); }
    std::string make_usage(const CLI::App*, std::string) const override { return usage_ + "\n"; }
    const std::string& usage() const { return usage_; }
    const CommandNotes& notes() const { return notes_; }
    void set_notes(CommandNotes notes) { notes_ = std::move(notes); }

private:
    std::string usage_;
    CommandNotes notes_;
};

// The notes shown below the command's options, kept for its manual page.
void describe(CLI::App& app, CommandNotes notes) {
    app.footer(notes_help(notes));
    dynamic_cast<CommandFormatter&>(*app.get_formatter()).set_notes(std::move(notes));
}

CLI::App* command(CLI::App& app, std::string usage, bool& version) {
    app.formatter(std::make_shared<CommandFormatter>(std::move(usage)));
    app.allow_extras();  // checked after parsing, so that the error can name them
    app.add_flag("--version", version, "Print the version and exit");
    return &app;
}

CLI::App* subcommand(CLI::App& parent, const char* name, const char* description, std::string usage,
                     bool& version) {
    return command(*parent.add_subcommand(name, description), std::move(usage), version);
}

const CLI::Validator kNotEmpty(
    [](const std::string& value) { return value.empty() ? std::string("needs a value") : std::string(); }, "",
    "not empty");

// Whole numbers from 1; what names them in the error ("a table number").
CLI::Validator number_from_one(const std::string& what, const std::string& name) {
    return CLI::Validator(
        [what](const std::string& value) {
            int n = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec == std::errc() && end == value.data() + value.size() && n >= 1) return std::string();
            return "takes " + what + " from 1: " + value;
        },
        "", name);
}

const CLI::Validator kTableNumber = number_from_one("a table number", "table number");
const CLI::Validator kCount = number_from_one("a number", "number");

using Pairs = std::vector<std::pair<std::string, std::string>>;

// NAME=VALUE options, each given once per pair.
CLI::Option* add_pairs(CLI::App& app, const char* name, Pairs& into, const char* description) {
    return app
        .add_option_function<std::vector<std::string>>(
            name,
            [&into, name](const std::vector<std::string>& texts) {
                for (const std::string& text : texts) {
                    const auto eq = text.find('=');
                    if (eq == std::string::npos || eq == 0)
                        throw CLI::ValidationError(name, "takes NAME=VALUE, not '" + text + "'");
                    into.emplace_back(text.substr(0, eq), text.substr(eq + 1));
                }
            },
            description)
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
}

// Comma-separated lists, empty items kept (they are errors to report, not to drop).
CLI::Option* add_list(CLI::App& app, const char* name, std::vector<std::string>& into, const char* description) {
    return app
        .add_option_function<std::vector<std::string>>(
            name,
            [&into](const std::vector<std::string>& texts) {
                for (const std::string& text : texts)
                    for (std::size_t start = 0, end;; start = end + 1) {
                        end = text.find(',', start);
                        into.push_back(text.substr(start, end - start));
                        if (end == std::string::npos) break;
                    }
            },
            description)
        ->type_name("A,B")
        ->allow_extra_args(false);
}

CLI::Option* add_text(CLI::App& app, const char* name, std::string& into, const char* description,
                      const char* type_name) {
    return app.add_option(name, into, description)->type_name(type_name)->check(kNotEmpty);
}

void define_source(CLI::App& app, SourceOptions& o) {
    const char* group = "Sources";
    add_text(app, "--db", o.db, "A SQLite database, opened read-only", "FILE")->group(group);
    add_text(app, "--csv", o.csv, "A CSV file with a header row; - reads standard input", "FILE")->group(group);
    app.add_option_function<std::string>(
           "--pg", [&o](const std::string& conninfo) { o.pg = conninfo; },
           "A PostgreSQL connection text; \"\" uses libpq's PG* variables and service file")
        ->type_name("CONNINFO")
        ->group(group);
    add_text(app, "--sql", o.sql, "The query of --db or --pg", "TEXT")->group(group);
    add_pairs(app, "--param", o.params, "A parameter :NAME of the query, bound, never spliced in")->group(group);
    add_text(app, "--encoding", o.encoding, "The encoding of the CSV file (default UTF-8; GBK...)", "NAME")
        ->group(group);
}

const CLI::Validator kShard([](const std::string& value) { return value.empty() ? "" : parse_shard(value).error; },
                            "", "K/N");

void define_output(CLI::App& run, OutputOptions& o) {
    const char* group = "Names and shards";
    add_text(run, "--name", o.name,
             "With --per-record: documents named from the record's fields, \"{id}-{customer}.docx\"",
             "PATTERN")
        ->group(group);
    add_text(run, "-o,--output", o.file,
             "Table mode: the one document is written to FILE, as its extension says (.docx, "
             ".docm, .dotx; "
             ".pdf: a PDF made from it); - writes it to standard output",
             "FILE")
        ->group(group);
    run.add_flag("--keep-docx", o.keep_docx,
                 "With -o FILE.pdf: keep the .docx the PDF is made from")
        ->group(group);
    run.add_option_function<std::string>(
           "--shard",
           [&o](const std::string& k_n) {
               o.sharded = true;
               o.shard = k_n;
           },
           "With --per-record: only the records at positions p with p mod N = K (from a Slurm array "
           "task when left out)")
        ->expected(0, 1)
        ->check(kShard)
        ->type_name("[K/N]")
        ->group(group);
    run.add_option_function<std::string>(
           "--shards",
           [&o](const std::string& n) {
               o.sharded = true;
               o.shards = std::stoi(n);
           },
           "The number of shards, with K from a Kubernetes indexed job")
        ->check(kCount)
        ->type_name("N")
        ->group(group);
    run.add_flag("--force", o.force, "With --shard: make every document of the shard again")->group(group);
}

void define_detail(CLI::App& run, DetailOptions& o) {
    const char* group = "Detail rows";
    add_text(
        run, "--detail-sql", o.sql,
        "With --per-record: each record's detail rows, a query on the same database whose :NAME "
        "parameters are bound from the record's fields",
        "TEXT")
        ->group(group);
    add_text(run, "--detail-csv", o.csv,
             "With --per-record: the detail rows from a CSV file, joined by --detail-key", "FILE")
        ->group(group);
    run.add_option_function<std::string>(
           "--detail-key",
           [&o](const std::string& text) {
               const auto eq = text.find('=');
               if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
                   throw CLI::ValidationError(
                       "--detail-key", "takes DETAIL_FIELD=MASTER_FIELD, not '" + text + "'");
               o.key = {text.substr(0, eq), text.substr(eq + 1)};
           },
           "The detail rows of a record are those whose DETAIL_FIELD equals the record's "
           "MASTER_FIELD")
        ->type_name("DETAIL_FIELD=MASTER_FIELD")
        ->group(group);
    add_text(run, "--detail-name", o.name,
             "The tag or title of the repeating sections that repeat once per detail row "
             "(default: detail)",
             "NAME")
        ->group(group);
    run.add_option_function<std::string>(
           "--detail-table", [&o](const std::string& n) { o.table = std::stoi(n); },
           "The table the detail rows fill (default: --table, else 1); --titles writes the detail "
           "fields' names")
        ->check(kTableNumber)
        ->type_name("N")
        ->group(group);
}

void define_run(CLI::App& parent, RunOptions& o, bool& version) {
    CLI::App& run = *subcommand(parent, "run", "Fill a template from a data source and print the documents",
                                kRunUsage, version);
    run.add_option("REPORT.dfm", o.report, "A report form file holding a TScribix and its dataset")
        ->check(kNotEmpty)
        ->type_name("");
    add_text(run, "--template", o.templ, "The Word template to fill", "FILE");
    define_source(run, o);
    run.add_option_function<std::string>(
           "--table", [&o](const std::string& n) { o.table = std::stoi(n); },
           "The template table to fill (default 1)")
        ->check(kTableNumber)
        ->type_name("N");
    run.add_flag("--titles", o.titles, "Write the field names into the title row");
    run.add_flag("--per-record", o.per_record, "One document per record");
    run.add_flag("--preview", o.preview, "Show the documents instead of printing them");
    add_text(run, "--out", o.out, "Where printed documents go (default out/)", "DIR");
    run.add_flag("--pdf", o.pdf, "Each printed document also as PDF (needs LibreOffice)");
    add_text(run, "--printer", o.printer, "Print through CUPS instead", "NAME");
    add_pairs(run, "--field", o.fields, "A form field written into each document");
    run.add_flag(
        "--merge-fields", o.merge_fields,
        "Merge fields and, with --per-record, form fields take the record's values and picture "
        "content controls its images (in table mode, the --field values); a template with no "
        "table makes one document per record");
    run.add_flag("--quiet", o.quiet, "No progress output");
    run.add_flag("--gui", o.gui, "The progress window, messages and dialogs as windows (needs a display)");
    define_output(run, o.output);
    define_detail(run, o.detail);
    describe(run, run_notes());
}

void define_shards(CLI::App& parent, ShardsOptions& o, bool& version) {
    CLI::App& group = *subcommand(parent, "shards", "Check the documents of a sharded run",
                                  "usage: scribix shards check OUT", version);
    CLI::App& check = *subcommand(group, "check", "Say whether every record of a sharded run has its document",
                                  "usage: scribix shards check OUT", version);
    check.add_option("OUT", o.out, "The output folder of the run (its --out)")->check(kNotEmpty)->type_name("");
    describe(group, shards_notes());
    describe(check, shards_check_notes());
}

void define_inspect(CLI::App& parent, InspectOptions& o, bool& version) {
    CLI::App& inspect =
        *subcommand(parent, "inspect",
                    "Show the tables, form fields, merge fields and picture controls of a template",
                    "usage: scribix inspect TEMPLATE [--json]", version);
    inspect.add_option("TEMPLATE", o.templ, "A Word template (.docx, .dotx, .doc...)")->check(kNotEmpty)->type_name("");
    inspect.add_flag("--json", o.json, "Print JSON instead of text");
    describe(inspect, inspect_notes());
}

void define_template(CLI::App& parent, TemplateOptions& o, bool& version) {
    CLI::App& group = *subcommand(parent, "template", "Make templates", "usage: scribix template new OUT.docx [OPTIONS]",
                                  version);
    CLI::App& made = *subcommand(
        group, "new", "Write a ready template: a heading, form fields, merge fields and a table",
        "usage: scribix template new OUT.docx [--field-names A,B] [--merge-fields A,B] "
        "[--columns A,B | SOURCE] [--heading TEXT]",
        version);
    made.add_option("OUT.docx", o.out, "The template to write; an existing file is not replaced")
        ->check(kNotEmpty)
        ->type_name("");
    add_list(made, "--field-names", o.field_names, "Names of the form fields, comma-separated");
    add_list(made, "--columns", o.columns, "The title row of the table, comma-separated");
    add_list(made, "--merge-fields", o.merge_fields,
             "Names of Word merge fields, comma-separated (the first also in the header, the last "
             "in the footer)");
    add_text(made, "--heading", o.heading, "The heading (default: the file's name without its extension)", "TEXT");
    define_source(made, o);
    describe(group, template_notes());
    describe(made, template_new_notes());
}

CommandFormatter* formatter_of(const CLI::App& app) {
    return dynamic_cast<CommandFormatter*>(app.get_formatter().get());
}

// The command the arguments got to: the last subcommand given, at any depth.
const CLI::App& deepest(const CLI::App& app) {
    const std::vector<CLI::App*> given = app.get_subcommands();
    return given.empty() ? app : deepest(*given.back());
}

// An argument that no option or command took, said as the user would call it.
std::string unexpected(const CLI::App& command, const std::vector<std::string>& left) {
    const std::string& first = left.front();
    if (first.size() > 1 && first[0] == '-') return "unknown option '" + first + "'";
    const bool has_commands = !command.get_subcommands([](const CLI::App*) { return true; }).empty();
    if (has_commands && command.get_subcommands().empty())
        return "unknown command '" + first + "'";
    return "unexpected argument '" + first + "'";
}

// "scribix template new": the names of the command and of the commands above it.
std::string full_name(const CLI::App& command) {
    const CLI::App* parent = command.get_parent();
    return parent ? full_name(*parent) + " " + command.get_name() : command.get_name();
}

int bad_usage(const CLI::App& command, const std::string& why) {
    std::fprintf(stderr, "%s\n%s: %s\n", usage_of(command).c_str(), full_name(command).c_str(), why.c_str());
    return kBadUsage;
}

}  // namespace

void define_design(CLI::App& app, DesignOptions& o, bool& version) {
    command(app,
            "usage: scribix design FORMFILE [--json] [--edit COMPONENT.PROPERTY] [--package FILE]\n"
            "       scribix design --gui FORMFILE [--package FILE]",
            version);
    app.description("List the palette and the published properties of a form file's components, or run a "
                    "property's editor");
    app.add_option("FORMFILE", o.form_file, "A text form file")->check(kNotEmpty)->type_name("");
    app.add_flag("--json", o.json, "Print JSON instead of text");
    app.add_flag("--gui", o.gui, "Open the design window: the palette and an object inspector (needs a display)");
    add_text(app, "--edit", o.edit, "Run the property's editor and save the form file when it changed",
             "COMPONENT.PROPERTY");
    add_text(app, "--package", o.package, "The package to load (default: SCRIBPAK_PACKAGE, else the installed one)",
             "FILE");
    describe(app, design_notes());
}

void define_scribix(CLI::App& app, Options& o) {
    command(app,
            "usage: scribix --version\n"
            "       scribix run REPORT.dfm | --template FILE SOURCE [OPTIONS]   (see scribix run --help)\n"
            "       scribix inspect TEMPLATE [--json]\n"
            "       scribix design FORMFILE [--json | --gui] [--edit COMPONENT.PROPERTY] [--package FILE]\n"
            "       scribix template new OUT.docx [OPTIONS]\n"
            "       scribix shards check OUT",
            o.version);
    app.description("Word reports from a template and a dataset");
    define_run(app, o.run, o.version);
    define_inspect(app, o.inspect, o.version);
    define_design(*app.add_subcommand("design", "Show and edit a form file as the design host does"), o.design,
                  o.version);
    define_template(app, o.templ, o.version);
    define_shards(app, o.shards, o.version);
    describe(app, scribix_notes());
}

std::vector<std::string> value_choices(const CLI::Option& option) {
    if (option.get_name() == "--encoding")
        return {"UTF-8", "GBK", "GB18030", "BIG5", "Shift_JIS", "EUC-KR", "windows-1252"};
    return {};
}

const CommandNotes& notes_of(const CLI::App& app) {
    static const CommandNotes none;
    const CommandFormatter* formatter = formatter_of(app);
    return formatter ? formatter->notes() : none;
}

std::string usage_of(const CLI::App& app) {
    const CommandFormatter* formatter = formatter_of(app);
    return formatter ? formatter->usage() : "usage: " + full_name(app);
}

std::optional<int> parse_arguments(CLI::App& app, int argc, const char* const* argv, const bool& version,
                                   const CallCheck& check) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        const CLI::App& command = deepest(app);
        std::fputs(command.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ArgumentMismatch& e) {
        // "--out: 1 required DIR missing" is an option given last, with no value after it.
        const std::string what = e.what();
        const auto colon = what.find(": ");
        const bool missing = colon != std::string::npos && what.ends_with(" missing");
        return bad_usage(deepest(app), missing ? what.substr(0, colon) + " needs a value" : what);
    } catch (const CLI::ParseError& e) {
        return bad_usage(deepest(app), e.what());
    }
    const CLI::App& command = deepest(app);
    for (const CLI::App* c = &command; c; c = c->get_parent()) {
        std::vector<std::string> left = c->remaining();
        // "--" ends the options: the parser keeps it among what is left, and takes what follows
        // as arguments.
        if (const auto mark = std::find(left.begin(), left.end(), "--"); mark != left.end())
            left.erase(mark);
        if (!left.empty()) return bad_usage(*c, unexpected(*c, left));
    }
    if (version) {
        std::puts(kVersion);
        return 0;
    }
    if (std::string why = check(command); !why.empty()) return bad_usage(command, why);
    return std::nullopt;
}

}  // namespace scribpak::cli
