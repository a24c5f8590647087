// The merge fields of a new template: a paragraph "name: «name»" for each, as Word's Mailings tab
// and LibreOffice's mail merge write them, and a header and a footer holding one each.
#pragma once

#include <string>
#include <vector>

namespace scribpak::word {

// A MERGEFIELD of that name (cleaned and escaped here) showing «name», in the form Word saves.
std::string merge_field_xml(const std::string& name);
// "name: «name»" paragraphs, one per name.
std::string merge_field_paragraphs(const std::vector<std::string>& names);
// The header part (holding the first name's field) and the footer part (the last name's).
std::string merge_header_part(const std::vector<std::string>& names);
std::string merge_footer_part(const std::vector<std::string>& names);
// Content types and the main document's relationships with word/header1.xml and
// word/footer1.xml added (as rIdHeader and rIdFooter).
std::string with_header_and_footer_types(std::string types);
std::string with_header_and_footer_rels(std::string rels);
// Raises EDocumentError when a name is empty, holds a space or a quote, or is given twice.
void check_merge_field_names(const std::vector<std::string>& names);

}  // namespace scribpak::word
