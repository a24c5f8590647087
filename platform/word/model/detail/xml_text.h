// Text on its way into WordprocessingML: cleaned to what XML 1.0 allows, escaped, and laid out
// as paragraphs and runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace scribpak::word {

// Appends text to out as UTF-8, keeping only characters XML 1.0 allows plus vertical tab (11)
// and form feed (12), which become a line break and a page break when laid out. Malformed
// sequences, lone surrogates and forbidden characters are dropped; returns how many were.
std::size_t clean_text(std::u16string_view text, std::string& out);
std::size_t clean_text(std::string_view utf8, std::string& out);
// Whether clean_text keeps all of utf8, which can then be used as it is.
bool is_clean_text(std::string_view utf8);
// As clean_text, dropping vertical tab and form feed too: for values that stay as they are.
std::size_t clean_xml_value(std::string_view utf8, std::string& out);
// Appends the code point c as UTF-8.
void append_utf8(std::string& out, char32_t c);
// Offset of the first byte of s that does not belong to well-formed UTF-8, or npos when none.
std::size_t invalid_utf8_at(std::string_view s);

// Appends text escaped for element content or a double-quoted attribute value.
void append_escaped(std::string& out, std::string_view text);

// Appends the run content of one line of cleaned text: <w:t> pieces, <w:tab/> for tab, <w:br/>
// for vertical tab and line ends, <w:br w:type="page"/> for form feed.
void append_run_content(std::string& out, std::string_view text);

// Appends cleaned text as paragraphs (CR, LF and CRLF start a new one), each with the given
// paragraph and run properties (serialised pPr and rPr, possibly empty).
void append_paragraphs(std::string& out, std::string_view text, std::string_view ppr,
                       std::string_view rpr);

}  // namespace scribpak::word

namespace scribpak::word {

// UTF-16 of valid UTF-8 text (as the document holds it).
std::u16string utf16_from_utf8(std::string_view utf8);

}  // namespace scribpak::word
