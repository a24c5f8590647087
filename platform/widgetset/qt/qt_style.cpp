#include "platform/widgetset/qt/detail/qt_style.h"

#include <array>

namespace scribpak::qt {

namespace {

QColor FromRgb(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The standard Windows colour scheme, by system colour index (0x00BBGGRR).
constexpr std::array<std::uint32_t, 25> kSystemColours{
    0xC8C8C8,  // clScrollBar
    0x000000,  // clBackground
    0xD1B499,  // clActiveCaption
    0xDBCDBF,  // clInactiveCaption
    0xF0F0F0,  // clMenu
    0xFFFFFF,  // clWindow
    0x646464,  // clWindowFrame
    0x000000,  // clMenuText
    0x000000,  // clWindowText
    0x000000,  // clCaptionText
    0xB4B4B4,  // clActiveBorder
    0xFCF7F4,  // clInactiveBorder
    0xABABAB,  // clAppWorkSpace
    0xD77800,  // clHighlight
    0xFFFFFF,  // clHighlightText
    0xF0F0F0,  // clBtnFace
    0xA0A0A0,  // clBtnShadow
    0x6D6D6D,  // clGrayText
    0x000000,  // clBtnText
    0x000000,  // clInactiveCaptionText
    0xFFFFFF,  // clBtnHighlight
    0x696969,  // cl3DDkShadow
    0xE3E3E3,  // cl3DLight
    0x000000,  // clInfoText
    0xE1FFFF,  // clInfoBk
};

}  // namespace

QColor ToQColor(TColor color) {
    const auto value = static_cast<std::uint32_t>(color);
    if (value & 0x80000000u) {
        const std::uint32_t index = value & 0xFF;
        return index < kSystemColours.size() ? FromRgb(kSystemColours[index]) : QColor(Qt::black);
    }
    if (color == clNone) return QColor(Qt::transparent);
    if (color == clDefault) return FromRgb(kSystemColours[clWindow & 0xFF]);
    return FromRgb(value);
}

QFont ToQFont(const TFont& font) {
    QFont f(QString::fromStdString(font.Name().ToUtf8()));
    f.setStyleHint(QFont::SansSerif);
    // A negative height is the characters' height, a positive one the cell's (with its
    // internal leading, about a fifth of it).
    const int height = font.Height();
    f.setPixelSize(std::max(1, height < 0 ? -height : height * 4 / 5));
    f.setBold(font.Style().Contains(fsBold));
    f.setItalic(font.Style().Contains(fsItalic));
    f.setUnderline(font.Style().Contains(fsUnderline));
    f.setStrikeOut(font.Style().Contains(fsStrikeOut));
    return f;
}

QImage ToTransparentImage(const TBitmap& bitmap) {
    if (bitmap.Empty()) return {};
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
    const TColor transparent = bitmap.TransparentColor();
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor pixel = bitmap.Pixel(x, y);
            image.setPixelColor(x, y, pixel == transparent ? QColor(Qt::transparent) : ToQColor(pixel));
        }
    return image;
}

DevicePixels::DevicePixels(QPainter& p, const QWidget& widget)
    : p_(p), scale_(widget.devicePixelRatioF()) {
    p_.save();
    p_.scale(1 / scale_, 1 / scale_);
    rect_ = QRect(0, 0, At(widget.width()), At(widget.height()));
    line_ = std::max(1, static_cast<int>(scale_));
}

QRectF DevicePixels::Logical(const QRect& device) const {
    return QRectF(device.x() / scale_, device.y() / scale_, device.width() / scale_,
                  device.height() / scale_);
}

void DrawFrameRing(QPainter& p, QRect& r, const QColor& top, const QColor& bottom, int line) {
    const int l = r.left(), t = r.top(), w = r.width(), h = r.height();
    p.fillRect(QRect(l, t, w - line, line), top);
    p.fillRect(QRect(l, t, line, h - line), top);
    p.fillRect(QRect(l + w - line, t, line, h), bottom);
    p.fillRect(QRect(l, t + h - line, w, line), bottom);
    r.adjust(line, line, -line, -line);
}

}  // namespace scribpak::qt
