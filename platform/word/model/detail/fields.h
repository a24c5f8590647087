// The Word fields of one part's tree: simple fields (w:fldSimple) and complex ones (w:fldChar
// begin, separate, end around w:instrText code, possibly split over many runs, nested inside
// each other's code or result), in document order, with what is wrong with the malformed ones.
// The edits here change only the field they are given; every other node stays as it is.
#pragma once

#include <cstddef>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/word/model/detail/field_code.h"

namespace scribpak::word {

struct ScannedField {
    pugi::xml_node simple;                // the w:fldSimple; empty for a complex field
    pugi::xml_node begin, separate, end;  // runs holding the w:fldChar of each (complex fields)
    // The code: typed text and, for fields nested in it, the nested field's position in the
    // story's list (from_field pieces here hold no text).
    struct Piece {
        std::string text;
        int field = -1;
    };
    std::vector<Piece> code;
    int parent = -1;       // the field whose code or result holds this one
    int depth = 0;         // how many fields hold it
    bool in_code = false;  // held in the parent's code (not its result)
    bool in_text_box = false, in_fallback = false;
    std::string problem;  // why it is malformed, "" when it is not
    bool gone = false;    // removed by an edit: merged, unlinked, or inside one of those
};

// Fields nested deeper than this are malformed: Word itself nests far less deep.
constexpr int kMaxFieldDepth = 32;

struct StoryFields {
    std::vector<ScannedField> fields;
    std::vector<std::string> problems;  // stray separators and ends, named by where they are
};

// Every field of the tree below root, in the order their starts appear.
StoryFields scan_fields(pugi::xml_node root);

// The code as typed, nested fields shown as their own code in braces: " IF { MERGEFIELD a } = 1 ".
std::string field_code_text(const StoryFields& story, std::size_t field);
// The first word of the code, and Word's type of it.
int field_type(const StoryFields& story, std::size_t field);
// The text of the field's result as shown (tabs, breaks as vertical tab).
std::string field_result_text(const ScannedField& field);
// Whether the field's nodes hold a legacy form field's data or a table, which no edit removes.
bool holds_protected_content(const ScannedField& field);
// Whether the field's begin and end lie in one parent, in runs of their own, so that it can be
// replaced by a run.
bool replaceable(const ScannedField& field);

// Whether Unlink can remove the field's code and ends, leaving its result: its code lies in one
// parent and its begin and end runs hold nothing else.
bool unlinkable(const ScannedField& field);

// Replaces the whole field by a run of text (no run when text is empty) formatted as its
// result's first run, or as its code's where the result has none (as its code's always with
// code_format). Bookmark and comment marks inside it stay. Requires replaceable().
void replace_field(const ScannedField& field, std::string_view cleaned_text, bool code_format);
// Keeps the field's result and removes the rest of it, as Word's Unlink does. Requires
// unlinkable().
void unlink_field(const ScannedField& field);
// Marks as gone the fields held in field (its code and its result), and field itself.
void mark_gone(StoryFields& story, std::size_t field);

}  // namespace scribpak::word
