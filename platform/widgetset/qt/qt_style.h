// The design's colours, fonts and bitmaps as Qt draws them.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>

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

}  // namespace scribpak::qt
