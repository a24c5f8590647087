/*
 * Splits a field's code into tokens and sorts them into keyword, plain arguments and switches.
 * tokenize_code works on pieces, some of them text that came from a nested field, and carries its
 * state from one piece to the next. parse_code takes the first token as the keyword, has
 * field_type_of map it to a type, then reads the rest in order. Malformed code is reported as text
 * beside whatever could be parsed.
 */
#include "platform/word/model/detail/field_code.h"

#include "platform/rtl/detail/ident.h"

namespace scribpak::word {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Switches that take an argument; the others (\v, \m, \!, \h ...) stand alone.
bool takes_argument(char name) {
    switch (name) {
        case '@':
        case '#':
        case '*':
        case 'b':
        case 'f':
        case 'B':
        case 'F':
            return true;
        default:
            return false;
    }
}

}  // namespace

// Appends to tokens without clearing them. Returns an empty string, or the problem when the last
// quote stays open; the tokens read up to then are kept.
std::string tokenize_code(const std::vector<CodePiece>& code, std::vector<CodeToken>& tokens) {
    bool in_token = false, in_quote = false;
    auto start = [&](bool quoted) {
        tokens.push_back({"", quoted});
        in_token = true;
    };
    for (const CodePiece& piece : code) {
        // Nested text goes in whole, its spaces and quotes not read as syntax. It joins the open
        // token, so Na followed by a nested me is one token, Name.
        if (piece.from_field) {
            if (!in_token) start(false);
            tokens.back().text += piece.text;
            continue;
        }
        const std::string& s = piece.text;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            if (in_quote) {
                // Inside quotes a backslash escapes only a quote or another backslash; before
                // anything else it stays in the text.
                if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) {
                    tokens.back().text += s[++i];
                } else if (c == '"') {
                    // Closing ends the token at once, so "a"b gives the two tokens a and b. An
                    // empty pair of quotes still leaves an empty quoted token.
                    in_quote = false;
                    in_token = false;
                } else {
                    tokens.back().text += c;
                }
            } else if (c == '"') {
                start(true);
                in_quote = true;
            } else if (is_space(c)) {
                in_token = false;
            } else {
                if (!in_token) start(false);
                tokens.back().text += c;
            }
        }
    }
    return in_quote ? "a quoted text is not closed" : "";
}

int field_type_of(std::string_view keyword) {
    static constexpr std::pair<std::string_view, int> kTypes[] = {
        {"MERGEFIELD", field_types::kMergeField},
        {"IF", field_types::kIf},
        {"PAGE", field_types::kPage},
        {"NUMPAGES", field_types::kNumPages},
        {"SECTIONPAGES", field_types::kSectionPages},
        {"DATE", field_types::kDate},
        {"TIME", field_types::kTime},
        {"REF", field_types::kRef},
        {"PAGEREF", field_types::kPageRef},
        {"SET", field_types::kSet},
        {"TOC", field_types::kTOC},
        {"AUTHOR", field_types::kAuthor},
        {"FILENAME", field_types::kFileName},
        {"QUOTE", field_types::kQuote},
        {"FILLIN", field_types::kFillIn},
        {"NEXT", field_types::kNext},
        {"NEXTIF", field_types::kNextIf},
        {"SKIPIF", field_types::kSkipIf},
        {"MERGEREC", field_types::kMergeRec},
        {"MERGESEQ", field_types::kMergeSeq},
        {"SYMBOL", field_types::kSymbol},
        {"DOCVARIABLE", field_types::kDocVariable},
        {"DOCPROPERTY", field_types::kDocProperty},
        {"HYPERLINK", field_types::kHyperlink},
        {"FORMTEXT", field_types::kFormTextInput},
        {"FORMCHECKBOX", field_types::kFormCheckBox},
        {"FORMDROPDOWN", field_types::kFormDropDown},
        {"ADDRESSBLOCK", field_types::kAddressBlock},
        {"GREETINGLINE", field_types::kGreetingLine},
    };
    if (keyword.starts_with('=')) return field_types::kExpression;
    for (const auto& [name, type] : kTypes)
        if (SameIdent(keyword, name)) return type;
    return field_types::kEmpty;
}

ParsedCode parse_code(const std::vector<CodePiece>& code) {
    ParsedCode parsed;
    std::vector<CodeToken> tokens;
    parsed.problem = tokenize_code(code, tokens);
    std::size_t i = 0;
    if (i < tokens.size()) {
        parsed.keyword = tokens[i++].text;
        parsed.type = field_type_of(parsed.keyword);
    }
    for (; i < tokens.size(); ++i) {
        const CodeToken& t = tokens[i];
        // A quoted token is never a switch, even when its text starts with a backslash; nor is a
        // lone backslash.
        if (t.quoted || t.text.size() < 2 || t.text[0] != '\\') {
            parsed.arguments.push_back(t);
            continue;
        }
        const char name = t.text[1];
        if (!takes_argument(name)) continue;
        // Both \*Upper and \* Upper give Upper: the argument is the rest of this token or the
        // whole next one, which the loop then skips.
        std::string argument;
        if (t.text.size() > 2) {
            argument = t.text.substr(2);  // \*Upper
        } else if (i + 1 < tokens.size()) {
            argument = tokens[++i].text;
        } else {
            // An earlier problem, such as an open quote, is kept, and the switch is dropped.
            if (parsed.problem.empty())
                parsed.problem = std::string("the switch \\") + name + " has no argument";
            continue;
        }
        FieldSwitches& s = parsed.switches;
        switch (name) {
            case '@':
                s.date_picture = argument;
                break;
            case '#':
                s.number_picture = argument;
                break;
            case '*':
                // Formats add up in order, while a repeat of another switch overwrites its earlier
                // value.
                s.formats.push_back(argument);
                break;
            case 'b':
            case 'B':
                s.before = argument;
                break;
            // Only f and F get here; a letter added to takes_argument needs its own case, or its
            // argument lands in after.
            default:
                s.after = argument;
                break;
        }
    }
    return parsed;
}

// The string counts as one literal piece, so braces in it are ordinary text.
ParsedCode parse_code(std::string_view code) { return parse_code({{std::string(code), false}}); }

}  // namespace scribpak::word
