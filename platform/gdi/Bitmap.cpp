/*
 * Keeps device-dependent bitmaps as 32-bit QImages and converts to and from packed rows of 1, 16,
 * 24 or 32 bits per pixel only when bits are set or read. Each BitmapRecord notes the depth it
 * stands for, which decides the packing but not the storage. The CBitmap creators check the size,
 * build a record and attach it, and the free functions borrow a temporary CBitmap and detach its
 * handle. Reading or changing pixels goes through the section sync calls, so that a bitmap with
 * section memory stays in step with its image.
 */
#include "platform/gdi/Bitmap.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/GdiInternal.h"

#include <cstring>

using namespace platform;

IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)

namespace platform {

// The record has no handle yet: the caller has to attach it. Even a monochrome bitmap is stored as
// RGB32; mono and bitsPixel carry the difference.
BitmapRecord* NewBitmapRecord(int width, int height, bool mono)
{
    auto* rec = new BitmapRecord;
    rec->image = PooledImage(QSize(width, height), QImage::Format_RGB32);
    rec->image.fill(mono ? 0xFF000000u : 0xFF000000u);
    rec->mono = mono;
    rec->bitsPixel = mono ? 1 : 32;
    return rec;
}

QImage BitmapToImage(HBITMAP hBitmap)
{
    BitmapRecord* rec = LookupBitmap(hBitmap);
    if (!rec) return QImage();
    // Brings in what was written straight to section memory before the image is handed out.
    SyncSectionToImage(rec);
    return rec->image;
}

HBITMAP BitmapFromImage(const QImage& image)
{
    if (image.isNull()) return nullptr;
    auto* rec = new BitmapRecord;
    // The other functions here read scan lines as QRgb, so any other format has to be converted
    // first.
    rec->image = image.convertToFormat(QImage::Format_RGB32);
    // Registered before Handle() is read.
    RegisterGdiRecord(rec);
    return reinterpret_cast<HBITMAP>(rec->Handle());
}

} // namespace platform

namespace {

constexpr int kMaxSide = 32768;
// Both limits count: 16384 x 16384 is exactly 2^28 pixels and passes, while 32768 x 32768 fails.
// At 32 bits the largest size takes 2^30 bytes, which still fits a LONG.
constexpr qint64 kMaxPixels = 1ll << 28;

bool SaneSize(long w, long h)
{
    // Widened before multiplying, so the product cannot overflow.
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && static_cast<qint64>(w) * h <= kMaxPixels;
}

// Device-dependent bitmap bits: rows top first, padded to 2 bytes.
LONG DdbRowBytes(int width, int bpp)
{
    // Rounds up to whole 16-bit words: 17 pixels at 1 bit give (17 + 15) / 16 = 2 words, so 4
    // bytes; 3 pixels at 24 bits give 87 / 16 = 5 words, so 10 bytes.
    return ((width * bpp + 15) / 16) * 2;
}

// Unpacks rows into the image. Rows beyond count keep their old pixels.
void SetDdbBits(BitmapRecord* rec, const uint8_t* bits, size_t count)
{
    const int w = rec->image.width(), h = rec->image.height();
    const int bpp = rec->bitsPixel;
    const size_t row = static_cast<size_t>(DdbRowBytes(w, bpp));
    for (int y = 0; y < h; ++y) {
        // Only whole rows are taken: with 4-byte rows and count 10, two rows are set and the last
        // 2 bytes are ignored.
        if ((y + 1) * row > count) break;
        const uint8_t* src = bits + y * row;
        auto* dst = reinterpret_cast<QRgb*>(rec->image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (bpp) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 with mask 0x20. A set bit
            // is white.
            case 1: dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFFFFu : 0xFF000000u; break;
            case 16: {
                unsigned v = src[2 * x] | (src[2 * x + 1] << 8);
                // Low byte first, as 5 bits of red, 6 of green and 5 of blue, each scaled to 0-255
                // so that full strength (31 or 63) becomes 255.
                int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
                dst[x] = qRgb(r * 255 / 31, g * 255 / 63, b * 255 / 31);
                break;
            }
            case 24: dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
            // 32 bits: blue, green, red and a fourth byte that is ignored.
            default: dst[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]); break;
            }
        }
    }
}

// The reverse of SetDdbBits, with the same row layout and the same stop at the last whole row.
void GetDdbBits(const BitmapRecord* rec, uint8_t* bits, size_t count)
{
    const int w = rec->image.width(), h = rec->image.height();
    const int bpp = rec->bitsPixel;
    const size_t row = static_cast<size_t>(DdbRowBytes(w, bpp));
    for (int y = 0; y < h; ++y) {
        if ((y + 1) * row > count) break;
        uint8_t* dst = bits + y * row;
        // The monochrome case only sets bits, so the row must start at zero; this also clears the
        // padding.
        std::memset(dst, 0, row);
        auto* src = reinterpret_cast<const QRgb*>(rec->image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            QRgb c = src[x];
            switch (bpp) {
            case 1:
                // Any pixel that is not pure black counts as white.
                if (qRed(c) | qGreen(c) | qBlue(c)) dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                break;
            case 16: {
                // Drops the low bits again. A value that SetDdbBits stored comes back unchanged:
                // red 30 was widened to 246, and 246 >> 3 is 30.
                unsigned v = ((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3);
                dst[2 * x] = static_cast<uint8_t>(v);
                dst[2 * x + 1] = static_cast<uint8_t>(v >> 8);
                break;
            }
            case 24:
                dst[3 * x] = static_cast<uint8_t>(qBlue(c));
                dst[3 * x + 1] = static_cast<uint8_t>(qGreen(c));
                dst[3 * x + 2] = static_cast<uint8_t>(qRed(c));
                break;
            default:
                dst[4 * x] = static_cast<uint8_t>(qBlue(c));
                dst[4 * x + 1] = static_cast<uint8_t>(qGreen(c));
                dst[4 * x + 2] = static_cast<uint8_t>(qRed(c));
                dst[4 * x + 3] = 0;
                break;
            }
        }
    }
}

} // namespace

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap)
{
    // The cast is not checked, so the handle must be that of a bitmap.
    return static_cast<CBitmap*>(CGdiObject::FromHandle(hBitmap));
}

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName)
{
    // An object that already holds a bitmap is refused, so the old handle is not lost.
    if (m_hObject) return FALSE;
    HBITMAP h = platform::LoadBitmapResource(lpszResourceName, 0);
    return h ? Attach(h) : FALSE;
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    if (m_hObject) return FALSE;
    // A null name makes the ID count; the overload above passes a name and ID 0.
    HBITMAP h = platform::LoadBitmapResource(nullptr, nIDResource);
    return h ? Attach(h) : FALSE;
}

BOOL CBitmap::LoadOEMBitmap(UINT)
{
    return FALSE;
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
{
    if (m_hObject) return FALSE;
    if (!SaneSize(nWidth, nHeight) || nPlanes != 1) return FALSE;
    int bpp = static_cast<int>(nBitcount);
    // Palette depths such as 4 and 8 are refused.
    if (bpp != 1 && bpp != 16 && bpp != 24 && bpp != 32) return FALSE;
    BitmapRecord* rec = NewBitmapRecord(nWidth, nHeight, bpp == 1);
    // NewBitmapRecord knows only 1 and 32, so 16 and 24 must be set before the bits are unpacked
    // by depth.
    rec->bitsPixel = bpp;
    // lpBits must hold every row with its padding: 10 x 4 at 24 bits takes 30 bytes a row, 120 in
    // all. Without bits the bitmap stays black.
    if (lpBits)
        SetDdbBits(rec, static_cast<const uint8_t*>(lpBits),
                   static_cast<size_t>(DdbRowBytes(nWidth, bpp)) * static_cast<size_t>(nHeight));
    AttachRecord(*this, rec);
    return TRUE;
}

BOOL CBitmap::CreateBitmapIndirect(LPBITMAP lpBitmap)
{
    if (!lpBitmap) return FALSE;
    return CreateBitmap(lpBitmap->bmWidth, lpBitmap->bmHeight, lpBitmap->bmPlanes, lpBitmap->bmBitsPixel,
                        lpBitmap->bmBits);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    if (m_hObject) return FALSE;
    // A zero size gives the platform's 1 x 1 monochrome bitmap.
    if (nWidth == 0 || nHeight == 0) {
        // Handled before SaneSize, which would refuse a zero. One zero side is enough, whatever
        // the other is.
        nWidth = nHeight = 1;
        AttachRecord(*this, NewBitmapRecord(1, 1, true));
        return TRUE;
    }
    if (!SaneSize(nWidth, nHeight)) return FALSE;
    bool mono = false;
    // Compatible with a memory context means compatible with its selected
    // bitmap: monochrome for a fresh memory context.
    if (pDC) {
        DCState* st = pDC->GetState();
        // Any other context, or none, gives a 32-bit bitmap.
        if (st && st->kind == DCState::Kind::Memory && st->a.bitmap && st->a.bitmap->mono) mono = true;
    }
    AttachRecord(*this, NewBitmapRecord(nWidth, nHeight, mono));
    return TRUE;
}

BOOL CBitmap::CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight)
{
    // Makes an ordinary compatible bitmap; nothing marks it as discardable.
    return CreateCompatibleBitmap(pDC, nWidth, nHeight);
}

int CBitmap::GetBitmap(BITMAP* pBitMap)
{
    return ::GetObject(m_hObject, sizeof(BITMAP), pBitMap);
}

DWORD CBitmap::SetBitmapBits(DWORD dwCount, const void* lpBits)
{
    return static_cast<DWORD>(::SetBitmapBits(*this, dwCount, lpBits));
}

DWORD CBitmap::GetBitmapBits(DWORD dwCount, LPVOID lpBits) const
{
    return static_cast<DWORD>(::GetBitmapBits(*this, static_cast<LONG>(dwCount), lpBits));
}

// Stores a size beside the bitmap and returns the one before; the pixels and their number do not
// change.
CSize CBitmap::SetBitmapDimension(int nWidth, int nHeight)
{
    BitmapRecord* rec = LookupBitmap(m_hObject);
    if (!rec) return CSize(0, 0);
    CSize old(rec->dimension.width(), rec->dimension.height());
    rec->dimension = QSize(nWidth, nHeight);
    return old;
}

CSize CBitmap::GetBitmapDimension() const
{
    BitmapRecord* rec = LookupBitmap(m_hObject);
    return rec ? CSize(rec->dimension.width(), rec->dimension.height()) : CSize(0, 0);
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT cPlanes, UINT cBitsPerPel, const void* lpvBits)
{
    CBitmap b;
    if (!b.CreateBitmap(nWidth, nHeight, cPlanes, cBitsPerPel, lpvBits)) return nullptr;
    // Detach takes the handle from the temporary, whose destructor would otherwise delete the
    // bitmap.
    return reinterpret_cast<HBITMAP>(b.Detach());
}

HBITMAP CreateBitmapIndirect(const BITMAP* lpbm)
{
    if (!lpbm) return nullptr;
    return CreateBitmap(lpbm->bmWidth, lpbm->bmHeight, lpbm->bmPlanes, lpbm->bmBitsPixel, lpbm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight)
{
    CBitmap b;
    if (!b.CreateCompatibleBitmap(CDC::FromHandle(hdc), nWidth, nHeight)) return nullptr;
    return reinterpret_cast<HBITMAP>(b.Detach());
}

LONG GetBitmapBits(HBITMAP hbmp, LONG cbBuffer, LPVOID lpvBits)
{
    BitmapRecord* rec = LookupBitmap(hbmp);
    // A query for the size, with lpvBits null, also needs a positive cbBuffer.
    if (!rec || cbBuffer <= 0) return 0;
    SyncSectionToImage(rec);
    LONG total = DdbRowBytes(rec->image.width(), rec->bitsPixel) * rec->image.height();
    if (!lpvBits) return total;
    LONG n = std::min(cbBuffer, total);
    // GetDdbBits leaves out a row that does not fit whole, so the full bitmap is packed here
    // first. The copy can then end in the middle of a row, as with a 10-byte buffer and 4-byte
    // rows.
    std::vector<uint8_t> tmp(static_cast<size_t>(total));
    GetDdbBits(rec, tmp.data(), tmp.size());
    std::memcpy(lpvBits, tmp.data(), static_cast<size_t>(n));
    return n;
}

LONG SetBitmapBits(HBITMAP hbmp, DWORD cBytes, const void* lpBits)
{
    BitmapRecord* rec = LookupBitmap(hbmp);
    // Stock bitmaps are shared and must not be changed.
    if (!rec || !lpBits || rec->stock) return 0;
    // Syncs both ways: cBytes may cover only some rows, and the others must hold the section's
    // current pixels before the image is written back.
    SyncSectionToImage(rec);
    SetDdbBits(rec, static_cast<const uint8_t*>(lpBits), cBytes);
    SyncImageToSection(rec);
    LONG total = DdbRowBytes(rec->image.width(), rec->bitsPixel) * rec->image.height();
    return std::min<LONG>(static_cast<LONG>(cBytes), total);
}
