// The design host's window over the built package: the palette pages, the inspector's rows with
// their "…" buttons, the editors' own dialogs run from them, values typed in place, and Save.
#include "platform/widgetset/qt/design_window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"
#include "tests/widgetset/qt/qt_fixture.h"

namespace scribpak::testing {
namespace {

class DesignWindowTest : public QtTest {
protected:
    DesignWindowTest() {
        std::ofstream(dir.file("report.dfm")) << "object Reports: TDataModule\n"
                                                 "  object Report: TScribix\n"
                                                 "    FILEName = 'old.doc'\n"
                                                 "  end\n"
                                                 "  object Sales: TSQLiteQuery\n"
                                                 "  end\n"
                                                 "end\n";
        std::ofstream(dir.file("new.doc")) << "x";
        host.LoadPackage(SCRIBPAK_PACKAGE);
        host.LoadFormFile(file);
        window = std::make_unique<qt::DesignWindow>(host, file);
        inspector = Widget().findChild<QTableWidget*>("Inspector");
        Widget().findChild<QListWidget*>("Components")->setCurrentRow(1);  // Report
    }
    QWidget& Widget() { return window->Widget(); }
    // The inspector's value of a property; "" when it has no row.
    QString Value(const QString& name) {
        for (int row = 0; row < inspector->rowCount(); ++row)
            if (inspector->item(row, 0)->text() == name) return inspector->item(row, 1)->text();
        return {};
    }
    QTableWidgetItem* ValueItem(const QString& name) {
        for (int row = 0; row < inspector->rowCount(); ++row)
            if (inspector->item(row, 0)->text() == name) return inspector->item(row, 1);
        return nullptr;
    }
    // Clicks a button of the window and handles what the click posted.
    void Click(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        Application->ProcessMessages();
    }
    std::string Saved() {
        std::ifstream in(dir.file("report.dfm"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    testing::TempDir dir;
    AnsiString file = AnsiString::FromUtf8(dir.file("report.dfm"));
    TDesignHost host;
    std::unique_ptr<qt::DesignWindow> window;
    QTableWidget* inspector = nullptr;
};

TEST_F(DesignWindowTest, ShowsThePaletteAndTheInspectorWithDialogButtons) {
    auto* palette = Widget().findChild<QTabWidget*>("Palette");
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->tabText(0), QString("Tamrek"));
    EXPECT_EQ(Value("FILEName"), QString("old.doc"));
    EXPECT_TRUE(ValueItem("FILEName")->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(ValueItem("About")->flags() & Qt::ItemIsEditable);  // read-only
    EXPECT_NE(Widget().findChild<QToolButton*>("FILEName.Edit"), nullptr);
    EXPECT_NE(Widget().findChild<QToolButton*>("About.Edit"), nullptr);
    EXPECT_EQ(Widget().findChild<QToolButton*>("Name.Edit"), nullptr);
}

TEST_F(DesignWindowTest, FileNameDialogSetsTheValueAndSaveWritesIt) {
    QStringList filters;
    OnNextModal([&](QWidget& modal) {
        auto* box = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(box, nullptr);
        filters = box->nameFilters();
        box->setDirectory(QString::fromStdString(dir.path()));
        box->selectFile("new.doc");
        QMetaObject::invokeMethod(box, "accept");
    });
    Click(Widget().findChild<QToolButton*>("FILEName.Edit"));
    EXPECT_EQ(filters, QStringList{QString(u8"Word文档(*.doc) (*.doc*)")});
    EXPECT_EQ(Value("FILEName").toStdString(), dir.file("new.doc"));
    EXPECT_EQ(Saved().find("new.doc"), std::string::npos);  // not yet saved

    Click(Widget().findChild<QPushButton*>("Save"));
    EXPECT_NE(Saved().find("FILEName = '" + dir.file("new.doc") + "'"), std::string::npos) << Saved();
    EXPECT_FALSE(host.IsModified());
}

TEST_F(DesignWindowTest, AboutButtonShowsTheAboutBoxAndChangesNothing) {
    QString caption;
    OnNextModal([&](QWidget& box) {
        caption = box.windowTitle();
        QTest::keyClick(&box, Qt::Key_Return);
    });
    Click(Widget().findChild<QToolButton*>("About.Edit"));
    EXPECT_EQ(caption, QString("Scribix "));
    EXPECT_FALSE(host.IsModified());
}

TEST_F(DesignWindowTest, ValueTypedInPlaceIsStored) {
    ValueItem("FILEName")->setText("typed.doc");
    Application->ProcessMessages();
    EXPECT_EQ(Value("FILEName"), QString("typed.doc"));
    EXPECT_TRUE(host.IsModified());
}

TEST_F(DesignWindowTest, BooleansAndDatasetsAreChosenFromTheirValues) {
    auto* autoprint = Widget().findChild<QComboBox*>("autoprint.Values");
    ASSERT_NE(autoprint, nullptr);
    EXPECT_EQ(autoprint->count(), 2);
    EXPECT_EQ(autoprint->itemText(0), QString("False"));
    EXPECT_EQ(autoprint->itemText(1), QString("True"));
    EXPECT_EQ(autoprint->currentText(), QString("False"));
    EXPECT_FALSE(ValueItem("autoprint")->flags() & Qt::ItemIsEditable);  // chosen, not typed
    autoprint->setCurrentIndex(1);
    emit autoprint->activated(1);
    Application->ProcessMessages();
    EXPECT_EQ(Value("autoprint"), QString("True"));

    auto* dataset = Widget().findChild<QComboBox*>("Dataset.Values");
    ASSERT_NE(dataset, nullptr);
    EXPECT_EQ(dataset->count(), 2);  // none, or the form's one dataset
    EXPECT_EQ(dataset->itemText(1), QString("Sales"));
    dataset->setCurrentIndex(1);
    emit dataset->activated(1);
    Application->ProcessMessages();
    EXPECT_EQ(Value("Dataset"), QString("Sales"));
    EXPECT_TRUE(host.IsModified());
}

TEST_F(DesignWindowTest, EnumerationsAndSetsOfferTheirNames) {
    std::ofstream(dir.file("form.dfm")) << "object Form1: TForm\n  BorderStyle = bsSingle\nend\n";
    host.LoadFormFile(AnsiString::FromUtf8(dir.file("form.dfm")));
    window = std::make_unique<qt::DesignWindow>(host, AnsiString::FromUtf8(dir.file("form.dfm")));
    inspector = Widget().findChild<QTableWidget*>("Inspector");
    auto* style = Widget().findChild<QComboBox*>("BorderStyle.Values");
    ASSERT_NE(style, nullptr);
    EXPECT_GE(style->findText("bsDialog"), 0);
    EXPECT_EQ(style->currentText(), QString("bsSingle"));

    auto* icons = Widget().findChild<QToolButton*>("BorderIcons.Members");
    ASSERT_NE(icons, nullptr);
    QStringList names;
    QAction* help = nullptr;
    for (QAction* member : icons->menu()->actions()) {
        names << member->text();
        if (member->text() == "biHelp") help = member;
    }
    EXPECT_EQ(names, (QStringList{"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}));
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->isChecked());
    help->trigger();  // ticks it
    Application->ProcessMessages();
    EXPECT_EQ(Value("BorderIcons"), QString("[biSystemMenu,biMinimize,biMaximize,biHelp]"));
}

TEST_F(DesignWindowTest, CtrlSSavesAndARefusedValueIsNeverReportedSaved) {
    Widget().show();
    Widget().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Widget()));
    auto* status = Widget().findChild<QLabel*>();
    QString refusal;
    OnNextModal([&](QWidget& box) {
        refusal =
            qobject_cast<QMessageBox*>(&box) ? qobject_cast<QMessageBox*>(&box)->text() : QString();
        QTest::keyClick(&box, Qt::Key_Return);
    });
    ValueItem("wordtable")->setText("many");  // refused: not a number
    QTest::keyClick(&Widget(), Qt::Key_S, Qt::ControlModifier);
    Application->ProcessMessages();
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_EQ(status->text(), QString("Not saved: a value was refused"));
    EXPECT_EQ(Saved().find("many"), std::string::npos);

    ValueItem("wordtable")->setText("2");
    Application->ProcessMessages();
    EXPECT_EQ(status->text(), QString());  // stored: the refusal is no longer news
    Widget().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Widget()));
    QTest::keyClick(&Widget(), Qt::Key_S, Qt::ControlModifier);
    Application->ProcessMessages();
    EXPECT_NE(Saved().find("wordtable = 2"), std::string::npos) << Saved();
    EXPECT_TRUE(status->text().startsWith("Saved")) << status->text().toStdString();
    EXPECT_FALSE(host.IsModified());
}

TEST_F(DesignWindowTest, PaletteButtonAddsTheComponentNamedAsTheHostNamesIt) {
    auto* scribix = Widget().findChild<QToolButton*>("TScribix");
    ASSERT_NE(scribix, nullptr);
    EXPECT_TRUE(scribix->isEnabled());
    EXPECT_FALSE(scribix->toolTip().isEmpty());
    Click(scribix);
    auto* components = Widget().findChild<QListWidget*>("Components");
    ASSERT_EQ(components->count(), 4);  // the module, Report, Sales and the new one
    EXPECT_EQ(components->item(3)->text(), QString("Scribix1: TScribix"));
    EXPECT_EQ(components->currentRow(), 3);
    EXPECT_EQ(Value("FILEName"), QString(""));  // its properties are shown
    Click(Widget().findChild<QPushButton*>("Save"));
    EXPECT_NE(Saved().find("object Scribix1: TScribix"), std::string::npos) << Saved();
}

}  // namespace
}  // namespace scribpak::testing
