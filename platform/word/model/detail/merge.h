// A merge of the MERGEFIELD and IF fields of a story with a record's values, as Word's merge to
// a new document does it: each field is replaced by its text, formatted by its switches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/word/model/detail/fields.h"
#include "platform/word/model/merge_values.h"

namespace scribpak::word {

// Replaces every MERGEFIELD and IF field of the story that can be evaluated: an IF's chosen
// branch, itself merged, or a MERGEFIELD's value; a field naming no value, a malformed one and
// the fields inside them are left as they are. part names the story in problems.
void merge_story(StoryFields& story, const MergeValues& values, const std::string& part,
                 MergeOutcome& outcome);

// The MERGEFIELDs of a story.
std::vector<MergeFieldUse> merge_field_uses(const StoryFields& story);

// Whether text matches a pattern of Word's IF: * any run of characters, ? any one character.
bool wildcard_match(std::string_view pattern, std::string_view text);

}  // namespace scribpak::word
