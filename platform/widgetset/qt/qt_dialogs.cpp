#include "platform/widgetset/qt/detail/qt_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <algorithm>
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

// A mask as Qt's file list is given it: "*.*" is every name, and a three-letter extension also
// takes longer ones ("*.doc" becomes "*.doc*"); FileMasks then narrows the list to MatchesMask.
QString WidenedMask(const AnsiString& mask) {
    if (mask == "*.*") return "*";
    const std::string_view text = mask.bytes();
    const std::size_t dot = text.rfind('.');
    const bool shortExtension = dot != std::string_view::npos && text.size() - dot - 1 == 3 &&
                                text.substr(dot + 1).find_first_of("*?[") == std::string_view::npos;
    return Q(mask) + (shortExtension ? "*" : "");
}

// "caption|*.doc;*.dot" becomes "caption (*.doc* *.dot*)", which Qt reads the masks from; the
// masks are not shown again after a caption that already lists them.
QStringList NameFilters(const std::vector<TFilterEntry>& entries) {
    QStringList filters;
    for (const TFilterEntry& entry : entries) {
        QStringList masks;
        for (const AnsiString& mask : entry.Masks) masks << WidenedMask(mask);
        filters << Q(entry.Caption) + " (" + masks.join(' ') + ")";
    }
    return filters;
}

// The dialog's list of files as the filter's masks take them (MatchesMask); folders are always
// listed.
class FileMasks : public QSortFilterProxyModel {
public:
    void Use(std::vector<AnsiString> masks) {
        masks_ = std::move(masks);
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files || masks_.empty()) return true;
        const QModelIndex index = files->index(row, 0, parent);
        if (files->isDir(index)) return true;
        const AnsiString name = AnsiString::FromUtf8(files->fileName(index).toStdString());
        return std::any_of(masks_.begin(), masks_.end(),
                           [&](const AnsiString& mask) { return MatchesMask(name, mask); });
    }

private:
    std::vector<AnsiString> masks_;
};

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
    QFileDialog box(nullptr, dialog.Title().IsEmpty() ? QFileDialog::tr("Open") : Q(dialog.Title()),
                    StartFolder(dialog));
    box.setObjectName("TOpenDialog");
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setOption(QFileDialog::HideNameFilterDetails);
    box.setAcceptMode(QFileDialog::AcceptOpen);
    ApplyOptions(box, dialog.Options());
    const std::vector<TFilterEntry> entries = dialog.FilterEntries();
    const QStringList filters = NameFilters(entries);
    if (!filters.isEmpty()) {
        auto* masks = new FileMasks;  // the box's, which deletes it
        masks->setParent(&box);
        box.setProxyModel(masks);
        box.setNameFilters(filters);
        const int index = dialog.FilterIndex() >= 1 && dialog.FilterIndex() <= filters.size() ? dialog.FilterIndex() - 1 : 0;
        box.selectNameFilter(filters[index]);
        masks->Use(entries[index].Masks);
        // The file types list holds the filters in their order, whether chosen by the user or
        // by selectNameFilter.
        if (auto* types = box.findChild<QComboBox*>("fileTypeCombo"))
            QObject::connect(types, &QComboBox::currentIndexChanged, masks,
                             [&entries, masks](int at) {
                                 if (at >= 0 && at < static_cast<int>(entries.size()))
                                     masks->Use(entries[at].Masks);
                             });
    }
    const fs::path name(dialog.FileName().ToUtf8());
    if (!name.empty()) box.selectFile(QString::fromStdString(name.filename().string()));
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return std::nullopt;
    return AnsiString::FromUtf8(box.selectedFiles().first().toStdString());
}

void ShowRefusal(const TOpenDialog& dialog, const AnsiString& reason) {
    QMessageBox box(QMessageBox::Warning,
                    dialog.Title().IsEmpty() ? QFileDialog::tr("Open") : Q(dialog.Title()),
                    Lines(reason), QMessageBox::Ok);
    box.exec();
}

}  // namespace scribpak::qt
