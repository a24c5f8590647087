/*
 * Answers which content type a part has. The constructor sorts the entries of the types document
 * into two maps, and type_of tries the whole part name first and the extension second. Stored keys
 * and looked-up names both go through fold_part_name, so the two sides can only match if they are
 * folded alike.
 */
#include "platform/word/package/detail/content_types.h"

#include "platform/word/package/detail/part_name.h"

namespace scribpak::word {

ContentTypes::ContentTypes(const pugi::xml_document& types) {
    for (pugi::xml_node n : types.document_element().children()) {
        std::string_view name = n.name();
        const char* type = n.attribute("ContentType").value();
        // The first entry counts when a name is given twice.
        if (name == "Override")
            overrides_.emplace(fold_part_name(n.attribute("PartName").value()), type);
        else if (name == "Default")
            defaults_.emplace(fold_part_name(n.attribute("Extension").value()), type);
    }
}

std::string ContentTypes::type_of(std::string_view part_name) const {
    if (auto it = overrides_.find(fold_part_name(part_name)); it != overrides_.end())
        return it->second;
    // part_extension has folded the extension already, so it matches the keys of defaults_ as it
    // is.
    if (auto it = defaults_.find(part_extension(part_name)); it != defaults_.end())
        return it->second;
    return "";
}

std::string part_extension(std::string_view part_name) {
    std::size_t slash = part_name.rfind('/');
    // Only the last segment is searched: "a.b/part" has no extension, and "_rels/.rels" has
    // "rels".
    std::string_view last =
        slash == std::string_view::npos ? part_name : part_name.substr(slash + 1);
    std::size_t dot = last.rfind('.');
    return dot == std::string_view::npos ? "" : fold_part_name(last.substr(dot + 1));
}

bool is_xml_type(std::string_view content_type) {
    return content_type == "application/xml" || content_type == "text/xml" ||
           content_type.ends_with("+xml");
}

}  // namespace scribpak::word
