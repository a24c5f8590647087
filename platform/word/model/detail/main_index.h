// The parsed main document part and the places in it that documents address by number: its
// top-level tables (rows and cells) and its legacy form fields. What counts as a table, a row and
// a cell is decided here alone (body_tables, table_rows, row_cells); writers work from these lists.
// Threads: built with its template and only read afterwards, from any number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

namespace scribpak::word {

enum class FieldKind { Text, CheckBox, DropDown };

// A table cell's key from its 0-based row and column.
inline std::uint64_t cell_key(int row, int column) {
    return (static_cast<std::uint64_t>(row) << 32) | static_cast<std::uint32_t>(column);
}

struct TableInfo {
    pugi::xml_node tbl;
    std::vector<pugi::xml_node> rows;               // table_rows(tbl)
    std::vector<std::vector<pugi::xml_node>> cells;  // row_cells of each row
    std::vector<std::vector<bool>> merged_above;     // per cell: continues a vertical merge
    int grid_columns = 0;                           // w:gridCol count, or most cells in a row
    std::string last_grid_width;                    // w:w of the last w:gridCol ("" when none)
    // The form fields (positions in MainIndex::fields) inside each cell that holds any, nested
    // tables included, by cell_key. Empty for a table without fields.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> cell_fields;
};

struct FieldInfo {
    FieldKind kind = FieldKind::Text;
    std::string name;
    pugi::xml_node start;   // the w:fldChar of type begin, or the w:fldSimple
    pugi::xml_node ffdata;  // its w:ffData
};

struct MainIndex {
    std::shared_ptr<pugi::xml_document> xml;
    pugi::xml_node body;
    std::vector<TableInfo> tables;  // body_tables(body)
    std::vector<FieldInfo> fields;
    // Characters XML 1.0 forbids (from references such as &#1;) dropped from the parsed tree.
    std::size_t dropped_characters = 0;
};

// What Word counts, in document order, looking through the block-, row- and cell-level content
// controls (w:sdt) and custom XML elements that wrap them: the top-level tables of a body (a
// table inside a cell belongs to that cell), the rows of a table, the cells of a row.
std::vector<pugi::xml_node> body_tables(pugi::xml_node body);
std::vector<pugi::xml_node> table_rows(pugi::xml_node tbl);
std::vector<pugi::xml_node> row_cells(pugi::xml_node tr);

// Parses a main document part (UTF-8 or UTF-16, see xml_part_text) and indexes it; part_label
// names it in errors. A part that check_xml_part refuses is an error, except that characters XML
// forbids are dropped from the tree and counted.
std::shared_ptr<MainIndex> parse_main(std::string bytes, const std::string& part_label);
// Indexes an already parsed main document (a document's own copy of its template's tree).
std::shared_ptr<MainIndex> index_main(std::shared_ptr<pugi::xml_document> xml,
                                      const std::string& part_label);

// Serialised form of a node ("" for an empty handle).
std::string node_xml(pugi::xml_node node);

}  // namespace scribpak::word
