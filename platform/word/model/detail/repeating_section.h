// Repeating-section content controls (w:sdt whose w:sdtPr holds w15:repeatingSection, holding
// w15:repeatingSectionItem controls), repeated once per record as Word does when its data grows.
#pragma once

#include <pugixml.hpp>
#include <string_view>
#include <vector>

#include "platform/word/model/detail/merge.h"

namespace scribpak::word {

// The repeating sections of body whose tag or title is name (case ignored), in document order.
std::vector<pugi::xml_node> repeating_sections(pugi::xml_node body, std::string_view name);

// Replaces the section's items by one copy of its first item per record, each copy's merge
// fields merged and its content controls named as a record's field (tag, else title) holding
// that field's value; the copies keep the item's formatting, and lists in them number on; their
// controls' ids are left for Word to give and their drawings get new ids. With
// no record, the one item stays with blank as its values (its fields and controls emptied).
// Problems of malformed fields go to outcome.
void repeat_section(pugi::xml_node section, const std::vector<MergeValues>& records,
                    const MergeValues& blank, MergeOutcome& outcome);

}  // namespace scribpak::word
