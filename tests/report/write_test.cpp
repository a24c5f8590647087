// TScribix's writers: settablevalue, setformfiledvalue, addtablerows, addtablecols.
#include "report_fixture.h"
#include "tests/support/docx.h"
#include "tests/support/temp_dir.h"

namespace scribpak::testing {
namespace {

// SetUp opens Word and names the template but makes no document; the first writer a test calls
// does that. The counts below rest on report.docx: table 1 starts with 2 rows and 3 columns, table
// 2 with 2 columns, and form fields 1 and 2 are rq and title.
class WriteTest : public ReportTest {
protected:
    void SetUp() override {
        scribix->setFILEName(Fixture("report.docx"));
        scribix->openword();
    }
    // Asks the server anew each time, so call it only after a writer has made the document.
    std::shared_ptr<word::Document> Doc() { return word.last().active_document(); }
};

TEST_F(WriteTest, FirstWriteMakesTheDocumentThenWrites) {
    scribix->settablevalue(1, 2, 3, AnsiString(u8"合计 42"));
    ASSERT_TRUE(scribix->DocOpen());
    EXPECT_EQ(Doc()->cell_text(1, 2, 3), "合计 42");
    scribix->settablevalue(2, 1, 1, "");
    EXPECT_EQ(Doc()->cell_text(2, 1, 1), "");
    EXPECT_EQ(word.last().document_count(), 1);
}

TEST_F(WriteTest, SettablevalueOutsideTheTablesRaises) {
    // Indices count from 1, and each call breaks a single limit: a third table of 2, a third row
    // of 2, a fourth column of 3.
    EXPECT_THROW(scribix->settablevalue(3, 1, 1, "x"), EOleException);
    EXPECT_THROW(scribix->settablevalue(1, 3, 1, "x"), EOleException);
    EXPECT_THROW(scribix->settablevalue(1, 1, 4, "x"), EOleException);
}

TEST_F(WriteTest, FormFieldWrittenByANameOfOtherCase) {
    scribix->setformfiledvalue(OleVariant(AnsiString("TITLE")), AnsiString(u8"销售"));
    scribix->setformfiledvalue(OleVariant(AnsiString("rq")), "2026-12-22");
    EXPECT_EQ(Doc()->field_result(2), "销售");
    EXPECT_EQ(Doc()->field_result(1), "2026-12-22");
}

// A name that matches no field is dropped without exception or message, unlike a cell outside the
// tables, so a caller who must know asks formfieldexists first.
TEST_F(WriteTest, FormFieldOfAnUnknownNameIsLeftAlone) {
    scribix->setformfiledvalue(OleVariant(AnsiString("nope")), "x");
    EXPECT_EQ(Doc()->field_result(1), "date");
    EXPECT_EQ(Doc()->field_result(2), "title");
    EXPECT_TRUE(Messages().empty());
}

// A cell written over a form field takes the field with it; every form-field operation goes on
// working on the others, names in any case, and the document holds what they say.
TEST_F(WriteTest, CellOverAFieldThenEveryFormFieldOperation) {
    TempDir dir;
    const std::string path = dir.file("fields.docx");
    write_docx_with_body(path, "<w:tbl><w:tr>" + cell(text_field("rq", "date")) +
                                   "</w:tr></w:tbl><w:p>" + text_field("Сумма", "sum") +
                                   text_field("Title", "title") + "</w:p>");
    // Replaces the template from SetUp while no document is open yet, because the settablevalue
    // below makes the document from it.
    scribix->setFILEName(AnsiString::FromUtf8(path));
    scribix->settablevalue(1, 1, 1, "2026-12-24");
    // The file has three fields; writing cell 1, 1, 1 removed rq, which leaves 2 and moves Сумма
    // up to first place.
    EXPECT_EQ(scribix->getformfieldscount(), 2);
    std::unique_ptr<TStringList> names(scribix->getformfields());
    ASSERT_EQ(names->Count(), 2);
    EXPECT_EQ((*names)[0].ToUtf8(), "Сумма");
    EXPECT_FALSE(scribix->formfieldexists(OleVariant(AnsiString("rq"))));
    scribix->setformfiledvalue(OleVariant(AnsiString("rq")), "lost");
    scribix->setformfiledvalue(OleVariant(AnsiString(u8"СУММА")), "42");
    scribix->setformfiledvalue(OleVariant(AnsiString("title")), AnsiString(u8"销售"));
    scribix->managedoc();
    EXPECT_NE(Messages().back().ToUtf8().find("有变量2个"), std::string::npos) << Messages().back().ToUtf8();

    auto saved = Reopen(Doc()->save_to_bytes());
    ASSERT_EQ(saved->field_count(), 2);
    EXPECT_EQ(saved->field_result(1), "42");
    EXPECT_EQ(saved->field_result(2), "销售");
    EXPECT_EQ(saved->cell_text(1, 1, 1), "2026-12-24");
}

TEST_F(WriteTest, RowsAndColumnsAppended) {
    struct Case {
        int count;
        int rows;
    };
    // The cases share one document, so their order matters: 2 rows plus 3 give 5, then 0 and -2
    // add nothing, and 1 more gives 6.
    for (Case c : {Case{3, 5}, Case{0, 5}, Case{-2, 5}, Case{1, 6}}) {
        scribix->addtablerows(1, c.count);
        EXPECT_EQ(Doc()->row_count(1), c.rows) << c.count;
    }
    scribix->settablevalue(1, 6, 3, "last");  // appended rows take text
    EXPECT_EQ(Doc()->cell_text(1, 6, 3), "last");
    scribix->addtablecols(2, 2);
    EXPECT_EQ(Doc()->column_count(2), 4);
    EXPECT_EQ(scribix->gettablecols(2), 4);
}

TEST_F(WriteTest, AppendingToATableBeyondTheTablesIsQuiet) {
    // Where settablevalue raises for a missing table, these two do nothing to the tables, though
    // they still make the document that Doc() then reads.
    scribix->addtablerows(7, 2);
    scribix->addtablecols(7, 2);
    EXPECT_EQ(Doc()->table_count(), 2);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(WriteTest, WithoutTemplateEachWriterTellsOnceAndChangesNothing) {
    // No document is open, so each writer tries to make one and tells of the missing template
    // itself: four calls, four messages.
    scribix->setFILEName("/no/such.docx");
    scribix->settablevalue(1, 1, 1, "x");
    scribix->setformfiledvalue(OleVariant(AnsiString("rq")), "x");
    scribix->addtablerows(1, 1);
    scribix->addtablecols(1, 1);
    EXPECT_EQ(Messages(), std::vector<AnsiString>(4, TemplateMissing()));
    EXPECT_EQ(word.last().document_count(), 0);
}

TEST_F(WriteTest, WithoutWordEveryWriterRaises) {
    // After the close even the two append calls, quiet about a missing table, raise.
    scribix->closeword();
    EXPECT_THROW(scribix->settablevalue(1, 1, 1, "x"), EOleException);
    EXPECT_THROW(scribix->setformfiledvalue(OleVariant(AnsiString("rq")), "x"), EOleException);
    EXPECT_THROW(scribix->addtablerows(1, 1), EOleException);
    EXPECT_THROW(scribix->addtablecols(1, 1), EOleException);
}

TEST_F(WriteTest, WrittenDocumentOpensWithTheValues) {
    scribix->settablevalue(1, 2, 1, AnsiString(u8"华东"));
    scribix->addtablerows(1, 1);
    // Row 3 exists only since the append above, and the \r inside the text must survive saving and
    // reopening.
    scribix->settablevalue(1, 3, 1, "line one\rline two");
    scribix->setformfiledvalue(OleVariant(AnsiString("rq")), "2026-12-22");
    auto reopened = Reopen(Doc()->save_to_bytes());
    EXPECT_EQ(reopened->cell_text(1, 2, 1), "华东");
    EXPECT_EQ(reopened->cell_text(1, 3, 1), "line one\rline two");
    EXPECT_EQ(reopened->row_count(1), 3);
    EXPECT_EQ(reopened->field_result(1), "2026-12-22");
}

}  // namespace
}  // namespace scribpak::testing
