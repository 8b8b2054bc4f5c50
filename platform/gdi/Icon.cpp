// Icons and cursors: an ARGB picture with a hot spot. Icon files (".ico",
// ".cur") are read entry by entry, each checked against the file's size.
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Surface.h"

#include <QPainter>

#include <cstring>
#include <mutex>
#include <unordered_set>

namespace platform {

namespace {

// Serves icons and cursors alike; isIcon tells them apart. NewIcon converts each picture to
// ARGB32, which lets the drawing code read its rows as QRgb.
struct IconRecord {
    QImage image; // ARGB32
    QPoint hotspot;
    bool isIcon = true;
};

// Never destroyed: handles held by objects of static storage are given
// back when the program ends, after a table made on first use would be gone.
std::mutex& IconMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

std::unordered_set<IconRecord*>& Icons()
{
    static auto* set = new std::unordered_set<IconRecord*>;
    return *set;
}

// The address is compared with the table before it is read. Null is never entered there, so it
// gives nullptr too.
IconRecord* LookupIcon(HICON h)
{
    auto* rec = reinterpret_cast<IconRecord*>(h);
    std::lock_guard<std::mutex> lock(IconMutex());
    return Icons().count(rec) ? rec : nullptr;
}

// The new handle belongs to the caller until DestroyIcon.
HICON NewIcon(const QImage& image, QPoint hotspot, bool isIcon)
{
    auto* rec = new IconRecord;
    rec->image = image.convertToFormat(QImage::Format_ARGB32);
    rec->hotspot = hotspot;
    rec->isIcon = isIcon;
    std::lock_guard<std::mutex> lock(IconMutex());
    Icons().insert(rec);
    return reinterpret_cast<HICON>(rec);
}

template <class T>
T Read(const uint8_t* p)
{
    // Fields in a file may lie at any address, so the bytes are copied rather than read through a
    // cast pointer. The caller checks the bounds first.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// One image of an icon file: a PNG, or a DIB of twice the height whose lower
// half (in storage order, the first rows) ... the AND mask follows the
// colour bits.
QImage DecodeIconImage(const uint8_t* data, size_t size)
{
    // A PNG that fails to load leaves a null image, which stays null through the conversion and
    // tells the caller of the failure.
    if (size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0) {
        QImage img;
        img.loadFromData(data, static_cast<int>(size), "PNG");
        return img.convertToFormat(QImage::Format_ARGB32);
    }
    if (size < sizeof(BITMAPINFOHEADER)) return QImage();
    BITMAPINFOHEADER h;
    std::memcpy(&h, data, sizeof h);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size || h.biHeight <= 0 || (h.biHeight & 1)) return QImage();
    // The header's height covers the colour image and the mask.
    std::vector<uint8_t> header(data, data + std::min<size_t>(size, h.biSize + 1024));
    // ParseDibHeader should work out the sizes of the colour image alone, so it gets a copy with
    // half the height: a 32 x 32 icon stores 64 here.
    BITMAPINFOHEADER half = h;
    half.biHeight = h.biHeight / 2;
    // The stored size may count the mask as well; BI_RGB allows 0 instead.
    half.biSizeImage = 0;
    if (half.biCompression != BI_RGB) return QImage();
    std::memcpy(header.data(), &half, sizeof half);
    DibFormat fmt;
    if (!ParseDibHeader(header.data(), fmt, DIB_RGB_COLORS)) return QImage();
    size_t colorsEnd = fmt.headerSize + fmt.colorTableBytes;
    // Compared by subtraction so that a huge size cannot wrap round; the first test keeps the
    // subtraction itself from going below zero.
    if (colorsEnd > size || fmt.imageBytes > size - colorsEnd) return QImage();
    std::vector<QRgb> colors = DibColors(data, fmt, DIB_RGB_COLORS, nullptr);
    QImage img;
    bool skips = false;
    if (!DecodeDibBits(fmt, colors, data + colorsEnd, fmt.imageBytes, 0, fmt.height, img, skips)) return QImage();
    const int w = fmt.width, ht = fmt.height;
    const size_t maskRow = DibRowBytes(w, 1);
    const size_t maskStart = colorsEnd + fmt.imageBytes;
    // A mask that is cut short is ignored as a whole. Without alpha values the icon is then fully
    // opaque.
    const bool hasMask = maskStart <= size && maskRow * ht <= size - maskStart;
    bool anyAlpha = false;
    // When the fourth byte is 0 in every pixel it is taken as unused and the mask decides.
    // Otherwise such an icon would vanish altogether.
    if (fmt.bitCount == 32) {
        // 32-bit icons carry their own alpha in the fourth byte.
        for (int r = 0; r < ht; ++r) {
            const uint8_t* row = data + colorsEnd + r * fmt.rowBytes;
            for (int x = 0; x < w; ++x)
                if (row[4 * x + 3]) anyAlpha = true;
        }
    }
    for (int r = 0; r < ht; ++r) {
        int y = ht - 1 - r;
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int alpha = 255;
            if (anyAlpha) {
                alpha = data[colorsEnd + r * fmt.rowBytes + 4 * x + 3];
            } else if (hasMask) {
                const uint8_t* mrow = data + maskStart + r * maskRow;
                // The leftmost pixel is the highest bit: x = 10 is tested in byte 1 with 0x20. A
                // set bit means transparent.
                if (mrow[x >> 3] & (0x80 >> (x & 7))) alpha = 0;
            }
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
        }
    }
    return img;
}

} // namespace

QImage IconToImage(HICON hIcon)
{
    IconRecord* rec = LookupIcon(hIcon);
    return rec ? rec->image : QImage();
}

QPoint IconHotspot(HICON hIcon)
{
    IconRecord* rec = LookupIcon(hIcon);
    return rec ? rec->hotspot : QPoint();
}

HICON IconFromImage(const QImage& image, QPoint hotspot, bool isIcon)
{
    if (image.isNull()) return nullptr;
    return NewIcon(image, hotspot, isIcon);
}

// Decodes the entry nearest the wanted size. A 6-byte header is followed by 16-byte entries, so a
// directory of 3 needs at least 54 bytes. Type 1 is an icon file, type 2 a cursor file.
HICON IconFromIcoData(const void* data, size_t size, int wantWidth, int wantHeight, bool isIcon)
{
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p || size < 6) return nullptr;
    WORD reserved = Read<WORD>(p), type = Read<WORD>(p + 2), count = Read<WORD>(p + 4);
    if (reserved != 0 || (type != 1 && type != 2) || count == 0 || 6 + 16u * count > size) return nullptr;
    int best = -1;
    long bestScore = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = p + 6 + 16 * i;
        // A size byte holds at most 255, so 0 stands for 256.
        int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        DWORD bytes = Read<DWORD>(e + 8), offset = Read<DWORD>(e + 12);
        // An entry that reaches past the end of the file is passed over; the others can still be
        // chosen.
        if (offset > size || bytes > size - offset) continue;
        // In a cursor file these bytes hold the hot spot's y, so they must not count as colour
        // depth.
        WORD bpp = type == 1 ? Read<WORD>(e + 6) : 0;
        // Each pixel of size difference costs 64, more than the usual depths up to 32 can win
        // back. For a wanted 32 x 32, an entry of that size scores 8 at 8 bits and 32 at 32 bits,
        // while 48 x 48 at 32 bits scores -2016. On a tie the earlier entry stays.
        long score = -(std::labs(w - wantWidth) + std::labs(h - wantHeight)) * 64 + bpp;
        if (best < 0 || score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    if (best < 0) return nullptr;
    const uint8_t* e = p + 6 + 16 * best;
    DWORD bytes = Read<DWORD>(e + 8), offset = Read<DWORD>(e + 12);
    QImage img = DecodeIconImage(p + offset, bytes);
    if (img.isNull()) return nullptr;
    QPoint hot = type == 2 ? QPoint(Read<WORD>(e + 4), Read<WORD>(e + 6)) : QPoint(img.width() / 2, img.height() / 2);
    // A cursor file gives a cursor even when the caller asks for an icon.
    return NewIcon(img, hot, isIcon && type == 1);
}

} // namespace platform

using namespace platform;

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH, UINT diFlags)
{
    DCState* st = DCState::Lookup(hdc);
    IconRecord* rec = LookupIcon(hIcon);
    if (!st || !rec) return FALSE;
    QImage img = rec->image;
    int w = cxWidth, h = cyWidth;
    // One size that is zero or negative replaces both, by 32 x 32 or by the picture's own size.
    if (w <= 0 || h <= 0) {
        w = (diFlags & DI_DEFAULTSIZE) ? 32 : img.width();
        h = (diFlags & DI_DEFAULTSIZE) ? 32 : img.height();
    }
    // Scaling follows the mapping to device units, so the picture ends up with exactly one pixel
    // for each device pixel of dest.
    QRect dest = st->ToDeviceRect(xLeft, yTop, xLeft + w, yTop + h);
    if (dest.size() != img.size()) img = img.scaled(dest.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // DI_NORMAL is the mask and image bits together, so this holds when the mask is asked for
    // without the image.
    if ((diFlags & DI_NORMAL) == DI_MASK) {
        // The mask alone: black where the icon is, white elsewhere.
        QImage m(img.size(), QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) m.setPixel(x, y, qAlpha(img.pixel(x, y)) >= 128 ? 0xFF000000u : 0xFFFFFFFFu);
        BlitSource bs;
        bs.image = m;
        // With SRCAND, black clears the destination and white leaves it as it is.
        return BlitToDC(*st, dest, bs, SRCAND) ? TRUE : FALSE;
    }
    PixelTarget t;
    // Without a pixel target the picture goes through the context's painter, if it has one.
    if (!MakeTarget(*st, t)) {
        if (QPainter* p = st->DevicePainter()) p->drawImage(dest, img);
        return TRUE;
    }
    // Blend the icon over the destination, inside the clip.
    QRect touched;
    // From here on positions are those of the target image; subtracting the corner of area leads
    // back to the icon's own pixels.
    const QRect area = dest.translated(t.origin);
    for (const QRect& c : t.clip) {
        QRect r = area & c;
        for (int iy = r.top(); iy <= r.bottom() && !r.isEmpty(); ++iy) {
            auto* line = reinterpret_cast<QRgb*>(t.image->scanLine(iy));
            const auto* s = reinterpret_cast<const QRgb*>(img.constScanLine(iy - area.top()));
            for (int ix = r.left(); ix <= r.right(); ++ix) {
                QRgb sp = s[ix - area.left()];
                int a = qAlpha(sp);
                if (a == 0) continue;
                QRgb d = line[ix];
                // At alpha 128, a source of 200 over 100 gives (200 * 128 + 100 * 127) / 255 =
                // 150.
                int rr = (qRed(sp) * a + qRed(d) * (255 - a)) / 255;
                int gg = (qGreen(sp) * a + qGreen(d) * (255 - a)) / 255;
                int bb = (qBlue(sp) * a + qBlue(d) * (255 - a)) / 255;
                QRgb v = qRgb(rr, gg, bb);
                line[ix] = t.mono ? ToMono(v) : v;
            }
        }
        touched |= r;
    }
    st->Touched(touched);
    return TRUE;
}

// Zero sizes together with DI_DEFAULTSIZE draw 32 x 32, whatever size the picture has.
BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon)
{
    return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

// The mask is required, the colour bitmap is not. Both bitmaps are read and left to the caller.
HICON CreateIconIndirect(const ICONINFO* piconinfo)
{
    if (!piconinfo) return nullptr;
    BitmapRecord* color = LookupBitmap(piconinfo->hbmColor);
    BitmapRecord* mask = LookupBitmap(piconinfo->hbmMask);
    if (!mask) return nullptr;
    // A section's pixels can be written through its memory, so the image is brought up to date
    // before it is read.
    SyncSectionToImage(mask);
    QImage img;
    if (color) {
        SyncSectionToImage(color);
        img = color->image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height() && y < mask->image.height(); ++y)
            for (int x = 0; x < img.width() && x < mask->image.width(); ++x)
                if (mask->image.pixel(x, y) & 0xFFFFFF) img.setPixel(x, y, 0);
    } else {
        // Monochrome: the mask's upper half is AND, the lower half XOR.
        int h = mask->image.height() / 2;
        img = QImage(mask->image.width(), h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < img.width(); ++x) {
                bool andBit = mask->image.pixel(x, y) & 0xFFFFFF;
                bool xorBit = mask->image.pixel(x, y + h) & 0xFFFFFF;
                // An AND bit gives a transparent pixel whatever the XOR bit says; without it XOR
                // chooses white or black. A mask of 32 x 64 makes an icon of 32 x 32.
                img.setPixel(x, y, andBit ? 0 : (xorBit ? 0xFFFFFFFFu : 0xFF000000u));
            }
    }
    return NewIcon(img, QPoint(piconinfo->xHotspot, piconinfo->yHotspot), piconinfo->fIcon != 0);
}

// Splits the picture into colour and mask, so partial alpha is lost: below 128 counts as
// transparent. Both bitmaps are new and the caller has to delete them.
BOOL GetIconInfo(HICON hIcon, ICONINFO* piconinfo)
{
    IconRecord* rec = LookupIcon(hIcon);
    if (!rec || !piconinfo) return FALSE;
    QImage color = rec->image.convertToFormat(QImage::Format_RGB32);
    QImage mask(rec->image.size(), QImage::Format_RGB32);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            bool transparent = qAlpha(rec->image.pixel(x, y)) < 128;
            mask.setPixel(x, y, transparent ? 0xFFFFFFFFu : 0xFF000000u);
            if (transparent) color.setPixel(x, y, 0xFF000000u);
        }
    piconinfo->fIcon = rec->isIcon;
    piconinfo->xHotspot = static_cast<DWORD>(rec->hotspot.x());
    piconinfo->yHotspot = static_cast<DWORD>(rec->hotspot.y());
    piconinfo->hbmColor = BitmapFromImage(color);
    HBITMAP hm = BitmapFromImage(mask);
    // The mask was made from a 32-bit image, so its record is marked as one-bit afterwards.
    if (BitmapRecord* m = LookupBitmap(hm)) {
        m->mono = true;
        m->bitsPixel = 1;
    }
    piconinfo->hbmMask = hm;
    return TRUE;
}

// The copy has a record of its own, so either icon can be destroyed without the other.
HICON CopyIcon(HICON hIcon)
{
    IconRecord* rec = LookupIcon(hIcon);
    return rec ? NewIcon(rec->image, rec->hotspot, rec->isIcon) : nullptr;
}

// Once erased the handle finds nothing, so destroying it a second time returns FALSE.
BOOL DestroyIcon(HICON hIcon)
{
    IconRecord* rec = LookupIcon(hIcon);
    if (!rec) return FALSE;
    {
        std::lock_guard<std::mutex> lock(IconMutex());
        Icons().erase(rec);
    }
    delete rec;
    return TRUE;
}

BOOL DestroyCursor(HCURSOR hCursor)
{
    return DestroyIcon(hCursor);
}
