// The design's colours, fonts and bitmaps as Qt draws them.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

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

// One bevel ring of a rectangle, one pixel wide: the top and left sides in top, the bottom and
// right ones in bottom (which also takes the top-right and bottom-left corners), as the
// framework draws it; r then shrinks by the ring.
void DrawFrameRing(QPainter& p, QRect& r, const QColor& top, const QColor& bottom);

}  // namespace scribpak::qt
