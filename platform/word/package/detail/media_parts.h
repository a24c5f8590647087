// The package parts that images added to a document change: its relationships and the content
// types of their extensions.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scribpak::word {

// The relationships part of a part: "word/_rels/document.xml.rels" for "word/document.xml".
std::string relationships_part(std::string_view part);

// The relationships part with an image relationship added for each (id, target) (targets
// relative to the source part's folder); a new part when rels_xml is "".
std::string with_image_relationships(
    std::string_view rels_xml, const std::vector<std::pair<std::string, std::string>>& images);

// The content types part with a Default "image/<extension>" for each extension it has no
// Default for (extensions compare ignoring case).
std::string with_image_types(std::string_view types_xml, const std::set<std::string>& extensions);

}  // namespace scribpak::word
