// XML parts as the engine reads them: decoded to UTF-8 whatever encoding they were saved in, and
// checked before a part is parsed or copied into a document.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace scribpak::word {

// The parse options of every part the engine reads: whitespace-only text is content in
// WordprocessingML, and comments and processing instructions are kept so that a part saved
// again changes nothing unasked.
constexpr unsigned kPartParseOptions =
    pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi;

// The text of a part as UTF-8: UTF-16 (marked by a byte order mark, or by a first '<' of two
// bytes) is converted; UTF-8 is returned as it is, byte order mark and all. Raises an
// EDocumentError starting with label ("t.docx: word/styles.xml is not valid UTF-16 (byte 7)") when
// the bytes are not valid in their encoding.
std::string xml_part_text(std::string bytes, const std::string& label);

// What check_xml_part refuses of the characters XML forbids (raw, or as references such as &#1;):
// all of them, or none, for a part whose parsed tree drops them instead.
enum class ForbiddenCharacters { Refused, Allowed };

// Raises an EDocumentError starting with label unless text (UTF-8) is well-formed XML with one
// root element (no attribute given twice, no '<' in an attribute value), every reference in it a
// predefined entity or a character reference (&undefined; and a bare '&' are refused), and, unless
// allowed, no character XML 1.0 forbids.
void check_xml_part(std::string_view text, const std::string& label,
                    ForbiddenCharacters forbidden = ForbiddenCharacters::Refused);

// Parses a part read from a package (through xml_part_text and check_xml_part).
pugi::xml_document parse_xml_part(std::string bytes, const std::string& label,
                                  ForbiddenCharacters forbidden = ForbiddenCharacters::Refused);

// The local part of a qualified name ("name" of "w:name").
std::string_view local_name(std::string_view qualified);
// The namespace that the prefix of a qualified name binds at node, as its declarations in scope
// say; "" for none. An attribute without a prefix is in no namespace; an element without one is
// in the default namespace.
std::string_view namespace_of(pugi::xml_node node, std::string_view qualified,
                              bool attribute = false);

}  // namespace scribpak::word
