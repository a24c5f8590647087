// Content controls bound to custom XML (w:dataBinding). Word shows a bound control's node, not its
// own content, so a document that writes a control's text writes that node too, or, where the
// binding cannot be followed, removes it so that the written text shows.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace scribpak::word {

// The content controls (w:sdt) around node, nearest first, up to its table row or the body: those
// whose content shows node's text. Empty when there are none.
std::vector<pugi::xml_node> controls_around(pugi::xml_node node);

// Whether a control carries a binding (w:dataBinding) or shows its placeholder (w:showingPlcHdr):
// writing its text changes its properties.
bool control_needs_update(pugi::xml_node sdt);

// The text of a control's content as a bound node holds it: runs' text, tabs, and line ends
// (breaks and paragraph ends) as LF.
std::string control_text(pugi::xml_node sdt);

// Text written into a cell (cleaned, with CR, LF, CRLF, vertical tab and form feed for its
// paragraphs and breaks) as a bound node holds it.
std::string bound_text(std::string_view cleaned);

// The node of store (a custom XML part) that a binding's XPath names, with prefix_mappings as
// Word writes them ("xmlns:ns0='urn:x' xmlns:ns1='urn:y'"). The forms Word writes are resolved:
// an absolute path of element steps, each with optional position predicates ([1]), ending
// optionally in an attribute step. Empty when the path has another form, names no node or
// several, or names an element that holds elements; and, as bounds on a hostile path, when it has
// more than 256 steps or a step reaches more than 10,000 nodes.
struct BoundNode {
    pugi::xml_node element;
    pugi::xml_attribute attribute;
    explicit operator bool() const { return element || attribute; }
};
BoundNode resolve_binding(const pugi::xml_document& store, std::string_view xpath,
                          std::string_view prefix_mappings);

// Replaces the node's text: an element's children become text alone, an attribute's value text.
void set_bound_text(BoundNode node, std::string_view text);

}  // namespace scribpak::word
