#include "cli/output_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/handles.h"
#include "platform/rtl/stop_signals.h"
#include "platform/word/document.h"
#include "platform/word/libreoffice.h"

namespace scribpak::cli {
namespace {

namespace fs = std::filesystem;

// A bare name is in the current folder.
std::string folder_of(const std::string& file) {
    const std::string folder = fs::path(file).parent_path().string();
    return folder.empty() ? "." : folder;
}

// The document as a PDF at file, made from a .docx in a temporary folder.
void save_pdf(const word::Document& document, const std::string& file) {
    std::string temp = (fs::temp_directory_path() / "scribix-pdf-XXXXXX").string();
    if (!::mkdtemp(temp.data()))
        throw EInOutError::Utf8("cannot make " + file + ": no temporary folder");
    const TRemoveOnSignal on_signal(temp);
    const ScopeGuard remove([&] {
        std::error_code ignored;
        fs::remove_all(temp, ignored);
    });
    const std::string docx = (fs::path(temp) / fs::path(file).stem()).string() + ".docx";
    document.save(docx);
    const std::string made = word::libreoffice::convert({docx}, "pdf", folder_of(file)).front();
    if (fs::path(made).filename() !=
        fs::path(file).filename()) {  // REPORT.PDF: LibreOffice wrote REPORT.pdf
        std::error_code ec;
        fs::rename(made, file, ec);
        if (ec) throw EInOutError::Utf8("cannot name the PDF " + file + ": " + ec.message());
    }
}

void write_to_standard_output(const word::Document& document) {
    const std::string bytes = document.save_to_bytes();
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0)
        throw EInOutError::Utf8("cannot write the document to standard output");
}

}  // namespace

std::function<std::string(const word::Document&)> save_output_file(const std::string& file,
                                                                   bool keep_docx) {
    std::string why;
    const OutputKind kind = output_kind(file, why);
    return [file, kind, keep_docx,
            printed = std::make_shared<int>(0)](const word::Document& document) {
        if ((*printed)++)
            throw EInOutError::Utf8("-o " + file + " names one document, and the run prints more");
        switch (kind) {
            case OutputKind::StandardOutput:
                write_to_standard_output(document);
                return file;
            case OutputKind::Pdf:
                if (!keep_docx) {
                    save_pdf(document, file);
                    return file;
                }
                {
                    const std::string docx =
                        (fs::path(file).parent_path() / fs::path(file).stem()).string() + ".docx";
                    document.save(docx);
                    return docx;
                }
            case OutputKind::Word:
                break;
        }
        document.save(file);
        return file;
    };
}

}  // namespace scribpak::cli
