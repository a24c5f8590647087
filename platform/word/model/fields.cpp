/*
 * Finds the fields in a WordprocessingML story and reads, replaces or dissolves them in the
 * pugixml tree. scan_fields makes one pass in document order and yields a flat list in which a
 * field refers to its parent by index. The other functions work from those records, which hold
 * live node handles, so a record whose nodes were removed must not be used again; mark_gone flags
 * it and the fields inside it. replaceable and unlinkable tell whether a field's runs are laid out
 * so that replace_field and unlink_field can work on them.
 */
#include "platform/word/model/detail/fields.h"

#include "platform/word/model/detail/xml_text.h"

namespace scribpak::word {
namespace {

bool named(pugi::xml_node n, std::string_view name) {
    return n.type() == pugi::node_element && name == n.name();
}

// The node after n in document order, its own subtree skipped; stops at root.
pugi::xml_node next_after(pugi::xml_node n, pugi::xml_node root) {
    for (; n && n != root; n = n.parent())
        if (pugi::xml_node next = n.next_sibling()) return next;
    return {};
}

pugi::xml_node next_node(pugi::xml_node n, pugi::xml_node root) {
    if (n.first_child()) return n.first_child();
    return next_after(n, root);
}

bool has_ancestor(pugi::xml_node n, std::string_view name) {
    for (n = n.parent(); n; n = n.parent())
        if (named(n, name)) return true;
    return false;
}

// Marks that stay where they are when a field around them is replaced.
bool is_range_mark(pugi::xml_node n) {
    std::string_view name = n.name();
    return name == "w:bookmarkStart" || name == "w:bookmarkEnd" || name == "w:commentRangeStart" ||
           name == "w:commentRangeEnd" || name == "w:permStart" || name == "w:permEnd";
}

// A run's visible text, as field_result_text reads it.
void append_run_text(pugi::xml_node run, std::string& out) {
    for (pugi::xml_node c : run.children()) {
        if (named(c, "w:t"))
            out += c.text().get();
        else if (named(c, "w:tab"))
            out += '\t';
        else if (named(c, "w:br") || named(c, "w:cr"))
            out += '\v';
    }
}

// Where a new field is placed in the story: the parent it belongs to, and whether in its code.
struct Open {
    std::size_t field;
    bool in_result = false;
};

void note_start(StoryFields& story, const std::vector<Open>& open, ScannedField field,
                pugi::xml_node at) {
    field.in_text_box = has_ancestor(at, "w:txbxContent");
    field.in_fallback = has_ancestor(at, "mc:Fallback");
    if (!open.empty()) {
        field.parent = static_cast<int>(open.back().field);
        field.in_code = !open.back().in_result;
    }
    const int position = static_cast<int>(story.fields.size());
    // A field in its parent's code leaves an empty piece carrying its index, which keeps its place
    // among the text pieces. One in the parent's result leaves no piece.
    if (field.parent >= 0 && field.in_code)
        story.fields[field.parent].code.push_back({"", position});
    story.fields.push_back(std::move(field));
}

pugi::xml_node paragraph_of(pugi::xml_node n) {
    while (n && !named(n, "w:p")) n = n.parent();
    return n;
}

std::string where(pugi::xml_node n) { return n.path('/'); }

pugi::xml_node first_text_run(pugi::xml_node from, pugi::xml_node to) {
    // An empty to never equals a sibling, so the search then runs to the last one.
    for (pugi::xml_node n = from; n && n != to; n = n.next_sibling())
        if (named(n, "w:r") && n.child("w:t")) return n;
    return {};
}

void append_run(pugi::xml_node parent, pugi::xml_node before, pugi::xml_node format_from,
                std::string_view text) {
    if (text.empty()) return;
    pugi::xml_node run = parent.insert_child_before("w:r", before);
    // w:rPr has to be the first child of a run, so it is copied before the content.
    if (pugi::xml_node rpr = format_from.child("w:rPr")) run.append_copy(rpr);
    std::string content;
    append_run_content(content, text);
    // Without parse_ws_pcdata pugixml would drop a text made of spaces alone.
    run.append_buffer(content.data(), content.size(), pugi::parse_default | pugi::parse_ws_pcdata);
}

}  // namespace

StoryFields scan_fields(pugi::xml_node root) {
    StoryFields story;
    std::vector<Open> open;
    std::vector<std::pair<pugi::xml_node, std::size_t>>
        simple;  // open w:fldSimple and their fields
    for (pugi::xml_node n = root.first_child(); n;) {
        if (n.type() != pugi::node_element) {
            n = next_after(n, root);
            continue;
        }
        const std::string_view name = n.name();
        if (name == "w:fldSimple") {
            ScannedField f;
            f.simple = n;
            f.code.push_back({n.attribute("w:instr").value(), -1});
            // The parent is worked out on a copy, so the stack isn't disturbed. The content of a
            // w:fldSimple is its result, so a field inside one is entered with in_result true.
            std::vector<Open> parent = open;
            if (!simple.empty()) parent.push_back({simple.back().second, true});
            note_start(story, parent, std::move(f), n);
            simple.emplace_back(n, story.fields.size() - 1);
        } else if (name == "w:fldChar") {
            const std::string_view type = n.attribute("w:fldCharType").value();
            if (type == "begin") {
                ScannedField f;
                f.begin = n.parent();
                std::vector<Open> parent = open;
                // An open complex field takes precedence as the parent; a simple one counts only
                // when none is open.
                if (parent.empty() && !simple.empty())
                    parent.push_back({simple.back().second, true});
                note_start(story, parent, std::move(f), n);
                open.push_back({story.fields.size() - 1});
            } else if (open.empty()) {
                story.problems.push_back("a field " + std::string(type) + " without its begin at " +
                                         where(n));
            } else if (type == "separate") {
                story.fields[open.back().field].separate = n.parent();
                // From here to the end character, code text at this level is ignored and new
                // fields belong to the result.
                open.back().in_result = true;
            } else if (type == "end") {
                story.fields[open.back().field].end = n.parent();
                open.pop_back();
            }
        } else if ((name == "w:instrText" || name == "w:delInstrText") && !open.empty() &&
                   !open.back().in_result) {
            auto& code = story.fields[open.back().field].code;
            // A code may be split over several runs; the parts join into one piece until a nested
            // field comes between. IF, a nested field and = 1 give three pieces.
            if (code.empty() || code.back().field >= 0) code.push_back({"", -1});
            code.back().text += n.text().get();
        }
        pugi::xml_node next = next_node(n, root);
        // Leaving the subtree of an open simple field.
        while (!simple.empty()) {
            pugi::xml_node s = simple.back().first;
            bool inside = false;
            // Climbs from next to see whether it still lies in s. At the end of the story next is
            // empty and every open simple field is dropped.
            for (pugi::xml_node a = next; a; a = a.parent())
                if (a == s) inside = true;
            if (inside) break;
            simple.pop_back();
        }
        n = next;
    }
    for (const Open& o : open)
        story.fields[o.field].problem = "the field never ends (it has no field end)";
    // A field that never ends is taken to end with its paragraph: the fields after it are not in
    // it.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        const ScannedField& broken = story.fields[it->field];
        const pugi::xml_node paragraph = paragraph_of(broken.begin);
        for (std::size_t i = it->field + 1; i < story.fields.size(); ++i) {
            ScannedField& f = story.fields[i];
            if (f.parent != static_cast<int>(it->field) ||
                paragraph_of(f.simple ? f.simple : f.begin) == paragraph)
                continue;
            f.parent = broken.parent;
            f.in_code = broken.in_code;
        }
    }
    // Parents come before their fields.
    for (ScannedField& f : story.fields) {
        f.depth = f.parent < 0 ? 0 : story.fields[f.parent].depth + 1;
        if (f.depth > kMaxFieldDepth && f.problem.empty())
            f.problem = "fields are nested more than " + std::to_string(kMaxFieldDepth) + " deep";
    }
    return story;
}

// Nested codes are written in braces, as in IF {MERGEFIELD A} = 1. Fields past kMaxFieldDepth
// become {...}, which bounds the recursion.
std::string field_code_text(const StoryFields& story, std::size_t field) {
    std::string out;
    for (const ScannedField::Piece& piece : story.fields[field].code) {
        if (piece.field < 0)
            out += piece.text;
        else if (story.fields[piece.field].depth > kMaxFieldDepth)
            out += "{...}";
        else
            out += "{" + field_code_text(story, piece.field) + "}";
    }
    return out;
}

// Only the first token matters, so the pieces after the first nested field are left out and an
// unclosed quote is ignored. A quoted first token gives kEmpty, though parse_code would still look
// it up.
int field_type(const StoryFields& story, std::size_t field) {
    std::vector<CodeToken> tokens;
    std::vector<CodePiece> code;
    for (const ScannedField::Piece& piece : story.fields[field].code) {
        code.push_back({piece.text, piece.field >= 0});
        if (piece.field >= 0) break;
    }
    tokenize_code(code, tokens);
    return tokens.empty() || tokens[0].quoted ? field_types::kEmpty : field_type_of(tokens[0].text);
}

std::string field_result_text(const ScannedField& field) {
    std::string out;
    if (field.simple) {
        for (pugi::xml_node n = field.simple.first_child(); n; n = next_node(n, field.simple))
            if (named(n, "w:r")) append_run_text(n, out);
        return out;
    }
    // Without both separator and end the result has no bounds, so the text is empty.
    if (!field.separate || !field.end) return out;
    pugi::xml_node root = field.begin.root();
    for (pugi::xml_node n = next_after(field.separate, root); n && n != field.end;) {
        // A paragraph entered on the way to the end adds one \r, so a result over two paragraphs
        // reads a\rb. Nested codes add nothing, as w:instrText isn't read.
        if (named(n, "w:p")) out += '\r';
        if (named(n, "w:r")) {
            append_run_text(n, out);
            n = next_after(n, root);
        } else {
            n = next_node(n, root);
        }
    }
    return out;
}

bool holds_protected_content(const ScannedField& field) {
    auto protects = [](pugi::xml_node n) {
        // find_node looks only at descendants, hence the separate test of n itself.
        return n.find_node([](pugi::xml_node x) {
            return named(x, "w:ffData") || named(x, "w:tbl");
        }) || named(n, "w:tbl");
    };
    if (field.simple) return protects(field.simple);
    // The loop below stops only at a protected node or at field.end, so begin and end must be
    // siblings, which replaceable ensures.
    if (!replaceable(field)) return false;
    for (pugi::xml_node n = field.begin;; n = n.next_sibling()) {
        if (protects(n)) return true;
        if (n == field.end) return false;
    }
}

namespace {

// A run that holds one field character and no text: removing it takes nothing else with it.
bool only_field_character(pugi::xml_node run) {
    // w:instrText doesn't count against a run, so one with a begin and its code passes; one with
    // both begin and end fails.
    int characters = 0;
    for (pugi::xml_node c : run.children()) {
        if (named(c, "w:fldChar"))
            ++characters;
        else if (named(c, "w:t") || named(c, "w:tab") || named(c, "w:br") ||
                 named(c, "w:drawing") || named(c, "w:pict"))
            return false;
    }
    return characters == 1;
}

}  // namespace

// Only begin to separator must be siblings, as the result stays where it is. A result running from
// one paragraph into another can be unlinked but not replaced.
bool unlinkable(const ScannedField& field) {
    if (field.simple) return true;
    const pugi::xml_node stop = field.separate ? field.separate : field.end;
    return stop && field.end && stop.parent() == field.begin.parent() &&
           only_field_character(field.begin) && only_field_character(field.end);
}

bool replaceable(const ScannedField& field) {
    if (field.simple) return true;
    return field.begin && field.end && field.begin.parent() == field.end.parent() &&
           only_field_character(field.begin) && only_field_character(field.end);
}

// For a complex field replaceable must hold, since the removal walks siblings from begin to end.
// With code_format the new run looks like the code, otherwise like the first result run with text.
// Empty text adds no run.
void replace_field(const ScannedField& field, std::string_view cleaned_text, bool code_format) {
    if (field.simple) {
        pugi::xml_node s = field.simple, parent = s.parent();
        pugi::xml_node format_from = first_text_run(s.first_child(), {});
        if (!format_from) format_from = s.child("w:r");
        append_run(parent, s, format_from, cleaned_text);
        for (pugi::xml_node n = s.first_child(); n;) {
            // Once moved, n has s as its next sibling, so the successor is read first.
            pugi::xml_node next = n.next_sibling();
            if (is_range_mark(n)) parent.insert_move_before(n, s);
            n = next;
        }
        parent.remove_child(s);
        return;
    }
    pugi::xml_node parent = field.begin.parent();
    pugi::xml_node format_from;
    // first_text_run walks siblings, so a separator under another parent gives no format.
    if (!code_format && field.separate && field.separate.parent() == parent)
        format_from = first_text_run(field.separate, field.end);
    if (!format_from) {
        for (pugi::xml_node n = field.begin; n && n != field.end; n = n.next_sibling())
            if (named(n, "w:r") && n.child("w:instrText")) {
                format_from = n;
                break;
            }
    }
    if (!format_from) format_from = field.begin;
    // The copy is made before its source goes.
    append_run(parent, field.begin, format_from, cleaned_text);
    for (pugi::xml_node n = field.begin; n;) {
        pugi::xml_node next = n.next_sibling();
        const bool last = n == field.end;
        // Range marks stay because their partner may lie outside the field.
        if (!is_range_mark(n)) parent.remove_child(n);
        if (last) break;
        n = next;
    }
}

void unlink_field(const ScannedField& field) {
    if (field.simple) {
        pugi::xml_node s = field.simple, parent = s.parent();
        while (pugi::xml_node n = s.first_child()) parent.insert_move_before(n, s);
        parent.remove_child(s);
        return;
    }
    pugi::xml_node parent = field.begin.parent();
    // Without a separator stop is the end run, so the loop removes the end too and the last step
    // is skipped.
    const pugi::xml_node stop = field.separate ? field.separate : field.end;
    for (pugi::xml_node n = field.begin; n;) {
        pugi::xml_node next = n.next_sibling();
        const bool last = n == stop;
        if (!is_range_mark(n)) parent.remove_child(n);
        if (last) break;
        n = next;
    }
    // The end may sit in a later paragraph, so it is removed through its own parent.
    if (field.separate) field.end.parent().remove_child(field.end);
}

void mark_gone(StoryFields& story, std::size_t field) {
    story.fields[field].gone = true;
    // The fields it holds follow it in the list, each deeper than it.
    const int depth = story.fields[field].depth;
    // With depths 0, 1, 2, 1, marking index 1 also marks 2 and stops at 3, a sibling.
    for (std::size_t i = field + 1; i < story.fields.size() && story.fields[i].depth > depth; ++i)
        story.fields[i].gone = true;
}

}  // namespace scribpak::word
