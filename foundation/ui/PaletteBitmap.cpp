/*
 * Turns bitmap resources, BMP files and file images in memory into a GDI bitmap and, on request, a
 * logical palette made from the colour table. LoadBmpFile reads the whole file and hands it to the
 * sized CreateFromDib; the unsized form goes the same way with the length its file header
 * declares. Information headers are first copied by CDibInfoCopy, so the code that parses them
 * reads aligned memory. Bitmap and palette are separate GDI objects, and a palette that cannot be
 * built does not by itself make a load fail.
 */
#include "foundation/ui/PaletteBitmap.h"

#include "platform/core/Exception.h"
#include "platform/core/File.h"
#include "platform/gdi/DC.h"
#include "platform/resources/Resources.h"

#include <cstring>
#include <limits>
#include <vector>

namespace {
// Largest pixel memory a file image may ask for (a 32-bit picture of about
// 11000 x 11000); anything larger is a damaged header.
constexpr unsigned long long kMaxPixelBytes = 512ull * 1024 * 1024;
} // namespace

BOOL CDibInfoCopy::Take(const void* p, size_t n)
{
    m_block.clear();
    if (!p || n < sizeof(BITMAPINFOHEADER))
        return FALSE;
    // Copied out rather than read through a cast pointer, since p may have any alignment.
    DWORD nHeader = 0;
    std::memcpy(&nHeader, p, sizeof nHeader);
    // Larger headers (V4, V5) begin with the same fields; a header of
    // kilobytes is damage.
    if (nHeader < sizeof(BITMAPINFOHEADER) || nHeader > 1024 || nHeader > n)
        return FALSE;
    // For a 40-byte header this is 40 + 12 + 1024 = 1076 bytes, held as 269 DWORDs so that the
    // block is aligned. Source bytes beyond the room are not copied.
    const size_t nRoom = nHeader + 3 * sizeof(DWORD) + 256 * sizeof(RGBQUAD);
    m_block.assign((nRoom + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
    std::memcpy(m_block.data(), p, n < nRoom ? n : nRoom);
    return TRUE;
}

CPaletteBitmap::~CPaletteBitmap()
{
    m_palette.DeleteObject();
    DeleteObject();
}

// The old palette is dropped before the depth check, so a header above 8 bits leaves pPalette
// empty. The whole table must be readable by the caller's arrangement, because the loop is limited
// only by the header's own counts and the cap of 256.
BOOL CreatePaletteFromColorTable(const BITMAPINFOHEADER* pHeader, CPalette* pPalette)
{
    if (!pHeader || !pPalette)
        return FALSE;
    if (pPalette->GetSafeHandle())
        pPalette->DeleteObject();
    if (pHeader->biBitCount > 8)
        return FALSE;
    // A zero biClrUsed means the full table for the depth: 4 bits per pixel give 1 << 4 = 16
    // entries.
    DWORD nEntries = pHeader->biClrUsed != 0 ? pHeader->biClrUsed : (1u << pHeader->biBitCount);
    if (nEntries > 256)
        nEntries = 256;
    // LOGPALETTE already contains one entry, so the block has one to spare.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + nEntries * sizeof(PALETTEENTRY));
    auto* pLog = reinterpret_cast<LOGPALETTE*>(block.data());
    pLog->palVersion = 0x300;
    pLog->palNumEntries = static_cast<WORD>(nEntries);
    const BYTE* pTable = reinterpret_cast<const BYTE*>(pHeader) + pHeader->biSize;
    for (DWORD i = 0; i < nEntries; ++i) {
        // Table entries are four bytes, blue first, while PALETTEENTRY begins with red, so the
        // bytes cannot be copied as a block.
        pLog->palPalEntry[i].peBlue = pTable[i * 4 + 0];
        pLog->palPalEntry[i].peGreen = pTable[i * 4 + 1];
        pLog->palPalEntry[i].peRed = pTable[i * 4 + 2];
        pLog->palPalEntry[i].peFlags = 0;
    }
    return pPalette->CreatePalette(pLog);
}

BOOL CPaletteBitmap::LoadResourceBitmap(UINT nResourceId, BOOL bWithPalette)
{
    return LoadResourceBitmap(MAKEINTRESOURCE(nResourceId), bWithPalette);
}

BOOL CPaletteBitmap::LoadResourceBitmap(LPCTSTR lpszResourceName, BOOL bWithPalette)
{
    HMODULE hModule = ::BrevalResourceModule();
    if (bWithPalette) {
        HRSRC hInfo = ::FindResource(hModule, lpszResourceName, RT_BITMAP);
        if (!hInfo)
            return FALSE;
        HGLOBAL hData = ::LoadResource(hModule, hInfo);
        if (!hData)
            return FALSE;
        const void* pData = ::LockResource(hData);
        DWORD nSize = ::SizeofResource(hModule, hInfo);
        CDibInfoCopy info;
        // A header that cannot be copied only skips the palette; the bitmap is still loaded below.
        if (pData && info.Take(pData, nSize)) {
            const BITMAPINFOHEADER* pHeader = &info.Header();
            DWORD nTable = pHeader->biClrUsed != 0 ? pHeader->biClrUsed
                                                   : (pHeader->biBitCount <= 8 ? (1u << pHeader->biBitCount) : 0);
            if (pHeader->biSize <= nSize && nTable * 4 <= nSize - pHeader->biSize)
                CreatePaletteFromColorTable(pHeader, &m_palette);
        }
        ::FreeResource(hData);
    }
    // The object must hold no handle when a new one is attached. The old bitmap is therefore gone
    // even if LoadBitmap then fails.
    DeleteObject();
    return LoadBitmap(lpszResourceName) && GetSafeHandle() != nullptr;
}

BOOL CPaletteBitmap::LoadBmpFile(LPCTSTR lpszPath, BOOL bWithPalette)
{
    if (!lpszPath)
        return FALSE;
    std::vector<BYTE> image;
    try {
        CFile file;
        if (!file.Open(lpszPath, CFile::modeRead | CFile::shareDenyNone))
            return FALSE;
        ULONGLONG nLength = file.GetLength();
        // The lower bound also makes the two signature bytes checked below readable; the upper one
        // keeps the length within what a UINT read can take.
        if (nLength < sizeof(BITMAPFILEHEADER) || nLength > 0x7FFFFFFF)
            return FALSE;
        image.resize(static_cast<size_t>(nLength));
        if (file.Read(image.data(), static_cast<UINT>(nLength)) != nLength)
            return FALSE;
        file.Close();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    } catch (...) {
        // Catches what is not a CException, such as std::bad_alloc from the resize.
        return FALSE;
    }
    // The letters "BM", the signature of a BMP file.
    if (image[0] != 0x42 || image[1] != 0x4D)
        return FALSE;
    return CreateFromDib(image.data(), static_cast<DWORD>(image.size()), bWithPalette);
}

BOOL CPaletteBitmap::CreateFromDib(const void* pFileImage, BOOL bWithPalette)
{
    if (!pFileImage)
        return FALSE;
    BITMAPFILEHEADER fh;
    std::memcpy(&fh, pFileImage, sizeof(fh));
    return CreateFromDib(pFileImage, fh.bfSize, bWithPalette);
}

BOOL CPaletteBitmap::CreateFromDib(const void* pFileImage, DWORD nImageSize, BOOL bWithPalette)
{
    if (!pFileImage || nImageSize < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))
        return FALSE;
    const BYTE* pBytes = static_cast<const BYTE*>(pFileImage);
    BITMAPFILEHEADER fh;
    std::memcpy(&fh, pBytes, sizeof(fh));
    // Pixels are taken only up to the smaller of the declared and the real size, so bytes after
    // the declared end are ignored.
    DWORD nDeclared = fh.bfSize < nImageSize ? fh.bfSize : nImageSize;
    CDibInfoCopy info;
    if (!info.Take(pBytes + sizeof(BITMAPFILEHEADER), nImageSize - sizeof(BITMAPFILEHEADER)))
        return FALSE;
    const BITMAPINFO* pInfo = info.Info();
    const BITMAPINFOHEADER& bih = info.Header();
    // A negative height marks a top-down image and is accepted, but the smallest LONG has no
    // positive counterpart and could not be negated below.
    if (bih.biWidth <= 0 || bih.biHeight == 0 || bih.biHeight == std::numeric_limits<LONG>::min() ||
        bih.biBitCount == 0 || bih.biBitCount > 32)
        return FALSE;
    {
        // A damaged header must not make us allocate without bound.
        const unsigned long long nRowBytes = ((static_cast<unsigned long long>(bih.biWidth) * bih.biBitCount + 31) / 32) * 4;
        const unsigned long long nRows = bih.biHeight < 0 ? 0ull - static_cast<long long>(bih.biHeight)
                                                          : static_cast<unsigned long long>(bih.biHeight);
        if (nRowBytes * nRows > kMaxPixelBytes)
            return FALSE;
    }
    DWORD nTable = bih.biClrUsed != 0 ? bih.biClrUsed : (bih.biBitCount <= 8 ? (1u << bih.biBitCount) : 0);
    // Keeps the table inside the image and within the 256 colours the header copy has room for.
    if (nTable > 256 || sizeof(BITMAPFILEHEADER) + bih.biSize + nTable * 4 > nImageSize)
        return FALSE;
    if (bWithPalette)
        CreatePaletteFromColorTable(&bih, &m_palette);

    if (fh.bfOffBits >= nDeclared)
        return FALSE;
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    void* pBits = nullptr;
    // The section takes its row order from the sign of biHeight, so the file's rows can be copied
    // in as they lie.
    HBITMAP hSection = ::CreateDIBSection(screen.GetSafeHdc(), pInfo, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (!hSection)
        return FALSE;
    LONG nHeight = bih.biHeight < 0 ? -bih.biHeight : bih.biHeight;
    // Rows are padded to whole DWORDs: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 DWORDs,
    // so 12 bytes.
    unsigned long long nStride = ((static_cast<unsigned long long>(bih.biWidth) * bih.biBitCount + 31) / 32) * 4;
    unsigned long long nCapacity = nStride * static_cast<unsigned long long>(nHeight);
    unsigned long long nCopy = nDeclared - fh.bfOffBits;
    if (nCopy > nCapacity)
        nCopy = nCapacity;
    if (pBits)
        std::memcpy(pBits, pBytes + fh.bfOffBits, static_cast<size_t>(nCopy));
    // The old bitmap is released only now, so any failure above leaves it attached.
    DeleteObject();
    return Attach(hSection);
}
