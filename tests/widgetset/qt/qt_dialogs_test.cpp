// ShowMessage and TOpenDialog as Qt's dialogs, answered the way a user answers them.
#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <fstream>

#include "platform/vcl/dialogs.h"
#include "tests/support/temp_dir.h"
#include "tests/widgetset/qt/qt_fixture.h"

namespace scribpak::testing {
namespace {

using testing::TempDir;

class QtDialogsTest : public QtTest {
protected:
    QtDialogsTest() {
        for (const char* name : {"a.doc", "b.doc", "notes.txt"}) std::ofstream(dir.file(name)) << "x";
        dialog.setFilter(AnsiString(u8"Word文档(*.doc)|*.doc|All|*.*"));
        dialog.setInitialDir(AnsiString::FromUtf8(dir.path()));
        dialog.setOptions(dialog.Options() + TOpenOptions{ofPathMustExist, ofFileMustExist});
    }

    // Runs the dialog, answering it with answer once it is up.
    bool ExecuteWith(std::function<void(QFileDialog&)> answer) {
        Later([answer] {
            auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            answer(*box);
        });
        return dialog.Execute();
    }

    TempDir dir;
    TOpenDialog dialog{nullptr};
};

TEST_F(QtDialogsTest, MessageBoxIsTitledWithTheApplicationsTitleAndClosesByOk) {
    Application->setTitle(AnsiString(u8"报表"));
    QString title, text;
    Later([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        QTest::mouseClick(static_cast<QWidget*>(box->button(QMessageBox::Ok)), Qt::LeftButton);
    });
    ShowMessage(AnsiString(u8"请输入正确的模板文件！"));
    EXPECT_EQ(title, QString(u8"报表"));
    EXPECT_EQ(text, QString(u8"请输入正确的模板文件！"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    Application->setTitle("");
}

TEST_F(QtDialogsTest, FileDialogOpensOnTheSettingsAndReturnsTheChosenFile) {
    QStringList filters;
    QString folder, selectedFilter;
    bool existingOnly = false, native = true;
    EXPECT_TRUE(ExecuteWith([&](QFileDialog& box) {
        filters = box.nameFilters();
        selectedFilter = box.selectedNameFilter();
        folder = box.directory().absolutePath();
        existingOnly = box.fileMode() == QFileDialog::ExistingFile;
        native = !box.testOption(QFileDialog::DontUseNativeDialog);
        box.selectFile("b.doc");
        QMetaObject::invokeMethod(&box, "accept");
    }));
    EXPECT_EQ(dialog.FileName().ToUtf8(), dir.file("b.doc"));
    EXPECT_EQ(filters, (QStringList{QString(u8"Word文档(*.doc) (*.doc*)"), "All (*)"}));
    EXPECT_EQ(selectedFilter, QString(u8"Word文档(*.doc)"));  // shown without the masks again
    EXPECT_EQ(folder.toStdString(), dir.path());
    EXPECT_TRUE(existingOnly);
    EXPECT_FALSE(native);
}

// The names the dialog lists in its folder, once the list has been read.
QStringList Listed(QFileDialog& box, int atLeast) {
    QStringList names;
    for (int tries = 0; tries < 200 && names.size() < atLeast; ++tries) {
        QTest::qWait(10);
        QAbstractProxyModel* list = box.proxyModel();
        auto* files = qobject_cast<QFileSystemModel*>(list ? list->sourceModel() : nullptr);
        if (!files) return {};
        const QModelIndex folder =
            list->mapFromSource(files->index(box.directory().absolutePath()));
        names.clear();
        for (int row = 0; row < list->rowCount(folder); ++row)
            names << list->index(row, 0, folder).data().toString();
    }
    names.sort();
    return names;
}

TEST_F(QtDialogsTest, DocMaskListsDocxAndDocmAsTheDesktopsDialogDid) {
    for (const char* name : {"c.docx", "d.docm", "e.dotx", "f.doc.txt"})
        std::ofstream(dir.file(name)) << "x";
    QStringList doc, all, docAgain;
    EXPECT_FALSE(ExecuteWith([&](QFileDialog& box) {
        doc = Listed(box, 4);
        auto* types = box.findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        QTest::keyClick(types, Qt::Key_Down);  // the user picks "All"
        all = Listed(box, 7);
        QTest::keyClick(types, Qt::Key_Up);
        QTest::qWait(50);
        docAgain = Listed(box, 4);
        QMetaObject::invokeMethod(&box, "reject");
    }));
    EXPECT_EQ(doc, (QStringList{"a.doc", "b.doc", "c.docx", "d.docm"}));
    EXPECT_EQ(all, (QStringList{"a.doc", "b.doc", "c.docx", "d.docm", "e.dotx", "f.doc.txt",
                                "notes.txt"}));
    EXPECT_EQ(docAgain, doc);
}

TEST_F(QtDialogsTest, CancelLeavesTheFileNameAsItWas) {
    dialog.setFileName(AnsiString::FromUtf8(dir.file("a.doc")));
    QString preselected;
    EXPECT_FALSE(ExecuteWith([&](QFileDialog& box) {
        preselected = box.selectedFiles().value(0);
        box.selectFile("b.doc");
        QMetaObject::invokeMethod(&box, "reject");
    }));
    EXPECT_EQ(preselected.toStdString(), dir.file("a.doc"));
    EXPECT_EQ(dialog.FileName().ToUtf8(), dir.file("a.doc"));
}

}  // namespace
}  // namespace scribpak::testing
