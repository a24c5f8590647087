#include "platform/word/server.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/handles.h"
#include "platform/word/cups.h"
#include "platform/word/libreoffice.h"
#include "platform/word/process.h"
#include "platform/word/template.h"

namespace scribpak::word {
namespace fs = std::filesystem;
namespace {

std::string env_or(const char* name, std::string fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

// The highest NNNN of the "NNNN-..." files in folder, or 0.
int highest_print_number(const std::string& folder) {
    int highest = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (name.size() < 5 || name[4] != '-' ||
            !std::all_of(name.begin(), name.begin() + 4, [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        highest = std::max(highest, std::stoi(name.substr(0, 4)));
    }
    return highest;
}

void make_folder(const std::string& folder, const std::string& what) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw EInOutError::Utf8("cannot " + what + ": cannot create the folder " + folder + ": " + ec.message());
}

void save_as(const Document& document, const std::string& path, const std::string& what) {
    try {
        document.save(path);
    } catch (const Exception& e) {
        throw EInOutError::Utf8("cannot " + what + " to " + path + ": " + e.what());
    }
}

// Starts program with args and does not wait for it: it runs on after the server ends.
void start_detached(const std::string& program, const std::vector<std::string>& args) {
    std::string found = find_program(program);
    if (found.empty()) throw EInOutError::Utf8("cannot start the viewer " + program + ": it was not found");
    std::vector<char*> argv;
    argv.push_back(found.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = ::fork();
    if (child < 0) throw EInOutError::Utf8("cannot start the viewer " + program + ": fork failed");
    if (child == 0) {
        // The grandchild is adopted by init, so nobody has to wait for it.
        ::setsid();
        if (::fork() == 0) {
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

}  // namespace

PrintSettings PrintSettings::from_environment() {
    PrintSettings s;
    std::string mode = env_or("SCRIBPAK_PRINT", "folder");
    if (mode == "folder") s.mode = PrintMode::Folder;
    else if (mode == "printer") s.mode = PrintMode::Printer;
    else if (mode == "memory") s.mode = PrintMode::Memory;
    else
        throw EInvalidOperation::Utf8("SCRIBPAK_PRINT is \"" + mode +
                                      "\"; it must be folder, printer or memory");
    s.print_dir = env_or("SCRIBPAK_PRINT_DIR", s.print_dir);
    s.pdf = env_or("SCRIBPAK_PRINT_PDF", "0") == "1";
    s.printer = env_or("SCRIBPAK_PRINTER", "");
    s.preview_dir = env_or("SCRIBPAK_PREVIEW_DIR", s.preview_dir);
    s.viewer = env_or("SCRIBPAK_VIEWER", "");
    return s;
}

Server::Server(PrintSettings settings) : settings_(std::move(settings)) {}

Server::~Server() {
    // A server dropped without quit still makes its PDFs; a failure has nobody to go to.
    try {
        flush();
    } catch (const std::exception&) {
    }
}

std::shared_ptr<Document> Server::add_document(const std::string& template_path) {
    auto document = std::make_shared<Document>(Template::open_cached(template_path));
    document->set_name("Document" + std::to_string(next_number_++));
    documents_.push_back(document);
    active_ = document;
    return document;
}

std::shared_ptr<Document> Server::document(int number) const {
    if (number < 1 || number > document_count())
        throw EInvalidOperation::Utf8("there is no document " + std::to_string(number) + " (" +
                                      std::to_string(document_count()) + " are open)");
    return documents_[number - 1];
}

std::shared_ptr<Document> Server::active_document() const { return active_; }

void Server::activate(const std::shared_ptr<Document>& document) { active_ = document; }

void Server::close(const Document& document) {
    std::erase_if(documents_, [&](const auto& d) { return d.get() == &document; });
    if (active_.get() == &document) active_ = documents_.empty() ? nullptr : documents_.back();
}

std::string Server::next_print_path() {
    make_folder(settings_.print_dir, "print");
    // The folder is read once (and again when the setting names another folder); later numbers
    // count on from there, so printing many documents does not reread a growing folder.
    if (scanned_print_dir_ != settings_.print_dir) {
        print_counter_ = std::max(print_counter_, highest_print_number(settings_.print_dir));
        scanned_print_dir_ = settings_.print_dir;
    }
    ++print_counter_;
    char number[16];
    std::snprintf(number, sizeof number, "%04d-", print_counter_);
    return (fs::path(settings_.print_dir) / (number + active_->name() + ".docx")).string();
}

void Server::printout() {
    if (!active_) throw EInvalidOperation::Utf8("cannot print: no document is open");
    const Document& document = *active_;
    switch (settings_.mode) {
        case PrintMode::Memory:
            printed_.push_back({document.name(), document.save_to_bytes()});
            return;
        case PrintMode::Folder: {
            std::string path = next_print_path();
            save_as(document, path, "print " + document.name());
            if (settings_.pdf) pending_pdfs_.push_back(path);
            return;
        }
        case PrintMode::Printer: {
            std::string pattern = (fs::temp_directory_path() / "scribpak-print-XXXXXX").string();
            if (!::mkdtemp(pattern.data()))
                throw EInOutError::Utf8("cannot print " + document.name() + ": no temporary folder");
            ScopeGuard remove([&] {
                std::error_code ignored;
                fs::remove_all(pattern, ignored);
            });
            std::string docx = pattern + "/" + document.name() + ".docx";
            save_as(document, docx, "print " + document.name());
            // lp takes PDF; a .docx would be refused by the printer's filters.
            std::string pdf = libreoffice::convert({docx}, "pdf", pattern).front();
            print_with_lp(pdf, settings_.printer, document.name());
            return;
        }
    }
}

void Server::flush() {
    if (pending_pdfs_.empty()) return;
    std::map<std::string, std::vector<std::string>> by_folder;
    for (const auto& path : pending_pdfs_) by_folder[fs::path(path).parent_path().string()].push_back(path);
    pending_pdfs_.clear();
    for (const auto& [folder, inputs] : by_folder) libreoffice::convert(inputs, "pdf", folder);
}

void Server::set_visible(bool visible) {
    visible_ = visible;
    if (!visible) return;
    make_folder(settings_.preview_dir, "show the documents");
    std::vector<std::string> files;
    for (const auto& document : documents_) {
        std::string path = (fs::path(settings_.preview_dir) / (document->name() + ".docx")).string();
        save_as(*document, path, "show " + document->name());
        files.push_back(path);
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
