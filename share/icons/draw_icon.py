#!/usr/bin/env python3
"""Draws the application icon of scribix, a report page with a table being filled and the
progress gauge of its window, as PNG files at the sizes the desktop asks for:

    share/icons/draw_icon.py      # writes hicolor/SIZExSIZE/apps/scribix.png

The drawing is made on a 256-unit square and sampled 4 by 4 per pixel, so each size is smooth.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = (16, 32, 48, 64, 128, 256)

PAGE, EDGE, FOLD = (255, 255, 255), (96, 96, 96), (214, 214, 214)
GRID, HEAD, TEXT = (46, 84, 150), (120, 160, 215), (150, 150, 150)
GAUGE_BACK, GAUGE_FILL = (255, 255, 225), (255, 0, 255)


def colour(x, y):
    """The drawing's colour at (x, y) of the 256-unit square, or None where it is transparent."""
    # The gauge across the lower part, over the page's foot: framed, filled to two thirds.
    if 28 <= x < 228 and 196 <= y < 236:
        if x < 32 or x >= 224 or y < 200 or y >= 232:
            return (0, 0, 0)
        return GAUGE_FILL if x < 32 + 128 else GAUGE_BACK
    # The page, with its top-right corner folded.
    if not (40 <= x < 216 and 16 <= y < 212):
        return None
    fold = (x - 172) + (60 - y)  # > 0 above the fold's diagonal
    if x >= 172 and y < 60:
        if fold > 44:
            return None
        return EDGE if fold > 40 else FOLD
    if x < 44 or x >= 212 or y < 20 or y >= 208:
        return EDGE
    # Two lines of text, then a table of three columns whose title row is shaded.
    if 60 <= x < 150 and (44 <= y < 52 or 64 <= y < 72):
        return TEXT
    if 60 <= x < 196 and 88 <= y < 188:
        on_rule = y in range(88, 92) or y in range(184, 188) or (y - 88) % 24 < 4
        on_column = x in range(60, 64) or x in range(192, 196) or x in range(104, 108) or x in range(148, 152)
        if on_rule or on_column:
            return GRID
        if y < 112:
            return HEAD
    return PAGE


def pixels(size):
    rows = []
    step = 256 / size
    for j in range(size):
        row = bytearray()
        for i in range(size):
            r = g = b = a = 0
            for sj in range(4):
                for si in range(4):
                    c = colour(int((i + (si + 0.5) / 4) * step), int((j + (sj + 0.5) / 4) * step))
                    if c:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            row += bytes((r // a, g // a, b // a, a * 255 // 16) if a else (0, 0, 0, 0))
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    for size in SIZES:
        folder = os.path.join(HERE, "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "scribix.png"), "wb") as out:
            out.write(png(size, pixels(size)))
        print(os.path.relpath(os.path.join(folder, "scribix.png"), HERE))


if __name__ == "__main__":
    main()
