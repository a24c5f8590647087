#include "platform/widgetset/qt/qt_forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

#include "platform/rtl/tracked.h"
#include "platform/vcl/stdctrls.h"
#include "platform/widgetset/qt/qt_stdctrls.h"
#include "platform/widgetset/qt/qt_style.h"

namespace scribpak::qt {

namespace {

void CollectControls(const TWinControl& parent, std::vector<const TControl*>& out) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        const TControl* c = parent.Controls(i);
        out.push_back(c);
        if (auto container = dynamic_cast<const TWinControl*>(c)) CollectControls(*container, out);
    }
}

Qt::WindowFlags FrameFlags(const TForm& form) {
    const TBorderIcons icons = form.BorderIcons();
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    switch (form.BorderStyle()) {
        case bsNone: return Qt::Window | Qt::FramelessWindowHint;
        case bsDialog:
            flags |= Qt::Dialog;
            if (icons.Contains(biHelp)) flags |= Qt::WindowContextHelpButtonHint;
            break;
        case bsToolWindow:
        case bsSizeToolWin: flags |= Qt::Tool; break;
        case bsSingle:
        case bsSizeable:
            flags |= Qt::Window;
            if (icons.Contains(biSystemMenu) && icons.Contains(biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
            if (icons.Contains(biSystemMenu) && icons.Contains(biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
            break;
    }
    if (icons.Contains(biSystemMenu)) flags |= Qt::WindowSystemMenuHint;
    if (form.HasCloseBox()) flags |= Qt::WindowCloseButtonHint;
    return flags;
}

bool Resizable(const TForm& form) { return form.BorderStyle() == bsSizeable || form.BorderStyle() == bsSizeToolWin; }

// The buttons of the form that can be pressed now (shown and enabled), in the form's order.
std::vector<TButton*> PressableButtons(const TForm& form) {
    std::vector<TButton*> buttons;
    for (const TControl* c : ControlsOf(form)) {
        auto button = dynamic_cast<TButton*>(const_cast<TControl*>(c));
        if (button && button->Showing() && button->Enabled()) buttons.push_back(button);
    }
    return buttons;
}

TButton* DefaultButton(const TForm& form) {
    for (TButton* b : PressableButtons(form))
        if (b->Default()) return b;
    return nullptr;
}

// What Escape presses: the form's cancel button, else its only button (the progress window's
// 取消, the about box's 确定), as the terminal's Esc does.
TButton* EscapeButton(const TForm& form) {
    const std::vector<TButton*> buttons = PressableButtons(form);
    for (TButton* b : buttons)
        if (b->Cancel()) return b;
    return buttons.size() == 1 ? buttons.front() : nullptr;
}

}  // namespace

std::vector<const TControl*> ControlsOf(const TWinControl& parent) {
    std::vector<const TControl*> controls;
    CollectControls(parent, controls);
    return controls;
}

FormWindow::FormWindow(TForm& form) : QWidget(nullptr, FrameFlags(form)), form_(form) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    if (form.Modal()) setWindowModality(Qt::ApplicationModal);
    ApplyFrame();
    move(form.Left(), form.Top());
}

void FormWindow::ApplyFrame() {
    const QSize client(form_.ClientWidth(), form_.ClientHeight());
    if (Resizable(form_)) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(client);
    } else if (size() != client || minimumSize() != client) {
        setFixedSize(client);
    }
}

void FormWindow::Sync() {
    setWindowTitle(QString::fromStdString(form_.Caption().ToUtf8()));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ToQColor(form_.Color()));
    setPalette(colours);
    ApplyFrame();
    std::vector<const TControl*> shape = ControlsOf(form_);
    if (shape != shape_) Rebuild(shape);
    for (auto& [control, view] : views_) view->Sync(const_cast<TControl&>(*control));
    update();
}

void FormWindow::Rebuild(const std::vector<const TControl*>& shape) {
    // The old controls may be gone: the views of the form's own controls are deleted, and with
    // them the views inside them, without looking at any control.
    std::vector<ControlView*> top;
    for (auto& entry : views_)
        if (entry.second->Widget().parentWidget() == this) top.push_back(entry.second);
    views_.clear();
    for (ControlView* view : top) delete view;
    shape_ = shape;
    AddViews(form_, this);
}

void FormWindow::AddViews(const TWinControl& parent, QWidget* widget) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        const TControl* c = parent.Controls(i);
        ControlView* view = MakeControlView(*c, widget);
        views_.emplace_back(c, view);
        if (auto container = dynamic_cast<const TWinControl*>(c)) AddViews(*container, &view->Widget());
    }
}

void FormWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!form_.HasCloseBox()) return;
    PostInput([form = Tracked<TForm>(&form_)] {
        if (form.IsAlive()) form->Close();
    });
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    TButton* button = nullptr;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (auto& [control, view] : views_)
            if (&view->Widget() == QApplication::focusWidget()) button = dynamic_cast<TButton*>(const_cast<TControl*>(control));
        if (!button) button = DefaultButton(form_);
    } else if (event->key() == Qt::Key_Escape) {
        button = EscapeButton(form_);
    }
    if (!button) return QWidget::keyPressEvent(event);
    PostClick(*button);
}

}  // namespace scribpak::qt
