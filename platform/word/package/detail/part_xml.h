// The text of an XML part as Word saves one.
#pragma once

#include <pugixml.hpp>
#include <string>

namespace scribpak::word {

// The declaration Word writes (standalone="yes", then CRLF), then node and all it holds on one
// line, in UTF-8. For a document node, its children in order.
std::string print_part_xml(const pugi::xml_node& node);

}  // namespace scribpak::word
