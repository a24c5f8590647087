// A new template written from nothing: what a user starts from before opening it in Word or
// LibreOffice to lay it out.
#pragma once

#include <string>
#include <vector>

namespace scribpak::word {

struct TemplateLayout {
    std::string heading;                   // UTF-8, a paragraph in the Heading 1 style
    std::vector<std::string> field_names;  // a legacy text form field each, on a line of its own
    // A table of two rows: these as the title row, repeated at the top of every page, and one
    // empty data row below it, as the automatic fill expects; no row splits across pages. No
    // table when empty.
    std::vector<std::string> columns;
    // A Word merge field each, on a line of its own after the form fields; the first is also in
    // the header, the last in the footer.
    std::vector<std::string> merge_fields;
    // How wide each column is against the others (the page's width is shared out by these);
    // empty, or a weight of 0: as wide as its title needs.
    std::vector<int> column_weights = {};
    // The columns whose cells are right-aligned, as numbers are; empty: none.
    std::vector<bool> numeric_columns = {};
};

// Writes the template as a .docx at path, atomically. Raises EDocumentError when a field name
// is empty or given twice (ASCII case ignored, as fields are found), or the file cannot be
// written. Characters that XML forbids are dropped from the texts.
void write_new_template(const std::string& path, const TemplateLayout& layout);

}  // namespace scribpak::word
