// The label and the push button.
#include "platform/widgetset/qt/detail/qt_stdctrls.h"

#include <QPainter>

#include "platform/widgetset/qt/detail/qt_style.h"

namespace scribpak::qt {

namespace {

// The caption at the top left, in the label's font, over the label's colour.
class LabelView : public QWidget, public ControlView {
public:
    explicit LabelView(QWidget* parent) : QWidget(parent), ControlView(static_cast<QWidget&>(*this)) {}

    void Sync(TControl& control) override {
        caption_ = QString::fromStdString(control.Caption().ToUtf8());
        setFont(ToQFont(*control.Font()));
        textColor_ = ToQColor(control.Enabled() ? control.Font()->Color() : clGrayText);
        color_ = ToQColor(control.Color());
        ControlView::Sync(control);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), color_);
        p.setFont(font());
        p.setPen(textColor_);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic, caption_);
    }

private:
    QString caption_;
    QColor textColor_;
    QColor color_;
};

}  // namespace

ButtonView::ButtonView(QWidget* parent) : QPushButton(parent), ControlView(static_cast<QWidget&>(*this)) {
    // Enter is the form's to handle (the focused or the default button), not the button's.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (control_.IsAlive()) PostClick(*control_);
    });
}

void ButtonView::Sync(TControl& control) {
    control_ = &control;
    setText(QString::fromStdString(control.Caption().ToUtf8()));
    setFont(ToQFont(*control.Font()));
    ControlView::Sync(control);
}

void PostClick(TControl& control) {
    PostInput([c = Tracked<TControl>(&control)] {
        if (c.IsAlive() && c->Showing() && c->Enabled()) c->Click();
    });
}

void RegisterStdCtrlsViews() {
    RegisterControlView(TLabel::ClassInfo(), [](QWidget* parent) -> ControlView* { return new LabelView(parent); });
    RegisterControlView(TButton::ClassInfo(), [](QWidget* parent) -> ControlView* { return new ButtonView(parent); });
}

}  // namespace scribpak::qt
