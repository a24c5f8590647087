// What a merge of Word's MERGEFIELD and IF fields takes and gives: a record's values, the outcome,
// and the merge fields a document names (Document::merge_fields, Document::merge_field_uses).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scribpak::word {

// The values of one record by field name; names are found with case ignored by Unicode rules.
class MergeValues {
public:
    // A second value of the same name is kept but never found: the first one wins.
    void add(std::string name, std::string value) {
        values_.emplace_back(std::move(name), std::move(value));
    }
    // The value of that name, or nullptr when there is none.
    const std::string* find(std::string_view name) const;

private:
    std::vector<std::pair<std::string, std::string>> values_;
};

// What a merge did: how many fields it replaced, the names it found no value for (each once),
// and the fields it left because they are malformed (named by part and code). All empty when
// the document has no merge field.
struct MergeOutcome {
    int merged = 0;
    std::vector<std::string> unknown_names;
    std::vector<std::string> problems;
};

// A MERGEFIELD: its name and its switches as written ("" when none).
struct MergeFieldUse {
    std::string name;
    std::string switches;
};

// A MERGEFIELD of a document and the part it is in, as stored in the package.
struct MergeFieldPlace : MergeFieldUse {
    std::string part;
};

}  // namespace scribpak::word
