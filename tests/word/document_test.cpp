#include "platform/word/model/document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/exceptions.h"
#include "platform/word/model/detail/main_index.h"
#include "platform/word/model/detail/template.h"
#include "platform/word/package/package.h"
#include "tests/support/expect_error.h"
#include "tests/support/temp_dir.h"
#include "tests/word/corpus.h"
#include "tests/word/fake_program.h"

namespace scribpak::word {
namespace {

using scribpak::testing::TempDir;
using testing::body_children;
using testing::corpus_file;

// The first cell of the table that can be written.
std::pair<int, int> first_cell(const Document& d, int table) {
    for (int r = 1; r <= d.row_count(table); ++r)
        for (int c = 1; c <= d.column_count(table); ++c) {
            try {
                d.check_cell(table, r, c);
                return {r, c};
            } catch (const EDocumentError&) {
                // Not writable (a merged cell, say): try the next one.
            }
        }
    return {0, 0};
}

pugi::xml_node first_cell_node(const std::shared_ptr<const Template>& tpl) {
    auto [r, c] = first_cell(Document(tpl), 1);
    return tpl->main()->tables[0].cells[r - 1][c - 1];
}

// Every corpus document as a template: counts survive a save, a written cell and an appended
// row read back, and nothing but the written table differs from the template.
TEST(Document, CorpusRoundTrip) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    for (const auto& path : testing::corpus_files()) {
        SCOPED_TRACE(path);
        auto tpl = Template::open_file(path);
        Document doc(tpl);
        const int tables = doc.table_count();
        // Writing the first cell replaces any field inside it.
        int fields = doc.field_count();
        if (tables > 0) {
            pugi::xml_node cell1 = first_cell_node(tpl);
            for (const auto& f : tpl->main()->fields)
                for (pugi::xml_node n = f.start; n; n = n.parent())
                    if (n == cell1) --fields;
        }
        int rows = 0, columns = 0;
        std::pair<int, int> cell;
        if (tables > 0) {
            rows = doc.row_count(1);
            columns = doc.column_count(1);
            cell = first_cell(doc, 1);
            ASSERT_GT(cell.first, 0);
            doc.set_cell_text(1, cell.first, cell.second, std::string_view("written \xe5\x86\x99 & <ok>"));
            doc.add_row(1);
            doc.set_cell_text(1, rows + 1, 1, std::string_view("appended"));
        }
        const std::string out = dir.file("out.docx");
        doc.save(out);

        Document again(Template::open_file(out));
        ASSERT_EQ(again.table_count(), tables);
        EXPECT_EQ(again.field_count(), fields);
        if (tables > 0) {
            EXPECT_EQ(again.row_count(1), rows + 1);
            EXPECT_EQ(again.column_count(1), columns);
            EXPECT_EQ(again.cell_text(1, cell.first, cell.second), "written \xe5\x86\x99 & <ok>");
            EXPECT_EQ(again.cell_text(1, rows + 1, 1), "appended");
        }

        // Only the main part and the document's own properties are written anew.
        const Package& before = tpl->package();
        auto after = Package::open_file(out);
        EXPECT_TRUE(after->has(tpl->core_part()));
        for (const auto& name : before.part_names()) {
            if (name == tpl->main_part() || name == tpl->core_part()) continue;
            auto replaced = tpl->replaced_parts().find(name);
            EXPECT_EQ(after->read(name), replaced == tpl->replaced_parts().end() ? before.read(name) : replaced->second)
                << name;
        }
        auto old_body = body_children(before.read(tpl->main_part()));
        auto new_body = body_children(after->read(tpl->main_part()));
        ASSERT_EQ(old_body.size(), new_body.size());
        // The body child holding the first table: the table itself or a content control around it.
        pugi::xml_node first_table = tpl->main()->tables.empty() ? pugi::xml_node() : tpl->main()->tables[0].tbl;
        while (first_table && first_table.parent() != tpl->main()->body) first_table = first_table.parent();
        std::size_t i = 0;
        for (pugi::xml_node n : tpl->main()->body.children()) {
            ASSERT_LT(i, new_body.size());
            if (n != first_table) {
                EXPECT_EQ(new_body[i], old_body[i]) << "body child " << i;
            }
            ++i;
        }
    }
}

TEST(Document, UnchangedDocumentCopiesEveryPartButItsProperties) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    auto tpl = Template::open_file(corpus_file("tbl-2x2-table.docx"));
    Document(tpl).save(dir.file("same.docx"));
    auto after = Package::open_file(dir.file("same.docx"));
    for (const auto& name : tpl->package().part_names()) {
        if (name == tpl->core_part()) continue;
        EXPECT_EQ(after->raw(*after->entry(name)), tpl->package().raw(*tpl->package().entry(name))) << name;
    }
}

TEST(Document, DocumentsShareTheirTemplate) {
    SKIP_WITHOUT_CORPUS();
    auto tpl = Template::open_file(corpus_file("tbl-2x2-table.docx"));
    Document a(tpl), b(tpl);
    a.set_cell_text(1, 1, 1, std::string_view("only in a"));
    a.add_row(1);
    EXPECT_EQ(b.cell_text(1, 1, 1), Document(tpl).cell_text(1, 1, 1));
    EXPECT_EQ(b.row_count(1), a.row_count(1) - 1);
}

TEST(Document, CellTextLayout) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    Document doc(Template::open_file(corpus_file("tbl-2x2-table.docx")));
    // Characters XML forbids are dropped and counted; the others lay out as Word would.
    doc.set_cell_text(1, 1, 1, std::u16string(u"a\r\nb\rc\nd\te\vf\fg\x01h\xFFFE") + char16_t(0xD800));
    EXPECT_EQ(doc.diagnostics().dropped_characters, 3u);
    doc.set_cell_text(1, 1, 2, std::string_view("  spaced  "));
    doc.save(dir.file("out.docx"));
    auto main = Package::open_file(dir.file("out.docx"))->read("word/document.xml");
    EXPECT_NE(main.find("<w:t>d</w:t><w:tab/><w:t>e</w:t><w:br/><w:t>f</w:t><w:br w:type=\"page\"/><w:t>gh</w:t>"),
              std::string::npos);
    EXPECT_NE(main.find("<w:t xml:space=\"preserve\">  spaced  </w:t>"), std::string::npos);
    Document again(Template::open_file(dir.file("out.docx")));
    EXPECT_EQ(again.cell_text(1, 1, 1), "a\rb\rc\rd\te\vf\vgh");
    EXPECT_EQ(again.cell_text(1, 1, 2), "  spaced  ");
}

TEST(Document, RowsAndColumnsCopyTheLastOnes) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    Document doc(Template::open_file(corpus_file("tbl-2x2-table.docx")));
    const int rows = doc.row_count(1), columns = doc.column_count(1);
    doc.add_column(1);
    doc.add_row(1);
    doc.add_row(1);
    doc.add_column(1);
    doc.set_cell_text(1, 1, columns + 2, std::string_view("top right"));
    doc.set_cell_text(1, rows + 2, columns + 1, std::string_view("new corner"));
    EXPECT_EQ(doc.row_count(1), rows + 2);
    EXPECT_EQ(doc.column_count(1), columns + 2);
    doc.save(dir.file("out.docx"));
    Document again(Template::open_file(dir.file("out.docx")));
    EXPECT_EQ(again.row_count(1), rows + 2);
    EXPECT_EQ(again.column_count(1), columns + 2);
    EXPECT_EQ(again.cell_text(1, 1, columns + 2), "top right");
    EXPECT_EQ(again.cell_text(1, rows + 2, columns + 1), "new corner");
    EXPECT_EQ(again.cell_text(1, rows + 1, 1), "");
}

// A last row without cells is copied as it is: no cells, neither its own nor for the columns
// added before it.
TEST(Document, RowAppendedAfterARowWithoutCells) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    Document doc(Template::open_file(
        testing::edited_copy(dir, "tbl-2x2-table.docx", "word/document.xml", "</w:tbl>", "<w:tr/></w:tbl>")));
    const int rows = doc.row_count(1), columns = doc.column_count(1);
    doc.add_column(1);
    doc.add_row(1);
    EXPECT_THROW(doc.set_cell_text(1, rows + 1, 1, std::string_view("none")), EDocumentError);
    doc.set_cell_text(1, 1, columns + 1, std::string_view("added"));
    doc.save(dir.file("out.docx"));
    Document again(Template::open_file(dir.file("out.docx")));
    EXPECT_EQ(again.row_count(1), rows + 1);
    EXPECT_EQ(again.cell_text(1, 1, columns + 1), "added");
}

TEST(Document, CellErrorsNameTableRowAndColumn) {
    SKIP_WITHOUT_CORPUS();
    Document doc(Template::open_file(corpus_file("tbl-2x2-table.docx")));
    struct Case {
        int table, row, column;
        const char* message;
    } cases[] = {
        {1, 3, 1, "table 1 has no cell at row 3, column 1"},
        {1, 1, 3, "table 1 has no cell at row 1, column 3"},
        {1, 0, 1, "table 1 has no cell at row 0, column 1"},
        {2, 1, 1, "the document has no table 2 (it has 1)"},
    };
    for (const auto& c : cases) {
        EXPECT_ERROR(doc.set_cell_text(c.table, c.row, c.column, std::string_view("x")),
                     EDocumentError, c.message);
    }
}

// A cell that continues a vertical merge cannot be addressed; writing the cell that starts the
// merge keeps the merge.
TEST(Document, VerticalMerges) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    auto tpl = Template::open_file(corpus_file("tbl-cell-access.docx"));
    auto merge_of = [](pugi::xml_node tc) {
        pugi::xml_node m = tc.child("w:tcPr").child("w:vMerge");
        return !m ? "" : std::string_view(m.attribute("w:val").value()) == "restart" ? "restart" : "continue";
    };
    int table = 0, start_row = 0, row = 0, column = 0;
    for (std::size_t t = 0; t < tpl->main()->tables.size() && !row; ++t) {
        const auto& cells = tpl->main()->tables[t].cells;
        for (std::size_t r = 1; r < cells.size() && !row; ++r)
            for (std::size_t c = 0; c < cells[r].size() && !row; ++c)
                if (std::string_view(merge_of(cells[r][c])) == "continue" && c < cells[r - 1].size() &&
                    std::string_view(merge_of(cells[r - 1][c])) == "restart")
                    table = int(t) + 1, start_row = int(r), row = int(r) + 1, column = int(c) + 1;
    }
    ASSERT_GT(row, 0) << "the corpus file has a two-row vertical merge";
    Document doc(tpl);
    EXPECT_THROW(doc.set_cell_text(table, row, column, std::string_view("x")), EDocumentError);
    doc.set_cell_text(table, start_row, column, std::string_view("merged"));
    doc.save(dir.file("out.docx"));
    auto saved = Template::open_file(dir.file("out.docx"));
    Document again(saved);
    EXPECT_EQ(again.cell_text(table, start_row, column), "merged");
    EXPECT_EQ(std::string_view(merge_of(saved->main()->tables[table - 1].cells[start_row - 1][column - 1])), "restart");
    EXPECT_THROW(again.check_cell(table, row, column), EDocumentError);
}

TEST(Document, NestedTablesBelongToTheirCell) {
    SKIP_WITHOUT_CORPUS();
    auto tpl = Template::open_file(corpus_file("tbl-having-tables.docx"));
    const std::string xml = tpl->package().read(tpl->main_part());
    std::size_t all = 0;
    for (std::size_t at = xml.find("<w:tbl>"); at != std::string::npos; at = xml.find("<w:tbl>", at + 1)) ++all;
    EXPECT_EQ(Document(tpl).table_count(), int(tpl->main()->body.select_nodes("w:tbl").size()));
    EXPECT_LE(Document(tpl).table_count(), int(all));
}

}  // namespace
}  // namespace scribpak::word
