#include "platform/designintf/qt/design_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/designintf/propedit.h"
#include "platform/vcl/forms.h"
#include "platform/widgetset/qt/detail/qt_controls.h"
#include "platform/widgetset/qt/detail/qt_translations.h"

namespace scribpak::qt {

namespace {

QString Q(const AnsiString& text) { return QString::fromStdString(text.ToUtf8()); }
AnsiString A(const QString& text) { return AnsiString::FromUtf8(text.toStdString()); }

bool Has(std::uint16_t attributes, TPropertyAttribute a) { return (attributes >> a) & 1; }

// The window refuses to close while the form has unsaved changes and the user says so.
class Frame : public QWidget {
public:
    std::function<bool()> MayClose;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (MayClose && !MayClose()) event->ignore();
        else PostInput([] {});  // wakes the window's loop, which ends
    }
};

}  // namespace

class DesignWindow::Impl {
public:
    Impl(TDesignHost& host, const AnsiString& formFile) : host_(host), file_(formFile) {
        frame_.setObjectName("DesignWindow");
        frame_.resize(760, 520);
        frame_.MayClose = [this] { return MayClose(); };
        auto* layout = new QVBoxLayout(&frame_);
        layout->addWidget(Palette());
        auto* split = new QSplitter(&frame_);
        components_ = new QListWidget(split);
        components_->setObjectName("Components");
        inspector_ = new QTableWidget(0, 3, split);
        inspector_->setObjectName("Inspector");
        inspector_->setHorizontalHeaderLabels({DesignText("Property"), DesignText("Value"), ""});
        inspector_->verticalHeader()->hide();
        inspector_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        inspector_->setColumnWidth(0, 150);
        inspector_->setColumnWidth(2, 28);
        split->setStretchFactor(1, 3);
        layout->addWidget(split, 1);
        layout->addLayout(Buttons());
        ListComponents();
        QObject::connect(components_, &QListWidget::currentRowChanged, [this](int row) { Select(row); });
        QObject::connect(inspector_, &QTableWidget::itemChanged, [this](QTableWidgetItem* item) { Typed(item); });
        // Ctrl+Enter on a row with a "…" button presses it, as the keyboard's way to the dialog.
        auto* dialogKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), inspector_);
        dialogKey->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(dialogKey, &QShortcut::activated, [this] {
            const int row = inspector_->currentRow();
            if (row >= 0 && row < static_cast<int>(rows_.size()) && Has(rows_[row].Attributes, paDialog))
                Later([this, name = rows_[row].Name] { RunEdit(name); });
        });
        // Ctrl+S saves, as the Save button does.
        auto* saveKey = new QShortcut(QKeySequence::Save, &frame_);
        QObject::connect(saveKey, &QShortcut::activated, [this] { RequestSave(); });
        components_->setCurrentRow(0);
        UpdateTitle();
    }

    void Run() {
        frame_.show();
        components_->setFocus();
        while (frame_.isVisible()) {
            Application->ProcessMessages();
            if (frame_.isVisible() && Application->MessageCount() == 0) WaitForInput();
        }
    }

    QWidget& Widget() { return frame_; }

private:
    QTabWidget* Palette() {
        auto* pages = new QTabWidget(&frame_);
        pages->setObjectName("Palette");
        pages->setMaximumHeight(80);
        for (const TPalettePage& page : host_.Registry().Palette()) {
            auto* tab = new QWidget;
            auto* row = new QHBoxLayout(tab);
            for (const TClassInfo* cls : page.Classes) {
                auto* button = new QToolButton(tab);
                button->setObjectName(Q(cls->Name()));
                button->setText(Q(cls->Name()));
                button->setIcon(frame_.style()->standardIcon(QStyle::SP_FileIcon));
                button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                if (cls->CanCreate()) {
                    button->setToolTip(DesignText("Adds a %1 to the form").arg(Q(cls->Name())));
                    QObject::connect(button, &QToolButton::clicked,
                                     [this, cls] { Later([this, cls] { Add(*cls); }); });
                } else {
                    button->setEnabled(false);
                    button->setToolTip(
                        DesignText("%1 cannot be added: the package gives no way to make one")
                            .arg(Q(cls->Name())));
                }
                row->addWidget(button);
            }
            row->addStretch();
            pages->addTab(tab, Q(page.Name));
        }
        return pages;
    }

    QHBoxLayout* Buttons() {
        auto* row = new QHBoxLayout;
        status_ = new QLabel(&frame_);
        row->addWidget(status_, 1);
        auto* save = new QPushButton(DesignText("Save"), &frame_);
        save->setObjectName("Save");
        QObject::connect(save, &QPushButton::clicked, [this] { RequestSave(); });
        auto* close = new QPushButton(DesignText("Close"), &frame_);
        QObject::connect(close, &QPushButton::clicked, [this] { frame_.close(); });
        row->addWidget(save);
        row->addWidget(close);
        return row;
    }

    void ListComponents() {
        components_->clear();
        TComponent* root = host_.Root();
        all_ = {root};
        for (int i = 0; i < root->ComponentCount(); ++i) all_.push_back(root->Components(i));
        for (TComponent* c : all_)
            components_->addItem(Q(c->Name().IsEmpty() ? c->ClassName() : c->Name()) + ": " + Q(c->ClassName()));
    }

    void Select(int row) {
        if (row < 0 || row >= static_cast<int>(all_.size())) return;
        host_.Select({all_[row]});
        Refresh();
    }

    // The inspector's rows again, from the editors of the selection.
    void Refresh() {
        filling_ = true;
        rows_ = host_.Properties();
        inspector_->setRowCount(static_cast<int>(rows_.size()));
        for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
            const TPropertyRow& row = rows_[i];
            auto* name = new QTableWidgetItem(Q(row.Name));
            name->setFlags(Qt::ItemIsEnabled);
            inspector_->setItem(i, 0, name);
            auto* value = new QTableWidgetItem(Q(row.Value));
            QWidget* chooser = Has(row.Attributes, paReadOnly) ? nullptr : Chooser(row);
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (!Has(row.Attributes, paReadOnly) && !chooser) flags |= Qt::ItemIsEditable;
            value->setFlags(flags);
            inspector_->setItem(i, 1, value);
            inspector_->removeCellWidget(i, 1);
            if (chooser) inspector_->setCellWidget(i, 1, chooser);
            inspector_->removeCellWidget(i, 2);
            if (Has(row.Attributes, paDialog)) inspector_->setCellWidget(i, 2, DialogButton(row.Name));
        }
        filling_ = false;
        UpdateTitle();
    }

    QToolButton* DialogButton(const AnsiString& property) {
        auto* button = new QToolButton;
        button->setText(QString::fromUtf8("…"));
        button->setObjectName(Q(property) + ".Edit");
        QObject::connect(button, &QToolButton::clicked, [this, property] { Later([this, property] { RunEdit(property); }); });
        return button;
    }

    // What a value is chosen with instead of typed: the editor's list of values (True/False,
    // an enumeration's names, the form's datasets for a dataset property), or a set's members
    // to tick; nullptr for a value that is typed.
    QWidget* Chooser(const TPropertyRow& row) {
        std::unique_ptr<TPropertyEditor> editor;
        try {
            editor = host_.Editor(row.Name);
        } catch (const std::exception&) {
            return nullptr;
        }
        const TTypeInfo& type = editor->GetPropType();
        if (Has(row.Attributes, paValueList)) {
            auto* list = new QComboBox;
            list->setObjectName(Q(row.Name) + ".Values");
            if (type.Kind() == tkClass) list->addItem("");  // no component
            editor->GetValues([&](const AnsiString& v) { list->addItem(Q(v)); });
            list->setCurrentIndex(list->findText(Q(row.Value)));
            QObject::connect(list, &QComboBox::activated, [this, list, name = row.Name] {
                Later([this, name, text = A(list->currentText())] { Store(name, text); });
            });
            return list;
        }
        if (type.Kind() != tkSet || !type.ElementType()) return nullptr;
        auto* members = new QToolButton;
        members->setObjectName(Q(row.Name) + ".Members");
        members->setText(Q(row.Value));
        members->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(members);
        const QStringList chosen =
            Q(row.Value).remove('[').remove(']').split(',', Qt::SkipEmptyParts);
        for (const AnsiString& name : type.ElementType()->EnumNames()) {
            QAction* member = menu->addAction(Q(name));
            member->setCheckable(true);
            member->setChecked(chosen.contains(Q(name)));
        }
        members->setMenu(menu);
        QObject::connect(menu, &QMenu::triggered, [this, menu, name = row.Name] {
            QStringList set;
            for (QAction* member : menu->actions())
                if (member->isChecked()) set << member->text();
            Later([this, name, text = A("[" + set.join(',') + "]")] { Store(name, text); });
        });
        return members;
    }

    void Add(const TClassInfo& cls) {
        TComponent* added = nullptr;
        if (!Try([&] { added = &host_.AddComponent(cls); })) return;
        ListComponents();
        const auto at = std::find(all_.begin(), all_.end(), added);
        components_->setCurrentRow(static_cast<int>(at - all_.begin()));
        status_->setText(DesignText("Added %1").arg(Q(added->Name())));
    }

    // Stores a value through its editor; a refused one is shown, and the status line says why.
    void Store(const AnsiString& property, const AnsiString& text) {
        if (Try([&] { host_.SetValue(property, text); })) status_->clear();
        Refresh();
    }

    void RunEdit(const AnsiString& property) {
        Try([&] { host_.Edit(property); });
        Refresh();
    }

    void Typed(QTableWidgetItem* item) {
        if (filling_ || item->column() != 1) return;
        Later([this, property = rows_.at(item->row()).Name, text = A(item->text())] {
            Store(property, text);
        });
    }

    // What the user asked for runs from the application's message queue, as the forms' input
    // does, so that the editors' dialogs and forms run their modal loops outside Qt's handlers.
    static void Later(std::function<void()> action) { PostInput(std::move(action)); }

    // Saves once what was typed is stored. A value typed before Save or Ctrl+S that is refused
    // stops the save: the form file would lack it, and the status line says so instead.
    void RequestSave() {
        if (QWidget* typing = QApplication::focusWidget();
            typing && inspector_->isAncestorOf(typing))
            inspector_->setFocus();  // the open cell editor hands in its text (Typed)
        Later([this, refusals = refusals_] {
            if (refusals != refusals_) {
                status_->setText(DesignText("Not saved: a value was refused"));
                return;
            }
            Save();
        });
    }

    void Save() {
        if (Try([&] { host_.SaveFormFile(file_); }))
            status_->setText(DesignText("Saved %1").arg(Q(file_)));
        UpdateTitle();
    }

    bool MayClose() {
        if (!host_.IsModified()) return true;
        const auto answer = QMessageBox::question(
            &frame_, frame_.windowTitle(), DesignText("Save the changes to %1?").arg(Q(file_)),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        if (answer == QMessageBox::Save) return Try([&] { host_.SaveFormFile(file_); });
        return answer == QMessageBox::Discard;
    }

    // Runs action; an error is shown in a box and gives false.
    bool Try(const std::function<void()>& action) {
        try {
            action();
            return true;
        } catch (const std::exception& e) {
            ++refusals_;
            status_->setText(QString::fromStdString(e.what()));
            QMessageBox::warning(&frame_, frame_.windowTitle(), QString::fromStdString(e.what()));
            return false;
        }
    }

    void UpdateTitle() {
        frame_.setWindowTitle(DesignText("scribix design - %1").arg(Q(file_)) +
                              (host_.IsModified() ? " *" : ""));
    }

    TDesignHost& host_;
    AnsiString file_;
    Frame frame_;
    QListWidget* components_ = nullptr;
    QTableWidget* inspector_ = nullptr;
    QLabel* status_ = nullptr;
    std::vector<TComponent*> all_;
    std::vector<TPropertyRow> rows_;
    bool filling_ = false;
    int refusals_ = 0;  // values and actions refused so far
};

DesignWindow::DesignWindow(TDesignHost& host, const AnsiString& formFile)
    : impl_(std::make_unique<Impl>(host, formFile)) {}

DesignWindow::~DesignWindow() = default;

void DesignWindow::Run() { impl_->Run(); }

QWidget& DesignWindow::Widget() const { return impl_->Widget(); }

}  // namespace scribpak::qt
