// The design's colours, fonts and bitmaps as Qt draws them.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cmath>

#include "platform/vcl/graphics.h"

namespace scribpak::qt {

// An RGB colour as it is; a system colour (clBtnFace, clInfoBk, ...) as the standard Windows
// scheme gives it, so that a form looks as it was designed on any desktop theme.
QColor ToQColor(TColor color);

// The font by its name, pixel height and style. A name this machine does not have ('MS Sans
// Serif', '宋体') is matched by fontconfig, which also supplies the Chinese glyphs from an
// installed CJK font.
QFont ToQFont(const TFont& font);

// The bitmap as an image, with every pixel of its transparent colour (the bottom-left one's)
// made transparent; a null image for an empty bitmap.
QImage ToTransparentImage(const TBitmap& bitmap);

// Painting in device pixels while it lives: the painter's scale to the screen (1.5 at 144 dpi,
// 2 at 192) is undone, so that frame lines fall on whole device pixels at every scale instead of
// being split between two pixels or lost at the widget's edge.
class DevicePixels {
public:
    DevicePixels(QPainter& p, const QWidget& widget);
    ~DevicePixels() { p_.restore(); }
    DevicePixels(const DevicePixels&) = delete;
    DevicePixels& operator=(const DevicePixels&) = delete;

    qreal Scale() const { return scale_; }
    // The widget, in device pixels.
    QRect Rect() const { return rect_; }
    // The width of a one-pixel line of the design: a whole number of device pixels, at least 1.
    int Line() const { return line_; }
    // A position of the design (device-independent pixels), in device pixels.
    int At(int position) const { return static_cast<int>(std::lround(position * scale_)); }
    // A rectangle in device pixels, in the widget's own (device-independent) coordinates.
    QRectF Logical(const QRect& device) const;

private:
    QPainter& p_;
    qreal scale_;
    QRect rect_;
    int line_;
};

// One bevel ring of a rectangle (in device pixels), line pixels wide: the top and left sides in
// top, the bottom and right ones in bottom (which also takes the top-right and bottom-left
// corners), as the framework draws it; r then shrinks by the ring.
void DrawFrameRing(QPainter& p, QRect& r, const QColor& top, const QColor& bottom, int line);

}  // namespace scribpak::qt
