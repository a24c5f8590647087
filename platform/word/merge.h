// A merge of the MERGEFIELD and IF fields of a story with a record's values, as Word's merge to
// a new document does it: each field is replaced by its text, formatted by its switches.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/word/fields.h"

namespace scribpak::word {

// The values of one record by field name; names are found with case ignored by Unicode rules.
class MergeValues {
public:
    void add(std::string name, std::string value) {
        values_.emplace_back(std::move(name), std::move(value));
    }
    // The value of that name, or nullptr when there is none.
    const std::string* find(std::string_view name) const;

private:
    std::vector<std::pair<std::string, std::string>> values_;
};

// What a merge did: how many fields it replaced, the names it found no value for (each once),
// and the fields it left because they are malformed (named by part and code).
struct MergeOutcome {
    int merged = 0;
    std::vector<std::string> unknown_names;
    std::vector<std::string> problems;
};

// Replaces every MERGEFIELD and IF field of the story that can be evaluated: an IF's chosen
// branch, itself merged, or a MERGEFIELD's value; a field naming no value, a malformed one and
// the fields inside them are left as they are. part names the story in problems.
void merge_story(StoryFields& story, const MergeValues& values, const std::string& part,
                 MergeOutcome& outcome);

// A MERGEFIELD of a story: its name and its switches as written ("" when none).
struct MergeFieldUse {
    std::string name;
    std::string switches;
};
std::vector<MergeFieldUse> merge_field_uses(const StoryFields& story);

// Whether text matches a pattern of Word's IF: * any run of characters, ? any one character.
bool wildcard_match(std::string_view pattern, std::string_view text);

}  // namespace scribpak::word
