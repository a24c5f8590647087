// The members of Word's automation interface that unit Scribix calls, with how it calls them.
// Unit Scribix reaches Word only through late-bound calls on OleVariant; this list is what any
// server registered under the program id must answer.
#pragma once

#include <string_view>

namespace scribpak::wordsurface {

inline constexpr std::string_view ProgId = "word.application";

enum class Kind { Call, Write };

struct Member {
    std::string_view object;   // which automation object answers it
    std::string_view name;     // spelled as the unit spells it; matched case-insensitively
    Kind kind;
    std::string_view arguments;
};

inline constexpr Member Members[] = {
    {"application", "Caption", Kind::Write, "string, by reference"},
    {"application", "Documents", Kind::Call, ""},
    {"documents", "Add", Kind::Call, "template path as a string variant, by reference"},
    {"application", "ActiveDocument", Kind::Call, ""},
    {"application", "Visible", Kind::Write, "Boolean True, by value"},
    {"application", "printout", Kind::Call, ""},
    {"application", "quit", Kind::Call, "Boolean False, by value"},
    {"document", "close", Kind::Call, "Boolean False, by value"},
    {"document", "FormFields", Kind::Call, ""},
    {"document", "Tables", Kind::Call, ""},
    {"form fields", "Item", Kind::Call, "field number: integer, by value"},
    {"form fields", "Item", Kind::Call, "field name: variant, by reference"},
    {"form field", "name", Kind::Call, ""},
    {"form field", "Result", Kind::Write, "string, by reference"},
    {"tables", "Item", Kind::Call, "table number: integer, by reference"},
    {"table", "Columns", Kind::Call, ""},
    {"table", "columns", Kind::Call, ""},
    {"table", "rows", Kind::Call, ""},
    {"table", "Rows", Kind::Call, ""},
    {"form fields", "count", Kind::Call, ""},
    {"tables", "count", Kind::Call, ""},
    {"columns", "count", Kind::Call, ""},
    {"rows", "count", Kind::Call, ""},
    {"rows", "Add", Kind::Call, ""},
    {"columns", "add", Kind::Call, ""},
    {"table", "Cell", Kind::Call, "row, column: integers, by reference"},
    {"cell", "Range", Kind::Call, ""},
    {"range", "Text", Kind::Write, "string, by reference"},
};

}  // namespace scribpak::wordsurface
