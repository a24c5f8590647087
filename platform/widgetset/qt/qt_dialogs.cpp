#include "platform/widgetset/qt/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <filesystem>

namespace scribpak::qt {

namespace {

namespace fs = std::filesystem;

QString Q(const AnsiString& text) { return QString::fromStdString(text.ToUtf8()); }

QString ApplicationTitle() {
    return Application->Title().IsEmpty() ? QCoreApplication::applicationName() : Q(Application->Title());
}

// The framework separates the lines of a message with a carriage return.
QString Lines(const AnsiString& text) { return Q(text).replace("\r\n", "\n").replace('\r', '\n'); }

// "caption|*.doc;*.dot" becomes "caption (*.doc *.dot)", which Qt reads the masks from; the
// masks are not shown again after a caption that already lists them.
QStringList NameFilters(const TOpenDialog& dialog) {
    QStringList filters;
    for (const TFilterEntry& entry : dialog.FilterEntries()) {
        QStringList masks;
        for (const AnsiString& mask : entry.Masks) masks << (mask == "*.*" ? QString("*") : Q(mask));
        filters << Q(entry.Caption) + " (" + masks.join(' ') + ")";
    }
    return filters;
}

// The folder the dialog opens in: InitialDir, else the folder of FileName, else the current one.
QString StartFolder(const TOpenDialog& dialog) {
    if (!dialog.InitialDir().IsEmpty()) return Q(dialog.InitialDir());
    const fs::path name(dialog.FileName().ToUtf8());
    if (name.has_parent_path()) return QString::fromStdString(name.parent_path().string());
    return QString::fromStdString(fs::current_path().string());
}

void ApplyOptions(QFileDialog& box, const TOpenOptions options) {
    box.setFileMode(options.Contains(ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    box.setOption(QFileDialog::DontResolveSymlinks, options.Contains(ofNoDereferenceLinks));
    box.setOption(QFileDialog::ReadOnly, options.Contains(ofReadOnly));
    box.setSizeGripEnabled(options.Contains(ofEnableSizing));
    if (options.Contains(ofForceShowHidden)) box.setFilter(box.filter() | QDir::Hidden);
}

}  // namespace

void RunMessageBox(const AnsiString& text) {
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), Lines(text), QMessageBox::Ok);
    box.setObjectName("ShowMessage");
    box.exec();
}

std::optional<AnsiString> RunFileDialog(const TOpenDialog& dialog) {
    QFileDialog box(nullptr, dialog.Title().IsEmpty() ? QString("Open") : Q(dialog.Title()), StartFolder(dialog));
    box.setObjectName("TOpenDialog");
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setOption(QFileDialog::HideNameFilterDetails);
    box.setAcceptMode(QFileDialog::AcceptOpen);
    ApplyOptions(box, dialog.Options());
    const QStringList filters = NameFilters(dialog);
    if (!filters.isEmpty()) {
        box.setNameFilters(filters);
        const int index = dialog.FilterIndex() >= 1 && dialog.FilterIndex() <= filters.size() ? dialog.FilterIndex() - 1 : 0;
        box.selectNameFilter(filters[index]);
    }
    const fs::path name(dialog.FileName().ToUtf8());
    if (!name.empty()) box.selectFile(QString::fromStdString(name.filename().string()));
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return std::nullopt;
    return AnsiString::FromUtf8(box.selectedFiles().first().toStdString());
}

void ShowRefusal(const TOpenDialog& dialog, const AnsiString& reason) {
    QMessageBox box(QMessageBox::Warning, dialog.Title().IsEmpty() ? QString("Open") : Q(dialog.Title()),
                    Lines(reason), QMessageBox::Ok);
    box.exec();
}

}  // namespace scribpak::qt
