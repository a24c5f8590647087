// A new template written from nothing: what a user starts from before opening it in Word or
// LibreOffice to lay it out.
#pragma once

#include <string>
#include <vector>

namespace scribpak::word {

struct TemplateLayout {
    std::string heading;                   // UTF-8, a paragraph in the Heading 1 style
    std::vector<std::string> field_names;  // a legacy text form field each, on a line of its own
    // A table of two rows: these as the title row, and one empty data row below it, as the
    // automatic fill expects. No table when empty.
    std::vector<std::string> columns;
    // A Word merge field each, on a line of its own after the form fields; the first is also in
    // the header, the last in the footer.
    std::vector<std::string> merge_fields;
};

// Writes the template as a .docx at path, atomically. Raises EDocumentError when a field name
// is empty or given twice (ASCII case ignored, as fields are found), or the file cannot be
// written. Characters that XML forbids are dropped from the texts.
void write_new_template(const std::string& path, const TemplateLayout& layout);

}  // namespace scribpak::word
