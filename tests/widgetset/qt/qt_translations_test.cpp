// Qt's dialogs and the design window's texts in the user's language, and the component's own
// Chinese texts left as they are.
#include "platform/widgetset/qt/detail/qt_translations.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "forms/uAbout.h"
#include "tests/widgetset/qt/qt_fixture.h"

namespace scribpak::testing {
namespace {

class QtTranslationTest : public QtTest {
protected:
    ~QtTranslationTest() override { qt::UseTranslations(QLocale()); }
};

TEST_F(QtTranslationTest, ChineseLocaleTranslatesQtsDialogsAndTheDesignWindow) {
    qt::UseTranslations(QLocale("zh_CN"));
    QFileDialog box(nullptr, "", "/");
    box.setOption(QFileDialog::DontUseNativeDialog);
    auto* lookIn = box.findChild<QLabel*>("lookInLabel");
    ASSERT_NE(lookIn, nullptr);
    const QString label = lookIn->text();
    EXPECT_NE(label, QString("Look in:"));
    EXPECT_TRUE(std::any_of(label.begin(), label.end(), [](QChar c) { return c.script() == QChar::Script_Han; }))
        << label.toStdString();
    QMessageBox message(QMessageBox::NoIcon, "", "", QMessageBox::Ok);
    EXPECT_EQ(message.button(QMessageBox::Ok)->text(), QString(u8"确定"));
    EXPECT_EQ(qt::DesignText("Property"), QString(u8"属性"));
    EXPECT_EQ(qt::DesignText("Saved %1").arg("a.dfm"), QString(u8"已保存 a.dfm"));

    // The component's own texts are its own.
    TAboutBox about(nullptr);
    EXPECT_EQ(about.OKButton->Caption(), AnsiString(u8"确定"));

    qt::UseTranslations(QLocale::c());
    EXPECT_EQ(qt::DesignText("Property"), QString("Property"));
    EXPECT_EQ(
        QMessageBox(QMessageBox::NoIcon, "", "", QMessageBox::Ok).button(QMessageBox::Ok)->text(),
        QString("OK"));
}

// Also run with LANG=zh_CN.UTF-8 (see CMakeLists.txt): the back end starts in the system's
// language.
TEST_F(QtTranslationTest, BackEndStartsInTheSystemsLanguage) {
    const bool chinese = QLocale().name() == "zh_CN";
    EXPECT_EQ(qt::DesignText("Save"), chinese ? QString(u8"保存") : QString("Save"));
    EXPECT_EQ(QFileDialog::tr("Open") == "Open", !chinese);
}

}  // namespace
}  // namespace scribpak::testing
