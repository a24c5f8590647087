// Conversions through LibreOffice (soffice, headless): Word 97-2003 files to .docx, documents to
// PDF. soffice takes seconds to start, so one call converts a whole batch.
#pragma once

#include <string>
#include <vector>

namespace scribpak::word::libreoffice {

// The soffice program: $SCRIBPAK_SOFFICE when set (ESettingError when it names no program),
// else soffice found in PATH; "" when absent.
std::string find_soffice();
// Whether find_soffice finds one.
bool available();

// Converts every input to target_ext ("pdf", "docx") into out_dir (created when missing; "" is
// the current folder) and returns the output paths in input order: out_dir/<input name without
// extension>.<target_ext>,
// replacing files of that name. Inputs are converted in as few soffice runs as their names allow
// (one, unless two inputs share a name). soffice runs with a private profile folder, so it never
// meets a LibreOffice the user has open. Every output is checked: it must exist and, for a PDF,
// be one. Failures are EDocumentError: LibreOffice missing ("it is needed to ..."), an input
// missing, or an input it could not convert (with what it said). Each output that was made is
// appended to made (when given) as it is written, also when a later one fails.
std::vector<std::string> convert(const std::vector<std::string>& inputs,
                                 const std::string& target_ext, const std::string& out_dir,
                                 std::vector<std::string>* made = nullptr);

// A .docx made from a Word 97-2003 file (.doc, .dot), kept in a cache folder
// ($XDG_CACHE_HOME/scribpak, or ~/.cache/scribpak) per file path, modification time and size,
// so a template is converted once. Returns the path of the cached .docx.
std::string docx_from_binary(const std::string& doc_path);

}  // namespace scribpak::word::libreoffice
