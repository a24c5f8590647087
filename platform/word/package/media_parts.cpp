/*
 * Edits the XML of the two package parts that change when images are added. Each edit parses the
 * text it is given, adds elements under the root and returns the whole part printed anew, so
 * nothing is kept between calls.
 */
#include "platform/word/package/detail/media_parts.h"

#include <pugixml.hpp>

#include "platform/rtl/exceptions.h"
#include "platform/word/package/detail/part_xml.h"

namespace scribpak::word {
namespace {

constexpr const char* kImageRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// Keeps whitespace-only text, which pugixml drops by default. load_buffer copies its input, so the
// document may outlive xml.
pugi::xml_document parse(std::string_view xml, const char* what) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata,
                         pugi::encoding_utf8))
        throw EDocumentError::Utf8(std::string("the document's ") + what +
                                   " part is malformed XML");
    return doc;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

// A part without a folder works too: "document.xml" gives "_rels/document.xml.rels".
std::string relationships_part(std::string_view part) {
    const auto slash = part.rfind('/');
    const std::string_view folder =
        slash == std::string_view::npos ? "" : part.substr(0, slash + 1);
    const std::string_view base = slash == std::string_view::npos ? part : part.substr(slash + 1);
    return std::string(folder) + "_rels/" + std::string(base) + ".rels";
}

std::string with_image_relationships(
    std::string_view rels_xml, const std::vector<std::pair<std::string, std::string>>& images) {
    pugi::xml_document doc;
    if (!rels_xml.empty()) doc = parse(rels_xml, "relationships");
    pugi::xml_node root = doc.document_element();
    // No root means that rels_xml was empty, as parse throws on text it cannot read.
    if (!root) {
        root = doc.append_child("Relationships");
        root.append_attribute("xmlns").set_value(
            "http://schemas.openxmlformats.org/package/2006/relationships");
    }
    // Ids go in as given and are not compared with those already there, so the caller must pass
    // ids that are free.
    for (const auto& [id, target] : images) {
        pugi::xml_node rel = root.append_child("Relationship");
        rel.append_attribute("Id").set_value(id.c_str());
        rel.append_attribute("Type").set_value(kImageRel);
        rel.append_attribute("Target").set_value(target.c_str());
    }
    // Only the root is printed: print_part_xml writes its own declaration, and comments outside
    // the root are dropped.
    return print_part_xml(doc.document_element());
}

std::string with_image_types(std::string_view types_xml, const std::set<std::string>& extensions) {
    pugi::xml_document doc = parse(types_xml, "content types");
    pugi::xml_node root = doc.document_element();
    std::set<std::string> missing;
    // Lowering before the comparison makes "PNG" and "png" one entry, which an existing Default
    // for either spelling then removes.
    for (const std::string& e : extensions) missing.insert(lower(e));
    for (pugi::xml_node d : root.children("Default"))
        missing.erase(lower(d.attribute("Extension").value()));
    // Defaults come before Overrides, as Word writes them.
    pugi::xml_node first_override = root.child("Override");
    // Each new Default goes right before the same Override, so they keep the order of the set:
    // "jpeg" first, then "png" between it and the Override.
    for (const std::string& e : missing) {
        pugi::xml_node d = first_override ? root.insert_child_before("Default", first_override)
                                          : root.append_child("Default");
        d.append_attribute("Extension").set_value(e.c_str());
        d.append_attribute("ContentType").set_value(("image/" + e).c_str());
    }
    return print_part_xml(doc.document_element());
}

}  // namespace scribpak::word
