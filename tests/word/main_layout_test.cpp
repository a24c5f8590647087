// The template's main part written once: its bytes are what printing the tree gives, and what it
// gives for each placed element and each cell is what the tree gives.
#include "platform/word/model/detail/main_layout.h"

#include <gtest/gtest.h>

#include "platform/word/model/detail/template.h"
#include "platform/word/package/package.h"
#include "tests/support/docx.h"
#include "tests/word/corpus.h"

namespace scribpak::word {
namespace {

using scribpak::testing::text_cell;

std::string printed(const MainIndex& index) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n" +
           node_xml(index.xml->document_element());
}

std::string as_string(const CellFormat& f) {
    return std::string(f.tcpr) + "|" + std::string(f.ppr) + "|" + std::string(f.rpr) + "|" +
           std::string(f.range_starts) + "|" + std::string(f.range_ends);
}

// Every table, row and cell: its span holds its printed XML, and its start tag and cell format
// are the tree's.
void expect_same_as_tree(const Template& tpl) {
    const MainIndex& index = *tpl.main();
    const MainLayout& layout = tpl.main_layout();
    ASSERT_EQ(layout.bytes(), printed(index));
    const TreeXml tree;
    auto expect_placed = [&](pugi::xml_node n) {
        const MainLayout::Span* span = layout.find(n);
        ASSERT_NE(span, nullptr) << n.name();
        EXPECT_EQ(layout.bytes().substr(span->begin, span->end - span->begin), node_xml(n));
        std::string from_layout, from_tree;
        layout.start_tag(from_layout, n);
        tree.start_tag(from_tree, n);
        // The two differ only in how they escape '>' and control characters in values.
        pugi::xml_document a, b;
        EXPECT_TRUE(a.load_string((from_layout + "</" + n.name() + ">").c_str()));
        EXPECT_TRUE(b.load_string((from_tree + "</" + n.name() + ">").c_str()));
        EXPECT_EQ(node_xml(a.document_element()), node_xml(b.document_element()));
    };
    for (const TableInfo& table : index.tables) {
        expect_placed(table.tbl);
        for (pugi::xml_node tr : table.rows) expect_placed(tr);
        for (const auto& row : table.cells)
            for (pugi::xml_node tc : row) {
                expect_placed(tc);
                std::string held_layout, held_tree;
                EXPECT_EQ(as_string(layout.cell(tc, held_layout)),
                          as_string(tree.cell(tc, held_tree)));
            }
    }
    EXPECT_EQ(layout.find(index.body), nullptr);
}

TEST(MainLayout, SameAsTheTreeForEveryCorpusDocument) {
    SKIP_WITHOUT_CORPUS();
    for (const auto& path : testing::corpus_files()) {
        SCOPED_TRACE(path);
        expect_same_as_tree(*Template::open_file(path));
    }
}

// Tables, rows and cells inside content controls, attribute values that the start tags escape
// differently, an empty cell, an empty run formatting, range marks reaching outside a cell.
TEST(MainLayout, SameAsTheTreeForWrappersAndValuesToEscape) {
    const std::string sdt_open = "<w:sdt><w:sdtPr><w:tag w:val=\"a>b\"/></w:sdtPr><w:sdtContent>";
    const std::string sdt_close = "</w:sdtContent></w:sdt>";
    const std::string body =
        "<w:p><w:bookmarkStart w:id=\"7\" w:name=\"m\"/></w:p>" + sdt_open +
        "<w:tbl w:rsid=\"x&gt;y&#9;z\"><w:tblGrid><w:gridCol w:w=\"10\"/></w:tblGrid>"
        "<w:tr w:val=\"a&#10;b\"><w:tc><w:tcPr><w:tcW w:w=\"10\" w:type=\"a>&quot;b\"/></w:tcPr>"
        "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:r><w:rPr/><w:t>one</w:t></w:r>"
        "<w:bookmarkEnd w:id=\"7\"/></w:p></w:tc>" +
        sdt_open + text_cell("two") + sdt_close + "<w:tc/></w:tr>" + sdt_open + "<w:tr>" +
        text_cell("three") + "</w:tr>" + sdt_close + "</w:tbl>" + sdt_close + "<w:tbl><w:tr>" +
        text_cell("four") + "</w:tr></w:tbl><w:p/>";
    auto tpl = Template::open_package(Package::open_bytes(scribpak::testing::docx_with_body(body)),
                                      "t.docx");
    ASSERT_EQ(tpl->main()->tables.size(), 2u);
    expect_same_as_tree(*tpl);
    const TableInfo& first = tpl->main()->tables[0];
    std::string held;
    EXPECT_EQ(tpl->main_layout().cell(first.cells[0][0], held).range_ends,
              "<w:bookmarkEnd w:id=\"7\"/>");
}

}  // namespace
}  // namespace scribpak::word
