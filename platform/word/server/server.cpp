#include "platform/word/server/server.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/handles.h"
#include "platform/rtl/stop_signals.h"
#include "platform/word/model/detail/template.h"
#include "platform/word/package/package.h"
#include "platform/word/programs/detail/cups.h"
#include "platform/word/programs/detail/start_detached.h"
#include "platform/word/programs/libreoffice.h"
#include "platform/word/server/detail/print_names.h"

namespace scribpak::word {
namespace fs = std::filesystem;
namespace {

// The highest print number of the files in folder, or 0.
std::uint64_t highest_print_number(const std::string& folder) {
    std::uint64_t highest = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (auto number = print_number(entry.path().filename().string()))
            highest = std::max(highest, *number);
    return highest;
}

void make_folder(const std::string& folder, const std::string& what) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw EInOutError::Utf8("cannot " + what + ": cannot create the folder " + folder + ": " + ec.message());
}

template <class Save>
auto save_as(const std::string& path, const std::string& what, Save save) {
    try {
        return save();
    } catch (const Exception& e) {
        throw EInOutError::Utf8("cannot " + what + " to " + path + ": " + e.what());
    }
}

}  // namespace

Server::Server(PrintSettings settings) : settings_(std::move(settings)) {}

Server::~Server() {
    try {
        saves_.wait();
        saves_.raise_failure();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scribpak: a printed document was not saved: %s\n", e.what());
    }
}

std::shared_ptr<Document> Server::add_document(const std::string& template_path) {
    check_saves();
    auto document = std::make_shared<Document>(Template::open_cached(template_path));
    document->set_name("Document" + std::to_string(next_number_++));
    documents_.push_back(document);
    active_ = document;
    return document;
}

std::shared_ptr<Document> Server::document(int number) const {
    check_saves();
    if (number < 1 || number > document_count())
        throw EInvalidOperation::Utf8("there is no document " + std::to_string(number) + " (" +
                                      std::to_string(document_count()) + " are open)");
    return documents_[number - 1];
}

std::shared_ptr<Document> Server::active_document() const {
    check_saves();
    return active_;
}

void Server::activate(const std::shared_ptr<Document>& document) {
    check_saves();
    active_ = document;
}

void Server::close(const Document& document) {
    check_saves();
    std::erase_if(documents_, [&](const auto& d) { return d.get() == &document; });
    if (active_.get() == &document) active_ = documents_.empty() ? nullptr : documents_.back();
}

std::string Server::next_print_path(const std::string& folder, const std::string& name) {
    // The folder is read once (and again when the setting names another folder); later numbers
    // count on from there, so printing many documents does not reread a growing folder.
    if (scanned_print_dir_ != folder) {
        print_counter_ = std::max(print_counter_, highest_print_number(folder));
        scanned_print_dir_ = folder;
    }
    ++print_counter_;
    return (fs::path(folder) / (print_prefix(print_counter_) + name + ".docx")).string();
}

void Server::record_written(const std::string& path, bool pdf) {
    written_.push_back(path);
    ListOnSignal(path);
    if (pdf) pending_pdfs_.push_back(path);
}

void Server::print_to_folder(Document& document) {
    if (settings_.naming) {
        std::shared_ptr<NamedSave> save = settings_.naming(document);
        saves_.add([this, save, frozen = document.frozen(), pdf = settings_.pdf] {
            save->write(*frozen);
            return [this, save, pdf] {
                const TSignalHold hold;  // a signal lists the document once it has its name
                const std::string path = save->claim();
                record_written(path, pdf);
            };
        });
    } else {
        make_folder(settings_.print_dir, "print");
        // The save writes and syncs the file side by side with others, then takes the next name
        // in print order; a run printing into the same folder may take a number first: then the
        // next one is tried.
        saves_.add([this, frozen = document.frozen(), folder = settings_.print_dir,
                    pdf = settings_.pdf]() -> SaveQueue::Claim {
            const std::string& name = frozen->name();
            std::shared_ptr<PackageWriter> writer;
            save_as(folder, "print " + name, [&] {
                writer =
                    std::make_shared<PackageWriter>((fs::path(folder) / (name + ".docx")).string());
                frozen->write_parts(*writer);
                writer->sync();
            });
            return [this, writer, frozen, folder, pdf]() mutable {
                const std::string& name = frozen->name();
                save_as(folder, "print " + name, [&] {
                    auto next = [&] { return next_print_path(folder, name); };
                    const TSignalHold hold;  // a signal lists the document once it has its name
                    std::string path = writer->commit_new(next(), next);
                    record_written(path, pdf);
                });
                writer.reset();
            };
        });
    }
    if (settings_.pdf && ++pdfs_handed_off_ % std::max<std::size_t>(settings_.pdf_batch, 1) == 0) flush();
}

void Server::printout() {
    check_saves();
    if (!active_) throw EInvalidOperation::Utf8("cannot print: no document is open");
    Document& document = *active_;
    switch (settings_.mode) {
        case PrintMode::Memory:
            printed_.push_back({document.name(), document.save_to_bytes()});
            return;
        case PrintMode::Folder:
            print_to_folder(document);
            return;
        case PrintMode::Printer: {
            std::string pattern = (fs::temp_directory_path() / "scribpak-print-XXXXXX").string();
            if (!::mkdtemp(pattern.data()))
                throw EInOutError::Utf8("cannot print " + document.name() + ": no temporary folder");
            TRemoveOnSignal on_signal(pattern);
            ScopeGuard remove([&] {
                std::error_code ignored;
                fs::remove_all(pattern, ignored);
            });
            std::string docx = pattern + "/" + document.name() + ".docx";
            save_as(docx, "print " + document.name(), [&] { document.save(docx); });
            // lp takes PDF; a .docx would be refused by the printer's filters.
            std::string pdf = libreoffice::convert({docx}, "pdf", pattern).front();
            print_with_lp(pdf, settings_.printer, document.name());
            return;
        }
    }
}

const std::vector<std::string>& Server::written() {
    saves_.wait();
    return written_;
}

void Server::flush() {
    saves_.wait();
    std::map<std::string, std::vector<std::string>> by_folder;
    for (const auto& path : pending_pdfs_) by_folder[fs::path(path).parent_path().string()].push_back(path);
    pending_pdfs_.clear();
    // A save that failed stays raised by the next call when a PDF fails first.
    for (const auto& entry : by_folder) {
        const std::string& folder = entry.first;
        const std::vector<std::string>& inputs = entry.second;
        // Listed as the documents are, under the folder as it was given, not as an absolute path.
        std::vector<std::string> made;
        auto record = [&] {
            for (const auto& pdf : made)
                record_written((fs::path(folder) / fs::path(pdf).filename()).string());
        };
        try {
            libreoffice::convert(inputs, "pdf", folder, &made);
        } catch (...) {
            record();  // the PDFs made before the failure are on disk too
            throw;
        }
        record();
    }
    check_saves();
}

void Server::set_visible(bool visible) {
    check_saves();
    visible_ = visible;
    if (!visible) return;
    saves_.wait();  // the previews are listed after the printed documents
    make_folder(settings_.preview_dir, "show the documents");
    std::vector<std::string> files;
    for (const auto& document : documents_) {
        std::string path = (fs::path(settings_.preview_dir) / (document->name() + ".docx")).string();
        save_as(path, "show " + document->name(), [&] { document->save(path); });
        record_written(path);
        // Absolute: the viewer never reads a file name as an option.
        files.push_back(fs::absolute(path).lexically_normal().string());
    }
    if (!settings_.viewer.empty() && !files.empty()) start_detached(settings_.viewer, files);
}

void Server::quit() {
    quit_ = true;
    documents_.clear();
    active_.reset();
    flush();
}

}  // namespace scribpak::word
