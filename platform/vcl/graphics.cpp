#include "platform/vcl/graphics.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

namespace scribpak {

template <>
const TTypeInfo& TypeInfo<TColor>() {
    static const TTypeInfo t = TTypeInfo::Integer(
        "TColor", {{"clScrollBar", clScrollBar},
                   {"clBackground", clBackground},
                   {"clActiveCaption", clActiveCaption},
                   {"clInactiveCaption", clInactiveCaption},
                   {"clMenu", clMenu},
                   {"clWindow", clWindow},
                   {"clWindowFrame", clWindowFrame},
                   {"clMenuText", clMenuText},
                   {"clWindowText", clWindowText},
                   {"clCaptionText", clCaptionText},
                   {"clActiveBorder", clActiveBorder},
                   {"clInactiveBorder", clInactiveBorder},
                   {"clAppWorkSpace", clAppWorkSpace},
                   {"clHighlight", clHighlight},
                   {"clHighlightText", clHighlightText},
                   {"clBtnFace", clBtnFace},
                   {"clBtnShadow", clBtnShadow},
                   {"clGrayText", clGrayText},
                   {"clBtnText", clBtnText},
                   {"clInactiveCaptionText", clInactiveCaptionText},
                   {"clBtnHighlight", clBtnHighlight},
                   {"cl3DDkShadow", cl3DDkShadow},
                   {"cl3DLight", cl3DLight},
                   {"clInfoText", clInfoText},
                   {"clInfoBk", clInfoBk},
                   {"clBlack", clBlack},
                   {"clMaroon", clMaroon},
                   {"clGreen", clGreen},
                   {"clOlive", clOlive},
                   {"clNavy", clNavy},
                   {"clPurple", clPurple},
                   {"clTeal", clTeal},
                   {"clGray", clGray},
                   {"clSilver", clSilver},
                   {"clRed", clRed},
                   {"clLime", clLime},
                   {"clYellow", clYellow},
                   {"clBlue", clBlue},
                   {"clFuchsia", clFuchsia},
                   {"clAqua", clAqua},
                   {"clWhite", clWhite},
                   {"clNone", clNone},
                   {"clDefault", clDefault}});
    return t;
}

template <>
const TTypeInfo& TypeInfo<TFontStyle>() {
    static const TTypeInfo t =
        TTypeInfo::Enumeration("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    return t;
}

const TTypeInfo& FontCharsetType() {
    static const TTypeInfo t = TTypeInfo::Integer(
        "TFontCharset", {{"ANSI_CHARSET", ANSI_CHARSET},
                         {"DEFAULT_CHARSET", DEFAULT_CHARSET},
                         {"SYMBOL_CHARSET", 2},
                         {"GB2312_CHARSET", GB2312_CHARSET},
                         {"CHINESEBIG5_CHARSET", 136},
                         {"OEM_CHARSET", 255}});
    return t;
}

// TFont

const TClassInfo& TFont::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TFont, TPersistent>("TFont")
        .Property("Charset", &TFont::Charset, &TFont::setCharset, &FontCharsetType())
        .Property("Color", &TFont::Color, &TFont::setColor)
        .Property("Height", &TFont::Height, &TFont::setHeight)
        .Property("Name", &TFont::Name, &TFont::setName)
        .Property("Style", &TFont::Style, &TFont::setStyle);
    return info;
}

void TFont::setName(const AnsiString& v) { name_ = v; Changed(); }
void TFont::setHeight(int v) { height_ = v; Changed(); }
void TFont::setStyle(TFontStyles v) { style_ = v; Changed(); }
void TFont::setCharset(TFontCharset v) { charset_ = v; Changed(); }
void TFont::setColor(TColor v) { color_ = v; Changed(); }

// Points and pixels round as the framework's MulDiv does: to the nearest.
int TFont::Size() const {
    int px = -height_;
    return (px * 72 + (px >= 0 ? PixelsPerInch / 2 : -PixelsPerInch / 2)) / PixelsPerInch;
}

void TFont::setSize(int points) {
    int px = (points * PixelsPerInch + (points >= 0 ? 36 : -36)) / 72;
    setHeight(-px);
}

void TFont::Assign(const TPersistent* source) {
    if (auto f = dynamic_cast<const TFont*>(source)) {
        name_ = f->name_;
        height_ = f->height_;
        style_ = f->style_;
        charset_ = f->charset_;
        color_ = f->color_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

bool operator==(const TFont& a, const TFont& b) {
    return a.name_ == b.name_ && a.height_ == b.height_ && a.style_ == b.style_ &&
           a.charset_ == b.charset_ && a.color_ == b.color_;
}

void TFont::Changed() {
    if (OnChange) OnChange();
}

// TBitmap

namespace {

constexpr std::array<TColor, 16> kStandardColours = {
    clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray,
    clSilver, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite};

int BitsOf(TPixelFormat f) {
    switch (f) {
        case pf1bit: return 1;
        case pf4bit: return 4;
        case pf8bit: return 8;
        case pf24bit: return 24;
    }
    return 24;
}

std::vector<TColor> DefaultPalette(TPixelFormat f) {
    switch (f) {
        case pf1bit: return {clBlack, clWhite};
        case pf4bit: return {kStandardColours.begin(), kStandardColours.end()};
        case pf8bit: {
            std::vector<TColor> p;
            for (int i = 0; i < 256; ++i) p.push_back(RGBColor(i, i, i));
            return p;
        }
        case pf24bit: return {};
    }
    return {};
}

int Red(TColor c) { return c & 0xFF; }
int Green(TColor c) { return (c >> 8) & 0xFF; }
int Blue(TColor c) { return (c >> 16) & 0xFF; }

// Bytes of one BMP row: padded to a multiple of four.
std::size_t RowBytes(int width, int bits) {
    return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
}

std::uint32_t Le(const TBytes& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}

void PutLe(TBytes& b, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

[[noreturn]] void Bad(const std::string& why) {
    throw EInvalidGraphic::Utf8("invalid BMP data: " + why);
}

}  // namespace

const TClassInfo& TBitmap::ClassInfo() {
    static const TClassInfo info =
        TClassBuilder<TBitmap, TPersistent>("TBitmap").Property("Data", &TBitmap::Data, &TBitmap::setData);
    return info;
}

void TBitmap::SetSize(int width, int height, TPixelFormat format) {
    if (width < 0 || height < 0 || width > MaxSide || height > MaxSide)
        throw EInvalidOperation::Utf8("bitmap size " + std::to_string(width) + " x " +
                                      std::to_string(height) + " is out of range");
    width_ = width;
    height_ = height;
    format_ = format;
    palette_ = DefaultPalette(format);
    pixels_.assign(static_cast<std::size_t>(width) * height, 0);
    Changed();
}

void TBitmap::setPaletteEntry(int index, TColor color) {
    if (index < 0 || index >= static_cast<int>(palette_.size()))
        throw EInvalidOperation::Utf8("palette index " + std::to_string(index) +
                                      " is out of range");
    palette_[index] = color;
    Changed();
}

int TBitmap::Index(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw EInvalidOperation::Utf8("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                      ") is outside the " + std::to_string(width_) + " x " +
                                      std::to_string(height_) + " bitmap");
    return y * width_ + x;
}

TColor TBitmap::Pixel(int x, int y) const {
    std::uint32_t v = pixels_[Index(x, y)];
    return format_ == pf24bit ? static_cast<TColor>(v) : palette_[v];
}

void TBitmap::setPixel(int x, int y, TColor color) {
    int i = Index(x, y);
    pixels_[i] = format_ == pf24bit ? static_cast<std::uint32_t>(color & 0xFFFFFF) : Nearest(color);
    Changed();
}

int TBitmap::PixelIndex(int x, int y) const {
    if (format_ == pf24bit) throw EInvalidOperation::Utf8("a 24-bit bitmap has no palette indices");
    return static_cast<int>(pixels_[Index(x, y)]);
}

void TBitmap::setPixelIndex(int x, int y, int index) {
    if (format_ == pf24bit) throw EInvalidOperation::Utf8("a 24-bit bitmap has no palette indices");
    int i = Index(x, y);
    if (index < 0 || index >= static_cast<int>(palette_.size()))
        throw EInvalidOperation::Utf8("palette index " + std::to_string(index) +
                                      " is out of range");
    pixels_[i] = static_cast<std::uint32_t>(index);
    Changed();
}

int TBitmap::Nearest(TColor color) const {
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        long dr = Red(color) - Red(palette_[i]), dg = Green(color) - Green(palette_[i]),
             db = Blue(color) - Blue(palette_[i]);
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

TColor TBitmap::TransparentColor() const { return Empty() ? clNone : Pixel(0, height_ - 1); }

TBytes TBitmap::SaveToBytes() const {
    const int bits = BitsOf(format_);
    const std::size_t rowBytes = RowBytes(width_, bits);
    const std::uint32_t paletteBytes = static_cast<std::uint32_t>(palette_.size() * 4);
    const std::uint32_t offset = 14 + 40 + paletteBytes;
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(rowBytes * height_);
    TBytes b;
    b.reserve(offset + imageBytes);
    b.push_back('B');
    b.push_back('M');
    PutLe(b, offset + imageBytes, 4);
    PutLe(b, 0, 4);
    PutLe(b, offset, 4);
    PutLe(b, 40, 4);
    PutLe(b, static_cast<std::uint32_t>(width_), 4);
    PutLe(b, static_cast<std::uint32_t>(height_), 4);  // positive: bottom-up rows
    PutLe(b, 1, 2);
    PutLe(b, static_cast<std::uint32_t>(bits), 2);
    PutLe(b, 0, 4);  // BI_RGB
    PutLe(b, imageBytes, 4);
    PutLe(b, 3780, 4);  // 96 dpi in pixels per metre
    PutLe(b, 3780, 4);
    PutLe(b, static_cast<std::uint32_t>(palette_.size()), 4);
    PutLe(b, 0, 4);
    for (TColor c : palette_) {
        b.push_back(static_cast<std::uint8_t>(Blue(c)));
        b.push_back(static_cast<std::uint8_t>(Green(c)));
        b.push_back(static_cast<std::uint8_t>(Red(c)));
        b.push_back(0);
    }
    for (int y = height_ - 1; y >= 0; --y) {
        std::size_t rowStart = b.size();
        b.resize(rowStart + rowBytes, 0);
        std::uint8_t* row = b.data() + rowStart;
        for (int x = 0; x < width_; ++x) {
            std::uint32_t v = pixels_[static_cast<std::size_t>(y) * width_ + x];
            if (bits == 24) {
                row[x * 3] = static_cast<std::uint8_t>(Blue(static_cast<TColor>(v)));
                row[x * 3 + 1] = static_cast<std::uint8_t>(Green(static_cast<TColor>(v)));
                row[x * 3 + 2] = static_cast<std::uint8_t>(Red(static_cast<TColor>(v)));
            } else {
                int perByte = 8 / bits;
                int shift = 8 - bits * (x % perByte + 1);
                row[x / perByte] |= static_cast<std::uint8_t>(v << shift);
            }
        }
    }
    return b;
}

void TBitmap::LoadFromBytes(const TBytes& b) {
    if (b.size() < 14 + 40) Bad("too short for the file and info headers");
    if (b[0] != 'B' || b[1] != 'M') Bad("no BM signature");
    const std::uint32_t offset = Le(b, 10, 4);
    const std::uint32_t headerSize = Le(b, 14, 4);
    if (headerSize < 40 || 14 + static_cast<std::size_t>(headerSize) > b.size())
        Bad("unsupported info header of " + std::to_string(headerSize) + " bytes");
    const std::int32_t width = static_cast<std::int32_t>(Le(b, 18, 4));
    const std::int32_t rawHeight = static_cast<std::int32_t>(Le(b, 22, 4));
    const int bits = static_cast<int>(Le(b, 28, 2));
    const std::uint32_t compression = Le(b, 30, 4);
    std::uint32_t colours = Le(b, 46, 4);
    if (compression != 0) Bad("compressed data (method " + std::to_string(compression) + ") is not supported");
    if (rawHeight == INT32_MIN) Bad("height out of range");
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;
    if (width < 0 || width > MaxSide || height > MaxSide)
        Bad("size " + std::to_string(width) + " x " + std::to_string(height) + " out of range");
    TPixelFormat format;
    switch (bits) {
        case 1: format = pf1bit; break;
        case 4: format = pf4bit; break;
        case 8: format = pf8bit; break;
        case 24: format = pf24bit; break;
        default: Bad(std::to_string(bits) + " bits per pixel is not supported");
    }
    const std::uint32_t maxColours = bits == 24 ? 0 : 1u << bits;
    if (bits != 24 && colours == 0) colours = maxColours;
    if (colours > maxColours) Bad(std::to_string(colours) + " palette entries for " + std::to_string(bits) + " bits");
    const std::size_t paletteAt = 14 + static_cast<std::size_t>(headerSize);
    if (paletteAt + colours * 4 > b.size()) Bad("palette truncated");
    const std::size_t rowBytes = RowBytes(width, bits);
    if (offset < paletteAt + colours * 4 || offset > b.size() ||
        b.size() - offset < rowBytes * static_cast<std::size_t>(height))
        Bad("pixel data truncated or misplaced");

    std::vector<TColor> palette;
    for (std::uint32_t i = 0; i < colours; ++i) {
        std::size_t at = paletteAt + i * 4;
        palette.push_back(RGBColor(b[at + 2], b[at + 1], b[at]));
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* src = b.data() + offset + static_cast<std::size_t>(row) * rowBytes;
        int y = topDown ? row : height - 1 - row;
        for (int x = 0; x < width; ++x) {
            std::uint32_t v;
            if (bits == 24) {
                v = static_cast<std::uint32_t>(RGBColor(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]));
            } else {
                int perByte = 8 / bits;
                int shift = 8 - bits * (x % perByte + 1);
                v = (src[x / perByte] >> shift) & ((1u << bits) - 1);
                if (v >= colours) Bad("pixel index " + std::to_string(v) + " outside the palette");
            }
            pixels[static_cast<std::size_t>(y) * width + x] = v;
        }
    }
    width_ = width;
    height_ = height;
    format_ = format;
    palette_ = std::move(palette);
    pixels_ = std::move(pixels);
    Changed();
}

void TBitmap::LoadFromFile(const AnsiString& fileName) {
    std::ifstream in(fileName.ToUtf8(), std::ios::binary);
    if (!in) throw EInOutError::Utf8("cannot open bitmap file " + fileName.ToUtf8());
    TBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LoadFromBytes(bytes);
}

void TBitmap::SaveToFile(const AnsiString& fileName) const {
    TBytes bytes = SaveToBytes();
    std::ofstream out(fileName.ToUtf8(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw EInOutError::Utf8("cannot write bitmap file " + fileName.ToUtf8());
}

void TBitmap::setData(const TBytes& bytes) {
    if (bytes.empty()) {
        SetSize(0, 0, pf24bit);
        return;
    }
    LoadFromBytes(bytes);
}

void TBitmap::Assign(const TPersistent* source) {
    if (auto other = dynamic_cast<const TBitmap*>(source)) {
        width_ = other->width_;
        height_ = other->height_;
        format_ = other->format_;
        palette_ = other->palette_;
        pixels_ = other->pixels_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

void TBitmap::Changed() {
    if (OnChange) OnChange();
}

}  // namespace scribpak
