// The code of a Word field read as Word reads it: a keyword (MERGEFIELD, IF, PAGE, ...), its
// arguments, and its switches (\@ "picture", \# "picture", \* Upper, \b "text", ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scribpak::word {

// Word's field types (wdFieldType) of the keywords the engine reads.
namespace field_types {
constexpr int kEmpty = -1;
constexpr int kRef = 3;
constexpr int kSet = 6;
constexpr int kIf = 7;
constexpr int kTOC = 13;
constexpr int kAuthor = 17;
constexpr int kNumPages = 26;
constexpr int kFileName = 29;
constexpr int kDate = 31;
constexpr int kTime = 32;
constexpr int kPage = 33;
constexpr int kExpression = 34;
constexpr int kQuote = 35;
constexpr int kPageRef = 37;
constexpr int kFillIn = 39;
constexpr int kNext = 41;
constexpr int kNextIf = 42;
constexpr int kSkipIf = 43;
constexpr int kMergeRec = 44;
constexpr int kSymbol = 57;
constexpr int kMergeField = 59;
constexpr int kDocVariable = 64;
constexpr int kSectionPages = 66;
constexpr int kFormTextInput = 70;
constexpr int kFormCheckBox = 71;
constexpr int kMergeSeq = 75;
constexpr int kFormDropDown = 83;
constexpr int kDocProperty = 85;
constexpr int kHyperlink = 88;
constexpr int kAddressBlock = 93;
constexpr int kGreetingLine = 94;
}  // namespace field_types

// One token of a field code: a word, or a text in double quotes (quotes removed; \" stands for a
// quote and a doubled backslash for one). Text that came from a nested field's result is one token
// even with spaces in it.
struct CodeToken {
    std::string text;
    bool quoted = false;
};

// A code as a sequence of pieces: text typed in the code, or the result of a nested field.
struct CodePiece {
    std::string text;
    bool from_field = false;
};

// Splits a code into tokens; "" when it is well formed, else why not (an unclosed quote).
std::string tokenize_code(const std::vector<CodePiece>& code, std::vector<CodeToken>& tokens);

struct FieldSwitches {
    std::optional<std::string> date_picture;    // \@
    std::optional<std::string> number_picture;  // \#
    std::vector<std::string> formats;           // \* Upper, \* MERGEFORMAT, ...
    std::string before, after;                  // \b, \f
};

struct ParsedCode {
    std::string keyword;               // as written: "MERGEFIELD"
    int type = field_types::kEmpty;    // Word's type of the keyword, kEmpty when unknown
    std::vector<CodeToken> arguments;  // the tokens after the keyword that are not switches
    FieldSwitches switches;
    std::string problem;  // "" when well formed
};

// Reads a code. A malformed one (an unclosed quote, a switch without its argument) keeps
// what could be read, and says why in problem.
ParsedCode parse_code(const std::vector<CodePiece>& code);
ParsedCode parse_code(std::string_view code);

// Word's type for a keyword (case ignored), field_types::kEmpty when it is none the engine knows.
int field_type_of(std::string_view keyword);

}  // namespace scribpak::word
