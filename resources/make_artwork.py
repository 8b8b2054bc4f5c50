#!/usr/bin/env python3
"""Writes the program's artwork under res/: the program icon, the skin
bitmaps of dialogs and sheets, the toolbar strips, the cursors and the two
short sounds; and the desktop's icons of the program under desktop/icons/. Everything is drawn here from code, so the files can be made
again at any time:

    python3 resources/make_artwork.py

Only the standard library is used. The output is deterministic.
"""

import math
import os
import random
import struct
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "res")
DESKTOP_ICONS = os.path.join(HERE, "desktop", "icons")

# ---------------------------------------------------------------------------
# File writers


def bmp_indexed(path, width, height, bits, palette, pixel):
    """A bottom-up BMP with a colour table (bits 4 or 8); pixel(x, y) gives
    the palette index, y counted from the top."""
    row_bytes = ((width * bits + 31) // 32) * 4
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray(row_bytes)
        for x in range(width):
            i = pixel(x, y)
            if bits == 8:
                row[x] = i
            else:
                if x % 2 == 0:
                    row[x // 2] |= (i & 0xF) << 4
                else:
                    row[x // 2] |= i & 0xF
        data += row
    colours = bytearray()
    for (r, g, b) in palette:
        colours += bytes((b, g, r, 0))
    header_size = 14 + 40 + len(colours)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 2835, 2835,
                       len(palette), len(palette))
    head = struct.pack("<2sIHHI", b"BM", header_size + len(data), 0, 0, header_size)
    with open(path, "wb") as f:
        f.write(head + info + colours + data)


def bmp_rgb(path, width, height, pixel):
    """A bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b)."""
    row_bytes = ((width * 24 + 31) // 32) * 4
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_bytes - len(row))
        data += row
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    with open(path, "wb") as f:
        f.write(head + info + data)


def icon_image_32(size, pixel):
    """One 32-bit icon image (header, XOR colours with alpha, AND mask);
    pixel(x, y) gives (r, g, b, a)."""
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        bits = bytearray(mask_row)
        for x in range(size):
            r, g, b, a = pixel(x, y)
            xor += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return info + xor + mask


def write_ico(path, images):
    """images: list of (size, bytes)."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    blobs = b""
    for size, blob in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
        blobs += blob
    with open(path, "wb") as f:
        f.write(out + entries + blobs)


def write_cur(path, hot_x, hot_y, shape):
    """A 32 x 32 monochrome cursor. shape is 32 strings of 32 characters:
    '#' black, '.' white, anything else transparent."""
    size = 32
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 2)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    xor = bytearray()
    andm = bytearray()
    for y in range(size - 1, -1, -1):
        xb = bytearray(4)
        ab = bytearray(4)
        line = shape[y]
        for x in range(size):
            c = line[x]
            if c == ".":
                xb[x // 8] |= 0x80 >> (x % 8)
            elif c != "#":
                ab[x // 8] |= 0x80 >> (x % 8)
        xor += xb
        andm += ab
    blob = info + palette + xor + andm
    head = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, hot_x, hot_y, len(blob), 6 + 16)
    with open(path, "wb") as f:
        f.write(head + entry + blob)


def write_wav(path, samples, rate=22050):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))


# ---------------------------------------------------------------------------
# The skin: a dark blue satin frame with a thin gold inlay around a quietly
# textured middle. Sixteen colours, as the skin pieces are 4-bit pictures.

SKIN_PALETTE = [
    (10, 14, 30),     # 0 outline
    (20, 30, 60),     # 1 middle
    (23, 34, 67),     # 2 middle, lighter fleck
    (27, 39, 76),     # 3 middle, light fleck
    (16, 25, 51),     # 4 middle, dark fleck
    (40, 58, 104),    # 5 band, dark
    (56, 78, 130),    # 6 band
    (74, 100, 156),   # 7 band, light
    (104, 132, 188),  # 8 highlight
    (156, 180, 222),  # 9 bright highlight
    (206, 172, 88),   # 10 gold
    (146, 116, 48),   # 11 gold, shaded
    (240, 218, 148),  # 12 gold, lit
    (7, 9, 20),       # 13 deep shadow
    (192, 192, 192),  # 14 grey
    (255, 255, 255),  # 15 white
]

# The pieces are 40 pixels deep (41 for the corners), but the frame drawn on
# them keeps to their outer FRAME pixels: a dialog grows by that much on
# each side before its controls, so the controls always stand inside the
# frame. The rest of each piece carries the middle's texture.
BORDER = 40
FRAME = 10


def band(d, lit):
    """Palette index of the frame at distance d from the window's edge, on
    a lit (top, left) or shaded (bottom, right) side; None inside the frame,
    where the middle's texture shows."""
    if d >= FRAME:
        return None
    return [
        0 if lit else 13,   # outline
        9 if lit else 5,    # highlight
        7,
        6,
        11,                 # the gold inlay
        12 if lit else 10,
        11,
        5,
        13 if lit else 8,   # the inner edge
        4,
    ][d]


def edge(d, lit, x, y):
    v = band(d, lit)
    return middle(x, y) if v is None else v


_rng = random.Random(1998)
_noise = [[_rng.random() for _ in range(161)] for _ in range(158)]


def middle(x, y):
    v = _noise[y % 158][x % 161]
    if v < 0.06:
        return 4
    if v < 0.80:
        return 1
    if v < 0.95:
        return 2
    return 3


def corner(kind, size):
    def px(x, y):
        right = kind in ("UR", "LR")
        bottom = kind in ("LL", "LR")
        dx = (size - 1 - x) if right else x
        dy = (size - 1 - y) if bottom else y
        if dx >= FRAME and dy >= FRAME:
            return middle(x, y)
        # The diagonal decides which side's shading a pixel takes.
        if dy <= dx:
            return edge(dy, not bottom, x, y)
        return edge(dx, not right, x, y)
    return px


def make_skin():
    p = SKIN_PALETTE
    bmp_indexed(os.path.join(RES, "bkg_top.bmp"), 117, BORDER, 4, p, lambda x, y: edge(y, True, x, y))
    bmp_indexed(os.path.join(RES, "bkg_bot.bmp"), 117, BORDER, 4, p, lambda x, y: edge(BORDER - 1 - y, False, x, y))
    bmp_indexed(os.path.join(RES, "bkg_lft.bmp"), BORDER, 108, 4, p, lambda x, y: edge(x, True, x, y))
    bmp_indexed(os.path.join(RES, "bkg_rt.bmp"), BORDER, 108, 4, p, lambda x, y: edge(BORDER - 1 - x, False, x, y))
    for kind in ("UL", "UR", "LL", "LR"):
        bmp_indexed(os.path.join(RES, "bkg_%s.bmp" % kind.lower()), BORDER + 1, BORDER + 1, 4, p,
                    corner(kind, BORDER + 1))
    bmp_indexed(os.path.join(RES, "bkg_mid.bmp"), 161, 158, 4, p, middle)


# ---------------------------------------------------------------------------
# Toolbar glyphs: 18 x 15 cells (16 x 15 for the full-screen bar) on the
# grey that toolbars treat as transparent.

GREY = (192, 192, 192)
INK = (0, 0, 0)
NAVY = (24, 44, 110)
BLUE = (60, 110, 200)
YELLOW = (236, 200, 70)
PAPER = (255, 255, 255)
SHADE = (128, 128, 128)
GREEN = (40, 140, 60)
RED = (180, 40, 40)


def glyph_canvas(w, h):
    return [[GREY for _ in range(w)] for _ in range(h)]


def rect(c, x0, y0, x1, y1, col):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if 0 <= y < len(c) and 0 <= x < len(c[0]):
                c[y][x] = col


def frame(c, x0, y0, x1, y1, col):
    rect(c, x0, y0, x1, y0, col)
    rect(c, x0, y1, x1, y1, col)
    rect(c, x0, y0, x0, y1, col)
    rect(c, x1, y0, x1, y1, col)


def glyph_open(c):
    rect(c, 2, 4, 7, 5, YELLOW)
    rect(c, 2, 5, 14, 12, YELLOW)
    frame(c, 2, 5, 14, 12, INK)
    rect(c, 4, 8, 16, 12, (250, 226, 120))
    for i in range(5):
        c[8 + i][4 + i // 2] = INK
    rect(c, 4, 8, 16, 8, INK)
    rect(c, 4, 12, 14, 12, INK)


def glyph_save(c):
    rect(c, 3, 1, 14, 13, NAVY)
    rect(c, 5, 1, 12, 6, PAPER)
    rect(c, 5, 9, 12, 13, SHADE)
    rect(c, 10, 10, 11, 12, INK)
    frame(c, 3, 1, 14, 13, INK)


def glyph_toc(c):
    rect(c, 3, 1, 14, 13, PAPER)
    frame(c, 3, 1, 14, 13, INK)
    for i, y in enumerate((3, 6, 9)):
        rect(c, 5, y, 6, y + 1, BLUE)
        rect(c, 8, y, 12 - (i % 2) * 2, y, INK)


def glyph_template(c):
    rect(c, 3, 1, 14, 13, PAPER)
    frame(c, 3, 1, 14, 13, INK)
    rect(c, 5, 3, 12, 5, BLUE)
    rect(c, 5, 7, 8, 11, GREEN)
    rect(c, 10, 7, 12, 7, INK)
    rect(c, 10, 9, 12, 9, INK)
    rect(c, 10, 11, 12, 11, INK)


def magnifier(c, cx, cy, inner, outer, handle):
    for y in range(15):
        for x in range(18):
            d = math.hypot(x - cx, y - cy)
            if inner <= d <= outer:
                c[y][x] = INK
            elif d < inner:
                c[y][x] = (200, 230, 255)
    for i in range(handle):
        rect(c, cx + 3 + i, cy + 3 + i, cx + 4 + i, cy + 4 + i, NAVY)


def glyph_search(c):
    magnifier(c, 7, 6, 3.2, 4.6, 4)


def glyph_reader(c):
    # An open book.
    for x in range(2, 16):
        top = 3 + abs(x - 9) // 3
        rect(c, x, top, x, 12, PAPER)
        c[top][x] = INK
        c[12][x] = INK
    rect(c, 9, 3, 9, 12, INK)
    frame(c, 2, 4, 2, 12, INK)
    frame(c, 15, 4, 15, 12, INK)
    for y in (6, 8, 10):
        rect(c, 4, y, 7, y, SHADE)
        rect(c, 11, y, 14, y, SHADE)


def arrow(c, left):
    for i in range(6):
        x = (4 + i) if left else (13 - i)
        rect(c, x, 7 - i, x, 7 + i, BLUE)
        c[7 - i][x] = INK
        c[7 + i][x] = INK
    if left:
        rect(c, 10, 5, 14, 9, BLUE)
        frame(c, 10, 5, 14, 9, INK)
        rect(c, 10, 6, 10, 8, BLUE)
    else:
        rect(c, 3, 5, 7, 9, BLUE)
        frame(c, 3, 5, 7, 9, INK)
        rect(c, 7, 6, 7, 8, BLUE)


def glyph_prev(c):
    arrow(c, True)


def glyph_next(c):
    arrow(c, False)


def bar_arrow(c, left):
    # First and Last: a bar at the end the arrow points to.
    arrow(c, left)
    x = 2 if left else 15
    rect(c, x, 1, x + 1, 13, NAVY)
    frame(c, x, 1, x + 1, 13, INK)


def glyph_first(c):
    bar_arrow(c, True)


def glyph_last(c):
    bar_arrow(c, False)


def glyph_build_index(c):
    # A page of lines with a magnifier over its corner.
    rect(c, 2, 1, 11, 13, PAPER)
    frame(c, 2, 1, 11, 13, INK)
    for y in (3, 5, 7, 9, 11):
        rect(c, 4, y, 9, y, SHADE)
    magnifier(c, 12, 7, 2.2, 3.3, 3)


def glyph_bookmarks(c):
    # A closed book with a red ribbon.
    rect(c, 4, 1, 13, 13, BLUE)
    frame(c, 4, 1, 13, 13, INK)
    rect(c, 5, 2, 5, 12, NAVY)
    rect(c, 9, 0, 11, 10, RED)
    c[10][10] = GREY if c[10][10] == RED else c[10][10]
    c[11][9] = RED
    c[11][11] = RED


def glyph_fullscreen(c):
    frame(c, 1, 2, 14, 12, INK)
    rect(c, 2, 3, 13, 11, (200, 220, 250))
    for (x, y, dx, dy) in ((3, 4, 1, 1), (12, 4, -1, 1), (3, 10, 1, -1), (12, 10, -1, -1)):
        rect(c, min(x, x + 2 * dx), y, max(x, x + 2 * dx), y, NAVY)
        rect(c, x, min(y, y + 2 * dy), x, max(y, y + 2 * dy), NAVY)


def toolbar(path, cell_w, glyphs):
    cells = []
    for g in glyphs:
        c = glyph_canvas(cell_w, 15)
        g(c)
        cells.append(c)
    width = cell_w * len(cells)
    bmp_rgb(path, width, 15, lambda x, y: cells[x // cell_w][y][x % cell_w])


# The author's bars: one small picture per command, drawn like the main
# bar's (black outlines, flat colours, on the toolbar grey).


def line(c, x0, y0, x1, y1, col):
    n = max(abs(x1 - x0), abs(y1 - y0))
    for i in range(n + 1):
        x = x0 + round((x1 - x0) * i / n) if n else x0
        y = y0 + round((y1 - y0) * i / n) if n else y0
        if 0 <= y < len(c) and 0 <= x < len(c[0]):
            c[y][x] = col


def disc(c, cx, cy, r, col):
    for y in range(len(c)):
        for x in range(len(c[0])):
            if math.hypot(x - cx, y - cy) <= r:
                c[y][x] = col


def ring(c, cx, cy, r0, r1, col):
    for y in range(len(c)):
        for x in range(len(c[0])):
            if r0 <= math.hypot(x - cx, y - cy) <= r1:
                c[y][x] = col


def sheet(c, x0=3, y0=1, x1=14, y1=13):
    rect(c, x0, y0, x1, y1, PAPER)
    frame(c, x0, y0, x1, y1, INK)


def text_lines(c, x0, x1, ys, col=SHADE):
    for y in ys:
        rect(c, x0, y, x1, y, col)


# Letter shapes for B, I and U, 5 x 7 pixels.
FONT_5X7 = {
    "B": ("11110", "11011", "11011", "11110", "11011", "11011", "11110"),
    "I": ("01111", "00110", "00110", "00110", "00110", "00110", "01111"),
    "U": ("11011", "11011", "11011", "11011", "11011", "11011", "01110"),
    "A": ("01110", "11011", "11011", "11111", "11011", "11011", "11011"),
    "T": ("11111", "00100", "00100", "00100", "00100", "00100", "00100"),
    "F": ("11111", "10000", "10000", "11110", "10000", "10000", "10000"),
}


def letter(c, ch, x0, y0, col=INK):
    for y, row in enumerate(FONT_5X7[ch]):
        for x, bit in enumerate(row):
            if bit == "1":
                c[y0 + y][x0 + x] = col


def glyph_hypertext(c):
    # A chain link over a line of text.
    ring(c, 6, 7, 2.2, 3.3, BLUE)
    ring(c, 11, 7, 2.2, 3.3, BLUE)
    rect(c, 2, 12, 15, 12, INK)


def glyph_spell(c):
    letter(c, "A", 2, 1)
    for i in range(4):
        rect(c, 8 + i, 9 + i, 8 + i, 9 + i, GREEN)
    for i in range(6):
        rect(c, 11 + i, 12 - i, 11 + i, 12 - i, GREEN)


def glyph_bold(c):
    letter(c, "B", 6, 4)
    rect(c, 6, 4, 6, 10, INK)


def glyph_italic(c):
    for y in range(7):
        x = 10 - y // 2
        rect(c, x, 4 + y, x + 1, 4 + y, INK)
    rect(c, 8, 4, 12, 4, INK)
    rect(c, 6, 10, 10, 10, INK)


def glyph_underline(c):
    letter(c, "U", 6, 2)
    rect(c, 5, 12, 12, 12, INK)


def glyph_fonts(c):
    letter(c, "A", 2, 5, NAVY)
    letter(c, "F", 10, 2, RED)


def glyph_paragraph_style(c):
    # A pilcrow beside lines of text.
    disc(c, 5, 4, 2.2, INK)
    rect(c, 6, 2, 6, 12, INK)
    rect(c, 8, 2, 8, 12, INK)
    rect(c, 5, 2, 9, 2, INK)
    text_lines(c, 11, 15, (3, 6, 9, 12))


def glyph_font_style(c):
    letter(c, "T", 2, 2, NAVY)
    letter(c, "T", 9, 5, RED)


def glyph_cut(c):
    ring(c, 5, 10, 1.2, 2.4, INK)
    ring(c, 12, 10, 1.2, 2.4, INK)
    line(c, 6, 8, 11, 1, SHADE)
    line(c, 11, 8, 6, 1, SHADE)


def glyph_copy(c):
    sheet(c, 2, 1, 10, 10)
    text_lines(c, 4, 8, (3, 5, 7))
    sheet(c, 7, 4, 15, 13)
    text_lines(c, 9, 13, (6, 8, 10))


def glyph_paste(c):
    rect(c, 2, 2, 11, 13, (170, 120, 60))
    frame(c, 2, 2, 11, 13, INK)
    rect(c, 5, 1, 8, 3, SHADE)
    frame(c, 5, 1, 8, 3, INK)
    sheet(c, 8, 6, 15, 13)
    text_lines(c, 10, 13, (8, 10))


def glyph_fib(c):
    # A line of text with a blank to fill.
    rect(c, 1, 6, 5, 6, INK)
    rect(c, 6, 4, 11, 9, PAPER)
    frame(c, 6, 4, 11, 9, INK)
    rect(c, 8, 5, 8, 8, BLUE)
    rect(c, 12, 6, 16, 6, INK)


def glyph_mc(c):
    for i, y in enumerate((2, 7, 12)):
        ring(c, 4, y, 0.9, 2.1, INK)
        if i == 1:
            disc(c, 4, y, 1.0, GREEN)
        rect(c, 8, y, 15, y, SHADE)


def glyph_tf(c):
    # A tick and a cross.
    for i in range(3):
        rect(c, 2 + i, 8 + i, 3 + i, 8 + i, GREEN)
    for i in range(5):
        rect(c, 5 + i, 9 - i * 2, 6 + i, 10 - i * 2, GREEN)
    line(c, 11, 5, 16, 11, RED)
    line(c, 16, 5, 11, 11, RED)
    line(c, 12, 5, 16, 10, RED)
    line(c, 15, 5, 11, 10, RED)


def glyph_ordered(c):
    for i, y in enumerate((2, 7, 12)):
        rect(c, 2, y - 1, 4, y + 1, BLUE)
        frame(c, 2, y - 1, 4, y + 1, INK)
        rect(c, 7, y, 9 + 2 * (3 - i), y, INK)
    for y in range(3, 12):
        c[y][15] = SHADE
    line(c, 13, 9, 15, 11, SHADE)
    line(c, 17, 9, 15, 11, SHADE)


def glyph_matching(c):
    for y in (2, 7, 12):
        rect(c, 1, y - 1, 4, y + 1, BLUE)
        frame(c, 1, y - 1, 4, y + 1, INK)
        rect(c, 13, y - 1, 16, y + 1, GREEN)
        frame(c, 13, y - 1, 16, y + 1, INK)
    line(c, 5, 2, 12, 12, INK)
    line(c, 5, 7, 12, 2, INK)
    line(c, 5, 12, 12, 7, INK)


def glyph_new_page(c):
    sheet(c, 3, 1, 12, 13)
    text_lines(c, 5, 10, (4, 6, 8))
    # A star for the new.
    rect(c, 13, 2, 13, 8, YELLOW)
    rect(c, 10, 5, 16, 5, YELLOW)
    line(c, 11, 3, 15, 7, YELLOW)
    line(c, 15, 3, 11, 7, YELLOW)


def glyph_image(c):
    rect(c, 2, 2, 15, 12, (150, 200, 250))
    for x in range(2, 16):
        top = 12 - max(0, 5 - abs(x - 7))
        rect(c, x, top, x, 12, GREEN)
    disc(c, 12, 5, 1.6, YELLOW)
    frame(c, 2, 2, 15, 12, INK)


def glyph_text_box(c):
    sheet(c, 2, 2, 15, 12)
    letter(c, "A", 4, 4, NAVY)
    text_lines(c, 10, 13, (5, 7, 9))


def glyph_audio(c):
    # A note.
    disc(c, 6, 11, 2.2, INK)
    rect(c, 8, 2, 8, 11, INK)
    for i in range(4):
        rect(c, 9 + i, 3 + i, 9 + i, 4 + i, INK)
    disc(c, 13, 9, 1.6, NAVY)
    rect(c, 14, 3, 14, 9, NAVY)


def glyph_video(c):
    rect(c, 3, 1, 14, 13, (60, 60, 60))
    for y in range(2, 13, 3):
        c[y][4] = PAPER
        c[y][13] = PAPER
    rect(c, 6, 3, 11, 11, (150, 200, 250))
    for i in range(4):
        rect(c, 8, 5 + i, 8 + i, 5 + i, RED)
        rect(c, 8, 9 - i, 8 + i, 9 - i, RED)
    frame(c, 3, 1, 14, 13, INK)


def glyph_background_image(c):
    rect(c, 1, 1, 16, 13, (150, 200, 250))
    for x in range(1, 17):
        top = 13 - max(0, 4 - abs(x - 11) // 2)
        rect(c, x, top, x, 13, GREEN)
    frame(c, 1, 1, 16, 13, INK)
    sheet(c, 4, 3, 10, 9)
    text_lines(c, 5, 9, (5, 7))


def glyph_library(c):
    # Three books on a shelf.
    for x0, col, h in ((2, RED, 2), (6, BLUE, 1), (10, GREEN, 3)):
        rect(c, x0, h, x0 + 3, 12, col)
        frame(c, x0, h, x0 + 3, 12, INK)
    line(c, 14, 4, 16, 12, INK)
    line(c, 15, 4, 16, 7, YELLOW)
    rect(c, 1, 13, 16, 13, INK)


def glyph_button(c):
    rect(c, 1, 3, 16, 11, GREY)
    rect(c, 1, 3, 16, 3, PAPER)
    rect(c, 1, 3, 1, 11, PAPER)
    rect(c, 1, 11, 16, 11, INK)
    rect(c, 16, 3, 16, 11, INK)
    rect(c, 2, 10, 15, 10, SHADE)
    rect(c, 15, 4, 15, 10, SHADE)
    rect(c, 5, 7, 12, 7, INK)


def glyph_web_browser(c):
    disc(c, 8, 7, 5.6, (90, 150, 230))
    for (x, y, w) in ((6, 4, 3), (5, 5, 4), (9, 8, 3), (8, 9, 4), (10, 10, 2)):
        rect(c, x, y, x + w - 1, y, GREEN)
    ring(c, 8, 7, 5.2, 6.2, INK)
    rect(c, 3, 7, 13, 7, (40, 90, 170))


def author_bars():
    text = [glyph_hypertext, glyph_spell, glyph_bold, glyph_italic, glyph_underline, glyph_fonts,
            glyph_paragraph_style, glyph_font_style, glyph_cut, glyph_copy, glyph_paste]
    toolbar(os.path.join(RES, "textbar.bmp"), 18, text)
    questions = [glyph_fib, glyph_mc, glyph_tf, glyph_ordered, glyph_matching]
    toolbar(os.path.join(RES, "questionbar.bmp"), 18, questions)
    toolbar(os.path.join(RES, "questionshortbar.bmp"), 18, questions[:3])
    insert = [glyph_new_page, glyph_image, glyph_text_box, glyph_audio, glyph_video, glyph_background_image,
              glyph_library, glyph_button, glyph_web_browser]
    toolbar(os.path.join(RES, "insertbar.bmp"), 18, insert)


# ---------------------------------------------------------------------------
# Icon: a gold open book on a rounded navy square.


def icon_pixel(size):
    def px(x, y):
        s = size / 32.0
        fx, fy = (x + 0.5) / s, (y + 0.5) / s
        # Rounded square, 1 unit inset, radius 6.
        r = 6.0
        cx = min(max(fx, 1 + r), 31 - r)
        cy = min(max(fy, 1 + r), 31 - r)
        dist = math.hypot(fx - cx, fy - cy)
        if dist > r:
            return (0, 0, 0, 0)
        edge = dist > r - 1.2
        shade = 1.0 - 0.35 * (fy / 32.0)
        col = (int(30 * shade), int(52 * shade), int(120 * shade))
        if edge:
            col = (12, 20, 52)
        # Book: two pages rising towards the spine at x = 16.
        if 5 <= fx <= 27 and not edge:
            top = 9 + abs(fx - 16) * 0.25
            bottom = 24 + (0 if abs(fx - 16) > 1 else 1)
            if top <= fy <= bottom:
                if abs(fx - 16) < 0.9:
                    col = (110, 80, 20)
                elif fy - top < 1.2 or bottom - fy < 1.2:
                    col = (150, 110, 30)
                else:
                    line = int(fy - top) % 3 == 2 and 7 <= fx <= 25 and abs(fx - 16) > 2.5
                    col = (200, 160, 70) if line else (242, 214, 130)
        return col + (255,)
    return px


def write_png(path, size, pixel):
    """A size x size RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for x in range(size):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                chunk(b"IEND", b""))


def make_desktop_icons():
    """The program's icon for the desktop (menus, file managers), drawn at
    the sizes of the icon theme's folders."""
    os.makedirs(DESKTOP_ICONS, exist_ok=True)
    for size in (16, 32, 48, 64, 128, 256):
        write_png(os.path.join(DESKTOP_ICONS, "brevalincoursia-%d.png" % size), size, icon_pixel(size))


# ---------------------------------------------------------------------------
# Cursors

LINK_HAND = [
    "    ##                          ",
    "   #..#                         ",
    "   #..#                         ",
    "   #..#                         ",
    "   #..#                         ",
    "   #..###                       ",
    "   #..#..###                    ",
    "   #..#..#..##                  ",
    "   #..#..#..#.#                 ",
    "## #..#..#..#..#                ",
    "#..##........#.#                ",
    "#...#..........#                ",
    " #..#..........#                ",
    "  #............#                ",
    "  #............#                ",
    "   #..........#                 ",
    "   #..........#                 ",
    "    #........#                  ",
    "    #........#                  ",
    "    ##########                  ",
] + [" " * 32] * 12

PLACE = []
for _y in range(32):
    _row = []
    for _x in range(32):
        ch = " "
        if _x == 15 and _y != 15 and 0 < _y < 31:
            ch = "#"
        elif _y == 15 and _x != 15 and 0 < _x < 31:
            ch = "#"
        elif (_x in (14, 16) and 0 < _y < 31 and _y not in (14, 15, 16)) or \
                (_y in (14, 16) and 0 < _x < 31 and _x not in (14, 15, 16)):
            ch = "."
        if 18 <= _x <= 25 and 18 <= _y <= 25 and (_x in (18, 25) or _y in (18, 25)):
            ch = "#"
        _row.append(ch)
    PLACE.append("".join(_row))

MOVE = []
for _y in range(32):
    _row = []
    for _x in range(32):
        dx, dy = abs(_x - 15), abs(_y - 15)
        ch = " "
        # Four arrow heads and the cross joining them.
        if (dx <= 1 and dy <= 12) or (dy <= 1 and dx <= 12):
            ch = "#"
        elif (dy >= 9 and dy <= 13 and dx <= 13 - dy + 1 and dx <= 4) or \
                (dx >= 9 and dx <= 13 and dy <= 13 - dx + 1 and dy <= 4):
            ch = "#"
        elif (dx == 2 and dy <= 12) or (dy == 2 and dx <= 12):
            ch = "."
        _row.append(ch)
    MOVE.append("".join(_row))


# ---------------------------------------------------------------------------
# Sounds


def tone(freq, ms, rate=22050, volume=0.5):
    n = int(rate * ms / 1000)
    out = []
    for i in range(n):
        t = i / rate
        env = min(1.0, i / (rate * 0.005)) * min(1.0, (n - i) / (rate * 0.02))
        out.append(volume * env * (0.8 * math.sin(2 * math.pi * freq * t) + 0.2 * math.sin(4 * math.pi * freq * t)))
    return out


def click(rate=22050):
    n = int(rate * 0.018)
    out = []
    for i in range(n):
        t = i / rate
        out.append(0.7 * math.exp(-t * 400) * math.sin(2 * math.pi * 2400 * t))
    return out


# ---------------------------------------------------------------------------
# The two small icons of the New Features tree: a closed book for a heading
# and a yellow dot for a text beneath it.


def feature_heading_pixel(x, y):
    if 2 <= x <= 13 and 1 <= y <= 14:
        if x == 2 or x == 13 or y == 1 or y == 14:
            return (32, 48, 96, 255)
        if x == 4:
            return (200, 200, 220, 255)
        return (64, 96, 176, 255)
    return (0, 0, 0, 0)


def feature_item_pixel(x, y):
    d = (x - 7.5) ** 2 + (y - 7.5) ** 2
    if d <= 16:
        return (250, 210, 40, 255)
    if d <= 22:
        return (150, 110, 0, 255)
    return (0, 0, 0, 0)


def main():
    os.makedirs(RES, exist_ok=True)
    make_skin()
    toolbar(os.path.join(RES, "toolbar.bmp"), 18,
            [glyph_open, glyph_save, glyph_toc, glyph_template, glyph_search, glyph_build_index, glyph_bookmarks,
             glyph_reader, glyph_first, glyph_prev, glyph_next, glyph_last])
    toolbar(os.path.join(RES, "fullscreen.bmp"), 16, [glyph_fullscreen])
    author_bars()
    write_ico(os.path.join(RES, "brevalincoursia.ico"),
              [(32, icon_image_32(32, icon_pixel(32))), (16, icon_image_32(16, icon_pixel(16)))])
    write_cur(os.path.join(RES, "link.cur"), 4, 0, LINK_HAND)
    write_cur(os.path.join(RES, "place.cur"), 15, 15, PLACE)
    write_cur(os.path.join(RES, "move.cur"), 15, 15, MOVE)
    write_wav(os.path.join(RES, "beep.wav"), tone(880, 160))
    write_wav(os.path.join(RES, "click.wav"), click())
    make_splash(os.path.join(RES, "splash.bmp"))
    write_ico(os.path.join(RES, "feature_heading.ico"), [(16, icon_image_32(16, feature_heading_pixel))])
    write_ico(os.path.join(RES, "feature_item.ico"), [(16, icon_image_32(16, feature_item_pixel))])
    make_match_indicators()
    make_desktop_icons()


# ---------------------------------------------------------------------------
# Splash picture shown while the program starts


def make_splash(path):
    """A 360 x 220 picture: a blue gradient, a lighter band with three
    stacked pages, drawn with a 256-colour table."""
    width, height = 360, 220
    palette = []
    for i in range(224):
        t = i / 223.0
        palette.append((int(10 + 40 * t), int(30 + 80 * t), int(90 + 140 * t)))
    extra = [(255, 255, 255), (230, 236, 246), (190, 200, 220), (40, 40, 60), (250, 200, 60), (120, 170, 90)]
    palette += extra
    palette += [(0, 0, 0)] * (256 - len(palette))
    WHITE, PALE, GREY, INKC, GOLD, LEAF = range(224, 230)

    def pixel(x, y):
        # Pages, drawn back to front with a one-pixel outline.
        for k in (2, 1, 0):
            left, top = 40 + 14 * k, 40 + 10 * k
            right, bottom = left + 96, top + 126
            if left <= x <= right and top <= y <= bottom:
                if x in (left, right) or y in (top, bottom):
                    return INKC
                if k == 0:
                    if 52 <= x <= 124 and 60 <= y <= 80:
                        return LEAF
                    if 52 <= x <= 124 and y in (92, 100, 108, 116, 124, 132, 140, 148) and (x - 52) % 34 < 30:
                        return GREY
                    return WHITE
                return PALE
        if 172 <= y <= 176 and 170 <= x <= 330:
            return GOLD
        return min(223, (y * 223) // (height - 1) + (x * 20) // width)

    bmp_indexed(path, width, height, 8, palette, pixel)


# ---------------------------------------------------------------------------
# The indicators of a matching question: free, paired and selected (lit)


def make_match_indicators():
    """Three 12 x 12 squares with a dark frame: white (free, "T"), grey
    (paired, "F") and red (selected while lit, "B")."""
    palette = [(0, 0, 0), (255, 255, 255), (192, 192, 192), (220, 30, 30)] + [(0, 0, 0)] * 12
    for suffix, fill in (("t", 1), ("f", 2), ("b", 3)):
        bmp_indexed(os.path.join(RES, "indleft_%s.bmp" % suffix), 12, 12, 4, palette,
                    lambda x, y, fill=fill: 0 if x in (0, 11) or y in (0, 11) else fill)


if __name__ == "__main__":
    main()
