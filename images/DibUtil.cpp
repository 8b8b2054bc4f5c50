/*
 * Carries a picture through a chain of forms: screen pixels become a bitmap, the bitmap a packed
 * DIB (header, colour table and pixel rows in one global block), and the DIB a BMP file.
 * SaveScreenRectToBmp runs the whole chain and can insert an RLE8 step, which goes back through a
 * bitmap because GDI does the encoding. The conversions share no state; each step hands a new
 * handle to its caller, which frees it once the next step is done. Two scope helpers release the
 * DC and the memory lock on the early returns.
 */
#include "images/DibUtil.h"

#include "images/PackedDib.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/File.h"
#include "platform/core/FileException.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Palette.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowCapture.h"
#include "store/LittleEndian.h"

#include <cstring>
#include <cstdio>
#include <vector>

namespace {

// A screen context for the conversions, released on scope exit.
class ScreenDC {
public:
    ScreenDC() { m_hdc = CreateDC("DISPLAY", nullptr, nullptr, nullptr); }
    ~ScreenDC()
    {
        if (m_hdc)
            DeleteDC(m_hdc);
    }
    operator HDC() const { return m_hdc; }

private:
    HDC m_hdc = nullptr;
};

// Locks a block for one scope.
class Locked {
public:
    // A null handle or a failed lock leaves get() null, and the destructor then unlocks nothing.
    // Code that frees the block must end this object's scope first.
    explicit Locked(HGLOBAL h)
        : m_h(h), m_p(h ? static_cast<BYTE*>(GlobalLock(h)) : nullptr)
    {
    }
    ~Locked()
    {
        if (m_p)
            GlobalUnlock(m_h);
    }
    BYTE* get() const { return m_p; }

private:
    HGLOBAL m_h;
    BYTE* m_p;
};

} // namespace

void InitBitmapInfoHeader(BITMAPINFOHEADER* pHeader, int nWidth, int nHeight, int nBits)
{
    std::memset(pHeader, 0, sizeof *pHeader);
    pHeader->biSize = 40;
    pHeader->biWidth = nWidth;
    pHeader->biHeight = nHeight;
    pHeader->biPlanes = 1;
    // Rounds the depth up to one the DIB code handles: 2 becomes 4, 5 becomes 8, and 16 or 32
    // become 24. Depths of 8 or less bring a colour table with them.
    pHeader->biBitCount = static_cast<WORD>(nBits <= 1 ? 1 : nBits <= 4 ? 4 : nBits <= 8 ? 8 : 24);
    // The row size comes from the rounded depth, not from nBits. Ten pixels at 24 bits take 30
    // bytes, padded to 32, so five rows give 160. The height is expected to be positive.
    pHeader->biSizeImage = DibRowBytes(nWidth, pHeader->biBitCount) * static_cast<DWORD>(nHeight);
}

WORD DibPaletteSize(const void* pHeader)
{
    if (!pHeader)
        return 0;
    // A full table of 256 four-byte entries is 1024 bytes, well within a WORD.
    return static_cast<WORD>(DibNumColors(pHeader) * DibColorEntrySize(pHeader));
}

BYTE* DibBits(void* pHeader)
{
    return static_cast<BYTE*>(pHeader) + DibHeaderSize(pHeader) + DibPaletteSize(pHeader);
}

// Builds the header first, since the sizes of the table and the pixels follow from it, then lets
// GDI fill both in one block. A 10 x 5 bitmap at 32 bits is stored at 24 bits and needs 40 + 0 +
// 160 = 200 bytes.
HGLOBAL BitmapToDib(HBITMAP hBitmap, HPALETTE hPalette)
{
    BITMAP bm {};
    if (!hBitmap || !GetObject(hBitmap, sizeof bm, &bm))
        return nullptr;
    BITMAPINFOHEADER header;
    InitBitmapInfoHeader(&header, bm.bmWidth, bm.bmHeight, bm.bmPlanes * bm.bmBitsPixel);
    const size_t table = DibPaletteSize(&header);
    HGLOBAL h = GlobalAlloc(GHND, 40 + table + header.biSizeImage);
    if (!h)
        return nullptr;
    ScreenDC screen;
    HPALETTE old = nullptr;
    // GDI matches colours through the palette realized in the DC, so this has to come before
    // GetDIBits.
    if (hPalette) {
        old = SelectPalette(screen, hPalette, FALSE);
        RealizePalette(screen);
    }
    // The inner scope drops the lock before the failure path below frees the block.
    bool ok;
    {
        Locked p(h);
        std::memcpy(p.get(), &header, 40);
        ok = GetDIBits(screen, hBitmap, 0, static_cast<UINT>(bm.bmHeight), p.get() + 40 + table,
                       reinterpret_cast<BITMAPINFO*>(p.get()), DIB_RGB_COLORS) != 0;
    }
    if (old)
        SelectPalette(screen, old, FALSE);
    if (!ok) {
        GlobalFree(h);
        return nullptr;
    }
    return h;
}

// Makes a block sized for the requested format, with header and colour table filled in but the
// pixels still zero. ConvertDibToRle8 fetches the pixels with a second GetDIBits call.
HGLOBAL BitmapToDibWithHeader(BITMAPINFOHEADER header, HBITMAP hBitmap)
{
    const size_t table = DibPaletteSize(&header);
    std::vector<BYTE> info(40 + table);
    std::memcpy(info.data(), &header, 40);
    ScreenDC screen;
    BITMAPINFOHEADER* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    // With a null pixel pointer GDI writes no rows; it completes the header, including the image
    // size for the requested compression.
    GetDIBits(screen, hBitmap, 0, static_cast<UINT>(std::abs(header.biHeight)), nullptr,
              reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    // If GDI gave no size, the uncompressed size is used. The height may be negative for a
    // top-down DIB, hence the absolute value.
    if (h->biSizeImage == 0)
        h->biSizeImage = DibRowBytes(h->biWidth, h->biBitCount) * static_cast<DWORD>(std::abs(h->biHeight));
    HGLOBAL block = GlobalAlloc(GHND, info.size() + h->biSizeImage);
    if (!block)
        return nullptr;
    Locked p(block);
    std::memcpy(p.get(), info.data(), info.size());
    return block;
}

HBITMAP DibToBitmap(HGLOBAL hDib, HPALETTE hPalette)
{
    Locked p(hDib);
    // The header's sizes are checked against the real block size before GDI follows them into the
    // table and pixels.
    if (!p.get() || !platform::CheckPackedDib(p.get(), GlobalSize(hDib)))
        return nullptr;
    ScreenDC screen;
    HPALETTE old = nullptr;
    if (hPalette) {
        old = SelectPalette(screen, hPalette, FALSE);
        RealizePalette(screen);
    }
    HBITMAP bitmap = CreateDIBitmap(screen, reinterpret_cast<BITMAPINFOHEADER*>(p.get()), CBM_INIT,
                                    FindDibBits(p.get()), reinterpret_cast<BITMAPINFO*>(p.get()), DIB_RGB_COLORS);
    if (!bitmap)
        AfxMessageBox("CreateDIBitmap() failed!", MB_OK);
    // The palette belongs to the caller, who may delete it on return, so it must not stay
    // selected.
    if (old)
        SelectPalette(screen, old, FALSE);
    return bitmap;
}

HPALETTE CreateDibPaletteFromTable(HGLOBAL hDib)
{
    Locked p(hDib);
    if (!p.get())
        return nullptr;
    const int count = DibNumColors(p.get());
    // DIBs without a colour table, such as 24-bit ones, get no palette. Callers take null as
    // "convert without one".
    if (count == 0 || count > 256)
        return nullptr;
    const int entry = DibColorEntrySize(p.get());
    const BYTE* table = p.get() + DibHeaderSize(p.get());
    std::vector<BYTE> block(sizeof(LOGPALETTE) + size_t(count) * sizeof(PALETTEENTRY));
    LOGPALETTE* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<WORD>(count);
    // DIB entries store blue, green, red, while PALETTEENTRY wants red, green, blue. The step is
    // the entry size, as old core headers use three-byte entries and later ones four.
    for (int i = 0; i < count; ++i)
        log->palPalEntry[i] = {table[i * entry + 2], table[i * entry + 1], table[i * entry], 0};
    HPALETTE palette = CreatePalette(log);
    if (!palette)
        AfxMessageBox("CreatePalette() failed!", MB_OK);
    return palette;
}

// Works in two passes: BitmapToDibWithHeader finds the size and allocates, then GetDIBits encodes
// into the block. The palette made from the source's table is used for both conversions and is
// deleted here, as is the bitmap, whether or not the encoding works.
HGLOBAL ConvertDibToRle8(HGLOBAL hDib)
{
    HPALETTE palette = CreateDibPaletteFromTable(hDib);
    HBITMAP bitmap = DibToBitmap(hDib, palette);
    if (!bitmap) {
        if (palette)
            DeleteObject(palette);
        return nullptr;
    }
    BITMAP bm {};
    GetObject(bitmap, sizeof bm, &bm);
    BITMAPINFOHEADER header {};
    header.biSize = 40;
    header.biWidth = bm.bmWidth;
    // A bitmap's height is positive, which makes the DIB bottom-up; the run-length formats allow
    // no other order.
    header.biHeight = bm.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biCompression = BI_RLE8;
    HGLOBAL block = BitmapToDibWithHeader(header, bitmap);
    if (block) {
        ScreenDC screen;
        HPALETTE old = nullptr;
        if (palette) {
            old = SelectPalette(screen, palette, FALSE);
            RealizePalette(screen);
        }
        bool ok;
        {
            Locked p(block);
            ok = GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), FindDibBits(p.get()),
                           reinterpret_cast<BITMAPINFO*>(p.get()), DIB_RGB_COLORS) != 0;
        }
        if (old)
            SelectPalette(screen, old, TRUE);
        if (!ok) {
            GlobalFree(block);
            block = nullptr;
        }
    }
    if (palette)
        DeleteObject(palette);
    DeleteObject(bitmap);
    return block;
}

// Writes a 14-byte file header followed by the block as it lies in memory, since a packed DIB
// already has the layout of the rest of a BMP file.
BOOL SaveDibAsBmp(const char* pszPath, HGLOBAL hDib)
{
    if (!hDib || !pszPath)
        return FALSE;
    Locked p(hDib);
    if (!p.get())
        return FALSE;
    const size_t blockSize = GlobalSize(hDib);
    const DWORD headerSize = DibHeaderSize(p.get());
    const size_t tableBytes = size_t(DibNumColors(p.get())) * 4;
    // Offset 20 is biSizeImage, a field that the short core header does not have.
    const size_t computed = headerSize + tableBytes + (headerSize >= 40 ? GetLEU32(p.get() + 20) : 0);
    // A global block can be slightly larger than was asked for, so a small difference means
    // padding and the computed size wins: 1000 computed in a block of 1008 writes 1000. A
    // difference of 32 or more, as when biSizeImage is 0, means the header cannot tell, and the
    // whole block is written.
    size_t dibSize = (computed > blockSize ? computed - blockSize : blockSize - computed) < 32 ? computed : blockSize;
    if (dibSize > blockSize)
        dibSize = blockSize; // never read past the block
    BYTE fileHeader[14];
    PutLE16(fileHeader, 0x4D42);
    PutLE32(fileHeader + 2, static_cast<uint32_t>(14 + dibSize));
    PutLE32(fileHeader + 6, 0);
    // The pixel offset counts from the start of the file: 14 + 40 + 1024 = 1078 for a 256-colour
    // picture.
    PutLE32(fileHeader + 10, static_cast<uint32_t>(14 + headerSize + tableBytes));

    platform::CAtomicFile file;
    // The chain stops at the first failure, so Commit is reached only after both writes succeeded.
    const bool ok = file.Open(platform::NativePath(pszPath), 0644) && file.Write(fileHeader, 14) &&
                    file.Write(p.get(), dibSize) && file.Commit();
    return ok ? TRUE : FALSE;
}

HBITMAP CopyScreenToBitmap(const RECT* pRect)
{
    if (!pRect || pRect->right <= pRect->left || pRect->bottom <= pRect->top)
        return nullptr;
    // Let every window repaint what the picture shows.
    AfxPumpPendingMessages();
    return CaptureOwnWindows(*pRect);
}

HPALETTE GetSystemPaletteCopy()
{
    // Displays here have no hardware palette, so captures carry none.
    return nullptr;
}

// The DIB holds its own copy of the pixels, so the bitmap can go even when the conversion failed.
HGLOBAL CaptureScreenRectToDib(const RECT* pRect)
{
    HBITMAP hBitmap = CopyScreenToBitmap(pRect);
    if (!hBitmap)
        return nullptr;
    HPALETTE hPalette = GetSystemPaletteCopy();
    HGLOBAL hDib = BitmapToDib(hBitmap, hPalette);
    if (hPalette)
        DeleteObject(hPalette);
    DeleteObject(hBitmap);
    return hDib;
}

BOOL SaveScreenRectToBmp(const char* pszPath, int left, int top, int right, int bottom, BOOL bCompress)
{
    const RECT rc{left, top, right, bottom};
    HGLOBAL hDib = CaptureScreenRectToDib(&rc);
    if (!hDib)
        return FALSE;
    if (bCompress) {
        HGLOBAL hRle = ConvertDibToRle8(hDib);
        // The uncompressed block is finished with whether or not the compression worked. If it
        // failed, no file is written rather than an uncompressed one.
        GlobalFree(hDib);
        hDib = hRle;
        if (!hDib)
            return FALSE;
    }
    const BOOL bSaved = SaveDibAsBmp(pszPath, hDib);
    GlobalFree(hDib);
    return bSaved;
}

BOOL CaptureScreenToBmp(const char* pszPath, int left, int top, int right, int bottom, BOOL bCompress)
{
    return SaveScreenRectToBmp(pszPath, left, top, right, bottom, bCompress);
}
