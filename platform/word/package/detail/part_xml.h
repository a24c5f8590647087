// The text of an XML part as Word saves one.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace scribpak::word {

// The declaration Word writes at the start of every XML part: standalone="yes", then CRLF.
inline constexpr std::string_view kPartDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// Appends node and all it holds as it is printed, on one line, in UTF-8, with no declaration.
void append_xml(std::string& out, pugi::xml_node node);

// The declaration Word writes (standalone="yes", then CRLF), then node and all it holds on one
// line, in UTF-8. For a document node, its children in order.
std::string print_part_xml(const pugi::xml_node& node);

}  // namespace scribpak::word
