// The design host's window over the built package: the palette pages, the inspector's rows with
// their "…" buttons, the editors' own dialogs run from them, values typed in place, and Save.
#include "platform/widgetset/qt/design_window.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QListWidget>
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

}  // namespace
}  // namespace scribpak::testing
