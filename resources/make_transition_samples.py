#!/usr/bin/env python3
"""Makes the two sample pictures of the Edit Effect dialog's preview,
res/transit1.bmp and res/transit2.bmp: 290 x 285 pixels, 4 bits per pixel
(16 colours). Run from this folder: python3 make_transition_samples.py"""
import struct

W, H = 290, 285
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def write_bmp(path, pixel):
    row_bytes = ((W * 4 + 31) // 32) * 4
    rows = []
    for y in range(H - 1, -1, -1):  # bottom-up
        row = bytearray(row_bytes)
        for x in range(W):
            v = pixel(x, y) & 15
            if x % 2 == 0:
                row[x // 2] |= v << 4
            else:
                row[x // 2] |= v
        rows.append(bytes(row))
    bits = b"".join(rows)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 4, 0, len(bits), 2835, 2835, 16, 16)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(header + info + palette + bits)


def first(x, y):
    # Blue sky over green hills with a yellow sun.
    if (x - 210) ** 2 + (y - 70) ** 2 < 35 ** 2:
        return 11
    hill = 190 + int(25 * (((x / 40.0) % 2) - 1) ** 2)
    if y > hill:
        return 2 if (x // 12 + y // 12) % 2 else 10
    return 12 if y < 100 else 6


def second(x, y):
    # Red and white rings around the middle with a cyan frame.
    if x < 10 or y < 10 or x >= W - 10 or y >= H - 10:
        return 14
    r2 = (x - W // 2) ** 2 + (y - H // 2) ** 2
    return 9 if (int(r2 ** 0.5) // 18) % 2 else 15


write_bmp("res/transit1.bmp", first)
write_bmp("res/transit2.bmp", second)
