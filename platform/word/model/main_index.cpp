#include "platform/word/model/detail/main_index.h"

#include <algorithm>
#include <unordered_set>

#include "platform/rtl/exceptions.h"
#include "platform/word/model/detail/xml_part.h"
#include "platform/word/model/detail/xml_text.h"
#include "platform/word/package/detail/part_xml.h"

namespace scribpak::word {
namespace {

// The node after x among the children of parent and of the wrappers inside it, leaving the
// wrappers x is the last child of.
pugi::xml_node after(pugi::xml_node x, pugi::xml_node parent) {
    while (x && x != parent) {
        if (std::string_view(x.name()) == "w:sdtContent") x = x.parent();
        if (pugi::xml_node next = x.next_sibling()) return next;
        x = x.parent();
    }
    return {};
}

// The elements called name among parent's children, and inside the content controls (through
// their w:sdtContent) and custom XML elements among them, at any depth. Iterative: a template
// may nest wrappers deeply.
std::vector<pugi::xml_node> wrapped_children(pugi::xml_node parent, std::string_view name) {
    std::vector<pugi::xml_node> out;
    pugi::xml_node n = parent.first_child();
    while (n) {
        std::string_view tag = n.name();
        pugi::xml_node inner = tag == "w:sdt" ? n.child("w:sdtContent") : tag == "w:customXml" ? n : pugi::xml_node();
        if (tag == name) out.push_back(n);
        if (inner && inner.first_child()) n = inner.first_child();
        else n = after(inner ? inner : n, parent);
    }
    return out;
}

bool continues_merge(pugi::xml_node tc) {
    pugi::xml_node merge = tc.child("w:tcPr").child("w:vMerge");
    return merge && std::string_view(merge.attribute("w:val").value()) != "restart";
}

TableInfo index_table(pugi::xml_node tbl) {
    TableInfo t;
    t.tbl = tbl;
    t.rows = table_rows(tbl);
    for (pugi::xml_node tr : t.rows) {
        auto& cells = t.cells.emplace_back();
        auto& merged = t.merged_above.emplace_back();
        for (pugi::xml_node tc : row_cells(tr)) {
            cells.push_back(tc);
            merged.push_back(continues_merge(tc));
        }
        t.grid_columns = std::max(t.grid_columns, static_cast<int>(cells.size()));
    }
    pugi::xml_node grid = tbl.child("w:tblGrid");
    int grid_cols = 0;
    for (pugi::xml_node col : grid.children("w:gridCol")) {
        ++grid_cols;
        t.last_grid_width = col.attribute("w:w").value();
    }
    if (grid_cols > 0) t.grid_columns = grid_cols;
    return t;
}

FieldKind field_kind(pugi::xml_node ffdata) {
    if (ffdata.child("w:checkBox")) return FieldKind::CheckBox;
    if (ffdata.child("w:ddList")) return FieldKind::DropDown;
    return FieldKind::Text;
}

// The top-level table and its cell that hold n; empty handles when n is outside the tables.
struct Place {
    pugi::xml_node tbl, tc;
};

Place top_level_cell(pugi::xml_node n, pugi::xml_node body,
                     const std::unordered_set<pugi::xml_node_struct*>& tables) {
    pugi::xml_node tc;
    for (; n && n != body; n = n.parent()) {
        std::string_view name = n.name();
        if (name == "w:tc") tc = n;
        else if (name == "w:tbl" && tables.count(n.internal_object())) return {n, tc};
    }
    return {};
}

// Notes in each table which of its cells hold fields, so that rewriting a cell can tell which
// fields go with it. Only the tables that hold fields are looked through.
void note_cell_fields(MainIndex& index) {
    std::unordered_map<pugi::xml_node_struct*, std::vector<std::size_t>> by_cell;
    std::unordered_set<pugi::xml_node_struct*> top_level, tables;
    for (const TableInfo& t : index.tables) top_level.insert(t.tbl.internal_object());
    for (std::size_t i = 0; i < index.fields.size(); ++i) {
        Place place = top_level_cell(index.fields[i].start, index.body, top_level);
        if (!place.tc) continue;
        by_cell[place.tc.internal_object()].push_back(i);
        tables.insert(place.tbl.internal_object());
    }
    if (tables.empty()) return;
    for (TableInfo& t : index.tables) {
        if (!tables.count(t.tbl.internal_object())) continue;
        for (std::size_t r = 0; r < t.cells.size(); ++r)
            for (std::size_t c = 0; c < t.cells[r].size(); ++c) {
                auto it = by_cell.find(t.cells[r][c].internal_object());
                if (it != by_cell.end()) t.cell_fields[cell_key(int(r), int(c))] = std::move(it->second);
            }
    }
}

// Drops the characters XML forbids from every value of the tree: character references such as
// &#1; parse into them, and written out again they would make the part malformed.
std::size_t drop_forbidden_characters(pugi::xml_document& xml) {
    std::size_t dropped = 0;
    std::string cleaned;
    auto clean = [&](auto item) {
        cleaned.clear();
        std::size_t n = clean_xml_value(item.value(), cleaned);
        if (n == 0) return;
        dropped += n;
        item.set_value(cleaned.c_str());
    };
    // Iterative: the tree may be deep.
    for (pugi::xml_node n = xml.first_child(); n;) {
        if (n.type() == pugi::node_element) {
            for (pugi::xml_attribute a : n.attributes()) clean(a);
        } else {
            clean(n);
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling()) n = n.parent();
        if (n) n = n.next_sibling();
    }
    return dropped;
}

}  // namespace

std::vector<pugi::xml_node> body_tables(pugi::xml_node body) { return wrapped_children(body, "w:tbl"); }
std::vector<pugi::xml_node> table_rows(pugi::xml_node tbl) { return wrapped_children(tbl, "w:tr"); }
std::vector<pugi::xml_node> row_cells(pugi::xml_node tr) { return wrapped_children(tr, "w:tc"); }

std::string node_xml(pugi::xml_node node) {
    std::string out;
    if (node) append_xml(out, node);
    return out;
}

std::shared_ptr<MainIndex> index_main(std::shared_ptr<pugi::xml_document> xml,
                                      const std::string& part_label) {
    auto index = std::make_shared<MainIndex>();
    index->xml = std::move(xml);
    pugi::xml_node root = index->xml->document_element();
    if (std::string_view(root.name()) != "w:document")
        throw EDocumentError::Utf8(part_label + ": the main document's root element is <" +
                                   root.name() + ">, not <w:document>");
    index->body = root.child("w:body");
    if (!index->body) throw EDocumentError::Utf8(part_label + ": the main document has no body");
    for (pugi::xml_node tbl : body_tables(index->body)) index->tables.push_back(index_table(tbl));
    // Fields of the main text only: text boxes are stories of their own.
    auto found = index->body.select_nodes(
        ".//w:fldChar[@w:fldCharType='begin' and w:ffData][not(ancestor::w:txbxContent)]"
        " | .//w:fldSimple[w:ffData][not(ancestor::w:txbxContent)]");
    for (const auto& hit : found) {
        FieldInfo f;
        f.start = hit.node();
        f.ffdata = f.start.child("w:ffData");
        f.kind = field_kind(f.ffdata);
        f.name = f.ffdata.child("w:name").attribute("w:val").value();
        index->fields.push_back(std::move(f));
    }
    note_cell_fields(*index);
    return index;
}

std::shared_ptr<MainIndex> parse_main(std::string bytes, const std::string& part_label) {
    auto xml = std::make_shared<pugi::xml_document>(parse_xml_part(
        std::move(bytes), part_label + ": the main document", ForbiddenCharacters::Allowed));
    std::size_t dropped = drop_forbidden_characters(*xml);
    auto index = index_main(std::move(xml), part_label);
    index->dropped_characters = dropped;
    return index;
}

}  // namespace scribpak::word
