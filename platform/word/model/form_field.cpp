/*
 * Reads and writes the results of form fields held in the pugixml tree. A text field's result is
 * the runs between its separator and end, or the child runs of a w:fldSimple; a check box and a
 * drop-down keep theirs in ffdata. field_result and set_field_result branch on the kind, with
 * field_runs finding the run boundaries of complex fields. Writing a text result deletes the old
 * runs, so fields_in_result, which tells which fields start inside them, has to be asked first.
 */
#include "platform/word/model/detail/form_field.h"

#include <strings.h>

#include <unordered_set>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace scribpak::word {
namespace {

bool named(pugi::xml_node n, std::string_view name) {
    return n.type() == pugi::node_element && name == n.name();
}

// The node after n in document order, skipping n's own subtree.
pugi::xml_node next_after(pugi::xml_node n) {
    while (n) {
        if (n.next_sibling()) return n.next_sibling();
        n = n.parent();
    }
    return {};
}

pugi::xml_node next_run(pugi::xml_node from) {
    // Starting after the whole subtree of from passes over runs nested inside it, and the walk may
    // cross into later paragraphs.
    pugi::xml_node n = next_after(from);
    while (n) {
        if (named(n, "w:r")) return n;
        n = n.first_child() && n.type() == pugi::node_element ? n.first_child() : next_after(n);
    }
    return {};
}

// The runs of a complex field: its result runs and the run holding its end (empty when the
// field is not closed), and whether it has a separator.
struct FieldRuns {
    std::vector<pugi::xml_node> result;
    pugi::xml_node end;
    bool separated = false;
};

FieldRuns field_runs(pugi::xml_node begin_run) {
    FieldRuns runs;
    // The field's own begin is already counted. Inner begins raise depth and inner ends lower it,
    // so an inner separator or end isn't taken for this field's own.
    int depth = 1;
    for (pugi::xml_node run = next_run(begin_run); run; run = next_run(run)) {
        // Taken before the run's characters are read, so the separator's run stays out of the
        // result. For begin, code, separate, A, end only A is collected; a field nested after the
        // separator goes in with its code and marker runs.
        bool in_result = runs.separated;
        for (pugi::xml_node c : run.children("w:fldChar")) {
            std::string_view type = c.attribute("w:fldCharType").value();
            if (type == "begin") {
                ++depth;
            } else if (type == "separate" && depth == 1) {
                runs.separated = true;
                in_result = false;
            } else if (type == "end" && --depth == 0) {
                runs.end = run;
                return runs;
            }
        }
        if (in_result) runs.result.push_back(run);
    }
    return runs;
}

std::string runs_text(const std::vector<pugi::xml_node>& runs) {
    std::string out;
    for (pugi::xml_node run : runs) {
        for (pugi::xml_node c : run.children()) {
            if (named(c, "w:t")) out += c.text().get();
            else if (named(c, "w:tab")) out += '\t';
            else if (named(c, "w:br") || named(c, "w:cr")) out += '\v';
        }
    }
    return out;
}

// Fills a run with text: w:t pieces, w:tab for tabs, w:br for line ends and vertical tabs.
void append_text_to_run(pugi::xml_node run, std::string_view text) {
    std::size_t start = 0;
    auto piece = [&](std::string_view s) {
        if (s.empty()) return;
        pugi::xml_node t = run.append_child("w:t");
        // Word drops spaces at the ends of a w:t unless xml:space asks to keep them.
        if (s.front() == ' ' || s.back() == ' ') t.append_attribute("xml:space").set_value("preserve");
        t.text().set(std::string(s).c_str());
    };
    // The pass at i == text.size() flushes the last piece.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\t' && text[i] != '\r' && text[i] != '\n' &&
            text[i] != '\v' && text[i] != '\f')
            continue;
        piece(text.substr(start, i - start));
        if (i == text.size()) break;
        if (text[i] == '\t') {
            run.append_child("w:tab");
        } else {
            pugi::xml_node br = run.append_child("w:br");
            if (text[i] == '\f') br.append_attribute("w:type").set_value("page");
            // A CR LF pair is one line break: a\r\nb becomes a, w:br, b.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
        start = i + 1;
    }
}

// Reuses an existing child, so repeated writes leave one element. first decides where a new one
// goes, as the schema fixes the order of the siblings: w:result leads in w:ddList, w:checked comes
// last in w:checkBox.
pugi::xml_node set_val(pugi::xml_node parent, const char* name, const std::string& value, bool first) {
    pugi::xml_node n = parent.child(name);
    if (!n) n = first ? parent.prepend_child(name) : parent.append_child(name);
    pugi::xml_attribute a = n.attribute("w:val");
    if (!a) a = n.append_attribute("w:val");
    a.set_value(value.c_str());
    return n;
}

std::vector<std::string> entries(pugi::xml_node ddlist) {
    std::vector<std::string> out;
    // An entry without w:val still takes a place, since w:result is an index into this list.
    for (pugi::xml_node e : ddlist.children("w:listEntry")) out.emplace_back(e.attribute("w:val").value());
    return out;
}

bool on(pugi::xml_node flag) {
    if (!flag) return false;
    pugi::xml_attribute val = flag.attribute("w:val");
    // A flag element without w:val means on; values other than the three below mean off.
    if (!val) return true;
    std::string_view v = val.value();
    return v == "1" || v == "true" || v == "on";
}

// The runs a text field's written result replaces.
std::vector<pugi::xml_node> result_runs(const FieldInfo& field) {
    if (!named(field.start, "w:fldSimple")) return field_runs(field.start.parent()).result;
    std::vector<pugi::xml_node> runs;
    for (pugi::xml_node r : field.start.children("w:r")) runs.push_back(r);
    return runs;
}

void write_text(const FieldInfo& field, std::string_view text, const std::string& label) {
    pugi::xml_node start = field.start;
    std::vector<pugi::xml_node> result;
    pugi::xml_node insert_before;
    pugi::xml_node parent;
    pugi::xml_node format_from;
    if (named(start, "w:fldSimple")) {
        result = result_runs(field);
        parent = start;
    } else {
        FieldRuns runs = field_runs(start.parent());
        // Thrown before the tree is touched, so a failed write changes nothing.
        if (!runs.end) throw EDocumentError::Utf8(label + " has no field end; its result cannot be written");
        insert_before = runs.end;
        // The result may span paragraphs; the new text goes into the one that holds the end.
        parent = runs.end.parent();
        result = runs.result;
        format_from = start.parent();
        if (!runs.separated) {
            // A field without a separator shows no result; give it one before the new text.
            pugi::xml_node sep = parent.insert_child_before("w:r", insert_before);
            if (pugi::xml_node rpr = format_from.child("w:rPr")) sep.append_copy(rpr);
            sep.append_child("w:fldChar").append_attribute("w:fldCharType").set_value("separate");
        }
    }
    // The first old run sets the look; without one a complex field uses its begin run and a simple
    // field gets no w:rPr.
    if (!result.empty()) format_from = result.front();
    pugi::xml_node run = insert_before ? parent.insert_child_before("w:r", insert_before)
                                       : parent.append_child("w:r");
    if (pugi::xml_node rpr = format_from.child("w:rPr")) run.append_copy(rpr);
    append_text_to_run(run, text);
    // This comes last because format_from may be one of these runs. Only runs go: paragraphs they
    // leave empty remain.
    for (pugi::xml_node r : result) r.parent().remove_child(r);
}

}  // namespace

std::string field_result(const FieldInfo& field) {
    switch (field.kind) {
        case FieldKind::CheckBox: {
            pugi::xml_node box = field.ffdata.child("w:checkBox");
            pugi::xml_node checked = box.child("w:checked");
            // w:checked wins over the default; with neither the box counts as off.
            return on(checked ? checked : box.child("w:default")) ? "1" : "0";
        }
        case FieldKind::DropDown: {
            pugi::xml_node list = field.ffdata.child("w:ddList");
            pugi::xml_node chosen = list.child("w:result") ? list.child("w:result") : list.child("w:default");
            auto all = entries(list);
            // With neither element the index is 0, the first entry; an index past the list gives
            // an empty text.
            std::size_t index = chosen.attribute("w:val").as_uint(0);
            return index < all.size() ? all[index] : std::string();
        }
        case FieldKind::Text:
            break;
    }
    return runs_text(result_runs(field));
}

void set_field_result(const FieldInfo& field, std::string_view text, const std::string& label) {
    switch (field.kind) {
        case FieldKind::Text:
            write_text(field, text, label);
            return;
        case FieldKind::CheckBox: {
            // strcasecmp needs a terminated string, which a string_view doesn't promise.
            std::string v(text);
            bool checked;
            if (v == "1" || v == "-1" || strcasecmp(v.c_str(), "true") == 0) checked = true;
            else if (v == "0" || strcasecmp(v.c_str(), "false") == 0) checked = false;
            else
                throw EDocumentError::Utf8(label + " is a check box: \"" + v +
                                           "\" is not 1, 0, True or False");
            set_val(field.ffdata.child("w:checkBox"), "w:checked", checked ? "1" : "0", false);
            return;
        }
        case FieldKind::DropDown: {
            pugi::xml_node list = field.ffdata.child("w:ddList");
            auto all = entries(list);
            for (std::size_t i = 0; i < all.size(); ++i) {
                // The match is exact, case included, and the first of equal entries wins. Choosing
                // Blue from Red, Green, Blue stores 2.
                if (all[i] == text) {
                    set_val(list, "w:result", std::to_string(i), true);
                    return;
                }
            }
            throw EDocumentError::Utf8(label + " is a drop-down with no entry \"" + std::string(text) + "\"");
        }
    }
}

std::vector<std::size_t> fields_in_result(const FieldInfo& field, const std::vector<FieldInfo>& all) {
    std::vector<std::size_t> inside;
    // The other kinds are written in ffdata and lose no runs.
    if (field.kind != FieldKind::Text) return inside;
    struct Starts : pugi::xml_tree_walker {
        std::unordered_set<pugi::xml_node_struct*> found;
        bool for_each(pugi::xml_node& n) override {
            // Separator and end characters are gathered too, but a match below needs a node that
            // is some field's start.
            if (named(n, "w:fldChar") || named(n, "w:fldSimple")) found.insert(n.internal_object());
            return true;
        }
    } starts;
    for (pugi::xml_node run : result_runs(field)) run.traverse(starts);
    if (starts.found.empty()) return inside;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (starts.found.count(all[i].start.internal_object())) inside.push_back(i);
    return inside;
}

}  // namespace scribpak::word
