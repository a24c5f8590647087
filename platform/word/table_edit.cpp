/*
 * Records changes to one table beside its parsed XML and merges them in when the table is written.
 * Written texts go to a map keyed by cell, added columns to a count, and added rows to lists of
 * texts laid over a prototype of the table's last row; the parsed tree stays as it was. Reading
 * looks at these records before the tree. Public calls number rows and columns from 1, while map
 * keys and write_row count from 0.
 */
#include "platform/word/table_edit.h"

#include "platform/rtl/exceptions.h"
#include "platform/word/xml_text.h"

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
    // A flag and not a test for empty out: an empty first paragraph followed by "B" has to give
    // "\rB", or the blank line would be lost.
    bool first = true;
    for (const auto& hit : tc.select_nodes(".//w:p")) {
        if (!first) out += '\r';
        first = false;
        TextCollector collect(out);
        hit.node().traverse(collect);
    }
    return out;
}

}  // namespace

int TableEdit::row_count() const { return template_rows() + static_cast<int>(appended_.size()); }

// Counts the grid, not the cells of a row. A row with a spanning cell has fewer cells than this,
// so check_cell goes by the row's own cells.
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
    // Edited in a scratch copy, as removing nodes from tcpr would change the table itself. A new
    // row that kept a continued vertical merge would join the cell above. gridSpan stays for a new
    // row, whose cells cover the same grid columns as the row copied, and goes for a new column,
    // which adds one grid column.
    pugi::xml_node copy = scratch.append_copy(tcpr);
    copy.remove_child("w:vMerge");
    copy.remove_child("w:hMerge");
    if (use == CopyFor::NewColumn) copy.remove_child("w:gridSpan");
    proto.tcpr = node_xml(copy);
    return proto;
}

void TableEdit::add_row() {
    // Built at the first added row and then shared by the later ones. It takes in the columns
    // added so far: a last row of 3 cells and 2 added columns give 5 cells. Columns added
    // afterwards are put in by add_column.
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
    appended_.emplace_back();
}

void TableEdit::add_column() {
    // The count is enough for the template's rows, as write_row makes their extra cells at the
    // end. Appended rows are written from the prototype, so it has to grow too.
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
        // A row of 2 cells with 1 added column accepts columns 1 to 3, even where the grid is
        // wider. A row without cells accepts none.
        if (column > count + (count > 0 ? added_columns_ : 0)) throw EDocumentError::Utf8(where());
        if (column <= count && info_->merged_above[row - 1][column - 1])
            throw EDocumentError::Utf8(where() + " (it is merged with the cell above)");
    } else if (column > static_cast<int>(proto_->cells.size())) {
        // proto_ is set whenever this branch is reached: a row beyond the template's comes from
        // add_row, which builds it first.
        throw EDocumentError::Utf8(where());
    }
}

std::string TableEdit::text(int row, int column) const {
    check_cell(row, column);
    if (row > template_rows()) {
        const auto& texts = appended_[row - template_rows() - 1];
        return column <= static_cast<int>(texts.size()) ? texts[column - 1] : std::string();
    }
    auto it = written_.find(cell_key(row - 1, column - 1));
    if (it != written_.end()) return it->second;
    const auto& cells = info_->cells[row - 1];
    return column <= static_cast<int>(cells.size()) ? cell_text_of(cells[column - 1]) : std::string();
}

void TableEdit::set_text(int row, int column, std::string cleaned_text) {
    // Without the check a text could be stored under a key that write_row never looks up, and be
    // lost without an error.
    check_cell(row, column);
    if (row > template_rows()) {
        auto& texts = appended_[row - template_rows() - 1];
        if (static_cast<int>(texts.size()) < column) texts.resize(column);
        texts[column - 1] = std::move(cleaned_text);
    } else {
        written_[cell_key(row - 1, column - 1)] = std::move(cleaned_text);
    }
}

bool TableEdit::changed() const {
    return added_columns_ > 0 || !written_.empty() || !appended_.empty();
}

void TableEdit::write_row(XmlSink& sink, int row) const {
    pugi::xml_node tr = info_->rows[row];
    const auto& cells = info_->cells[row];
    std::string& out = sink.buffer();
    append_start_tag(out, tr);
    // Moves on at w:tc children and at nothing else, which keeps it in step with the columns of
    // set_text. After 3 cells it stands at 3, the key of column 4, the first added one.
    int column = 0;
    auto write_cell = [&](pugi::xml_node tc, const CellProto& proto, const std::string& text) {
        if (tc) append_start_tag(out, tc);
        else out += "<w:tc>";
        out += proto.tcpr;
        append_paragraphs(out, text, proto.ppr, proto.rpr);
        out += "</w:tc>";
    };
    for (pugi::xml_node child : tr.children()) {
        if (std::string_view(child.name()) != "w:tc") {
            sink.print(child);
            continue;
        }
        auto it = written_.find(cell_key(row, column++));
        if (it == written_.end()) sink.print(child);
        else write_cell(child, proto_of(child, CopyFor::SameCell), it->second);
    }
    if (added_columns_ > 0 && !cells.empty()) {
        CellProto proto = proto_of(cells.back(), CopyFor::NewColumn);
        for (int i = 0; i < added_columns_; ++i, ++column) {
            auto it = written_.find(cell_key(row, column));
            write_cell({}, proto, it == written_.end() ? std::string() : it->second);
        }
    }
    out += "</w:tr>";
    sink.check();
}

void TableEdit::write(XmlSink& sink) const {
    pugi::xml_node tbl = info_->tbl;
    append_start_tag(sink.buffer(), tbl);
    int row = 0;
    for (pugi::xml_node child : tbl.children()) {
        std::string_view name = child.name();
        if (name == "w:tr") {
            write_row(sink, row++);
        } else if (name == "w:tblGrid" && added_columns_ > 0) {
            append_start_tag(sink.buffer(), child);
            for (pugi::xml_node col : child.children()) sink.print(col);
            for (int i = 0; i < added_columns_; ++i) {
                sink.buffer() += "<w:gridCol";
                if (!info_->last_grid_width.empty())
                    sink.buffer() += " w:w=\"" + info_->last_grid_width + "\"";
                sink.buffer() += "/>";
            }
            sink.buffer() += "</w:tblGrid>";
        } else {
            sink.print(child);
        }
    }
    static const std::string kEmpty;
    for (const auto& texts : appended_) {
        std::string& out = sink.buffer();
        out += "<w:tr>";
        out += proto_->trpr;
        // Runs over the prototype and not over texts, which may be shorter, so a row written in
        // column 1 alone still gets its full set of cells.
        for (std::size_t c = 0; c < proto_->cells.size(); ++c) {
            const CellProto& cell = proto_->cells[c];
            out += "<w:tc>";
            out += cell.tcpr;
            append_paragraphs(out, c < texts.size() ? texts[c] : kEmpty, cell.ppr, cell.rpr);
            out += "</w:tc>";
        }
        out += "</w:tr>";
        sink.check();
    }
    sink.buffer() += "</w:tbl>";
    sink.check();
}

}  // namespace scribpak::word
