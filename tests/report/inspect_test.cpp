// TScribix's template inspection: the counts, the field names, formfieldexists, managedoc.
#include <memory>

#include "report_fixture.h"

namespace scribpak::testing {
namespace {

class InspectTest : public ReportTest {
protected:
    // Only starts Word. The document is made later, by the first inspection call that needs it.
    void Open(const std::string& templ) {
        scribix->setFILEName(Fixture(templ));
        scribix->openword();
    }
    std::vector<std::string> FieldNames() {
        // getformfields hands over a new list that the caller must delete, hence the unique_ptr.
        std::unique_ptr<TStringList> list(scribix->getformfields());
        std::vector<std::string> names;
        for (int i = 0; i < list->Count(); ++i) names.push_back((*list)[i].ToUtf8());
        return names;
    }
    std::string Summary() {
        // Earlier messages are cleared and the last one is taken, because managedoc shows its
        // summary at the end, after whatever its guards may have told.
        screen.ClearEvents();
        scribix->managedoc();
        auto messages = Messages();
        return messages.empty() ? "" : messages.back().ToUtf8();
    }
};

TEST_F(InspectTest, CountsOfTheTemplateAndTheFirstCallMakesTheDocument) {
    Open("report.docx");
    EXPECT_EQ(scribix->gettablescount(), 2);
    // The count above has made the document from the template, which openword alone does not do.
    EXPECT_TRUE(scribix->DocOpen());
    EXPECT_EQ(scribix->gettablerows(1), 2);
    EXPECT_EQ(scribix->gettablecols(1), 3);
    EXPECT_EQ(scribix->gettablerows(2), 2);
    EXPECT_EQ(scribix->gettablecols(2), 2);
    EXPECT_EQ(scribix->getformfieldscount(), 2);
    EXPECT_EQ(FieldNames(), (std::vector<std::string>{"rq", "Title"}));
    EXPECT_EQ(word.last().document_count(), 1);  // later calls use the same document
}

// Table numbers run from 1 to the number of tables, so 3 and 0 are both outside. Unlike Execute,
// the inspection calls let the EOleException through to the caller.
TEST_F(InspectTest, TableNumberBeyondTheTablesRaises) {
    Open("report.docx");
    EXPECT_THROW(scribix->gettablerows(3), EOleException);
    EXPECT_THROW(scribix->gettablecols(0), EOleException);
}

TEST_F(InspectTest, SummaryOfTwoTablesAndTwoFields) {
    Open("report.docx");
    EXPECT_EQ(Summary(),
              "文件中基本情况：\r有表2个\r其中：\r"
              "表1有:2行3列\r\r表2有:2行2列\r\r"
              "有变量2个,见下：\r变量1:rq\r变量2:Title\r");
}

TEST_F(InspectTest, SummaryWithoutTablesOrFields) {
    Open("plain.docx");
    EXPECT_EQ(Summary(), "文件中基本情况：\r有表0个\r其中：\r有变量0个,见下：\r");
}

TEST_F(InspectTest, FieldWithoutANameGivesAnEmptyEntry) {
    Open("unnamed-field.docx");
    // A nameless field keeps its place as an empty entry, so the numbers in the summary still
    // match the fields' positions and the count stays 3.
    EXPECT_EQ(FieldNames(), (std::vector<std::string>{"first", "", "third"}));
    EXPECT_EQ(Summary(), "文件中基本情况：\r有表0个\r其中：\r"
                         "有变量3个,见下：\r变量1:first\r变量2:\r变量3:third\r");
}

// Word runs here but the template does not exist. Each of the six calls tells it once and returns
// -1, an empty list or false; none of them raises or makes a document.
TEST_F(InspectTest, WithoutTemplateEveryGuardTellsAndCountsAreMinusOne) {
    Open("no-such.docx");
    EXPECT_EQ(scribix->getformfieldscount(), -1);
    EXPECT_EQ(scribix->gettablescount(), -1);
    EXPECT_EQ(scribix->gettablecols(1), -1);
    EXPECT_EQ(scribix->gettablerows(1), -1);
    EXPECT_TRUE(FieldNames().empty());
    EXPECT_FALSE(scribix->formfieldexists(OleVariant(AnsiString("rq"))));
    EXPECT_EQ(Messages(), std::vector<AnsiString>(6, TemplateMissing()));
    EXPECT_EQ(word.last().document_count(), 0);

    screen.ClearEvents();
    scribix->managedoc();
    // Four guards inside managedoc tell the missing template, and the summary still follows with
    // the -1 counts put in as they are.
    std::vector<AnsiString> expected(4, TemplateMissing());
    expected.push_back(AnsiString(u8"文件中基本情况：\r有表-1个\r其中：\r有变量-1个,见下：\r"));
    EXPECT_EQ(Messages(), expected);
}

TEST_F(InspectTest, FormfieldexistsIgnoresCaseAndConvertsTheName) {
    Open("report.docx");
    EXPECT_TRUE(scribix->formfieldexists(OleVariant(AnsiString("TITLE"))));
    EXPECT_TRUE(scribix->formfieldexists(OleVariant(AnsiString("rq"))));
    EXPECT_FALSE(scribix->formfieldexists(OleVariant(AnsiString("nope"))));
    // The number is converted to the text "12", which names no field, so the answer is false and
    // not an error.
    EXPECT_FALSE(scribix->formfieldexists(OleVariant(12)));
    // Null has no text to convert to, so this is the one argument here that raises.
    EXPECT_THROW(scribix->formfieldexists(OleVariant::Null()), EVariantError);  // list released
}

TEST_F(InspectTest, InspectionWithoutWordRaises) {
    scribix->setFILEName(Fixture("report.docx"));
    // openword was not called, so there is no Word to ask: the call raises, and shows no message
    // of its own.
    EXPECT_THROW(scribix->gettablescount(), EOleException);
    EXPECT_THROW(scribix->managedoc(), EOleException);
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace scribpak::testing
