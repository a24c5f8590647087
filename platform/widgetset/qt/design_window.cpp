#include "platform/widgetset/qt/design_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/designintf/propedit.h"
#include "platform/vcl/forms.h"
#include "platform/widgetset/qt/qt_controls.h"
#include "platform/widgetset/qt/qt_translations.h"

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
                button->setText(Q(cls->Name()));
                button->setIcon(frame_.style()->standardIcon(QStyle::SP_FileIcon));
                button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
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
        QObject::connect(save, &QPushButton::clicked, [this] { Later([this] { Save(); }); });
        auto* close = new QPushButton(DesignText("Close"), &frame_);
        QObject::connect(close, &QPushButton::clicked, [this] { frame_.close(); });
        row->addWidget(save);
        row->addWidget(close);
        return row;
    }

    void ListComponents() {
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
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (!Has(row.Attributes, paReadOnly)) flags |= Qt::ItemIsEditable;
            value->setFlags(flags);
            inspector_->setItem(i, 1, value);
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

    void RunEdit(const AnsiString& property) {
        Try([&] { host_.Edit(property); });
        Refresh();
    }

    void Typed(QTableWidgetItem* item) {
        if (filling_ || item->column() != 1) return;
        Later([this, property = rows_.at(item->row()).Name, text = A(item->text())] {
            Try([&] { host_.SetValue(property, text); });
            Refresh();
        });
    }

    // What the user asked for runs from the application's message queue, as the forms' input
    // does, so that the editors' dialogs and forms run their modal loops outside Qt's handlers.
    static void Later(std::function<void()> action) { PostInput(std::move(action)); }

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
};

DesignWindow::DesignWindow(TDesignHost& host, const AnsiString& formFile)
    : impl_(std::make_unique<Impl>(host, formFile)) {}

DesignWindow::~DesignWindow() = default;

void DesignWindow::Run() { impl_->Run(); }

QWidget& DesignWindow::Widget() const { return impl_->Widget(); }

}  // namespace scribpak::qt
