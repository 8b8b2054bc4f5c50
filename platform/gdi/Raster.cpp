// The raster engine: raster operations computed on the destination pixels,
// brush patterns, coverage masks and block transfers.
#include "platform/gdi/GdiInternal.h"

#include <algorithm>
#include <vector>

#include <QPainter>

#include <cmath>

namespace platform {

// The operation index is bits 16 to 23 of rop; the common ones are answered directly and the rest
// through the truth table. Inversions work on all 32 bits, so the top byte of the result can hold
// stray ones: callers mask with 0xFFFFFF and set the alpha themselves.
DWORD Rop3(DWORD rop, DWORD p, DWORD s, DWORD d)
{
    switch ((rop >> 16) & 0xFF) {
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0xF0: return p;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    case 0x55: return ~d;
    case 0x5A: return p ^ d;
    case 0xAA: return d;
    default: break;
    }
    // Truth table: bit (p << 2 | s << 1 | d) of the operation index.
    const DWORD table = (rop >> 16) & 0xFF;
    // Each set table bit adds the pixels' bits where p, s and d have that combination. Index 0xB8
    // has bits 3, 4, 5 and 7 set, which comes to d where s is 1 and p where s is 0.
    DWORD result = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((table >> i) & 1)) continue;
        DWORD term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        result |= term;
    }
    return result;
}

// The same scheme as Rop3 with two inputs, so four table bits. R2_MASKPEN is 9: the table is 8,
// only bit 3 is set, and the result is pen & d. The top byte is again left for the caller to mask.
DWORD Rop2(int rop2, DWORD pen, DWORD d)
{
    switch (rop2) {
    case R2_COPYPEN: return pen;
    case R2_XORPEN: return pen ^ d;
    case R2_NOT: return ~d;
    case R2_NOP: return d;
    case R2_BLACK: return 0;
    case R2_WHITE: return 0xFFFFFF;
    default: break;
    }
    // Truth table: bit (pen << 1 | d) of (rop2 - 1).
    const int table = rop2 - 1;
    DWORD result = 0;
    for (int i = 0; i < 4; ++i) {
        if (!((table >> i) & 1)) continue;
        result |= ((i & 2) ? pen : ~pen) & ((i & 1) ? d : ~d);
    }
    return result;
}

// The source matters when flipping the s bit of the table index changes some result, so entries 2,
// 3, 6 and 7 are laid over 0, 1, 4 and 5 and compared. SRCCOPY (0xCC) gives 0x33 against 0 and
// uses it; PATCOPY (0xF0) gives 0x30 on both sides and does not.
bool RopUsesSource(DWORD rop)
{
    DWORD t = (rop >> 16) & 0xFF;
    return ((t >> 2) & 0x33) != (t & 0x33);
}

// Here the p bit splits the table into its high and low four entries: 0xF0 compares 0xF with 0 and
// needs the brush, 0xCC compares equal halves and does not.
bool RopUsesPattern(DWORD rop)
{
    DWORD t = (rop >> 16) & 0xFF;
    return ((t >> 4) & 0x0F) != (t & 0x0F);
}

// Weighted brightness cut at 128, with no dithering: pure red gives 255 * 30 / 100 = 76 and turns
// black, while a grey of 128 turns white.
QRgb ToMono(QRgb c)
{
    int lum = (qRed(c) * 30 + qGreen(c) * 59 + qBlue(c) * 11) / 100;
    return lum >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
}

// Collects what the pixel loops need: the image, the offset from device to image coordinates, and
// the clip as rectangles in image coordinates. False means there is nothing to write, either for
// lack of an image or because the clip is empty.
bool MakeTarget(DCState& dc, PixelTarget& t)
{
    t.image = dc.TargetImage();
    if (!t.image || t.image->isNull()) return false;
    QImage::Format f = t.image->format();
    // The loops address pixels as 32-bit QRgb values, so another format is converted in place, in
    // the context's own image, before a scan line is touched.
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        *t.image = t.image->convertToFormat(QImage::Format_RGB32);
    t.origin = dc.TargetOrigin();
    QRegion clip = dc.TargetClip();
    t.clip.assign(clip.begin(), clip.end());
    t.bounds = clip.boundingRect();
    t.mono = dc.TargetIsMono();
    dc.PrepareRead();
    return !t.clip.empty();
}

namespace {

// 8 x 8 hatch tiles: true where the hatch line is.
bool HatchAt(int hatch, int x, int y)
{
    // Each line meets itself across the tile edge: the diagonal leaves at (7, 7) and enters the
    // next tile at (0, 0), so repeated tiles show unbroken hatching.
    switch (hatch) {
    case HS_HORIZONTAL: return y == 3;
    case HS_VERTICAL: return x == 3;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 3 || y == 3;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
    }
}

// The remainder for a positive m, kept in 0 to m - 1 for negative a as well: Mod(-1, 8) is 7,
// where % alone gives -1 and would index before the row.
inline int Mod(int a, int m)
{
    int r = a % m;
    return r < 0 ? r + m : r;
}

} // namespace

// Reduces the brush to one of three cases for At: null, one solid colour, or a 32-bit tile.
// Colours and the brush origin are read from the context here, so a sampler does not follow later
// changes to them.
BrushSampler::BrushSampler(const DCState& dc, const BrushRecord* brush)
{
    origin = dc.a.brushOrg;
    if (!brush || brush->style == BS_NULL) return;
    null = false;
    if (brush->style == BS_SOLID) {
        solid = true;
        solidColor = 0xFF000000u | RgbFromColorRef(dc.ResolveColor(brush->color));
        return;
    }
    if (brush->style == BS_HATCHED) {
        tile = QImage(8, 8, QImage::Format_ARGB32);
        QRgb fg = 0xFF000000u | RgbFromColorRef(dc.ResolveColor(brush->color));
        // With a background mode other than OPAQUE the gaps get alpha 0, which At reports as no
        // paint, so the destination shows between the hatch lines.
        QRgb bg = dc.a.bkMode == OPAQUE ? 0xFF000000u | RgbFromColorRef(dc.ResolveColor(dc.a.bkColor)) : 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) tile.setPixel(x, y, HatchAt(brush->hatch, x, y) ? fg : bg);
        return;
    }
    tile = brush->pattern.convertToFormat(QImage::Format_ARGB32);
    if (tile.isNull()) {
        null = true;
        return;
    }
    // A monochrome pattern has no colours of its own: its black pixels take the text colour and
    // all others the background colour.
    if (brush->monoPattern) {
        QRgb fg = 0xFF000000u | RgbFromColorRef(dc.ResolveColor(dc.a.textColor));
        QRgb bg = 0xFF000000u | RgbFromColorRef(dc.ResolveColor(dc.a.bkColor));
        for (int y = 0; y < tile.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
            for (int x = 0; x < tile.width(); ++x) line[x] = (line[x] & 0xFFFFFF) ? bg : fg;
        }
    }
}

// x and y are device coordinates, before the target's origin is added. False means the brush has
// no paint at this point, and out is then left unset.
bool BrushSampler::At(int x, int y, QRgb& out) const
{
    if (null) return false;
    if (solid) {
        out = solidColor;
        return true;
    }
    // The tile is anchored at the brush origin rather than at the shape, so neighbouring fills
    // join up. With the origin at x = 2 and a tile 8 wide, x = -1 reads column Mod(-3, 8) = 5.
    QRgb c = reinterpret_cast<const QRgb*>(
        tile.constScanLine(Mod(y - origin.y(), tile.height())))[Mod(x - origin.x(), tile.width())];
    if (qAlpha(c) == 0) return false;
    out = c;
    return true;
}

void FillDeviceRect(DCState& dc, const QRect& rect, const BrushRecord* brush, DWORD rop3)
{
    PixelTarget t;
    if (rect.isEmpty() || !MakeTarget(dc, t)) return;
    BrushSampler bs(dc, brush);
    const bool needP = RopUsesPattern(rop3);
    // A null brush stops only operations that read the pattern; BLACKNESS or DSTINVERT still run
    // without one.
    if (needP && bs.null) return;
    const QRect imgRect = rect.translated(t.origin);
    // A solid brush copied as it is (backgrounds, filled rectangles: most
    // fills) sets every pixel to one value, row by row.
    const bool plainFill = bs.solid && rop3 == PATCOPY;
    const QRgb plainValue = 0xFF000000u | ((t.mono ? ToMono(bs.solidColor) : bs.solidColor) & 0xFFFFFF);
    QRect touched;
    for (const QRect& c : t.clip) {
        QRect r = imgRect & c;
        if (r.isEmpty()) continue;
        touched |= r;
        for (int iy = r.top(); iy <= r.bottom(); ++iy) {
            auto* line = reinterpret_cast<QRgb*>(t.image->scanLine(iy));
            if (plainFill) {
                // QRect::right() is the last pixel inside, while std::fill wants one past it,
                // hence the + 1.
                std::fill(line + r.left(), line + r.right() + 1, plainValue);
                continue;
            }
            const int dy = iy - t.origin.y();
            for (int ix = r.left(); ix <= r.right(); ++ix) {
                QRgb p = 0;
                if (needP) {
                    if (!bs.At(ix - t.origin.x(), dy, p)) continue;
                    if (t.mono) p = ToMono(p);
                }
                // A fill has no source, so s is passed as 0. The alpha bytes are masked off before
                // and after, then set to opaque, because inverting operations would otherwise
                // leave them altered.
                DWORD v = Rop3(rop3, p & 0xFFFFFF, 0, line[ix] & 0xFFFFFF) & 0xFFFFFF;
                line[ix] = 0xFF000000u | v;
            }
        }
    }
    dc.Touched(touched);
}

// Draws a shape given as coverage in the mask's alpha, in the brush's colours or, when brush is
// nullptr, in solid. The mask is read as QRgb, so it must be in a 32-bit format; maskPos is in
// device coordinates.
void ApplyMask(DCState& dc, const QImage& mask, QPoint maskPos, const BrushSampler* brush, QRgb solid, int rop2)
{
    PixelTarget t;
    if (mask.isNull() || !MakeTarget(dc, t)) return;
    if (brush && brush->null) return;
    const QRect area = QRect(maskPos, mask.size()).translated(t.origin);
    if (t.mono) solid = ToMono(solid);
    QRect touched;
    for (const QRect& c : t.clip) {
        QRect r = area & c;
        if (r.isEmpty()) continue;
        touched |= r;
        for (int iy = r.top(); iy <= r.bottom(); ++iy) {
            const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(iy - area.top()));
            auto* line = reinterpret_cast<QRgb*>(t.image->scanLine(iy));
            for (int ix = r.left(); ix <= r.right(); ++ix) {
                // Coverage is a yes or no, without blending: 127 leaves the pixel alone and 128
                // paints it in full.
                if (qAlpha(m[ix - area.left()]) < 128) continue;
                QRgb col = solid;
                if (brush) {
                    if (!brush->At(ix - t.origin.x(), iy - t.origin.y(), col)) continue;
                    if (t.mono) col = ToMono(col);
                }
                line[ix] = 0xFF000000u | (Rop2(rop2, col & 0xFFFFFF, line[ix] & 0xFFFFFF) & 0xFFFFFF);
            }
        }
    }
    dc.Touched(touched);
}

// One pixel under the same mono, alpha and clip rules as ApplyMask. The target is prepared anew on
// each call, so long runs of pixels are cheaper through the functions that work by row.
void PlotPixel(DCState& dc, int x, int y, QRgb color, int rop2)
{
    PixelTarget t;
    if (!MakeTarget(dc, t)) return;
    int ix = x + t.origin.x(), iy = y + t.origin.y();
    if (!t.Contains(ix, iy)) return;
    if (t.mono) color = ToMono(color);
    QRgb* line = reinterpret_cast<QRgb*>(t.image->scanLine(iy));
    line[ix] = 0xFF000000u | (Rop2(rop2, color & 0xFFFFFF, line[ix] & 0xFFFFFF) & 0xFFFFFF);
    dc.Touched(QRect(ix, iy, 1, 1));
}

// Copies or combines a source, scaled to dest, with the brush and the destination. An empty dest
// counts as success; a missing picture fails only if the operation reads the source.
bool BlitToDC(DCState& dst, const QRect& dest, const BlitSource& src, DWORD rop)
{
    if (dest.isEmpty()) return true;
    const bool needS = RopUsesSource(rop);
    const bool needP = RopUsesPattern(rop);
    QImage image = src.image;
    if (needS && image.isNull()) return false;
    if (!image.isNull() && image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    // Smooth scaling first where the context asks for it.
    if (needS && dst.a.stretchMode == HALFTONE && image.size() != dest.size())
        image = image.scaled(dest.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    PixelTarget t;
    if (!MakeTarget(dst, t)) {
        // When MakeTarget gives no pixels to combine with, the device's painter takes over with
        // plain drawing: the picture, black, white, or a solid brush's colour.
        QPainter* painter = dst.DevicePainter();
        if (!painter) return false;
        if (needS) painter->drawImage(dest, image);
        else if (rop == BLACKNESS) painter->fillRect(dest, Qt::black);
        else if (rop == WHITENESS) painter->fillRect(dest, Qt::white);
        else if (needP && dst.a.brush && dst.a.brush->style == BS_SOLID)
            painter->fillRect(dest, QColor(RgbFromColorRef(dst.ResolveColor(dst.a.brush->color))));
        return true;
    }
    BrushSampler bs(dst, dst.a.brush);
    // With the source in play a null brush does not stop the transfer: the pattern then counts as
    // 0.
    if (needP && bs.null && !needS) return true;
    const QRgb monoFg = 0xFF000000u | RgbFromColorRef(dst.ResolveColor(dst.a.textColor));
    const QRgb monoBg = 0xFF000000u | RgbFromColorRef(dst.ResolveColor(dst.a.bkColor));
    const QRgb srcBk = RgbFromColorRef(src.bkColor) & 0xFFFFFF;
    const int sw = image.isNull() ? 0 : image.width(), sh = image.isNull() ? 0 : image.height();
    const int dw = dest.width(), dh = dest.height();
    const QRect imgRect = dest.translated(t.origin);

    // Overlapping source and destination in one image: image is already a
    // copy, so reading it while writing is safe.
    QRect touched;
    // Only a copy that needs no test or colour change per pixel may come this way; a new per-pixel
    // option in BlitSource must be added to this condition or it is skipped here.
    if (rop == SRCCOPY && !src.mono && !t.mono && !src.skipTransparent && !src.transparentColor && sw > 0 &&
        sh > 0) {
        // A plain copy: opaque source pixels, sampled at the same pixel
        // centres as below, with the columns worked out once.
        std::vector<int> columns(static_cast<size_t>(dw));
        // Maps the centre of destination pixel i to a source column. Going from 4 columns to 2
        // gives 1 and 3; from 2 to 4 gives 0, 0, 1, 1. The result stays below sw, as 2 * i + 1 is
        // less than 2 * dw, and the 64-bit product keeps wide pictures from overflowing.
        for (int i = 0; i < dw; ++i)
            columns[static_cast<size_t>(i)] = static_cast<int>((static_cast<qint64>(2 * i + 1) * sw) / (2 * dw));
        for (const QRect& c : t.clip) {
            QRect r = imgRect & c;
            if (r.isEmpty()) continue;
            touched |= r;
            for (int iy = r.top(); iy <= r.bottom(); ++iy) {
                const int j = iy - imgRect.top();
                const int sy = static_cast<int>((static_cast<qint64>(2 * j + 1) * sh) / (2 * dh));
                auto* line = reinterpret_cast<QRgb*>(t.image->scanLine(iy));
                const auto* sline = reinterpret_cast<const QRgb*>(image.constScanLine(sy));
                // At equal widths the formula yields i itself, so the table is not needed.
                if (sw == dw) {
                    const int shift = imgRect.left();
                    for (int ix = r.left(); ix <= r.right(); ++ix) line[ix] = 0xFF000000u | sline[ix - shift];
                } else {
                    for (int ix = r.left(); ix <= r.right(); ++ix)
                        line[ix] = 0xFF000000u | sline[columns[static_cast<size_t>(ix - imgRect.left())]];
                }
            }
        }
        dst.Touched(touched);
        return true;
    }
    for (const QRect& c : t.clip) {
        QRect r = imgRect & c;
        if (r.isEmpty()) continue;
        touched |= r;
        for (int iy = r.top(); iy <= r.bottom(); ++iy) {
            auto* line = reinterpret_cast<QRgb*>(t.image->scanLine(iy));
            const int j = iy - imgRect.top();
            const int sy = needS ? static_cast<int>((static_cast<qint64>(2 * j + 1) * sh) / (2 * dh)) : 0;
            const QRgb* sline = needS ? reinterpret_cast<const QRgb*>(image.constScanLine(sy)) : nullptr;
            for (int ix = r.left(); ix <= r.right(); ++ix) {
                const int i = ix - imgRect.left();
                DWORD s = 0;
                if (needS) {
                    const int sx = static_cast<int>((static_cast<qint64>(2 * i + 1) * sw) / (2 * dw));
                    QRgb sp = sline[sx];
                    // Both transparency tests look at the source's own colour, so they must come
                    // before the mono conversions replace it.
                    if (src.skipTransparent && qAlpha(sp) == 0) continue;
                    if (src.transparentColor && (sp & 0xFFFFFF) == (src.transparent & 0xFFFFFF)) continue;
                    // From mono to colour, black becomes the text colour and white the background
                    // colour. From colour to mono, only the source's background colour becomes
                    // white and every other colour black.
                    if (src.mono && !t.mono) sp = (sp & 0xFFFFFF) ? monoBg : monoFg;
                    else if (!src.mono && t.mono) sp = (sp & 0xFFFFFF) == srcBk ? 0xFFFFFFFFu : 0xFF000000u;
                    s = sp & 0xFFFFFF;
                }
                DWORD p = 0;
                if (needP) {
                    QRgb pc = 0;
                    // Where the brush has no paint p stays 0 and the pixel is still written, since
                    // the source may decide its value.
                    if (bs.At(ix - t.origin.x(), iy - t.origin.y(), pc)) p = (t.mono ? ToMono(pc) : pc) & 0xFFFFFF;
                }
                line[ix] = 0xFF000000u | (Rop3(rop, p, s, line[ix] & 0xFFFFFF) & 0xFFFFFF);
            }
        }
    }
    dst.Touched(touched);
    return true;
}

} // namespace platform
