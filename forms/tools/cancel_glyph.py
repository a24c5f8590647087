#!/usr/bin/env python3
"""Prints the glyph of the progress window's cancel button as form-file binary data.

The glyph is a 32 x 16 bitmap of 4 bits per pixel with the 16 standard colours: the normal
image and, to its right, the disabled one. The drawing below is the normal image without its
shadow; the shadow (one pixel down and right, on the background) and the disabled image (the
same drawing in grey and white) are derived from it. Paste the output into forms/uWait.cpp.
"""
import struct
import sys

# The normal image: a sheet with lines at the upper right, a looped stroke at the lower left.
DRAWING = [
    ".......WWWWWWWW.",
    ".......WKKKKKKW.",
    ".......WWWWWWWW.",
    ".......WKKKKKKW.",
    ".......WWWWWWWW.",
    ".......WKKKKWWW.",
    ".......WWWWWWWW.",
    "...BB..WKKKKKKW.",
    "..B..B.WWWWWWWW.",
    "..B..B.WKKKWWWW.",
    "...B.B.WWWWWWWW.",
    "....B...........",
    "...B.B..........",
    ".BB...BBB.......",
    "B...............",
    "................",
]

# The 16 standard colours as 0xBBGGRR, in palette order (black, maroon, green, olive, navy,
# purple, teal, grey, silver, red, lime, yellow, blue, fuchsia, aqua, white); the names below
# are their indices.
PALETTE = [0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
           0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF]
OLIVE, GREY, WHITE, BLACK, BLUE = 3, 7, 15, 0, 12
INK = {"W": WHITE, "K": BLACK, "B": BLUE}
SIDE = 16


def normal_image():
    image = [[INK.get(ch, OLIVE) for ch in row] for row in DRAWING]
    for y in range(SIDE - 1):
        for x in range(SIDE - 1):
            if DRAWING[y][x] != "." and DRAWING[y + 1][x + 1] == ".":
                image[y + 1][x + 1] = GREY
    return image


def disabled_image(normal):
    # The sheet stays white; ink and shadow turn grey.
    return [[c if c in (OLIVE, WHITE) else GREY for c in row] for row in normal]


def bmp(rows):
    width, height = len(rows[0]), len(rows)
    row_bytes = (width * 4 + 31) // 32 * 4
    pixels = b""
    for row in reversed(rows):  # BMP rows run bottom-up
        packed = bytes((row[x] << 4) | row[x + 1] for x in range(0, width, 2))
        pixels += packed.ljust(row_bytes, b"\0")
    palette = b"".join(struct.pack("<BBBB", (c >> 16) & 255, (c >> 8) & 255, c & 255, 0)
                       for c in PALETTE)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 0, 0, 16, 0)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + palette + pixels


def main():
    normal = normal_image()
    disabled = disabled_image(normal)
    data = bmp([n + d for n, d in zip(normal, disabled)])
    indent = "      "
    lines = [data[i:i + 32].hex().upper() for i in range(0, len(data), 32)]
    sys.stdout.write(indent + "Glyph.Data = {\n" +
                     "\n".join(indent + "  " + line for line in lines) + "}\n")


if __name__ == "__main__":
    main()
