// TScribix's automatic fill in table mode and page mode, with its progress window.
#include <array>

#include "forms/uWait.h"
#include "report_fixture.h"

namespace scribpak::testing {
namespace {

// A dataset that cannot count its records, as a forward-only driver.
class UncountedDataSet : public TMemDataSet {
protected:
    // A count of -1 stands for "not known", although records can still be appended and walked.
    int DoRecordCount() const override { return -1; }
};

class FillTest : public ReportTest {
protected:
    // Three text fields match the three columns of the first table in report.docx. The second
    // record holds the quantity "0", the one value that table mode and page mode treat
    // differently. Setting autoprint turns the fill on; without it the template is printed as it
    // is.
    FillTest() {
        for (const AnsiString& f : std::initializer_list<AnsiString>{"region", "product", "qty"})
            sales.AddField(f, ftString);
        sales.AppendRecord({u8"华东", "pen", "12"});
        sales.AppendRecord({u8"华北", u8"纸", "0"});
        sales.AppendRecord({"west", "ink", "7"});
        sales.Open();
        scribix->setFILEName(Fixture("report.docx"));
        scribix->setDataset(&sales);
        scribix->setautoprint(true);
    }

    // The table of the document printed at the end of a table-mode run.
    std::unique_ptr<word::Document> TablePrinted() {
        // EXPECT is used because ASSERT cannot return from a function that has a result. If
        // nothing was printed, the at(0) below throws instead of reading past the end.
        EXPECT_EQ(word.last().printed().size(), 1u);
        return Reopen(word.last().printed().at(0).bytes);
    }
    // Reads one row of table 1 as UTF-8 texts. Rows and columns count from 1, so the loop starts
    // at 1 and includes cols.
    static std::vector<std::string> Row(const word::Document& d, int row, int cols = 3) {
        std::vector<std::string> cells;
        for (int c = 1; c <= cols; ++c) cells.push_back(d.cell_text(1, row, c));
        return cells;
    }
    using Cells = std::vector<std::string>;

    TMemDataSet sales{nullptr};
};

TEST_F(FillTest, TableModeGrowsOneTableWithTitlesOnce) {
    scribix->settitleauto(true);
    scribix->Execute();
    EXPECT_TRUE(Messages().empty()) << scribix->LastFailure();
    auto d = TablePrinted();
    // The template's table has two rows. Record 1 fills row 2 and the other two records append a
    // row each: 2 + 2 = 4.
    EXPECT_EQ(d->row_count(1), 4);
    EXPECT_EQ(Row(*d, 1), (Cells{"region", "product", "qty"}));
    EXPECT_EQ(Row(*d, 2), (Cells{"华东", "pen", "12"}));
    EXPECT_EQ(Row(*d, 3), (Cells{"华北", "纸", ""}));  // "0" is not written
    EXPECT_EQ(Row(*d, 4), (Cells{"west", "ink", "7"}));
    EXPECT_EQ(word.last().document_count(), 1);
    EXPECT_TRUE(sales.Eof());
    // The fill disables the dataset's controls while it walks the records, and they must be
    // enabled again when it ends.
    EXPECT_FALSE(sales.ControlsDisabled());
    EXPECT_EQ(scribix->wordtable(), 1);  // 0 became 1
}

TEST_F(FillTest, TableModeWithoutTitlesKeepsTheTemplatesTitleRow) {
    scribix->Execute();
    // Without titleauto the fill starts at row 2 all the same, so the template's own T1 to T3 stay
    // above the data.
    EXPECT_EQ(Row(*TablePrinted(), 1), (Cells{"T1", "T2", "T3"}));
}

TEST_F(FillTest, OnlyTheExactTextZeroIsSkippedInTableMode) {
    TMemDataSet zeros{nullptr};
    for (const AnsiString& f : std::initializer_list<AnsiString>{"a", "b", "c"})
        zeros.AddField(f, ftString);
    // Only the first value is exactly "0". The others look like zero or are blank, and must be
    // written as they stand, including the leading space in " 0".
    zeros.AppendRecord({"0", "00", "0.0"});
    zeros.AppendRecord({" 0", "", "x"});
    zeros.Open();
    scribix->setDataset(&zeros);
    // A text already in the first data row shows which cells the fill left alone.
    scribix->setvarPrint([](TScribix* s, OleVariant&) { s->settablevalue(1, 2, 1, "keep"); });
    scribix->Execute();
    auto d = TablePrinted();
    // varPrint runs before the first record is written, so "keep" is already in the cell when the
    // fill comes to it. It survives because "0" is skipped rather than written as an empty text.
    EXPECT_EQ(Row(*d, 2), (Cells{"keep", "00", "0.0"}));
    EXPECT_EQ(Row(*d, 3), (Cells{" 0", "", "x"}));
}

TEST_F(FillTest, PageModeMakesAndPrintsOneDocumentPerRecord) {
    scribix->setpageperrecord(true);
    scribix->settitleauto(true);
    int varPrints = 0;
    scribix->setvarPrint([&](TScribix*, OleVariant&) { ++varPrints; });
    scribix->Execute();
    EXPECT_TRUE(Messages().empty()) << scribix->LastFailure();
    word::Server& server = word.last();
    EXPECT_EQ(server.document_count(), 3);
    ASSERT_EQ(server.printed().size(), 3u);  // one per record, nothing more at the end
    const std::vector<Cells> records = {{"华东", "pen", "12"}, {"华北", "纸", "0"},
                                        {"west", "ink", "7"}};
    for (int r = 0; r < 3; ++r) {
        // The documents are printed in record order, and each is named by the number Word gave it:
        // index 0 is Document1.
        EXPECT_EQ(server.printed()[r].name, "Document" + std::to_string(r + 1));
        auto d = Reopen(server.printed()[r].bytes);
        // The table never grows in page mode: every document starts from the template again, with
        // its titles in row 1 and its single record in row 2.
        EXPECT_EQ(d->row_count(1), 2);
        EXPECT_EQ(Row(*d, 1), (Cells{"region", "product", "qty"}));
        EXPECT_EQ(Row(*d, 2), records[r]);  // "0" is written in page mode
    }
    // One call comes before the fill, then one for each field of each record: 1 + 3 * 3 = 10.
    EXPECT_EQ(varPrints, 1 + 3 * 3);
}

TEST_F(FillTest, PageModePreviewPrintsNothingAndShowsEveryDocument) {
    scribix->setpageperrecord(true);
    scribix->setPreview(true);
    scribix->Execute();
    EXPECT_TRUE(word.last().printed().empty());
    // Preview leaves out only the printing: the three documents are still made, and stay open to
    // be looked at.
    EXPECT_EQ(word.last().document_count(), 3);
    EXPECT_TRUE(word.last().visible());
}

// The fill goes only as far as the shorter of fields and columns. Five fields in three columns
// lose "4" and "5"; two fields leave column 3 alone, so its title is still T3 and its data cell is
// blank.
TEST_F(FillTest, FieldsAndColumnsThatDoNotPair) {
    TMemDataSet wide{nullptr}, narrow{nullptr};
    for (const AnsiString& f : std::initializer_list<AnsiString>{"a", "b", "c", "d", "e"})
        wide.AddField(f, ftString);
    wide.AppendRecord({"1", "2", "3", "4", "5"});
    wide.Open();
    for (const AnsiString& f : std::initializer_list<AnsiString>{"a", "b"})
        narrow.AddField(f, ftString);
    narrow.AppendRecord({"1", "2"});
    narrow.Open();
    scribix->settitleauto(true);

    scribix->setDataset(&wide);
    scribix->Execute();
    EXPECT_EQ(Row(*TablePrinted(), 2), (Cells{"1", "2", "3"}));

    scribix->setDataset(&narrow);
    // A second run starts a Word of its own, so TablePrinted looks at the new server and again
    // finds exactly one print.
    scribix->Execute();
    auto d = TablePrinted();
    EXPECT_EQ(Row(*d, 1), (Cells{"a", "b", "T3"}));
    EXPECT_EQ(Row(*d, 2), (Cells{"1", "2", ""}));
}

TEST_F(FillTest, EmptyDatasetShowsAndReleasesTheWindowAndWritesNothing) {
    TMemDataSet empty{nullptr};
    empty.AddField("a", ftString);
    empty.Open();
    scribix->setDataset(&empty);
    scribix->settitleauto(true);
    scribix->Execute();
    auto d = TablePrinted();  // the run's own print
    EXPECT_EQ(d->row_count(1), 2);
    // The titles are written along with the first record, so with no record the template's own
    // titles stay even though titleauto is set.
    EXPECT_EQ(Row(*d, 1), (Cells{"T1", "T2", "T3"}));
    // Assigned but no longer alive means that the progress window was made and then released. Had
    // it never been shown, the pointer would not be assigned.
    EXPECT_TRUE(fWait.Assigned());
    EXPECT_FALSE(fWait.IsAlive());
    EXPECT_TRUE(screen.Screen().empty());
}

TEST_F(FillTest, DatasetWithoutFieldsStillWalksItsRecords) {
    TMemDataSet none{nullptr};
    // Three records of no fields: there is nothing to write, but each record still costs its row
    // or its document.
    for (int i = 0; i < 3; ++i) none.AppendRecord({});
    none.Open();
    scribix->setDataset(&none);
    scribix->Execute();  // table mode: a row appended per record after the first
    EXPECT_EQ(TablePrinted()->row_count(1), 4);

    scribix->setpageperrecord(true);  // page mode: a document per record, each printed
    scribix->Execute();
    EXPECT_EQ(word.last().document_count(), 3);
    EXPECT_EQ(word.last().printed().size(), 3u);
}

TEST_F(FillTest, OneRowTemplate) {
    scribix->setFILEName(Fixture("onerow.docx"));
    // The fill starts in the last row of the template's table. That is row 2 in report.docx but
    // row 1 here, so the three records take rows 1 to 3 and only two rows are appended.
    scribix->Execute();  // without titles: records in rows 1, 2, 3
    auto d = TablePrinted();
    EXPECT_EQ(d->row_count(1), 3);
    EXPECT_EQ(Row(*d, 1), (Cells{"华东", "pen", "12"}));

    scribix->settitleauto(true);  // the title row would be row 0: the run fails
    scribix->Execute();
    // The events are not cleared between the two runs, so a single message also shows that the
    // first run was quiet.
    EXPECT_EQ(Messages(), std::vector<AnsiString>{WordMissing()});
    EXPECT_FALSE(fWait.IsAlive());
    EXPECT_FALSE(sales.ControlsDisabled());
}

TEST_F(FillTest, CancelInTableModeKeepsRecordsWrittenAndTheEmptyRowAppended) {
    // Passes count from before the first record: pass 1 comes ahead of the data and pass 3 falls
    // in record 2.
    screen.ClickOnPass(3, "fWait.BitBtn1");  // pressed while record 2 is written
    scribix->Execute();
    auto d = TablePrinted();  // the run goes on and prints
    // The cancel is noticed only after the row for the next record has been appended: title,
    // record 1, record 2 and one blank row make four.
    EXPECT_EQ(d->row_count(1), 4);
    EXPECT_EQ(Row(*d, 3), (Cells{"华北", "纸", ""}));
    EXPECT_EQ(Row(*d, 4), (Cells{"", "", ""}));
    EXPECT_EQ(sales.RecNo(), 3);  // on the record that was next
    EXPECT_FALSE(fWait.IsAlive());
}

TEST_F(FillTest, CancelInPageModeMakesNoDocumentForTheNextRecord) {
    scribix->setpageperrecord(true);
    screen.ClickOnPass(2, "fWait.BitBtn1");  // pressed while record 1 is written
    scribix->Execute();
    // The click falls in record 1, which is still finished and printed. The cancel takes effect
    // before a document is made for record 2, unlike table mode, where the blank row is already
    // there.
    EXPECT_EQ(word.last().document_count(), 1);
    EXPECT_EQ(word.last().printed().size(), 1u);
}

TEST_F(FillTest, GaugesFollowRecordsAndFields) {
    scribix->setpageperrecord(true);
    std::vector<std::array<int, 4>> seen;  // record max, record, field max, field
    scribix->setvarPrint([&](TScribix*, OleVariant&) {
        // fWait may be used only while the window is alive, and varPrint is also called once
        // before it is made.
        if (!fWait.IsAlive()) return;  // the call before the fill
        seen.push_back({fWait->jd->MaxValue(), fWait->jd->Progress(), fWait->jd2->MaxValue(),
                        fWait->jd2->Progress()});
    });
    scribix->Execute();
    // An ASSERT, because the loop below indexes up to seen[8].
    ASSERT_EQ(seen.size(), 9u);
    // The calls come record by record and field by field, so record 2, field 3 is at index (2 - 1)
    // * 3 + 3 - 1 = 5. Both gauges have already moved to the current position when the handler
    // runs.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(seen[(r - 1) * 3 + c - 1], (std::array<int, 4>{3, r, 3, c}));
}

TEST_F(FillTest, UncountableDatasetShowsAnEmptyRecordBar) {
    UncountedDataSet data;
    data.AddField("a", ftString);
    data.AppendRecord({"1"});
    data.AppendRecord({"2"});
    data.Open();
    scribix->setDataset(&data);
    scribix->setpageperrecord(true);
    std::vector<int> percents;
    scribix->setvarPrint([&](TScribix*, OleVariant&) {
        if (fWait.IsAlive()) percents.push_back(fWait->jd->PercentDone());
    });
    scribix->Execute();
    EXPECT_TRUE(Messages().empty()) << scribix->LastFailure();
    // Two records of one field give two calls. With no known maximum the bar must stay at 0
    // percent and must not divide by the count or fail the run.
    EXPECT_EQ(percents, (std::vector<int>{0, 0}));
}

TEST_F(FillTest, AFailureMidwayReleasesTheWindowAndTheDatasetsControls) {
    scribix->setpageperrecord(true);
    int calls = 0;
    scribix->setvarPrint([&](TScribix*, OleVariant&) {
        // Call 1 comes before the fill and calls 2 to 4 belong to the three fields of record 1, so
        // call 5 is the first field of record 2.
        if (++calls == 5) throw std::runtime_error("stop at record 2");
    });
    scribix->Execute();
    EXPECT_EQ(Messages(), std::vector<AnsiString>{WordMissing()});
    // The failure leaves from inside the fill, so the window and the dataset's controls must be
    // given back on that path as well as at the normal end.
    EXPECT_FALSE(fWait.IsAlive());
    EXPECT_TRUE(screen.Screen().empty());
    EXPECT_FALSE(sales.ControlsDisabled());
    EXPECT_EQ(word.last().printed().size(), 1u);  // record 1 was printed before the failure
}

}  // namespace
}  // namespace scribpak::testing
