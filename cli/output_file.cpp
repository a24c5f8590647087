#include "cli/output_file.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/stop_signals.h"
#include "platform/word/model/document.h"
#include "platform/word/package/package.h"
#include "platform/word/programs/libreoffice.h"

namespace scribpak::cli {
namespace {

namespace fs = std::filesystem;

// A Word file, written and synced beside its name, then named.
class FileSave : public word::NamedSave {
public:
    explicit FileSave(std::string file) : writer_(file), file_(std::move(file)) {}
    void write(const word::Document& document) override {
        document.write_parts(writer_);
        writer_.sync();
    }
    std::string claim() override {
        writer_.commit();
        return file_;
    }

private:
    word::PackageWriter writer_;
    std::string file_;
};

// The document on standard output, written at its claim.
class StandardOutputSave : public word::NamedSave {
public:
    void write(const word::Document& document) override { bytes_ = document.save_to_bytes(); }
    std::string claim() override {
        if (std::fwrite(bytes_.data(), 1, bytes_.size(), stdout) != bytes_.size() ||
            std::fflush(stdout) != 0)
            throw EInOutError::Utf8("cannot write the document to standard output");
        return "-";
    }

private:
    std::string bytes_;
};

// A PDF made from a .docx in a temporary folder, which goes with the save (a signal removes it
// too).
class PdfSave : public word::NamedSave {
public:
    explicit PdfSave(std::string file) : file_(std::move(file)) {
        std::string temp = (fs::temp_directory_path() / "scribix-pdf-XXXXXX").string();
        if (!::mkdtemp(temp.data()))
            throw EInOutError::Utf8("cannot make " + file_ + ": no temporary folder");
        temp_ = temp;
        on_signal_ = std::make_unique<TRemoveOnSignal>(temp_);
    }
    ~PdfSave() override {
        on_signal_.reset();
        std::error_code ignored;  // what is left of a temporary folder harms nobody
        fs::remove_all(temp_, ignored);
    }
    void write(const word::Document& document) override {
        docx_ = (fs::path(temp_) / fs::path(file_).stem()).string() + ".docx";
        document.save(docx_);
    }
    std::string claim() override {
        const std::string folder = fs::path(file_).parent_path().string();
        const std::string made = word::libreoffice::convert({docx_}, "pdf", folder).front();
        // REPORT.PDF: LibreOffice made REPORT.pdf.
        if (fs::path(made).filename() != fs::path(file_).filename()) {
            std::error_code ec;
            fs::rename(made, file_, ec);
            if (ec) throw EInOutError::Utf8("cannot name the PDF " + file_ + ": " + ec.message());
        }
        return file_;
    }

private:
    std::string file_, temp_, docx_;
    std::unique_ptr<TRemoveOnSignal> on_signal_;
};

}  // namespace

word::PrintNaming save_output_file(const std::string& file, bool keep_docx) {
    std::string why;
    const OutputKind kind = output_kind(file, why);
    return [file, kind, keep_docx, printed = std::make_shared<int>(0)](
               const word::Document&) -> std::unique_ptr<word::NamedSave> {
        if ((*printed)++)
            throw EInOutError::Utf8("-o " + file + " names one document, and the run prints more");
        switch (kind) {
            case OutputKind::StandardOutput:
                return std::make_unique<StandardOutputSave>();
            case OutputKind::Pdf:
                if (!keep_docx) return std::make_unique<PdfSave>(file);
                return std::make_unique<FileSave>(
                    (fs::path(file).parent_path() / fs::path(file).stem()).string() + ".docx");
            case OutputKind::Word:
                break;
        }
        return std::make_unique<FileSave>(file);
    };
}

}  // namespace scribpak::cli
