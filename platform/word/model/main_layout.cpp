#include "platform/word/model/detail/main_layout.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/word/package/detail/part_xml.h"

namespace scribpak::word {
namespace {

// The start tag as printing the element gives it. append_start_tag writes the same unless a
// value holds '>' or a control character, which the two escape differently.
void append_printed_start_tag(std::string& out, pugi::xml_node element) {
    bool same = true;
    for (pugi::xml_attribute a : element.attributes())
        for (const char* c = a.value(); *c && same; ++c)
            same = *c != '>' && static_cast<unsigned char>(*c) >= 0x20;
    if (same) return append_start_tag(out, element);
    pugi::xml_document scratch;
    pugi::xml_node copy = scratch.append_child(element.name());
    for (pugi::xml_attribute a : element.attributes()) copy.append_attribute(a.name()) = a.value();
    std::string empty;
    append_xml(empty, copy);
    out.append(empty, 0, empty.size() - 2);  // "<name .../>" less its "/>"
    out += '>';
}

}  // namespace

MainLayout::MainLayout(const MainIndex& index) {
    auto place = [&](pugi::xml_node n) {
        if (n) spans_.emplace(n.internal_object(), Span{});
    };
    for (const TableInfo& table : index.tables) {
        place(table.tbl);
        place(table.tbl.child("w:tblGrid"));
        for (pugi::xml_node tr : table.rows) place(tr);
        for (const auto& row : table.cells)
            for (pugi::xml_node tc : row) {
                place(tc);
                const CellNodes nodes = cell_nodes(tc);
                place(nodes.tcpr);
                place(nodes.ppr);
                place(nodes.rpr);
            }
    }
    // Written open: the ancestors of the elements placed, and those of them with children.
    std::unordered_set<pugi::xml_node_struct*> open;
    for (const auto& entry : spans_)
        for (pugi::xml_node n = pugi::xml_node(entry.first).parent();
             n.type() == pugi::node_element; n = n.parent())
            if (!open.insert(n.internal_object()).second) break;
    for (const auto& entry : spans_)
        if (pugi::xml_node(entry.first).first_child()) open.insert(entry.first);

    write(index.xml->document_element(), open);

    for (const TableInfo& table : index.tables)
        for (const auto& row : table.cells)
            for (pugi::xml_node tc : row) {
                const CellNodes nodes = cell_nodes(tc);
                cells_.emplace(tc.internal_object(),
                               CellEntry{xml_of(nodes.tcpr), xml_of(nodes.ppr), xml_of(nodes.rpr),
                                         outside_range_marks(tc)});
            }
}

void MainLayout::write_open(pugi::xml_node element) {
    const std::size_t begin = bytes_.size();
    append_printed_start_tag(bytes_, element);
    if (auto it = spans_.find(element.internal_object()); it != spans_.end()) {
        it->second.begin = begin;
        it->second.open = true;
        it->second.inner_begin = bytes_.size();
    }
}

void MainLayout::write_close(pugi::xml_node element) {
    const std::size_t inner_end = bytes_.size();
    bytes_ += "</";
    bytes_ += element.name();
    bytes_ += '>';
    if (auto it = spans_.find(element.internal_object()); it != spans_.end()) {
        it->second.inner_end = inner_end;
        it->second.end = bytes_.size();
    }
}

void MainLayout::write(pugi::xml_node root,
                       const std::unordered_set<pugi::xml_node_struct*>& open) {
    bytes_ = kPartDeclaration;
    if (!open.count(root.internal_object())) return append_xml(bytes_, root);
    // Iterative, as printing is: wrappers may nest deeply.
    write_open(root);
    for (pugi::xml_node n = root.first_child(); n;) {
        if (open.count(n.internal_object())) {
            write_open(n);
            n = n.first_child();
            continue;
        }
        const std::size_t begin = bytes_.size();
        append_xml(bytes_, n);
        if (auto it = spans_.find(n.internal_object()); it != spans_.end()) {
            it->second.begin = begin;
            it->second.end = bytes_.size();
        }
        while (!n.next_sibling()) {
            n = n.parent();
            write_close(n);
            if (n == root) return;
        }
        n = n.next_sibling();
    }
}

const MainLayout::Span* MainLayout::find(pugi::xml_node element) const {
    auto it = spans_.find(element.internal_object());
    return it == spans_.end() ? nullptr : &it->second;
}

std::string_view MainLayout::xml_of(pugi::xml_node placed) const {
    const Span* span = find(placed);
    if (!span) return {};
    return std::string_view(bytes_).substr(span->begin, span->end - span->begin);
}

void MainLayout::start_tag(std::string& out, pugi::xml_node element) const {
    const Span* span = find(element);
    if (!span || !span->open) return append_start_tag(out, element);
    out.append(bytes_, span->begin, span->inner_begin - span->begin);
}

void MainLayout::children(XmlSink& sink, pugi::xml_node parent,
                          const Replacements& replaced) const {
    const Span* outer = find(parent);
    std::vector<std::pair<const Span*, const std::function<void()>*>> order;
    order.reserve(replaced.size());
    for (const auto& [node, write] : replaced) {
        const Span* span = find(pugi::xml_node(node));
        if (!span) break;
        order.emplace_back(span, &write);
    }
    if (!outer || !outer->open || order.size() != replaced.size())
        return print_children(sink, parent, replaced);
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first->begin < b.first->begin; });
    const std::string_view bytes = bytes_;
    std::size_t at = outer->inner_begin;
    for (const auto& [span, write] : order) {
        sink.append(bytes.substr(at, span->begin - at));
        (*write)();
        at = span->end;
    }
    sink.append(bytes.substr(at, outer->inner_end - at));
}

CellFormat MainLayout::cell(pugi::xml_node tc, std::string& held) const {
    auto it = cells_.find(tc.internal_object());
    if (it == cells_.end()) return TreeXml().cell(tc, held);
    const CellEntry& e = it->second;
    return {e.tcpr, e.ppr, e.rpr, e.marks.starts, e.marks.ends};
}

}  // namespace scribpak::word
