#include "platform/widgetset/qt/detail/qt_forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "platform/rtl/tracked.h"
#include "platform/vcl/stdctrls.h"
#include "platform/widgetset/qt/detail/qt_stdctrls.h"
#include "platform/widgetset/qt/detail/qt_style.h"

namespace scribpak::qt {

namespace {

void CollectControls(const TWinControl& parent, std::vector<const TControl*>& out) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        const TControl* c = parent.Controls(i);
        out.push_back(c);
        if (auto container = dynamic_cast<const TWinControl*>(c)) CollectControls(*container, out);
    }
}

// The classic frame of a fixed window: its border and its caption, as TForm counts them.
constexpr int kBorder = 3, kCaption = 19;

// A fixed frame with a caption and no close box draws itself (see the header).
bool DrawsOwnFrame(const TForm& form) {
    const TFormBorderStyle style = form.BorderStyle();
    return (style == bsDialog || style == bsSingle) && !form.HasCloseBox();
}

// What the frame asks of the window manager: the caption and only the buttons the design has.
// There is no context-help button, as no help is offered.
Qt::WindowFlags FrameFlags(const TForm& form) {
    const TBorderIcons icons = form.BorderIcons();
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (DrawsOwnFrame(form))
        return (form.BorderStyle() == bsDialog ? Qt::Dialog : Qt::Window) | Qt::FramelessWindowHint;
    switch (form.BorderStyle()) {
        case bsNone: return Qt::Window | Qt::FramelessWindowHint;
        case bsDialog:
            flags |= Qt::Dialog;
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
    if (DrawsOwnFrame(form)) {
        client_ = new QWidget(this);
        client_->setAutoFillBackground(true);
    }
    if (form.Modal()) setWindowModality(Qt::ApplicationModal);
    ApplyFrame();
    move(form.Left(), form.Top());
}

void FormWindow::ApplyFrame() {
    QSize client(form_.ClientWidth(), form_.ClientHeight());
    if (OwnFrame()) {
        client_->setGeometry(kBorder, kBorder + kCaption, client.width(), client.height());
        client += QSize(2 * kBorder, 2 * kBorder + kCaption);
    }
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
        if (entry.second->Widget().parentWidget() == client_) top.push_back(entry.second);
    views_.clear();
    for (ControlView* view : top) delete view;
    shape_ = shape;
    AddViews(form_, client_);
}

void FormWindow::AddViews(const TWinControl& parent, QWidget* widget) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        const TControl* c = parent.Controls(i);
        ControlView* view = MakeControlView(*c, widget);
        views_.emplace_back(c, view);
        if (auto container = dynamic_cast<const TWinControl*>(c)) AddViews(*container, &view->Widget());
    }
}

// The classic dialog frame: two bevel rings and a face-coloured one, then the caption bar with
// the caption at its left, as the form's size counts them.
void FormWindow::paintEvent(QPaintEvent* event) {
    if (!OwnFrame()) return QWidget::paintEvent(event);
    QPainter p(this);
    QRectF caption;
    {
        DevicePixels device(p, *this);
        QRect r = device.Rect();
        const int line = device.Line();
        DrawFrameRing(p, r, ToQColor(cl3DLight), ToQColor(cl3DDkShadow), line);
        DrawFrameRing(p, r, ToQColor(clBtnHighlight), ToQColor(clBtnShadow), line);
        r = device.Rect().adjusted(device.At(kBorder), device.At(kBorder), -device.At(kBorder), 0);
        const QRect bar(r.left(), r.top(), r.width(),
                        device.At(kBorder + kCaption) - line - r.top());
        p.fillRect(bar, ToQColor(clActiveCaption));
        caption = device.Logical(bar);
    }
    QFont font = this->font();
    font.setBold(true);
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(ToQColor(clCaptionText));
    p.drawText(caption.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               windowTitle());
}

// A press on the caption moves the window, through the window system, as its title bar would.
void FormWindow::mousePressEvent(QMouseEvent* event) {
    const bool onCaption =
        event->position().y() < kBorder + kCaption && event->button() == Qt::LeftButton;
    if (OwnFrame() && onCaption && windowHandle() && windowHandle()->startSystemMove()) return;
    QWidget::mousePressEvent(event);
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
