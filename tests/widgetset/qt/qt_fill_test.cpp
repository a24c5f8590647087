// A click on the progress window's cancel button, or Escape in the window, made with Qt's test
// input while the fill runs, stops the fill at the start of the next record, in table and in
// page mode.
#include "forms/uWait.h"
#include "tests/report/report_fixture.h"
#include "tests/widgetset/qt/qt_fixture.h"

namespace scribpak::testing {
namespace {

class QtFillTest : public QtTest {
protected:
    QtFillTest() {
        for (const AnsiString& f : std::initializer_list<AnsiString>{"region", "product", "qty"})
            sales.AddField(f, ftString);
        for (int i = 1; i <= 20; ++i)
            sales.AppendRecord(
                {AnsiString(u8"华东"), "pen", AnsiString::FromAnsiBytes(std::to_string(i))});
        sales.Open();
        scribix.setFILEName(Fixture("report.docx"));
        scribix.setDataset(&sales);
        scribix.setautoprint(true);
    }

    // Clicks the cancel button (or presses Escape in the window) once Qt runs while the fill is
    // at record 5 (during the message pass at that record's start); returns that record.
    int CancelAtRecord5(bool escape = false) {
        auto clickedAt = std::make_shared<int>(0);
        auto* timer = new QTimer(QApplication::instance());
        QObject::connect(timer, &QTimer::timeout, [this, timer, clickedAt, escape] {
            if (!fWait.IsAlive() || !screen.Window(*fWait) || sales.RecNo() < 5) return;
            *clickedAt = sales.RecNo();
            if (escape)
                QTest::keyClick(&Window(*fWait), Qt::Key_Escape);
            else
                QTest::mouseClick(&View(*fWait, *fWait->BitBtn1), Qt::LeftButton);
            timer->deleteLater();
            timer->stop();
        });
        timer->start(0);
        scribix.Execute();
        return *clickedAt;
    }

    WordServers word;
    TMemDataSet sales{nullptr};
    TScribix scribix{nullptr};
};

TEST_F(QtFillTest, CancelInTableModeStopsBeforeTheNextRecord) {
    const int clicked = CancelAtRecord5();
    ASSERT_EQ(clicked, 5);
    EXPECT_EQ(sales.RecNo(), 5);  // not written
    ASSERT_EQ(word.last().printed().size(), 1u);
    auto d = Reopen(word.last().printed().at(0).bytes);
    EXPECT_EQ(d->row_count(1), 1 + 4 + 1);  // title row, records 1 to 4, the row made for record 5
    EXPECT_EQ(d->cell_text(1, 5, 3), "4");
    EXPECT_FALSE(fWait.IsAlive());
}

TEST_F(QtFillTest, CancelInPageModeMakesNoDocumentForTheNextRecord) {
    scribix.setpageperrecord(true);
    ASSERT_EQ(CancelAtRecord5(), 5);
    EXPECT_EQ(word.last().document_count(), 4);
    EXPECT_EQ(word.last().printed().size(), 4u);
}

TEST_F(QtFillTest, EscapeStopsTheFillAsTheCancelButtonDoes) {
    ASSERT_EQ(CancelAtRecord5(true), 5);
    EXPECT_EQ(sales.RecNo(), 5);
    auto d = Reopen(word.last().printed().at(0).bytes);
    EXPECT_EQ(d->row_count(1), 1 + 4 + 1);
}

}  // namespace
}  // namespace scribpak::testing
