// What the index counts as tables, rows and cells, and what a written cell and a saved main part
// keep: content controls, range marks reaching outside a cell, characters XML forbids.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "platform/rtl/exceptions.h"
#include "platform/word/model/detail/template.h"
#include "platform/word/model/detail/xml_text.h"
#include "platform/word/model/document.h"
#include "platform/word/package/package.h"
#include "tests/support/docx.h"
#include "tests/support/expect_error.h"
#include "tests/support/temp_dir.h"
#include "tests/word/corpus.h"

namespace scribpak::word {
namespace {

using scribpak::testing::cell;
using scribpak::testing::TempDir;
using scribpak::testing::text_cell;

Document saved_and_reopened(const Document& doc, const TempDir& dir) {
    doc.save(dir.file("saved.docx"));
    return Document(Template::open_file(dir.file("saved.docx")));
}

std::string saved_main(const TempDir& dir) {
    return Package::open_file(dir.file("saved.docx"))->read("word/document.xml");
}

std::string sdt(const std::string& content) { return "<w:sdt><w:sdtPr/><w:sdtContent>" + content + "</w:sdtContent></w:sdt>"; }

// A table inside a block-level content control is a top-level table; a row inside a repeating
// section is a row; cells inside content controls or custom XML are cells; a table inside a cell
// (even inside a content control there) belongs to the cell.
TEST(ContentControls, TablesRowsAndCellsInsideThem) {
    TempDir dir;
    const std::string path = dir.file("controls.docx");
    scribpak::testing::write_docx_with_body(
        path, sdt("<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>"
                  "<w:tr>" +
                  text_cell("A1") + text_cell("B1") + "</w:tr>" +
                  sdt("<w:tr>" + sdt(text_cell("A2")) + "<w:customXml w:element=\"price\">" +
                      text_cell("B2") + "</w:customXml></w:tr>") +
                  "</w:tbl>") +
                  "<w:p/><w:tbl><w:tr><w:tc>" +
                  sdt("<w:tbl><w:tr>" + text_cell("inner") + "</w:tr></w:tbl>") +
                  "<w:p/></w:tc></w:tr></w:tbl><w:p/>");
    Document doc(Template::open_file(path));
    ASSERT_EQ(doc.table_count(), 2);
    EXPECT_EQ(doc.row_count(1), 2);
    EXPECT_EQ(doc.column_count(1), 2);
    EXPECT_EQ(doc.cell_text(1, 2, 1), "A2");
    EXPECT_EQ(doc.cell_text(1, 2, 2), "B2");
    EXPECT_EQ(doc.row_count(2), 1);
    EXPECT_EQ(doc.cell_text(2, 1, 1), "inner\r") << "the nested table is the cell's text";

    doc.set_cell_text(1, 2, 2, std::string_view("twenty"));
    doc.add_row(1);
    doc.set_cell_text(1, 3, 1, std::string_view("appended"));
    Document again = saved_and_reopened(doc, dir);
    ASSERT_EQ(again.table_count(), 2);
    EXPECT_EQ(again.row_count(1), 3);
    EXPECT_EQ(again.cell_text(1, 2, 1), "A2");
    EXPECT_EQ(again.cell_text(1, 2, 2), "twenty");
    EXPECT_EQ(again.cell_text(1, 3, 1), "appended");
    // The controls stay; the appended row follows the repeating section.
    const std::string main = saved_main(dir);
    EXPECT_NE(main.find("<w:customXml w:element=\"price\"><w:tc><w:p><w:r><w:t>twenty</w:t>"), std::string::npos) << main;
    EXPECT_NE(main.find("</w:sdtContent></w:sdt><w:tr><w:tc>"), std::string::npos) << main;
}

TEST(ContentControls, RepeatingSectionOfTheCorpus) {
    SKIP_WITHOUT_CORPUS();
    Document doc(Template::open_file(testing::corpus_file("dx-databinding_invoice.docx")));
    ASSERT_EQ(doc.table_count(), 1);
    EXPECT_EQ(doc.row_count(1), 2);
    EXPECT_EQ(doc.column_count(1), 2);
    EXPECT_EQ(doc.cell_text(1, 2, 1), "apples");
    EXPECT_EQ(doc.cell_text(1, 2, 2), "$20");
}

// Every bookmark start of a main part has its end, and the reverse.
void expect_ranges_matched(const std::string& main) {
    for (const char* kind : {"bookmark", "commentRange"}) {
        std::multiset<std::string> starts, ends;
        std::regex start(std::string("<w:") + kind + "Start w:id=\"([^\"]*)\""),
            end(std::string("<w:") + kind + "End w:id=\"([^\"]*)\"");
        for (std::sregex_iterator it(main.begin(), main.end(), start), e; it != e; ++it) starts.insert((*it)[1]);
        for (std::sregex_iterator it(main.begin(), main.end(), end), e; it != e; ++it) ends.insert((*it)[1]);
        EXPECT_EQ(starts, ends) << kind;
    }
}

// Writing a cell keeps the starts and ends of ranges that reach outside it, and drops those of
// ranges inside it.
TEST(WrittenCell, KeepsRangesReachingOutside) {
    TempDir dir;
    const std::string path = dir.file("ranges.docx");
    scribpak::testing::write_docx_with_body(
        path,
        "<w:tbl><w:tr>" +
            cell("<w:bookmarkStart w:id=\"1\" w:name=\"across\"/><w:commentRangeStart w:id=\"5\"/>"
                 "<w:bookmarkStart w:id=\"2\" "
                 "w:name=\"inside\"/><w:r><w:t>a</w:t></w:r><w:bookmarkEnd w:id=\"2\"/>") +
            cell("<w:r><w:t>b</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>") +
            "</w:tr></w:tbl><w:p><w:commentRangeEnd w:id=\"5\"/></w:p>");
    Document doc(Template::open_file(path));
    doc.set_cell_text(1, 1, 1, std::string_view("x"));
    doc.set_cell_text(1, 1, 2, std::string_view("y\rz"));
    Document again = saved_and_reopened(doc, dir);
    EXPECT_EQ(again.cell_text(1, 1, 1), "x");
    EXPECT_EQ(again.cell_text(1, 1, 2), "y\rz");
    const std::string main = saved_main(dir);
    EXPECT_NE(main.find("<w:p><w:bookmarkStart w:id=\"1\" w:name=\"across\"/><w:commentRangeStart w:id=\"5\"/><w:r><w:t>x</w:t>"),
              std::string::npos) << main;
    EXPECT_NE(main.find("<w:t>z</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p>"), std::string::npos) << main;
    EXPECT_EQ(main.find("inside"), std::string::npos);
    expect_ranges_matched(main);
}

TEST(WrittenCell, GoBackBookmarkOfTheCorpus) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    Document doc(Template::open_file(testing::corpus_file("tbl-props.docx")));
    for (int c = 1; c <= 3; ++c) doc.set_cell_text(7, 1, c, std::string_view("written"));
    doc.save(dir.file("saved.docx"));
    const std::string main = saved_main(dir);
    EXPECT_NE(main.find("_GoBack"), std::string::npos);
    expect_ranges_matched(main);
}

// Characters XML forbids, raw or as references, are dropped from the document and counted; invalid
// UTF-8 and undefined references are refused when the template is opened.
TEST(MainPart, ForbiddenCharactersAndInvalidUtf8) {
    TempDir dir;
    const std::string path = dir.file("refs.docx");
    scribpak::testing::write_docx_with_body(path,
                                            "<w:p><w:r><w:t>a&#1;b&#x1F;c\x02&#9;</w:t></"
                                            "w:r><w:bookmarkStart w:id=\"0\" w:name=\"n&#2;\"/>"
                                            "<w:bookmarkEnd w:id=\"0\"/></w:p>");
    Document doc(Template::open_file(path));
    EXPECT_EQ(doc.diagnostics().dropped_characters, 4u);
    doc.save(dir.file("saved.docx"));
    const std::string main = saved_main(dir);
    EXPECT_NE(main.find("<w:t>abc\t</w:t>"), std::string::npos) << main;
    EXPECT_NE(main.find("w:name=\"n\""), std::string::npos) << main;

    const std::string bad = dir.file("bad.docx");
    scribpak::testing::write_docx_with_body(bad, "<w:p><w:r><w:t>ok \xe4\xb8</w:t></w:r></w:p>");
    EXPECT_ERROR(Template::open_file(bad), EDocumentError,
                 HasSubstr("word/document.xml: the main document is not valid UTF-8 (byte "));
    // Copied unchanged, a main document with an undefined reference would break the document.
    scribpak::testing::write_docx_with_body(bad, "<w:p><w:r><w:t>a&nbsp;b\x01</w:t></w:r></w:p>");
    EXPECT_ERROR(
        Template::open_file(bad), EDocumentError,
        HasSubstr(
            "word/document.xml: the main document holds the undefined reference &nbsp; at byte "));
}

// The bytes of UTF-8 text in UTF-16, with a byte order mark.
std::string utf16(const std::string& utf8, bool big_endian) {
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : utf16_from_utf8(utf8)) {
        char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xff);
        out += big_endian ? hi : lo;
        out += big_endian ? lo : hi;
    }
    return out;
}

// Parts in UTF-16 are read as XML allows; what the engine writes of them is UTF-8, and the parts
// it does not change are copied as they are.
TEST(MainPart, PartsInUtf16) {
    TempDir dir;
    auto parts = scribpak::testing::docx_parts("<w:tbl><w:tr>" + text_cell("\xe5\x86\x99") +
                                               "</w:tr></w:tbl>");
    const std::string declaration =
        "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\"?>";
    parts[2].second =
        utf16(declaration + parts[2].second.substr(parts[2].second.find("?>") + 2), false);
    const std::string core =
        declaration +
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/"
        "metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
        "<dc:title>\xe6\x8a\xa5\xe8\xa1\xa8</dc:title></cp:coreProperties>";
    parts[1].second.insert(
        parts[1].second.find("</Relationships>"),
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/"
        "2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>");
    parts.emplace_back("docProps/core.xml", utf16(core, true));
    parts.emplace_back("word/styles.xml", utf16("<w:styles/>", true));
    const std::string path = dir.file("utf16.docx");
    scribpak::testing::write_file(path, scribpak::testing::zip_of(parts));

    auto tpl = Template::open_file(path);
    Document unchanged(tpl);
    EXPECT_EQ(unchanged.cell_text(1, 1, 1), "\xe5\x86\x99");
    unchanged.save(dir.file("unchanged.docx"));
    EXPECT_EQ(Package::open_file(dir.file("unchanged.docx"))->read("word/document.xml"),
              parts[2].second);

    Document doc(tpl);
    doc.set_cell_text(1, 1, 1, "\xe6\x96\xb0");
    doc.save(dir.file("saved.docx"));
    auto saved = Package::open_file(dir.file("saved.docx"));
    EXPECT_TRUE(saved_main(dir).starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\""));
    const std::string saved_core = saved->read("docProps/core.xml");
    EXPECT_TRUE(saved_core.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"")) << saved_core;
    EXPECT_NE(saved_core.find("<dc:title>\xe6\x8a\xa5\xe8\xa1\xa8</dc:title>"), std::string::npos)
        << saved_core;
    EXPECT_EQ(saved->read("word/styles.xml"), parts.back().second);
    EXPECT_EQ(Document(Template::open_file(dir.file("saved.docx"))).cell_text(1, 1, 1),
              "\xe6\x96\xb0");

    // A UTF-8 byte order mark is read past.
    parts[2].second = "\xEF\xBB\xBF" + scribpak::testing::docx_parts("<w:p/>")[2].second;
    scribpak::testing::write_file(path, scribpak::testing::zip_of(parts));
    EXPECT_EQ(Document(Template::open_file(path)).table_count(), 0);
}

}  // namespace
}  // namespace scribpak::word
