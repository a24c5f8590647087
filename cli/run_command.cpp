// scribix run: a report from a form file, or from a template and a data source given as flags,
// filled by TScribix's automatic fill and printed to a folder (or CUPS), with progress and
// cancel on the terminal.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "cli/command.h"
#include "cli/data_source.h"
#include "cli/detail_print.h"
#include "cli/gui_module.h"
#include "cli/merge_run.h"
#include "cli/output_file.h"
#include "cli/record_output.h"
#include "cli/record_pictures.h"
#include "cli/run_options.h"
#include "cli/run_warnings.h"
#include "platform/db/drivers.h"
#include "platform/db/memdataset.h"
#include "platform/rtl/environment.h"
#include "platform/rtl/formfile.h"
#include "platform/rtl/stop_signals.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"
#include "platform/vcl/datamodule.h"
#include "platform/vcl/formroot.h"
#include "platform/widgetset/terminal.h"
#include "platform/word/programs/libreoffice.h"
#include "platform/word/programs/print_variables.h"
#include "platform/word/server/word_server.h"
#include "report/Scribix.h"

namespace scribpak::cli {
namespace {

namespace fs = std::filesystem;

constexpr int kFailed = 1;
constexpr int kCancelled = 3;

AnsiString ansi(const std::string& utf8) { return AnsiString::FromUtf8(utf8); }

void register_report_classes() {
    for (const TClassInfo* cls :
         {&TDataModule::ClassInfo(), &TScribix::ClassInfo(), &TMemDataSet::ClassInfo()})
        RegisterClass(*cls);
    for (const TDatasetDriver& driver : DatasetDrivers()) RegisterClass(driver.ClassInfo());
}

// The report's components: made from the flags, or read from the form file.
struct Report {
    std::unique_ptr<TComponent> root;
    TScribix* scribix = nullptr;
    std::unique_ptr<StdinCopy> input{};  // the CSV read from standard input
    std::unique_ptr<DetailRows> detail{};  // with --detail-sql or --detail-csv
    DetailCounts counts{};
    std::unique_ptr<RecordPictures> pictures{};  // with --merge-fields or detail rows
    // The --param names that the SQL does not use.
    std::shared_ptr<std::vector<std::string>> unused_params{};
};

Report report_from_flags(const RunOptions& o) {
    Report r{std::make_unique<TDataModule>(nullptr)};
    DataSource source = make_data_source(o, r.root.get());
    r.input = std::move(source.input);
    r.unused_params = source.unused_params;
    TDataSet* data = source.data;
    r.scribix = new TScribix(r.root.get());
    r.scribix->setFILEName(ansi(o.templ));
    r.scribix->setDataset(data);
    r.scribix->setautoprint(true);
    return r;
}

// A relative path in a form file is taken from the form file's folder.
void resolve_relative_paths(TComponent& c, const fs::path& base) {
    // Property names are case-insensitive: FILEName and FileName are one name.
    for (const char* prop : {"FILEName", "DatabaseName"}) {
        const TPropInfo* info = c.ClassType().FindProperty(prop);
        if (!info || info->PropType().Kind() != tkString) continue;
        const std::string value = std::get<AnsiString>(info->GetValue(&c)).ToUtf8();
        if (!value.empty() && fs::path(value).is_relative())
            info->SetValue(&c, ansi((base / value).lexically_normal().string()));
    }
}

Report report_from_form_file(const std::string& file) {
    Report r{ReadFormText(ReadFormFileText(ansi(file)), false)};
    const fs::path base = fs::path(file).parent_path();
    std::vector<TComponent*> all{r.root.get()};
    for (int i = 0; i < r.root->ComponentCount(); ++i) all.push_back(r.root->Components(i));
    for (TComponent* c : all) {
        resolve_relative_paths(*c, base);
        if (!r.scribix) r.scribix = dynamic_cast<TScribix*>(c);
    }
    if (!r.scribix) throw EReadError::Utf8("the report " + file + " holds no TScribix");
    if (!r.scribix->Dataset()) throw EReadError::Utf8("the report's TScribix has no Dataset");
    return r;
}

void apply_flags(TScribix& s, const RunOptions& o) {
    if (o.table) s.setwordtable(*o.table);
    if (o.titles) s.settitleauto(true);
    if (o.per_record) s.setpageperrecord(true);
    if (o.preview) s.setPreview(true);
}

using Servers = std::shared_ptr<std::vector<std::shared_ptr<word::Server>>>;

// Fills each record's document with its detail rows (--detail-sql, --detail-csv), through the
// command's own DetailPrint handler.
void print_details(Report& r, const RunOptions& o) {
    TScribix& s = *r.scribix;
    r.detail = make_detail_rows(o, r.root.get());
    s.setautoprint(false);
    s.setpageperrecord(true);
    s.setDetailPrint(
        detail_print(*r.detail, o.detail.table.value_or(o.table.value_or(1)), r.counts));
}

// The folder of the data source's file, for the paths of its images; "" when it has none.
std::string source_folder(const RunOptions& o) {
    const std::string& file = !o.db.empty() ? o.db : o.csv == "-" ? std::string() : o.csv;
    return file.empty() ? "" : fs::path(file).parent_path().string();
}

// Warns about the first document the run makes, and writes the --field values, and with
// --merge-fields (or detail rows) the current record's values (form fields and merge fields) and
// images, into each one: varPrint is called right after a document is made and after each value
// the fill writes, so the first call in a new document does it. pictures is set when records are
// merged.
void watch_documents(TScribix& s, const RunOptions& o, MergeRun& merge, Report& report,
                     const Servers& servers) {
    auto last_document = std::make_shared<const AutomationObject*>(nullptr);
    RecordPictures* pictures = report.pictures.get();
    DetailRows* detail = report.detail.get();
    s.setvarPrint([&o, &merge, pictures, detail, servers, last_document](TScribix* sender,
                                                                         OleVariant&) {
        const AutomationObject* doc = sender->WordDoc().AsObject();
        if (doc == *last_document) return;
        if (!*last_document) {
            std::vector<std::string> controls;
            if (pictures)
                RecordPictures::add_control_names(*servers->back()->active_document(), controls);
            warn_about_document(*sender, o, merge.names(), controls);
        }
        *last_document = doc;
        for (const auto& [name, value] : o.fields)
            sender->setformfiledvalue(OleVariant(ansi(name)), ansi(value));
        if (!pictures) return;
        // The sections first: what their copies leave of the merge fields is the record's.
        if (detail && !sender->Dataset()->Eof())
            repeat_detail_sections(*servers->back()->active_document(), *detail, *sender->Dataset(),
                                   o.detail.name);
        merge.merge(*sender);
        TDataSet& data = *sender->Dataset();
        if (data.Eof() || !sender->pageperrecord()) return;
        for (int i = 0; i < data.FieldCount(); ++i)
            sender->setformfiledvalue(OleVariant(data.Fields(i)->FieldName()), data.Fields(i)->AsString());
        pictures->fill(*servers->back()->active_document(), data);
    });
}

// The files the run's servers wrote, in print order, each PDF right after its document (the
// PDFs are made in batches, after their documents).
std::vector<std::string> written_by(const Servers& servers) {
    std::vector<std::string> written, files;
    for (const auto& server : *servers)
        written.insert(written.end(), server->written().begin(), server->written().end());
    auto stem = [](const std::string& file) { return fs::path(file).replace_extension().string(); };
    std::map<std::string, std::string> pdf_of;  // by the path of its document without extension
    std::set<std::string> documents;
    for (const std::string& file : written)
        if (fs::path(file).extension() != ".pdf") documents.insert(stem(file));
    for (const std::string& file : written)
        if (fs::path(file).extension() == ".pdf" && documents.count(stem(file)))
            pdf_of[stem(file)] = file;
    for (const std::string& file : written) {
        const bool pdf = fs::path(file).extension() == ".pdf";
        if (pdf && pdf_of.count(stem(file))) continue;
        files.push_back(file);
        if (auto it = pdf_of.find(stem(file)); !pdf && it != pdf_of.end())
            files.push_back(it->second);
    }
    return files;
}

// Makes the PDFs that are still waiting; the reason when one could not be made.
std::string flush_pdfs(const Servers& servers) {
    std::string failure;
    for (const auto& server : *servers) {
        try {
            server->flush();
        } catch (const std::exception& e) {
            if (failure.empty()) failure = e.what();
        }
    }
    return failure;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "scribix run: %s\n", what.c_str());
    return kFailed;
}

// Below the component's own message, which says the same whatever failed: what did.
int fail_with_reason(const std::string& why) {
    std::fprintf(stderr, "scribix run: reason: %s\n", why.c_str());
    return kFailed;
}

// The documents of a per-record run named from their records (--name, --shard): which records
// are made, and how each is saved.
struct NamedRecords {
    std::unique_ptr<RecordOutput> output;
    std::unique_ptr<TRecordSelection> selection;
};

// Sets the report to make only the records output takes; errors in the options say kBadUsage.
int name_records(TScribix& s, const RunOptions& o, NamedRecords& named) {
    const OutputOptions& out = o.output;
    std::optional<Shard> shard;
    if (out.sharded) {
        const ShardChoice choice = out.shard.empty() ? shard_from_environment(out.shards) : parse_shard(out.shard);
        if (!choice.error.empty()) {
            std::fprintf(stderr, "%s\nscribix run: %s\n", kRunUsage, choice.error.c_str());
            return kBadUsage;
        }
        shard = choice.shard;
    }
    std::optional<NamePattern> pattern;
    try {
        if (!out.name.empty()) pattern.emplace(out.name);
        if (pattern) pattern->check_fields(*s.Dataset());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\nscribix run: --name: %s\n", kRunUsage, e.what());
        return kBadUsage;
    }
    try {
        const bool pdf = o.pdf || word::PrintSettings::from_environment().pdf;
        named.output = std::make_unique<RecordOutput>(o.out, shard, std::move(pattern), out.force, pdf);
        named.output->begin(*s.Dataset());
        named.selection = std::make_unique<TRecordSelection>(*s.Dataset(), *named.output);
        named.selection->Open();
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    s.setDataset(named.selection.get());
    return 0;
}

// Where --preview writes: SCRIBPAK_PREVIEW_DIR, else OUT/preview.
std::string preview_folder(const RunOptions& o) {
    const std::string set = EnvironmentSetting(word::kPreviewDirVariable.name);
    return set.empty() ? (fs::path(o.out) / "preview").string() : set;
}

// The files in folder now, to tell which ones a preview replaces.
std::set<std::string> files_in(const std::string& folder) {
    std::set<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        files.insert(entry.path().filename().string());
    return files;
}

// Registers the engine with the environment's print settings as the flags change them; the
// servers it starts are kept in the result, so the run can tell what they wrote and make their
// PDFs before Word quits. naming, when set, names each printed document (--name, --shard, -o).
Servers register_word(const RunOptions& o, word::PrintNaming naming) {
    word::PrintSettings settings = word::PrintSettings::from_environment();
    settings.naming = std::move(naming);
    settings.print_dir = o.out;
    settings.preview_dir = preview_folder(o);
    settings.pdf = settings.pdf || o.pdf;
    std::string refused;
    const std::optional<OutputKind> file_kind =
        o.output.file.empty() ? std::nullopt : std::optional(output_kind(o.output.file, refused));
    // -o FILE.pdf makes its PDF itself, unless it keeps the .docx; -o - writes the document only.
    if (file_kind == OutputKind::Pdf) settings.pdf = o.output.keep_docx;
    if (file_kind == OutputKind::StandardOutput) settings.pdf = false;
    if (!o.printer.empty()) {
        settings.mode = word::PrintMode::Printer;
        settings.printer = o.printer;
    } else if (settings.mode != word::PrintMode::Printer || settings.naming) {
        settings.mode = word::PrintMode::Folder;  // documents named on the command line are saved
    }
    // Looked for now, so that a bad SCRIBPAK_SOFFICE is told before the run.
    const bool soffice = (settings.pdf || settings.mode == word::PrintMode::Printer) &&
                         !word::libreoffice::find_soffice().empty();
    if (o.pdf && !soffice)
        throw EInOutError::Utf8("LibreOffice (soffice) is not installed; --pdf needs it to make PDFs");
    if (file_kind == OutputKind::Pdf && word::libreoffice::find_soffice().empty())
        throw EInOutError::Utf8("LibreOffice (soffice) is not installed; -o " + o.output.file +
                                " needs it to make the PDF");
    auto servers = std::make_shared<std::vector<std::shared_ptr<word::Server>>>();
    word::register_word_server(settings, [servers](const std::shared_ptr<word::Server>& server) {
        servers->push_back(server);
    });
    return servers;
}

// The terminal, or with --gui the windows; kBadUsage when there is no display for them.
int choose_widgetset(const RunOptions& o) {
    if (o.gui) {
        if (std::string problem; !use_qt_module(problem)) {
            std::fprintf(stderr, "scribix run: --gui: cannot show windows: %s\n", problem.c_str());
            return kBadUsage;
        }
    } else {
        TerminalOptions terminal;
        terminal.Quiet = o.quiet;
        UseTerminalWidgetset(terminal);
    }
    return 0;
}

// The flags that the report's own settings rule out; kBadUsage when one is given.
int check_report_flags(const TScribix& s, const RunOptions& o) {
    const RunMode mode{s.pageperrecord(), false, o.preview, !o.printer.empty(), o.pdf};
    if (const std::string why = check_output_options(o.output, mode); !why.empty()) {
        std::fprintf(stderr, "%s\nscribix run: %s\n", kRunUsage, why.c_str());
        return kBadUsage;
    }
    return 0;
}

// The folder the documents go to (--out, or that of -o FILE; none for -o -).
void make_output_folder(const RunOptions& o) {
    const std::string folder = o.output.file.empty() ? o.out
                               : o.output.file == "-"
                                   ? std::string()
                                   : fs::path(o.output.file).parent_path().string();
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) throw EInOutError::Utf8("cannot make the folder " + folder + ": " + ec.message());
}

// Everything before the run, in one try: a bad setting is bad usage, any other failure a
// failed report. 0 when the run may start, else the exit status, the reason said.
int start_run(const RunOptions& o, Report& report, Servers& servers, NamedRecords& named,
              TDataSet*& source, MergeRun& merge) {
    try {
        HandleStopSignals();
        // With -o - standard output holds the document, never a listing.
        if (o.output.file != "-") ListWrittenOnSignal(STDOUT_FILENO, "scribix run");
        SetACP(54936);  // GB18030: Chinese text as the component expects, and nothing lost
        if (const int code = choose_widgetset(o)) return code;
        register_report_classes();
        const bool by_record = o.output.sharded || !o.output.name.empty();
        servers = register_word(
            o, by_record ? [&named](const word::Document& d) { return named.output->save(d); }
               : !o.output.file.empty() ? save_output_file(o.output.file, o.output.keep_docx)
                                        : word::PrintNaming());
        report = o.report.empty() ? report_from_flags(o) : report_from_form_file(o.report);
        TScribix& s = *report.scribix;
        apply_flags(s, o);
        if (o.detail.given()) print_details(report, o);
        if (const int code = check_report_flags(s, o)) return code;
        if (!FileExists(s.FILEName())) {
            s.Execute();  // the component's own message first, then the reason
            return fail_with_reason(s.LastFailure());
        }
        if (o.output.file == "-" && isatty(STDOUT_FILENO) == 1) {
            std::fprintf(stderr,
                         "%s\nscribix run: -o - writes the document to standard output, which is a "
                         "terminal; send it to a file or a pipe\n",
                         kRunUsage);
            return kBadUsage;
        }
        if (o.merge_fields && !o.detail.given() && MergeRun::is_letter(s.FILEName().ToUtf8()))
            merge.make_letters(s);
        make_output_folder(o);
        if (!s.Dataset()->Active()) s.Dataset()->Open();
        if (report.unused_params) warn_about_unused_params(*report.unused_params);
        if (s.Dataset()->IsEmpty()) warn_about_no_records(*s.Dataset());
        source = s.Dataset();
        if (by_record)
            if (const int code = name_records(s, o, named)) return code;
        if (o.merge_fields || o.detail.given())
            report.pictures = std::make_unique<RecordPictures>(source_folder(o));
        watch_documents(s, o, merge, report, servers);
    } catch (const ESettingError& e) {
        std::fprintf(stderr, "scribix run: %s\n", e.what());
        return kBadUsage;
    } catch (const std::exception& e) {
        const std::string why = with_advice(e.what(), o);
        return fail(report.input ? report.input->said(why) : why);
    }
    return 0;
}

// After the run: the documents written, then how it ended (done, failed, cancelled, stopped by
// a signal), as the exit status.
int end_run(TScribix& s, const RunOptions& o, Report& report, const Servers& servers,
            const NamedRecords& named, const TDataSet& source, const MergeRun& merge,
            const std::set<std::string>& previewed) {
    std::string failure = s.LastFailure();
    const bool component_said = !failure.empty();  // its message is on the screen
    const bool cancelled = failure.empty() && (s.autoprint() || merge.letters() || report.detail) &&
                           !s.Dataset()->Eof();
    warn_about_csv_records(source, o);
    if (report.pictures && !report.pictures->problems().empty())
        std::fprintf(stderr, "scribix run: warning: %s\n", report.pictures->problems().c_str());
    // Before Word quits: a failure there would go unreported.
    const std::string pdf_failure = flush_pdfs(servers);
    if (failure.empty()) failure = pdf_failure;
    const bool table_mode = !s.pageperrecord();  // a document of one record is never that large
    report.root.reset();  // Word quits here, unless previewing

    const std::vector<std::string> written = written_by(servers);
    {
        const TSignalHold hold;  // listed here or by the signal, never half of it twice
        ListWrittenOnSignal(-1, "");
        // With -o - standard output holds the document itself.
        if (o.output.file != "-")
            for (const std::string& file : written) std::printf("%s\n", file.c_str());
        std::fflush(stdout);
    }
    if (o.preview) warn_about_replaced_previews(written, previewed);
    if (table_mode) warn_about_large_documents(written);
    if (report.detail && report.counts.documents > 0)
        std::fprintf(stderr, "scribix run: %s\n", summary(report.counts).c_str());
    if (named.output)
        if (const std::string alone = named.output->left_alone(); !alone.empty())
            std::fprintf(stderr, "scribix run: warning: %s\n", alone.c_str());
    if (const int signal = StoppedBySignal()) {
        std::fprintf(stderr, "scribix run: stopped by %s; the documents written so far are kept\n",
                     SignalName(signal).c_str());
        if (signal == SIGINT) return kCancelled;
        std::fflush(stdout);
        EndBySignal(signal);  // as a program that SIGTERM or SIGHUP ends
    }
    if (!failure.empty()) {
        const std::string why =
            report.input ? report.input->said(with_advice(failure, o)) : with_advice(failure, o);
        return component_said ? fail_with_reason(why) : fail(why);
    }
    if (cancelled) {
        std::fputs("scribix run: cancelled; the documents written so far are kept\n", stderr);
        return kCancelled;
    }
    return 0;
}

// The output folder: --out, else SCRIBPAK_PRINT_DIR, else out/.
RunOptions with_output_folder(RunOptions o) {
    if (o.out.empty()) o.out = EnvironmentSetting(word::kPrintDirVariable.name);
    if (o.out.empty()) o.out = "out";
    return o;
}

}  // namespace

int run_main(const RunOptions& given) {
    const RunOptions o = with_output_folder(given);
    Report report;
    Servers servers;
    NamedRecords named;
    TDataSet* source = nullptr;  // a run of named records fills from a selection of it
    MergeRun merge(o, [&servers]() -> std::shared_ptr<word::Document> {
        return servers && !servers->empty() ? servers->back()->active_document() : nullptr;
    });
    if (const int code = start_run(o, report, servers, named, source, merge)) return code;
    TScribix& s = *report.scribix;
    const std::set<std::string> previewed =
        o.preview ? files_in(preview_folder(o)) : std::set<std::string>();
    s.Execute();
    return end_run(s, o, report, servers, named, *source, merge, previewed);
}

}  // namespace scribpak::cli
