/*
 * Checks form fields as Document presents them: numbered from 1 in document order, found by name,
 * read and written according to their kind. The tests use a corpus file, edited copies of it, or
 * small files built from body XML, and read results again after a save. Several tests write a
 * result or a cell that contains other fields. Those fields disappear and the later ones move
 * down, so a number holds only until such a write, while an id from field_id still finds its field
 * or reports what became of it.
 */
#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/word/model/detail/main_index.h"
#include "platform/word/model/detail/template.h"
#include "platform/word/model/document.h"
#include "platform/word/package/package.h"
#include "tests/support/docx.h"
#include "tests/support/expect_error.h"
#include "tests/support/temp_dir.h"
#include "tests/word/corpus.h"

namespace scribpak::word {
namespace {

using scribpak::testing::TempDir;
using testing::corpus_file;
using testing::edited_copy;

// The blank result Word gives a new text field: five en spaces.
const std::string kBlankResult = "\xe2\x80\x82\xe2\x80\x82\xe2\x80\x82\xe2\x80\x82\xe2\x80\x82";

// The copy comes from a new Template and shares nothing with doc, so a value seen in it was really
// in the file. The name is fixed: a second call with the same dir replaces the file, and a test
// may open saved.docx itself after calling this.
Document saved_and_reopened(const Document& doc, const TempDir& dir) {
    doc.save(dir.file("saved.docx"));
    return Document(Template::open_file(dir.file("saved.docx")));
}

TEST(FormFields, LegacyFormsNamesKindsAndResults) {
    SKIP_WITHOUT_CORPUS();
    Document doc(Template::open_file(corpus_file("dx-LegacyForms.docx")));
    ASSERT_EQ(doc.field_count(), 3);
    EXPECT_EQ(doc.field_name(1), "Text1");
    EXPECT_EQ(doc.field_name(2), "Check1");
    EXPECT_EQ(doc.field_name(3), "Dropdown1");
    EXPECT_EQ(doc.field_kind(1), FieldKind::Text);
    EXPECT_EQ(doc.field_kind(2), FieldKind::CheckBox);
    EXPECT_EQ(doc.field_kind(3), FieldKind::DropDown);
    EXPECT_EQ(doc.field_result(1), kBlankResult);
    // The state of a check box is read as "0" or "1", not as displayed text.
    EXPECT_EQ(doc.field_result(2), "0");
    // The field is named Check1, so this also shows that case does not matter. No match gives 0,
    // which is never a field number, whereas asking for a number past the end throws.
    EXPECT_EQ(doc.find_field("check1"), 2);
    EXPECT_EQ(doc.find_field("nothing"), 0);
    EXPECT_THROW(doc.field_name(4), EDocumentError);
}

TEST(FormFields, WritingEachKindSurvivesSaving) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    // The drop-down in the corpus file has an empty list, and a value has to be one of the
    // entries, so two are put in first. The second lies outside ASCII.
    auto path = edited_copy(dir, "dx-LegacyForms.docx", "word/document.xml", "<w:ddList/>",
                            "<w:ddList><w:listEntry w:val=\"Red\"/><w:listEntry w:val=\"\xe7\xbb\xbf\"/></w:ddList>");
    auto tpl = Template::open_file(path);
    Document doc(tpl);
    doc.set_field_result(1, std::string_view("Zhang \xe4\xb8\x89\tend"));
    // Words are accepted for a check box but not kept: "True" reads back as "1".
    doc.set_field_result(2, std::string_view("True"));
    doc.set_field_result(3, std::string_view("\xe7\xbb\xbf"));
    EXPECT_EQ(Document(tpl).field_result(1), kBlankResult) << "the template is not changed";

    Document again = saved_and_reopened(doc, dir);
    EXPECT_EQ(again.field_result(1), "Zhang \xe4\xb8\x89\tend");
    EXPECT_EQ(again.field_result(2), "1");
    EXPECT_EQ(again.field_result(3), "\xe7\xbb\xbf");
    // The first result run's formatting stays on the new text.
    auto main = Package::open_file(dir.file("saved.docx"))->read("word/document.xml");
    // The tab in the value becomes a w:tab element within the run, and field_result turns it back
    // into a tab.
    EXPECT_NE(main.find("<w:r><w:rPr><w:noProof/></w:rPr><w:t>Zhang \xe4\xb8\x89</w:t><w:tab/>"), std::string::npos);

    // Clears the box in the reopened document, so the change is tested in both directions.
    again.set_field_result(2, std::string_view("0"));
    EXPECT_EQ(again.field_result(2), "0");
}

TEST(FormFields, WrongValuesNameTheField) {
    SKIP_WITHOUT_CORPUS();
    Document doc(Template::open_file(corpus_file("dx-LegacyForms.docx")));
    // The message gives the number, name and kind of the field along with the rejected value, so
    // that a caller who fills many fields can tell which one failed.
    struct Case {
        int field;
        const char* value;
        const char* message;
    } cases[] = {
        {2, "maybe", "form field 2 \"Check1\" is a check box: \"maybe\" is not 1, 0, True or False"},
        {3, "Blue", "form field 3 \"Dropdown1\" is a drop-down with no entry \"Blue\""},
    };
    for (const auto& c : cases) {
        EXPECT_ERROR(doc.set_field_result(c.field, std::string_view(c.value)), EDocumentError,
                     c.message);
    }
}

TEST(FormFields, TextFieldWithoutSeparatorGetsOne) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    // Must match the XML of the corpus file exactly: the separator and then five runs, each with
    // one en space. Taking them out leaves a field with begin, instruction and end only.
    const std::string result_runs =
        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
        [] {
            std::string s;
            for (int i = 0; i < 5; ++i) s += "<w:r><w:rPr><w:noProof/></w:rPr><w:t>\xe2\x80\x82</w:t></w:r>";
            return s;
        }();
    Document doc(Template::open_file(edited_copy(dir, "dx-LegacyForms.docx", "word/document.xml", result_runs, "")));
    // A missing separator reads as an empty result, not as an error. The write then has to add
    // one, since the result stands between separator and end.
    EXPECT_EQ(doc.field_result(1), "");
    doc.set_field_result(1, std::string_view("filled"));
    Document again = saved_and_reopened(doc, dir);
    EXPECT_EQ(again.field_result(1), "filled");
}

// A field inside the result of a text field goes with it when that result is written: it leaves
// the collection and the fields after it are numbered on.
TEST(FormFields, FieldInAWrittenResultGoesWithIt) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    const std::string separator = "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
    const std::string inner =
        "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"Inner\"/><w:textInput/>"
        "</w:ffData></w:fldChar></w:r>" + separator + "<w:r><w:t>inner</w:t></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    // Puts a complete field right after the separator of Text1, and so inside its result. The
    // count of 4 confirms that one field was added to the three there were.
    Document doc(Template::open_file(
        edited_copy(dir, "dx-LegacyForms.docx", "word/document.xml", separator, separator + inner)));
    ASSERT_EQ(doc.field_count(), 4);
    ASSERT_EQ(doc.field_name(2), "Inner");
    EXPECT_EQ(doc.field_result(2), "inner");
    // Ids are taken before the write because the numbers will shift: Check1 goes from 3 to 2, and
    // its id must follow it.
    const auto inner_id = doc.field_id(2), check_id = doc.field_id(3);

    doc.set_field_result(1, std::string_view("outer"));
    EXPECT_EQ(doc.field_count(), 3);
    EXPECT_EQ(doc.find_field("inner"), 0);
    EXPECT_EQ(doc.field_name(2), "Check1");
    EXPECT_EQ(doc.field_number(check_id), 2);
    // An id whose field is gone does not fall through to the field that now has its number. The
    // message names the field by its old number, 2, which by now belongs to Check1.
    EXPECT_ERROR(
        doc.field_number(inner_id), EDocumentError,
        "form field 2 \"Inner\" was in the result of a field written before, and went with it");
    // Writes through the new number. The value suits a check box, and the reopened file shows that
    // it reached Check1.
    doc.set_field_result(2, std::string_view("1"));

    Document again = saved_and_reopened(doc, dir);
    ASSERT_EQ(again.field_count(), 3);
    EXPECT_EQ(again.field_result(1), "outer");
    EXPECT_EQ(again.field_name(2), "Check1");
    EXPECT_EQ(again.field_result(2), "1");
}

// Replacing a cell's text removes the fields in it, nested tables included, whether or not they
// were written before. The fields after them are numbered on; fields elsewhere keep working, and
// the saved file has the same fields in the same order.
TEST(FormFields, FieldInARewrittenCellGoesWithIt) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    const std::string path = dir.file("fields.docx");
    // One row with two cells, then a paragraph: InCell is field 1 in the first cell, Nested is
    // field 2 in a table within the second cell, and Outside is field 3 after the table. The empty
    // paragraph after the inner table is there because a cell has to end with one.
    scribpak::testing::write_docx_with_body(
        path, "<w:tbl><w:tr>" +
                  scribpak::testing::cell(scribpak::testing::text_field("InCell", "in cell")) +
                  "<w:tc><w:tbl><w:tr>" +
                  scribpak::testing::cell(scribpak::testing::text_field("Nested", "nested")) +
                  "</w:tr></w:tbl><w:p/></w:tc></w:tr></w:tbl><w:p>" +
                  scribpak::testing::text_field("Outside", "outside") + "</w:p>");
    auto tpl = Template::open_file(path);

    // The cell first, then every field operation.
    Document first(tpl);
    ASSERT_EQ(first.field_count(), 3);
    const auto in_cell = first.field_id(1), outside = first.field_id(3);
    // Removes field 1 before any field has been written. Nested becomes 1 and Outside becomes 2,
    // so the old number 3 must throw.
    first.set_cell_text(1, 1, 1, std::string_view("written"));
    EXPECT_EQ(first.field_count(), 2);
    EXPECT_EQ(first.find_field("incell"), 0);
    EXPECT_EQ(first.find_field("OUTSIDE"), 2);
    EXPECT_EQ(first.field_number(outside), 2);
    EXPECT_ERROR(first.field_number(in_cell), EDocumentError,
                 "form field 1 \"InCell\" was in table 1, row 1, column 1, a cell whose text was "
                 "replaced, and went with that text");
    EXPECT_THROW(first.field_name(3), EDocumentError);
    // Both remaining fields are written by their new numbers, and the reopened file must show each
    // value in the right one.
    first.set_field_result(2, std::string_view("out"));
    first.set_field_result(1, std::string_view("deep"));

    Document first_again = saved_and_reopened(first, dir);
    ASSERT_EQ(first_again.field_count(), 2);
    EXPECT_EQ(first_again.field_name(1), "Nested");
    EXPECT_EQ(first_again.field_result(1), "deep");
    EXPECT_EQ(first_again.field_result(2), "out");
    EXPECT_EQ(first_again.cell_text(1, 1, 1), "written");

    // A field written, then its cell (holding a nested table) replaced.
    Document second(tpl);
    // Starts from the same template and has all three fields again, as the removal in first was
    // its own.
    const auto nested = second.field_id(2);
    second.set_field_result(2, std::string_view("deep"));
    // The field was written just before, so that change must go with the cell and not turn up in
    // the saved file. InCell, in the other cell, keeps its number and its text.
    second.set_cell_text(1, 1, 2, std::string_view("over"));
    EXPECT_ERROR(second.field_number(nested), EDocumentError,
                 "form field 2 \"Nested\" was in table 1, row 1, column 2, a cell whose text was "
                 "replaced, and went with that text");
    ASSERT_EQ(second.field_count(), 2);
    EXPECT_EQ(second.field_result(1), "in cell");
    EXPECT_EQ(second.field_name(2), "Outside");

    Document second_again = saved_and_reopened(second, dir);
    ASSERT_EQ(second_again.field_count(), 2);
    EXPECT_EQ(second_again.field_name(1), "InCell");
    EXPECT_EQ(second_again.field_name(2), "Outside");
    EXPECT_EQ(second_again.cell_text(1, 1, 2), "over");
}

// Names match by Unicode case folding, as the component's own name list does.
TEST(FormFields, NamesInAnyCase) {
    TempDir dir;
    const std::string path = dir.file("names.docx");
    // The second name is split after \x9f because the e that follows is a hexadecimal digit and
    // would otherwise be taken into the escape.
    scribpak::testing::write_docx_with_body(
        path, "<w:p>" +
                  scribpak::testing::text_field("\xd0\xa1\xd1\x83\xd0\xbc\xd0\xbc\xd0\xb0", "") +
                  scribpak::testing::text_field("Stra\xc3\x9f"
                                                "e",
                                                "") +
                  "</w:p>");
    Document doc(Template::open_file(path));
    EXPECT_EQ(doc.find_field("\xd0\xa1\xd0\xa3\xd0\x9c\xd0\x9c\xd0\x90"), 1);  // СУММА for Сумма
    // The sharp s folds to two letters, so names of different length can match. Changing case one
    // character at a time would not find this.
    EXPECT_EQ(doc.find_field("STRASSE"), 2);
    // The first three letters of field 1 are not enough: the whole name has to match.
    EXPECT_EQ(doc.find_field("\xd0\xa1\xd1\x83\xd0\xbc"), 0);
}

TEST(FormFields, CheckBoxWithoutSeparatorFromCorpus) {
    SKIP_WITHOUT_CORPUS();
    TempDir dir;
    Document doc(Template::open_file(corpus_file("dx-fields_separator_missing.docx")));
    ASSERT_EQ(doc.field_count(), 1);
    EXPECT_EQ(doc.field_kind(1), FieldKind::CheckBox);
    doc.set_field_result(1, std::string_view("1"));
    // Read through a new Template, so the mark must be stored in the file and not only remembered
    // by doc.
    EXPECT_EQ(saved_and_reopened(doc, dir).field_result(1), "1");
}

}  // namespace
}  // namespace scribpak::word
