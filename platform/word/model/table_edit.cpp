/*
 * Records added rows, added columns and new cell texts for one table, then writes the table out
 * with them while the parsed tree stays untouched. Texts for the template's rows are kept in
 * written_, and appended rows have a store of their own and share one row prototype. On writing,
 * only the grid and the rows affected are produced anew, and the rest goes through UnchangedXml.
 * Callers count rows and columns from 1, the stores from 0.
 */
#include "platform/word/model/detail/table_edit.h"

#include "platform/rtl/exceptions.h"
#include "platform/word/model/detail/xml_text.h"

namespace scribpak::word {
namespace {

// Text of a paragraph's runs: w:t as it stands, tab as tab, breaks as vertical tab.
struct TextCollector : pugi::xml_tree_walker {
    std::string& out;
    explicit TextCollector(std::string& o) : out(o) {}
    // Returns true even for nodes that add no text, so the walk still reaches runs deeper down,
    // such as those in a hyperlink.
    bool for_each(pugi::xml_node& n) override {
        std::string_view name = n.name();
        if (std::string_view(n.parent().name()) != "w:r") return true;  // not tab stops of w:pPr
        if (name == "w:t") out += n.text().get();
        else if (name == "w:tab") out += '\t';
        else if (name == "w:br" || name == "w:cr") out += '\v';
        return true;
    }
};

// A carriage return goes between paragraphs and not after the last: "a" and "b" give "a\rb".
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

}  // namespace

int TableEdit::row_count() const { return template_rows() + appended_.size(); }

// Counts grid columns, not cells. A row with spanning cells has fewer cells than this, which is
// why check_cell goes by the row's own cells.
int TableEdit::column_count() const { return info_->grid_columns + added_columns_; }

TableEdit::CellProto TableEdit::proto_of(pugi::xml_node tc, CopyFor use) {
    CellProto proto;
    const CellNodes nodes = cell_nodes(tc);
    proto.ppr = node_xml(nodes.ppr);
    proto.rpr = node_xml(nodes.rpr);
    if (!nodes.tcpr) return proto;
    // The properties are changed in a scratch copy so that the template's cell keeps its merges. A
    // new cell must not continue a vertical merge from above. A new row keeps gridSpan, so cells
    // spanning 2 and 1 still fill three grid columns, but a new column is one grid column wide and
    // drops it.
    pugi::xml_document scratch;
    pugi::xml_node copy = scratch.append_copy(nodes.tcpr);
    copy.remove_child("w:vMerge");
    copy.remove_child("w:hMerge");
    if (use == CopyFor::NewColumn) copy.remove_child("w:gridSpan");
    proto.tcpr = node_xml(copy);
    return proto;
}

void TableEdit::add_row() {
    // The prototype is built once, from the last template row, and serves every appended row.
    // Columns added before this point are put in here; later ones are put in by add_column.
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

// A template row with 3 cells and 2 added columns accepts columns 1 to 5; a row without cells
// accepts none. Cells merged into the one above are refused, since they show no text of their own.
// For an appended row the prototype exists, because add_row makes it first.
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
    // A written text hides the template's. An added column not yet written has no cell to read and
    // gives an empty string.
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

// The caller has already written the cell's start tag; the end tag is written here.
void TableEdit::write_cell(XmlSink& sink, const CellFormat& format, std::string_view text) {
    std::string& out = sink.buffer();
    out += format.tcpr;
    // Range marks whose other end lies outside the cell stay, around the new text.
    const std::size_t first_paragraph =
        out.size() + std::string_view("<w:p>").size() + format.ppr.size();
    append_paragraphs(out, text, format.ppr, format.rpr);
    if (!format.range_ends.empty())
        out.insert(out.size() - std::string_view("</w:p>").size(), format.range_ends);
    if (!format.range_starts.empty()) out.insert(first_paragraph, format.range_starts);
    out += "</w:tc>";
    sink.check();
}

void TableEdit::write_row(XmlSink& sink, int row, const UnchangedXml& xml) const {
    pugi::xml_node tr = info_->rows[row];
    const auto& cells = info_->cells[row];
    Replacements replaced;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        auto it = written_.find(cell_key(row, static_cast<int>(c)));
        if (it == written_.end()) continue;
        pugi::xml_node tc = cells[c];
        // Runs later, from xml.children below. The text is held by reference, which is sound
        // because written_ doesn't change while the table is written.
        replaced[tc.internal_object()] = [&sink, &xml, tc, &text = it->second] {
            xml.start_tag(sink.buffer(), tc);
            std::string held;
            write_cell(sink, xml.cell(tc, held), text);
        };
    }
    xml.start_tag(sink.buffer(), tr);
    xml.children(sink, tr, replaced);
    if (added_columns_ > 0 && !cells.empty()) {
        CellProto proto = proto_of(cells.back(), CopyFor::NewColumn);
        // Added cells have keys that go on after the real ones: in a row of 3 cells the first
        // added column is 3.
        int column = static_cast<int>(cells.size());
        for (int i = 0; i < added_columns_; ++i, ++column) {
            auto it = written_.find(cell_key(row, column));
            sink.buffer() += "<w:tc>";
            write_cell(sink, proto.format(),
                       it == written_.end() ? std::string_view() : std::string_view(it->second));
        }
    }
    sink.buffer() += "</w:tr>";
    sink.check();
}

void TableEdit::write_grid(XmlSink& sink, pugi::xml_node grid, const UnchangedXml& xml) const {
    std::string& out = sink.buffer();
    xml.start_tag(out, grid);
    for (pugi::xml_node col : grid.children()) sink.print(col);
    for (int i = 0; i < added_columns_; ++i) {
        out += "<w:gridCol";
        // New columns repeat the width of the last one; without a known width the attribute is
        // left out.
        if (!info_->last_grid_width.empty()) out += " w:w=\"" + info_->last_grid_width + "\"";
        out += "/>";
    }
    out += "</w:tblGrid>";
}

void TableEdit::write(XmlSink& sink, const UnchangedXml& xml) const {
    pugi::xml_node tbl = info_->tbl;
    Replacements replaced;
    pugi::xml_node grid = tbl.child("w:tblGrid");
    if (grid && added_columns_ > 0)
        replaced[grid.internal_object()] = [this, &sink, &xml, grid] {
            write_grid(sink, grid, xml);
        };
    // An added column touches every row, so all are rewritten; otherwise only rows with a written
    // text are. The row index sits in the upper 32 bits of a cell key, hence the shift.
    std::vector<bool> row_written(info_->rows.size(), added_columns_ > 0);
    for (const auto& entry : written_) row_written[entry.first >> 32] = true;
    for (std::size_t r = 0; r < row_written.size(); ++r)
        if (row_written[r])
            replaced[info_->rows[r].internal_object()] = [this, &sink, &xml, r] {
                write_row(sink, static_cast<int>(r), xml);
            };
    xml.start_tag(sink.buffer(), tbl);
    xml.children(sink, tbl, replaced);
    std::vector<std::string_view> texts;
    std::vector<CellFormat> formats;
    if (proto_)
        for (const CellProto& proto : proto_->cells) formats.push_back(proto.format());
    // Appended rows follow the table's own children and must come before the end tag. If there are
    // any, proto_ is set.
    for (int r = 0; r < appended_.size(); ++r) {
        appended_.cells(r, texts);
        sink.buffer() += "<w:tr>";
        sink.buffer() += proto_->trpr;
        for (std::size_t c = 0; c < formats.size(); ++c) {
            sink.buffer() += "<w:tc>";
            // A row may hold fewer texts than the prototype has cells; the cells left over are
            // written empty, so the row still gets its full number.
            write_cell(sink, formats[c], c < texts.size() ? texts[c] : std::string_view());
        }
        sink.buffer() += "</w:tr>";
        sink.check();
    }
    sink.buffer() += "</w:tbl>";
    sink.check();
}

}  // namespace scribpak::word
