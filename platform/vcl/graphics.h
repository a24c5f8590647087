// Colours, fonts and bitmaps: the design data that controls paint with.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/classes.h"
#include "platform/rtl/typinfo.h"

namespace scribpak {

// A colour: 0x00BBGGRR for an RGB value, or a system colour (0x80000000 + the system colour
// index) that the widgetset resolves.
enum TColor : std::int32_t {
    clScrollBar = std::int32_t(0x80000000),
    clBackground = std::int32_t(0x80000001),
    clActiveCaption = std::int32_t(0x80000002),
    clInactiveCaption = std::int32_t(0x80000003),
    clMenu = std::int32_t(0x80000004),
    clWindow = std::int32_t(0x80000005),
    clWindowFrame = std::int32_t(0x80000006),
    clMenuText = std::int32_t(0x80000007),
    clWindowText = std::int32_t(0x80000008),
    clCaptionText = std::int32_t(0x80000009),
    clActiveBorder = std::int32_t(0x8000000A),
    clInactiveBorder = std::int32_t(0x8000000B),
    clAppWorkSpace = std::int32_t(0x8000000C),
    clHighlight = std::int32_t(0x8000000D),
    clHighlightText = std::int32_t(0x8000000E),
    clBtnFace = std::int32_t(0x8000000F),
    clBtnShadow = std::int32_t(0x80000010),
    clGrayText = std::int32_t(0x80000011),
    clBtnText = std::int32_t(0x80000012),
    clInactiveCaptionText = std::int32_t(0x80000013),
    clBtnHighlight = std::int32_t(0x80000014),
    cl3DDkShadow = std::int32_t(0x80000015),
    cl3DLight = std::int32_t(0x80000016),
    clInfoText = std::int32_t(0x80000017),
    clInfoBk = std::int32_t(0x80000018),

    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clWhite = 0xFFFFFF,
    clNone = 0x1FFFFFFF,
    clDefault = 0x20000000,
};
template <> const TTypeInfo& TypeInfo<TColor>();

// An RGB colour from its parts.
constexpr TColor RGBColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
template <> const TTypeInfo& TypeInfo<TFontStyle>();

using TFontCharset = std::uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset GB2312_CHARSET = 134;
const TTypeInfo& FontCharsetType();  // integers with the charset identifiers

// A font: Height in pixels (negative: the height of the characters, as designers store it) and
// Size in points, linked through PixelsPerInch (96). OnChange runs after every change.
class TFont : public TPersistent {
public:
    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    static constexpr int PixelsPerInch = 96;

    const AnsiString& Name() const { return name_; }
    void setName(const AnsiString& v);
    int Height() const { return height_; }
    void setHeight(int v);
    int Size() const;
    void setSize(int points);
    TFontStyles Style() const { return style_; }
    void setStyle(TFontStyles v);
    TFontCharset Charset() const { return charset_; }
    void setCharset(TFontCharset v);
    TColor Color() const { return color_; }
    void setColor(TColor v);

    void Assign(const TPersistent* source) override;
    friend bool operator==(const TFont& a, const TFont& b);

    std::function<void()> OnChange;

private:
    void Changed();

    AnsiString name_ = "MS Sans Serif";
    int height_ = -11;
    TFontStyles style_;
    TFontCharset charset_ = DEFAULT_CHARSET;
    TColor color_ = clWindowText;
};

enum TPixelFormat { pf1bit, pf4bit, pf8bit, pf24bit };

// A device-independent bitmap: size, pixel format and, for 1, 4 and 8 bits per pixel, a palette
// of RGB colours that the pixels index. Reads and writes the BMP file format (uncompressed,
// bottom-up or top-down). Pixels are addressed from the top-left corner.
class TBitmap : public TPersistent {
public:
    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    // The largest width or height accepted, so that a damaged file cannot ask for gigabytes.
    static constexpr int MaxSide = 8192;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    TPixelFormat PixelFormat() const { return format_; }
    // A new picture of that size and format, every pixel palette entry 0 (or black); a
    // palettised format gets a default palette (black and white;
    // the 16 standard colours clBlack..clWhite; a grey ramp). EInvalidOperation for a bad side.
    void SetSize(int width, int height, TPixelFormat format);

    // Palette of a palettised format (2, 16 or 256 entries; RGB colours). Setting one is
    // EInvalidOperation for a 24-bit picture or an index outside the palette.
    const std::vector<TColor>& Palette() const { return palette_; }
    void setPaletteEntry(int index, TColor color);

    // The colour of a pixel; EInvalidOperation outside the picture. Writing a colour into a
    // palettised picture picks the nearest palette entry.
    TColor Pixel(int x, int y) const;
    void setPixel(int x, int y, TColor color);
    int PixelIndex(int x, int y) const;  // palettised formats: the palette index
    void setPixelIndex(int x, int y, int index);

    // The colour drawn as transparent: the bottom-left pixel (clNone for an empty picture).
    TColor TransparentColor() const;

    // BMP file bytes. Loading raises EInvalidGraphic with what is wrong on malformed, truncated,
    // compressed or oversized data and leaves the picture unchanged.
    TBytes SaveToBytes() const;
    void LoadFromBytes(const TBytes& bytes);
    void LoadFromFile(const AnsiString& fileName);
    void SaveToFile(const AnsiString& fileName) const;

    // Published "Data": the BMP bytes, as a form file stores a picture.
    TBytes Data() const { return Empty() ? TBytes{} : SaveToBytes(); }
    void setData(const TBytes& bytes);

    void Assign(const TPersistent* source) override;

    std::function<void()> OnChange;

private:
    int Index(int x, int y) const;
    int Nearest(TColor color) const;
    void Changed();

    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = pf24bit;
    std::vector<TColor> palette_;
    std::vector<std::uint32_t> pixels_;  // palette indices, or RGB colours for pf24bit
};

// Bitmap data that cannot be read.
class EInvalidGraphic : public ExceptionOf<EInvalidGraphic> {
public:
    using ExceptionOf::ExceptionOf;
};

}  // namespace scribpak
