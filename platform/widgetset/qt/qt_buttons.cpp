// The bitmap button: the push button's frame with the glyph left of the caption, the two
// centred together 4 pixels apart as the framework lays them out. The glyph's first image is
// drawn while the button is enabled, its second (when it has one) while it is disabled; the
// bitmap's transparent colour shows the button's face.
#include <QStyleOptionButton>
#include <QStylePainter>

#include "platform/vcl/buttons.h"
#include "platform/widgetset/qt/detail/qt_stdctrls.h"
#include "platform/widgetset/qt/detail/qt_style.h"

namespace scribpak::qt {

namespace {

constexpr int kSpacing = 4;

class BitBtnView : public ButtonView {
public:
    explicit BitBtnView(QWidget* parent) : ButtonView(parent) {}

    void Sync(TControl& control) override {
        auto& button = static_cast<TBitBtn&>(control);
        const QImage glyph = ToTransparentImage(*button.Glyph());
        const int count = button.NumGlyphs(), width = glyph.isNull() ? 0 : glyph.width() / count;
        normal_ = glyph.isNull() ? QImage() : glyph.copy(0, 0, width, glyph.height());
        disabled_ = count >= 2 ? glyph.copy(width, 0, width, glyph.height()) : normal_;
        ButtonView::Sync(control);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        option.icon = QIcon();
        p.drawControl(QStyle::CE_PushButtonBevel, option);

        const QImage& glyph = isEnabled() ? normal_ : disabled_;
        const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
        const int gap = glyph.isNull() || text().isEmpty() ? 0 : kSpacing;
        const int total = glyph.width() + gap + textSize.width();
        const int shift = isDown() ? 1 : 0;
        int x = (width() - total) / 2 + shift;
        if (!glyph.isNull()) p.drawImage(x, (height() - glyph.height()) / 2 + shift, glyph);
        x += glyph.width() + gap;
        const QRect textRect(x, (height() - textSize.height()) / 2 + shift, textSize.width(), textSize.height());
        p.drawItemText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), text(),
                       QPalette::ButtonText);
    }

private:
    QImage normal_, disabled_;
};

}  // namespace

void RegisterButtonsViews() {
    RegisterControlView(TBitBtn::ClassInfo(), [](QWidget* parent) -> ControlView* { return new BitBtnView(parent); });
}

}  // namespace scribpak::qt
