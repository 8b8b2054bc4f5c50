#!/usr/bin/env python3
"""Writes uncompressed AVI films of four quadrants (red top left, green top
right, blue bottom left, white bottom right; a single pixel is red) in the
picture kinds the film converter reads, with the rows of grey and packed
pictures padded to 4 bytes as Windows' uncompressed pictures are and those
of planar 4:2:0 unpadded, as the platform's decoder takes them: grey
(Y800), planar 4:2:0 (I420) and packed 4:2:2 (YUY2, UYVY). ffmpeg writes such pictures unpadded,
and its one-pixel 4:2:2 pictures take their colour from beyond the picture,
so these are written here: 3 pictures at 10 a second, BT.601 video-range
values. Run from this folder by make_fixtures.sh."""
import struct

RED, GREEN, BLUE, WHITE = (81, 90, 240), (145, 54, 34), (41, 240, 110), (235, 128, 128)


def colour(x, y, w, h):
    left, top = 2 * x < w, 2 * y < h
    return (RED if left else GREEN) if top else (BLUE if left else WHITE)


def pad4(n):
    return (n + 3) // 4 * 4


def picture(kind, w, h):
    out = bytearray()
    if kind == 'Y800':
        for y in range(h):
            row = bytes(colour(x, y, w, h)[0] for x in range(w))
            out += row + bytes(pad4(w) - w)
    elif kind == 'I420':
        # Planes one after the other, unpadded, as ffmpeg writes and reads them.
        for y in range(h):
            out += bytes(colour(x, y, w, h)[0] for x in range(w))
        cw, ch = (w + 1) // 2, (h + 1) // 2
        for plane in (1, 2):
            for cy in range(ch):
                out += bytes(colour(2 * cx, 2 * cy, w, h)[plane] for cx in range(cw))
    else:  # YUY2 or UYVY: a pair of pixels shares its first pixel's colour
        pairs = (w + 1) // 2
        for y in range(h):
            row = bytearray()
            for p in range(pairs):
                y0 = colour(2 * p, y, w, h)
                y1 = colour(min(2 * p + 1, w - 1), y, w, h)
                if kind == 'YUY2':
                    row += bytes((y0[0], y0[1], y1[0], y0[2]))
                else:
                    row += bytes((y0[1], y0[0], y0[2], y1[0]))
            out += row + bytes(pad4(len(row)) - len(row))
    return bytes(out)


def chunk(tag, data):
    return tag + struct.pack('<I', len(data)) + data + (b'\0' if len(data) % 2 else b'')


def write_avi(path, kind, w, h, frames=3, rate=10):
    bits = {'Y800': 8, 'I420': 12, 'YUY2': 16, 'UYVY': 16}[kind]
    pic = picture(kind, w, h)
    avih = struct.pack('<14I', 1000000 // rate, len(pic) * rate, 0, 0x10, frames, 0, 1, len(pic), w, h, 0, 0, 0, 0)
    strh = b'vids' + kind.encode() + struct.pack('<IHHIIIIIIIIhhhh', 0, 0, 0, 0, 1, rate, 0, frames, len(pic),
                                                  0xFFFFFFFF, 0, 0, 0, w, h)
    strf = struct.pack('<IiiHH4sIiiII', 40, w, h, 1, bits, kind.encode(), len(pic), 0, 0, 0, 0)
    strl = b'strl' + chunk(b'strh', strh) + chunk(b'strf', strf)
    hdrl = b'hdrl' + chunk(b'avih', avih) + b'LIST' + struct.pack('<I', len(strl)) + strl
    movi = bytearray(b'movi')
    index = bytearray()
    for _ in range(frames):
        index += b'00dc' + struct.pack('<III', 0x10, len(movi), len(pic))
        movi += chunk(b'00dc', pic)
    body = b'AVI ' + b'LIST' + struct.pack('<I', len(hdrl)) + hdrl
    body += b'LIST' + struct.pack('<I', len(movi)) + movi + chunk(b'idx1', bytes(index))
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', len(body)) + body)


for (w, h) in ((17, 13), (1, 1), (4097, 8), (17, 9), (5, 3)):
    for kind, name in (('Y800', 'y8'), ('I420', 'i420'), ('YUY2', 'yuyv'), ('UYVY', 'uyvy')):
        write_avi(f'quad-{w}x{h}-{name}.avi', kind, w, h)
