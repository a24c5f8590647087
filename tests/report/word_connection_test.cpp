// TScribix's Word connection and documents: openword, setcaption, adddoc, deletedoc, showword,
// print, closeword, showopen.
#include "report/WordSurface.h"
#include "report_fixture.h"

namespace scribpak::testing {
namespace {

// The component asks for the program id the engine registers.
static_assert(word::kProgId.bytes() == wordsurface::ProgId);

using WordConnectionTest = ReportTest;

// WordApp passes through three states here: empty at first, an object after openword, and Null
// once closeword has quit that object. The messages show that showopen tests for Null alone: it
// says "ok" twice while WordApp is still empty and "not" only after the real close, so "ok" is no
// proof that Word is running.
TEST_F(WordConnectionTest, ShowopenTellsWhetherWordIsNull) {
    scribix->showopen();  // empty is not Null
    scribix->closeword();  // quit fails on empty: swallowed, stays empty
    EXPECT_TRUE(scribix->WordApp().IsEmpty());
    scribix->showopen();
    scribix->openword();
    scribix->closeword();
    EXPECT_TRUE(scribix->WordApp().IsNull());
    EXPECT_TRUE(word.last().has_quit());
    scribix->showopen();
    EXPECT_EQ(Messages(), (std::vector<AnsiString>{"ok", "ok", "not"}));
}

// Each openword starts a new server and overwrites the one held, so after two calls made[0] has
// not quit but scribix no longer reaches it.
TEST_F(WordConnectionTest, OpenwordTwiceHoldsTheSecondWithoutQuittingTheFirst) {
    scribix->openword();
    scribix->openword();
    ASSERT_EQ(word.made.size(), 2u);
    EXPECT_EQ(word.made[1]->caption(), "统计报表");
    EXPECT_FALSE(word.made[0]->has_quit());
    scribix->showword();  // reaches the Word held: the second
    EXPECT_TRUE(word.made[1]->visible());
    EXPECT_FALSE(word.made[0]->visible());
}

// On an empty WordApp setcaption neither raises nor tells, where print and showword raise
// EOleException.
TEST_F(WordConnectionTest, SetcaptionWithoutWordDoesNothing) {
    scribix->setcaption("title");
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(scribix->WordApp().IsEmpty());
}

TEST_F(WordConnectionTest, PrintWithoutWordRaises) {
    EXPECT_THROW(scribix->print(), EOleException);
}

// A missing template ends in one message, not an exception, and leaves DocOpen false, so the next
// call that needs a document tries again.
TEST_F(WordConnectionTest, AdddocWithoutTemplateTellsAndMakesNoDocument) {
    scribix->openword();
    scribix->setFILEName("/no/such.docx");
    scribix->adddoc();
    EXPECT_EQ(Messages(), std::vector<AnsiString>{TemplateMissing()});
    EXPECT_FALSE(scribix->DocOpen());
    EXPECT_EQ(word.last().document_count(), 0);
    EXPECT_TRUE(scribix->WordDoc().IsEmpty());
}

TEST_F(WordConnectionTest, TwoAdddocsLeaveTwoDocumentsAndPrintTheSecond) {
    scribix->openword();
    scribix->setFILEName(Fixture("report.docx"));
    scribix->adddoc();
    scribix->adddoc();
    EXPECT_TRUE(scribix->DocOpen());
    word::Server& server = word.last();
    EXPECT_EQ(server.document_count(), 2);
    // The name comes from the numbering of new documents, not from report.docx, so it shows which
    // of the two WordDoc now holds.
    EXPECT_EQ(scribix->WordDoc().OlePropertyGet("Name").AsAnsiString(), AnsiString("Document2"));
    EXPECT_EQ(scribix->WordFields().OleFunction("count").AsInteger(), 2);
    scribix->print();
    ASSERT_EQ(server.printed().size(), 1u);
    EXPECT_EQ(server.printed()[0].name, "Document2");
}

TEST_F(WordConnectionTest, AdddocWithoutWordRaisesAndKeepsTheState) {
    // The template is set, so the missing Word is what raises; DocOpen must not read true when no
    // document was made.
    scribix->setFILEName(Fixture("report.docx"));
    EXPECT_THROW(scribix->adddoc(), EOleException);
    EXPECT_FALSE(scribix->DocOpen());
    EXPECT_TRUE(scribix->WordDoc().IsEmpty());
}

TEST_F(WordConnectionTest, DeletedocClosesTheDocumentOnlyWhenOneIsOpen) {
    scribix->deletedoc();  // no document, no Word: nothing happens
    scribix->openword();
    scribix->setFILEName(Fixture("report.docx"));
    scribix->adddoc();
    scribix->deletedoc();
    EXPECT_FALSE(scribix->DocOpen());
    EXPECT_EQ(word.last().document_count(), 0);
    EXPECT_THROW(scribix->WordDoc().OleFunction("Tables"), EOleException);  // closed
    // With DocOpen false, gettablescount makes a document from the FILEName still set, which takes
    // the count from 0 back to 1; the 2 is the template's tables.
    EXPECT_EQ(scribix->gettablescount(), 2);  // the next inspection makes a new document
    EXPECT_EQ(word.last().document_count(), 1);
}

TEST_F(WordConnectionTest, ShowwordMakesWordVisibleAndSetsPreview) {
    scribix->openword();
    scribix->showword();
    EXPECT_TRUE(word.last().visible());
    EXPECT_TRUE(scribix->Preview());
}

TEST_F(WordConnectionTest, ShowwordThatFailsLeavesPreview) {
    EXPECT_THROW(scribix->showword(), EOleException);
    EXPECT_FALSE(scribix->Preview());
}

}  // namespace
}  // namespace scribpak::testing
