/*
 * Takes from a table cell the XML that has to outlive a change of its content: the cell, paragraph
 * and run properties, and the range marks whose partner lies outside the cell. TreeXml::cell joins
 * the results of cell_nodes and outside_range_marks in one string owned by the caller and returns
 * views into it, so that string must live, unchanged, as long as the views are used.
 */
#include "platform/word/model/detail/unchanged_xml.h"

#include <unordered_set>
#include <vector>

#include "platform/word/model/detail/main_index.h"

namespace scribpak::word {
namespace {

// The range starts and ends of a kind in a cell, by id.
struct RangeKind {
    const char* start;
    const char* end;
};
// The kinds are matched separately, because a bookmark and a comment may carry the same id.
constexpr RangeKind kRangeKinds[] = {{"w:bookmarkStart", "w:bookmarkEnd"},
                                     {"w:commentRangeStart", "w:commentRangeEnd"}};

}  // namespace

// Properties come from the first paragraph and its first run. Where one is absent the node is
// null, since pugixml answers lookups on a null node with another null node.
CellNodes cell_nodes(pugi::xml_node tc) {
    CellNodes nodes;
    nodes.tcpr = tc.child("w:tcPr");
    pugi::xml_node p = tc.child("w:p");
    nodes.ppr = p.child("w:pPr");
    // Searches the whole paragraph, as the first run may sit inside a hyperlink, where child()
    // would not reach it.
    nodes.rpr = p.find_node([](pugi::xml_node n) {
                     return std::string_view(n.name()) == "w:r";
                 }).child("w:rPr");
    return nodes;
}

RangeMarks outside_range_marks(pugi::xml_node tc) {
    RangeMarks marks;
    if (!tc) return marks;
    for (const RangeKind& kind : kRangeKinds) {
        std::vector<pugi::xml_node> starts, ends;
        // The views point at attribute values in the tree, which is not changed while they are in
        // use.
        std::unordered_set<std::string_view> start_ids, end_ids;
        for (pugi::xml_node n = tc.first_child(); n && n != tc;) {
            std::string_view name = n.name();
            if (name == kind.start)
                starts.push_back(n), start_ids.insert(n.attribute("w:id").value());
            else if (name == kind.end)
                ends.push_back(n), end_ids.insert(n.attribute("w:id").value());
            // Walks without recursion: down first, then to the next sibling, climbing when there
            // is none, until it is back at tc.
            if (n.first_child()) {
                n = n.first_child();
                continue;
            }
            while (n != tc && !n.next_sibling()) n = n.parent();
            if (n != tc) n = n.next_sibling();
        }
        // Only unpaired marks are kept. With a bookmark start 3 whose end is in a later cell, and
        // start and end 4 both in this one, just start 3 is returned.
        for (pugi::xml_node n : starts)
            if (!end_ids.count(n.attribute("w:id").value())) marks.starts += node_xml(n);
        for (pugi::xml_node n : ends)
            if (!start_ids.count(n.attribute("w:id").value())) marks.ends += node_xml(n);
    }
    return marks;
}

void TreeXml::start_tag(std::string& out, pugi::xml_node element) const {
    append_start_tag(out, element);
}

void TreeXml::children(XmlSink& sink, pugi::xml_node parent, const Replacements& replaced) const {
    print_children(sink, parent, replaced);
}

CellFormat TreeXml::cell(pugi::xml_node tc, std::string& held) const {
    const CellNodes nodes = cell_nodes(tc);
    const RangeMarks marks = outside_range_marks(tc);
    held = node_xml(nodes.tcpr);
    // Offsets are noted instead of views, because each append may move the string's memory.
    const std::size_t ppr_at = held.size();
    held += node_xml(nodes.ppr);
    const std::size_t rpr_at = held.size();
    held += node_xml(nodes.rpr);
    const std::size_t starts_at = held.size();
    held += marks.starts;
    const std::size_t ends_at = held.size();
    held += marks.ends;
    // Views are cut only now that held has its final length. If the cell properties take 40 bytes
    // and the paragraph properties 25, the second view starts at 40 and is 25 long.
    const std::string_view all = held;
    return {all.substr(0, ppr_at), all.substr(ppr_at, rpr_at - ppr_at),
            all.substr(rpr_at, starts_at - rpr_at), all.substr(starts_at, ends_at - starts_at),
            all.substr(ends_at)};
}

}  // namespace scribpak::word
