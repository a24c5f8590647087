// -o FILE of table mode: the extension of FILE chooses what is written, as pandoc and
// LibreOffice do: a Word file (.docx, .docm, .dotx), a PDF made from the document (.pdf), or,
// for "-", the document on standard output.
#pragma once

#include <string>

#include "cli/output_options.h"
#include "platform/word/server.h"

namespace scribpak::cli {

// Saves the one document of the run to FILE, as its kind says, replacing what is there; the
// path claimed is FILE ("-" for standard output). A PDF is made with LibreOffice from a .docx in
// a temporary folder, removed after; with keep_docx the .docx is saved beside FILE instead
// (claimed as the path), and the caller has the server make the PDF from it. A second document
// is refused with EInOutError.
word::PrintNaming save_output_file(const std::string& file, bool keep_docx);

}  // namespace scribpak::cli
