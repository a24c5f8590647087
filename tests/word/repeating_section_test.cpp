// Repeating sections: an item repeated once per record, filled, and numbered anew by the document.
#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/word/model/detail/merge.h"
#include "platform/word/model/detail/template.h"
#include "platform/word/model/document.h"
#include "tests/support/docx.h"
#include "tests/support/expect_error.h"
#include "tests/support/temp_dir.h"

namespace scribpak::word {
namespace {

using scribpak::testing::TempDir;

// A section tagged items whose item is a table of one cell holding a plain-text control named
// name, then a form field after the section.
std::string section_with_table() {
    const std::string w15 = "xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\"";
    return "<w:sdt><w:sdtPr><w:tag w:val=\"items\"/><w15:repeatingSection " + w15 +
           "/></w:sdtPr><w:sdtContent><w:sdt><w:sdtPr><w15:repeatingSectionItem " + w15 +
           "/></w:sdtPr><w:sdtContent><w:tbl><w:tr><w:tc><w:p><w:sdt><w:sdtPr><w:alias "
           "w:val=\"name\"/>"
           "</w:sdtPr><w:sdtContent><w:r><w:t>?</w:t></w:r></w:sdtContent></w:sdt></w:p></w:tc></"
           "w:tr>"
           "</w:tbl><w:p/></w:sdtContent></w:sdt></w:sdtContent></w:sdt><w:p>" +
           testing::text_field("after", "x") + "</w:p>";
}

MergeValues named(const std::string& name) {
    MergeValues v;
    v.add("NAME", name);
    return v;
}

TEST(RepeatingSection, ItemsRepeatedAndNumberedAnew) {
    TempDir dir;
    testing::write_docx_with_body(dir.file("t.docx"), section_with_table());
    auto tpl = Template::open_file(dir.file("t.docx"));
    Document doc(tpl);
    EXPECT_EQ(doc.repeating_section_count("Items"), 1);
    EXPECT_EQ(doc.repeating_section_count("other"), 0);
    MergeOutcome outcome;
    EXPECT_EQ(
        doc.repeat_sections("items", {named("毛笔"), named("<&>"), named("c")}, named(""), outcome),
        1);
    ASSERT_EQ(doc.table_count(), 3);
    EXPECT_EQ(doc.cell_text(2, 1, 1), "<&>");
    EXPECT_EQ(doc.cell_text(3, 1, 1), "c");
    doc.set_cell_text(1, 1, 1, std::string_view("written"));  // the tables are the document's own
    EXPECT_EQ(doc.field_name(1), "after");
    EXPECT_EQ(Document(tpl).table_count(), 1) << "the template is not changed";

    Document none(tpl);
    none.repeat_sections("items", {}, named(""), outcome);
    ASSERT_EQ(none.table_count(), 1);
    EXPECT_EQ(none.cell_text(1, 1, 1), "");  // one item stays, blank

    Document written(tpl);
    written.set_field_result(1, std::string_view("y"));
    EXPECT_ERROR(written.repeat_sections("items", {}, named(""), outcome), EDocumentError,
                 HasSubstr("are repeated before anything is written into it"));
}

}  // namespace
}  // namespace scribpak::word
