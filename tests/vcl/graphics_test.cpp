/*
 * Checks bitmaps, fonts and colours. A drawn glyph is saved to bytes, a data property or a file,
 * read back and compared pixel by pixel. Other tests patch single header bytes at fixed offsets of
 * a saved image to make variants that the loader must read or refuse. The patched offsets assume
 * 14 + 40 header bytes followed by the palette, so a change to what SaveToBytes writes breaks
 * them.
 */
#include "platform/vcl/graphics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/temp_dir.h"

namespace scribpak {
namespace {

// A 32 x 16 glyph of 16 colours: olive background, a white block and a navy pixel.
TBitmap Glyph() {
    // The drawing has no symmetry, so flipped rows or columns show up as differences. The bottom
    // left pixel stays olive, which the tests expect as the transparent colour.
    TBitmap b;
    b.SetSize(32, 16, pf4bit);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) b.setPixel(x, y, clOlive);
    for (int y = 2; y < 10; ++y)
        for (int x = 4; x < 11; ++x) b.setPixel(x, y, clWhite);
    b.setPixel(31, 0, clNavy);
    return b;
}

// Returns void because ASSERT_EQ requires it. A failed assertion leaves this helper, but the
// calling test runs on.
void ExpectSamePixels(const TBitmap& a, const TBitmap& b) {
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
}

TEST(TBitmapTest, FourBitRoundTrip) {
    TBitmap glyph = Glyph();
    TBytes bytes = glyph.SaveToBytes();
    // 14 + 40 header bytes, 16 palette entries, 16 rows of 16 bytes.
    EXPECT_EQ(bytes.size(), 14u + 40 + 64 + 16 * 16);
    EXPECT_EQ(bytes[28], 4);  // bits per pixel
    TBitmap read;
    read.LoadFromBytes(bytes);
    EXPECT_EQ(read.PixelFormat(), pf4bit);
    EXPECT_EQ(read.Palette().size(), 16u);
    ExpectSamePixels(glyph, read);
    EXPECT_EQ(read.TransparentColor(), clOlive);
    EXPECT_EQ(read.Pixel(31, 0), clNavy);
    // Saving what was read must reproduce the same bytes, palette and header included.
    EXPECT_EQ(read.SaveToBytes(), bytes);
}

TEST(TBitmapTest, OtherFormatsRoundTripWithOddWidths) {
    for (TPixelFormat format : {pf1bit, pf8bit, pf24bit}) {
        TBitmap b;
        // Rows are padded to a multiple of 4 bytes, and a width of 5 needs padding in each format:
        // 1 byte becomes 4, 5 become 8, and 15 become 16.
        b.SetSize(5, 3, format);
        b.setPixel(0, 0, clWhite);
        b.setPixel(4, 2, clWhite);
        // Three different channel values reveal swapped colour bytes. The palette formats are left
        // out because they would store the nearest entry instead.
        if (format == pf24bit) b.setPixel(2, 1, RGBColor(1, 2, 3));
        TBitmap read;
        read.LoadFromBytes(b.SaveToBytes());
        ExpectSamePixels(b, read);
        EXPECT_EQ(read.PixelFormat(), format);
    }
}

TEST(TBitmapTest, ReadsTopDownRows) {
    TBitmap b;
    b.SetSize(2, 2, pf24bit);
    b.setPixel(0, 0, clRed);
    TBytes bytes = b.SaveToBytes();
    // Negate the height and swap the two rows of 8 bytes (6 used, 2 padding).
    std::int32_t h = -2;
    // The height sits at offset 22, lowest byte first, so -2 is written as FE FF FF FF. A negative
    // height marks rows stored from the top down.
    for (int i = 0; i < 4; ++i) bytes[22 + i] = static_cast<std::uint8_t>(h >> (8 * i));
    // A 24-bit image has no palette, so pixels start at 14 + 40 = 54. Swapping the rows along with
    // the sign keeps the picture the same.
    std::swap_ranges(bytes.begin() + 54, bytes.begin() + 62, bytes.begin() + 62);
    TBitmap read;
    read.LoadFromBytes(bytes);
    EXPECT_EQ(read.Pixel(0, 0), clRed);
    EXPECT_EQ(read.Pixel(0, 1), clBlack);
}

TEST(TBitmapTest, MalformedDataIsRefusedAndChangesNothing) {
    TBytes good = Glyph().SaveToBytes();
    // Works on a copy, so each bad image differs from the good one in a single byte.
    auto with = [&](std::size_t at, std::uint8_t value) {
        TBytes b = good;
        b[at] = value;
        return b;
    };
    // Offset 21 is the top byte of the width, so 0x7F turns 32 into 0x7F000020, and a loader that
    // trusted it would ask for a huge buffer. Offset 46 is the low byte of the palette count.
    const TBytes bad[] = {
        TBytes(good.begin(), good.begin() + 20),        // truncated header
        TBytes(good.begin(), good.end() - 1),           // truncated pixels
        with(0, 'X'),                                   // no signature
        with(30, 1),                                    // RLE compression
        with(28, 16),                                   // 16 bits per pixel
        with(21, 0x7F),                                 // enormous width
        with(46, 17),                                   // 17 palette entries for 4 bits
    };
    for (const TBytes& b : bad) {
        // The target already holds a picture, so a load that changed it before failing would be
        // noticed below.
        TBitmap target = Glyph();
        EXPECT_THROW(target.LoadFromBytes(b), EInvalidGraphic);
        EXPECT_EQ(target.Width(), 32);
        EXPECT_EQ(target.Pixel(31, 0), clNavy);
    }
}

TEST(TBitmapTest, PixelIndexOutsideAShortPaletteIsRefused) {
    TBitmap b;
    b.SetSize(2, 1, pf4bit);
    TBytes bytes = b.SaveToBytes();
    bytes[46] = 2;          // the palette declares two entries
    // One byte holds two pixels, the left one in the high half: 0x30 gives index 3, then 0. With
    // two entries only 0 and 1 are valid.
    bytes[14 + 40 + 64] = 0x30;  // the first pixel uses entry 3
    TBitmap read;
    EXPECT_THROW(read.LoadFromBytes(bytes), EInvalidGraphic);
}

TEST(TBitmapTest, PaletteColourIsTheNearestEntry) {
    TBitmap b;
    b.SetSize(1, 1, pf4bit);
    b.setPixel(0, 0, RGBColor(250, 250, 250));
    EXPECT_EQ(b.Pixel(0, 0), clWhite);
    // setPixel stores an index rather than the colour given, so 250, 250, 250 reads back as white,
    // entry 15 of the palette.
    EXPECT_EQ(b.PixelIndex(0, 0), 15);
    EXPECT_THROW(b.Pixel(1, 0), EInvalidOperation);
}

TEST(TBitmapTest, DataPropertyAndFiles) {
    TBitmap glyph = Glyph();
    TBitmap copy;
    copy.setData(glyph.Data());
    ExpectSamePixels(glyph, copy);

    scribpak::testing::TempDir dir;
    const AnsiString path = AnsiString::FromUtf8(dir.file("glyph.bmp"));
    glyph.SaveToFile(path);
    TBitmap fromFile;
    fromFile.LoadFromFile(path);
    ExpectSamePixels(glyph, fromFile);
    EXPECT_THROW(fromFile.LoadFromFile(AnsiString::FromUtf8(dir.file("none.bmp"))), EInOutError);
}

TEST(TFontTest, SizeAndHeight) {
    TFont font;
    EXPECT_EQ(font.Name(), AnsiString("MS Sans Serif"));
    EXPECT_EQ(font.Height(), -11);
    // The values fit 72 points and 96 pixels to the inch: 11 * 72 / 96 = 8.25 gives 8, and 9.75
    // gives 10. The other way, 20 points are 26.67 pixels, stored as -27.
    EXPECT_EQ(font.Size(), 8);
    EXPECT_EQ(font.Charset(), DEFAULT_CHARSET);
    EXPECT_EQ(font.Color(), clWindowText);
    font.setHeight(-13);
    EXPECT_EQ(font.Size(), 10);
    font.setSize(20);
    EXPECT_EQ(font.Height(), -27);
}

TEST(TColorTest, FrameworkValuesAndIdentifiers) {
    EXPECT_EQ(static_cast<std::uint32_t>(clBtnFace), 0x8000000Fu);
    EXPECT_EQ(static_cast<std::uint32_t>(clInfoBk), 0x80000018u);
    EXPECT_EQ(clFuchsia, 0xFF00FF);
    // Red is the lowest byte, so olive, made of red and green, is 0x008080.
    EXPECT_EQ(clOlive, 0x008080);
    const TTypeInfo& type = TypeInfo<TColor>();
    // Identifiers are found without regard to case.
    EXPECT_EQ(type.IdentToInt("clbtnface"), std::int64_t{clBtnFace});
    ASSERT_NE(type.IntToIdent(clNavy), nullptr);
    EXPECT_EQ(*type.IntToIdent(clNavy), AnsiString("clNavy"));
}

}  // namespace
}  // namespace scribpak
