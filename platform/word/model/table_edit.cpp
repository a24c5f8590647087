#include "platform/word/model/detail/table_edit.h"

#include <unordered_set>

#include "platform/rtl/exceptions.h"
#include "platform/word/model/detail/xml_text.h"

namespace scribpak::word {
namespace {

// Text of a paragraph's runs: w:t as it stands, tab as tab, breaks as vertical tab.
struct TextCollector : pugi::xml_tree_walker {
    std::string& out;
    explicit TextCollector(std::string& o) : out(o) {}
    bool for_each(pugi::xml_node& n) override {
        std::string_view name = n.name();
        if (std::string_view(n.parent().name()) != "w:r") return true;  // not tab stops of w:pPr
        if (name == "w:t") out += n.text().get();
        else if (name == "w:tab") out += '\t';
        else if (name == "w:br" || name == "w:cr") out += '\v';
        return true;
    }
};

std::string cell_text_of(pugi::xml_node tc) {
    std::string out;
    bool first = true;
    for (const auto& hit : tc.select_nodes(".//w:p")) {
        if (!first) out += '\r';
        first = false;
        TextCollector collect(out);
        hit.node().traverse(collect);
    }
    return out;
}

// The range starts and ends of a kind in a cell, by id.
struct RangeKind {
    const char* start;
    const char* end;
};
constexpr RangeKind kRangeKinds[] = {{"w:bookmarkStart", "w:bookmarkEnd"},
                                     {"w:commentRangeStart", "w:commentRangeEnd"}};

}  // namespace

TableEdit::RangeMarks TableEdit::outside_range_marks(pugi::xml_node tc) {
    RangeMarks marks;
    if (!tc) return marks;
    for (const RangeKind& kind : kRangeKinds) {
        std::vector<pugi::xml_node> starts, ends;
        std::unordered_set<std::string_view> start_ids, end_ids;
        for (pugi::xml_node n = tc.first_child(); n && n != tc;) {
            std::string_view name = n.name();
            if (name == kind.start) starts.push_back(n), start_ids.insert(n.attribute("w:id").value());
            else if (name == kind.end) ends.push_back(n), end_ids.insert(n.attribute("w:id").value());
            if (n.first_child()) {
                n = n.first_child();
                continue;
            }
            while (n != tc && !n.next_sibling()) n = n.parent();
            if (n != tc) n = n.next_sibling();
        }
        for (pugi::xml_node n : starts)
            if (!end_ids.count(n.attribute("w:id").value())) marks.starts += node_xml(n);
        for (pugi::xml_node n : ends)
            if (!start_ids.count(n.attribute("w:id").value())) marks.ends += node_xml(n);
    }
    return marks;
}

int TableEdit::row_count() const { return template_rows() + appended_.size(); }

int TableEdit::column_count() const { return info_->grid_columns + added_columns_; }

TableEdit::CellProto TableEdit::proto_of(pugi::xml_node tc, CopyFor use) {
    CellProto proto;
    pugi::xml_node p = tc.child("w:p");
    proto.ppr = node_xml(p.child("w:pPr"));
    proto.rpr = node_xml(p.find_node([](pugi::xml_node n) { return std::string_view(n.name()) == "w:r"; })
                             .child("w:rPr"));
    pugi::xml_node tcpr = tc.child("w:tcPr");
    if (!tcpr || use == CopyFor::SameCell) {
        proto.tcpr = node_xml(tcpr);
        return proto;
    }
    pugi::xml_document scratch;
    pugi::xml_node copy = scratch.append_copy(tcpr);
    copy.remove_child("w:vMerge");
    copy.remove_child("w:hMerge");
    if (use == CopyFor::NewColumn) copy.remove_child("w:gridSpan");
    proto.tcpr = node_xml(copy);
    return proto;
}

void TableEdit::add_row() {
    if (!proto_) {
        if (info_->rows.empty())
            throw EDocumentError::Utf8("table " + std::to_string(number_) + " has no row to copy");
        const auto& last = info_->cells.back();
        RowProto proto;
        proto.trpr = node_xml(info_->rows.back().child("w:trPr"));
        for (pugi::xml_node tc : last) proto.cells.push_back(proto_of(tc, CopyFor::NewRow));
        // A row without cells gets no cells for added columns either, as in the template's rows.
        if (!last.empty())
            for (int i = 0; i < added_columns_; ++i) proto.cells.push_back(proto_of(last.back(), CopyFor::NewColumn));
        proto_ = std::move(proto);
    }
    appended_.add();
}

void TableEdit::add_column() {
    ++added_columns_;
    if (proto_ && !proto_->cells.empty()) {
        CellProto copy = proto_->cells.back();
        proto_->cells.push_back(std::move(copy));
    }
}

void TableEdit::check_cell(int row, int column) const {
    auto where = [&] {
        return "table " + std::to_string(number_) + " has no cell at row " + std::to_string(row) +
               ", column " + std::to_string(column);
    };
    if (row < 1 || row > row_count() || column < 1) throw EDocumentError::Utf8(where());
    if (row <= template_rows()) {
        const auto& cells = info_->cells[row - 1];
        int count = static_cast<int>(cells.size());
        if (column > count + (count > 0 ? added_columns_ : 0)) throw EDocumentError::Utf8(where());
        if (column <= count && info_->merged_above[row - 1][column - 1])
            throw EDocumentError::Utf8(where() + " (it is merged with the cell above)");
    } else if (column > static_cast<int>(proto_->cells.size())) {
        throw EDocumentError::Utf8(where());
    }
}

std::string TableEdit::text(int row, int column) const {
    check_cell(row, column);
    if (row > template_rows()) return std::string(appended_.text(row - template_rows() - 1, column - 1));
    auto it = written_.find(cell_key(row - 1, column - 1));
    if (it != written_.end()) return it->second;
    const auto& cells = info_->cells[row - 1];
    return column <= static_cast<int>(cells.size()) ? cell_text_of(cells[column - 1]) : std::string();
}

void TableEdit::set_text(int row, int column, std::string_view cleaned_text) {
    check_cell(row, column);
    if (row > template_rows()) appended_.set_text(row - template_rows() - 1, column - 1, cleaned_text);
    else written_[cell_key(row - 1, column - 1)] = cleaned_text;
}

bool TableEdit::changed() const {
    return added_columns_ > 0 || !written_.empty() || appended_.size() > 0;
}

void TableEdit::write_cell(XmlSink& sink, pugi::xml_node tc, const CellProto& proto,
                           std::string_view text) {
    std::string& out = sink.buffer();
    if (tc) append_start_tag(out, tc);
    else out += "<w:tc>";
    out += proto.tcpr;
    // Range marks whose other end lies outside the cell stay, around the new text.
    RangeMarks marks = outside_range_marks(tc);
    const std::size_t first_paragraph = out.size() + std::string_view("<w:p>").size() + proto.ppr.size();
    append_paragraphs(out, text, proto.ppr, proto.rpr);
    if (!marks.ends.empty()) out.insert(out.size() - std::string_view("</w:p>").size(), marks.ends);
    if (!marks.starts.empty()) out.insert(first_paragraph, marks.starts);
    out += "</w:tc>";
    sink.check();
}

void TableEdit::write_row(XmlSink& sink, int row) const {
    pugi::xml_node tr = info_->rows[row];
    const auto& cells = info_->cells[row];
    Replacements replaced;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        auto it = written_.find(cell_key(row, static_cast<int>(c)));
        if (it == written_.end()) continue;
        pugi::xml_node tc = cells[c];
        replaced[tc.internal_object()] = [&sink, tc, &text = it->second] {
            write_cell(sink, tc, proto_of(tc, CopyFor::SameCell), text);
        };
    }
    append_start_tag(sink.buffer(), tr);
    print_children(sink, tr, replaced);
    if (added_columns_ > 0 && !cells.empty()) {
        CellProto proto = proto_of(cells.back(), CopyFor::NewColumn);
        int column = static_cast<int>(cells.size());
        for (int i = 0; i < added_columns_; ++i, ++column) {
            auto it = written_.find(cell_key(row, column));
            write_cell(sink, {}, proto, it == written_.end() ? std::string_view() : std::string_view(it->second));
        }
    }
    sink.buffer() += "</w:tr>";
    sink.check();
}

void TableEdit::write_grid(XmlSink& sink, pugi::xml_node grid) const {
    std::string& out = sink.buffer();
    append_start_tag(out, grid);
    for (pugi::xml_node col : grid.children()) sink.print(col);
    for (int i = 0; i < added_columns_; ++i) {
        out += "<w:gridCol";
        if (!info_->last_grid_width.empty()) out += " w:w=\"" + info_->last_grid_width + "\"";
        out += "/>";
    }
    out += "</w:tblGrid>";
}

void TableEdit::write(XmlSink& sink) const {
    pugi::xml_node tbl = info_->tbl;
    Replacements replaced;
    pugi::xml_node grid = tbl.child("w:tblGrid");
    if (grid && added_columns_ > 0) replaced[grid.internal_object()] = [this, &sink, grid] { write_grid(sink, grid); };
    std::vector<bool> row_written(info_->rows.size(), added_columns_ > 0);
    for (const auto& entry : written_) row_written[entry.first >> 32] = true;
    for (std::size_t r = 0; r < row_written.size(); ++r)
        if (row_written[r])
            replaced[info_->rows[r].internal_object()] = [this, &sink, r] { write_row(sink, static_cast<int>(r)); };
    append_start_tag(sink.buffer(), tbl);
    print_children(sink, tbl, replaced);
    std::vector<std::string_view> texts;
    for (int r = 0; r < appended_.size(); ++r) {
        appended_.cells(r, texts);
        sink.buffer() += "<w:tr>";
        sink.buffer() += proto_->trpr;
        for (std::size_t c = 0; c < proto_->cells.size(); ++c)
            write_cell(sink, {}, proto_->cells[c], c < texts.size() ? texts[c] : std::string_view());
        sink.buffer() += "</w:tr>";
        sink.check();
    }
    sink.buffer() += "</w:tbl>";
    sink.check();
}

}  // namespace scribpak::word
