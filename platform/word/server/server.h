// The Word automation server's state: its documents, the active one, and what printing and
// showing Word do on this machine. The automation objects (word_server.h) are a thin layer over
// this; tests, benches and the command line use it directly.
//
// Printing to a folder hands the save to writer threads and returns; the documents are named in
// print order as they land, the way one save after another names them. A save that failed is
// raised by the next call that reaches the server (Documents.Add, ActiveDocument, PrintOut,
// Quit, flush, ...), and the printouts after it up to then are not saved.
//
// Threads: a Server, its documents and every OleVariant and automation object over it are used
// by one thread, as is the program-id registry; only the saves run elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/word/model/document.h"
#include "platform/word/server/save_queue.h"

namespace scribpak::word {

// Settings of the server, read from the environment by from_environment():
//   SCRIBPAK_PRINT         where printout sends the active document:
//                            folder  (default) saved as NNNN-<document name>.docx in
//                                    SCRIBPAK_PRINT_DIR, numbered in print order (print_names.h);
//                                    a name is never reused, even by a run printing alongside
//                            printer converted to PDF with LibreOffice and sent to CUPS with lp
//                            memory  kept in the server, for tests
//   SCRIBPAK_PRINT_DIR     the folder of folder mode (default "printed" in the current folder)
//   SCRIBPAK_PRINT_PDF=1   folder mode also writes a PDF of each printed document, through
//                          LibreOffice, in batches of pdf_batch documents as they are printed
//   SCRIBPAK_PRINTER       the CUPS printer of printer mode (default: CUPS's default printer)
//   SCRIBPAK_PREVIEW_DIR   where Visible = True writes the open documents (default "preview")
//   SCRIBPAK_VIEWER        a program started with the preview files (absolute paths) as its
//                          arguments (no shell)
enum class PrintMode { Folder, Printer, Memory };

// The save of one printed document that the program names itself, run on a writer thread:
// write() writes and syncs it where nobody sees it yet, side by side with other saves; claim()
// then gives it its name, one save at a time in print order, records what the program keeps of
// it (a manifest line), and returns its path. A save dropped before its claim, or destroyed
// after a failure, leaves nothing behind.
class NamedSave {
public:
    virtual ~NamedSave() = default;
    virtual void write(const Document& document) = 0;
    virtual std::string claim() = 0;
};

// Called on the printing thread as each document is printed: the save that names it. It
// refuses the printout by raising.
using PrintNaming = std::function<std::unique_ptr<NamedSave>(const Document&)>;

struct PrintSettings {
    PrintMode mode = PrintMode::Folder;
    std::string print_dir = "printed";
    bool pdf = false;
    std::size_t pdf_batch = 50;  // documents per LibreOffice run: each run costs seconds to start
    std::string printer;
    std::string preview_dir = "preview";
    std::string viewer;
    // Folder mode: when set, names each printed document itself, wherever the program wants
    // it (the PDF, when asked for, is made from that file).
    PrintNaming naming;

    // A value a variable does not take raises ESettingError naming the variable.
    static PrintSettings from_environment();
};

// A document printed in memory mode.
struct PrintedDocument {
    std::string name;   // the document's name when it was printed ("Document1")
    std::string bytes;  // the .docx
};

class Server {
public:
    explicit Server(PrintSettings settings = PrintSettings::from_environment());
    // Waits for the saves under way. A failed save that no call raised is written to standard
    // error, since a destructor cannot raise it.
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    PrintSettings& settings() { return settings_; }
    const std::string& caption() const { return caption_; }
    void set_caption(std::string caption) { caption_ = std::move(caption); }
    bool visible() const { return visible_; }
    // Showing writes every open document to the preview folder and starts the viewer.
    void set_visible(bool visible);

    // A new document from the template file (the parsed template is reused while the file is
    // unchanged), named Document1, Document2, ... and made the active one.
    std::shared_ptr<Document> add_document(const std::string& template_path);
    int document_count() const { return static_cast<int>(documents_.size()); }
    std::shared_ptr<Document> document(int number) const;  // from 1
    std::shared_ptr<Document> active_document() const;     // nullptr when none is open
    void activate(const std::shared_ptr<Document>& document);
    // Closes the document without saving; the next most recent one becomes active.
    void close(const Document& document);

    // Prints the active document as the settings say; in folder mode the save goes on after
    // it returns. In folder mode with pdf, the printout that completes a batch waits for its
    // saves and makes its PDFs, and raises when one of them could not be made.
    void printout();
    const std::vector<PrintedDocument>& printed() const { return printed_; }
    // The files this server wrote (printed documents, their PDFs, previews), in the order
    // they were written, once the saves under way have ended.
    const std::vector<std::string>& written();
    // Waits for the saves under way and makes the PDFs printed documents still wait for
    // (folder mode with pdf); raises when a save failed or a PDF could not be made.
    void flush();

    // Ends the server: documents are discarded, the saves under way end and the PDFs still
    // waiting are made; a save that failed or a PDF that could not be made raises here, after
    // the server has quit. A server destroyed without quit makes no PDFs.
    void quit();
    bool has_quit() const { return quit_; }

private:
    // Raises the failure of a save that ended since the last call.
    void check_saves() const { saves_.raise_failure(); }
    // The path of the next printed document in folder, in print order. Called by the saves'
    // claims, one at a time.
    std::string next_print_path(const std::string& folder, const std::string& name);
    void print_to_folder(Document& document);
    // A file this server wrote: kept for written() and listed on a stop signal; a printed
    // document with pdf also waits for its PDF.
    void record_written(const std::string& path, bool pdf = false);

    PrintSettings settings_;
    std::string caption_ = "Microsoft Word";
    bool visible_ = false;
    bool quit_ = false;
    int next_number_ = 1;
    std::vector<std::shared_ptr<Document>> documents_;  // in the order they were added
    std::shared_ptr<Document> active_;
    std::vector<PrintedDocument> printed_;
    std::vector<std::string> pending_pdfs_;
    std::uint64_t print_counter_ = 0;
    std::vector<std::string> written_;
    std::string scanned_print_dir_;  // the print folder whose highest number was read
    std::size_t pdfs_handed_off_ = 0;
    // Last: its threads end before what their claims write to.
    mutable SaveQueue saves_;
};

}  // namespace scribpak::word
