// The changes a document makes to one top-level table of its template, kept compactly: texts of
// written cells, columns added, and appended rows as a shared row prototype plus their texts
// (held in one compact block, so that a table of a million rows costs little more than its text).
// The table is serialised from the template's XML and these changes at save time. Rows and cells
// are the index's (content controls looked through); appended rows go after the last child of
// the table, added cells after the last child of each row.
// Threads: part of its document, used by the document's thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/word/model/detail/appended_rows.h"
#include "platform/word/model/detail/main_index.h"
#include "platform/word/model/detail/unchanged_xml.h"
#include "platform/word/model/detail/xml_sink.h"

namespace scribpak::word {

class TableEdit {
public:
    // number is the table's 1-based position, for errors.
    TableEdit(const TableInfo* info, int number) : info_(info), number_(number) {}
    // Points the edit at the same table in another copy of the tree.
    void rebind(const TableInfo* info) { info_ = info; }

    int row_count() const;
    int column_count() const;
    void add_row();
    void add_column();
    // Cells are numbered from 1 as Word numbers them: the c-th cell of row r (row_cells).
    std::string text(int row, int column) const;
    void set_text(int row, int column, std::string_view cleaned_text);
    // Throws unless (row, column) is a cell that can be addressed.
    void check_cell(int row, int column) const;

    bool changed() const;
    // Writes the table, taking what it did not change from xml.
    void write(XmlSink& sink, const UnchangedXml& xml) const;

private:
    struct CellProto {
        std::string tcpr, ppr, rpr;
        CellFormat format() const { return {tcpr, ppr, rpr, {}, {}}; }
    };
    struct RowProto {
        std::string trpr;
        std::vector<CellProto> cells;
    };

    int template_rows() const { return static_cast<int>(info_->rows.size()); }
    // What a cell's formatting is copied for: a cell of a new row (merges dropped), a cell of a
    // new column (merges and spans dropped).
    enum class CopyFor { NewRow, NewColumn };
    static CellProto proto_of(pugi::xml_node tc, CopyFor use);
    // A cell with new text, after its start tag.
    static void write_cell(XmlSink& sink, const CellFormat& format, std::string_view text);
    void write_row(XmlSink& sink, int row, const UnchangedXml& xml) const;
    void write_grid(XmlSink& sink, pugi::xml_node grid, const UnchangedXml& xml) const;

    const TableInfo* info_;
    int number_;
    int added_columns_ = 0;
    std::unordered_map<std::uint64_t, std::string> written_;  // template (row, column), 0-based
    std::optional<RowProto> proto_;
    AppendedRows appended_;
};

}  // namespace scribpak::word
