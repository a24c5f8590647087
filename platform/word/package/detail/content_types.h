// What [Content_Types].xml says each part of a package is, as the packaging rules read it.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

namespace scribpak::word {

class ContentTypes {
public:
    ContentTypes() = default;  // types nothing
    explicit ContentTypes(const pugi::xml_document& types);

    // The part's Override, else the Default of its extension (both compared ignoring ASCII case),
    // or "" when neither types it.
    std::string type_of(std::string_view part_name) const;

private:
    std::unordered_map<std::string, std::string> overrides_;  // folded part name -> type
    std::unordered_map<std::string, std::string> defaults_;   // lowered extension -> type
};

// A part's extension, lowered ("xml" for "word/Document.XML"), or "" when its name has none.
std::string part_extension(std::string_view part_name);

// Whether parts of this content type hold XML ("application/xml", "text/xml", "…+xml").
bool is_xml_type(std::string_view content_type);

}  // namespace scribpak::word
