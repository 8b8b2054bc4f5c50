// Device-independent bitmaps: the header structures as they lie in memory
// and in ".bmp" files, and the calls that draw, read and make them.
//
// Everything read from a DIB is outside input. Headers, sizes and colour
// counts are checked before use; a DIB that fails the checks is refused
// (the call returns 0/nullptr) without reading past what its header
// declares. Callers that hold a packed DIB of known length check it with
// platform::CheckPackedDib first, so that the header cannot claim more bytes
// than there are.
#pragma once

#include "platform/core/Types.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Gdi.h"

#include <cstddef>

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr DWORD BI_JPEG = 4;
constexpr DWORD BI_PNG = 5;

constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

constexpr DWORD CBM_INIT = 4;

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
typedef RGBQUAD* LPRGBQUAD;

struct RGBTRIPLE {
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
};

struct BITMAPCOREHEADER {
    DWORD bcSize; // 12
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};
typedef BITMAPCOREHEADER* LPBITMAPCOREHEADER;

struct BITMAPINFOHEADER {
    DWORD biSize; // 40 (larger for the V4/V5 headers)
    LONG biWidth;
    LONG biHeight; // negative: top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

struct BITMAPCOREINFO {
    BITMAPCOREHEADER bmciHeader;
    RGBTRIPLE bmciColors[1];
};

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType; // 'BM'
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
typedef BITMAPFILEHEADER* LPBITMAPFILEHEADER;

static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPCOREHEADER) == 12);
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

// Bytes in one row of a DIB: rows are padded to 4 bytes.
inline constexpr DWORD DibRowBytes(LONG width, WORD bitCount)
{
    return ((static_cast<DWORD>(width) * bitCount + 31u) / 32u) * 4u;
}

// Returns the number of scan lines drawn, 0 on failure.
int StretchDIBits(HDC hdc, int XDest, int YDest, int nDestWidth, int nDestHeight, int XSrc, int YSrc, int nSrcWidth,
                  int nSrcHeight, const void* lpBits, const BITMAPINFO* lpBitsInfo, UINT iUsage, DWORD dwRop);
// The buffer holds cScanLines rows beginning at uStartScan (counted from the
// bottom of a bottom-up DIB); the source origin is the DIB's lower-left
// corner for bottom-up DIBs.
int SetDIBitsToDevice(HDC hdc, int XDest, int YDest, DWORD dwWidth, DWORD dwHeight, int XSrc, int YSrc,
                      UINT uStartScan, UINT cScanLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT fuColorUse);
// With lpvBits null: completes the header (and, at biBitCount 0, describes
// the bitmap). Otherwise copies rows into the format the header asks for
// (1, 4, 8, 16, 24, 32 bits; BI_RLE8 at 8 bits) and fills the colour table.
int GetDIBits(HDC hdc, HBITMAP hbmp, UINT uStartScan, UINT cScanLines, LPVOID lpvBits, LPBITMAPINFO lpbi, UINT uUsage);
int SetDIBits(HDC hdc, HBITMAP hbmp, UINT uStartScan, UINT cScanLines, const void* lpvBits, const BITMAPINFO* lpbmi,
              UINT fuColorUse);
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* lpbmih, DWORD fdwInit, const void* lpbInit,
                       const BITMAPINFO* lpbmi, UINT fuUsage);
// A bitmap whose bits (*ppvBits, in the DIB's format, rows padded to 4
// bytes) the program reads and writes directly. hSection must be null.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT iUsage, void** ppvBits, HANDLE hSection,
                         DWORD dwOffset);
UINT GetDIBColorTable(HDC hdc, UINT uStartIndex, UINT cEntries, RGBQUAD* pColors);
UINT SetDIBColorTable(HDC hdc, UINT uStartIndex, UINT cEntries, const RGBQUAD* pColors);

namespace platform {

// Checks a packed DIB (header, optional bit-field masks, colour table, bits)
// of `size` bytes: a known header, sane dimensions and depth, and a colour
// table and bits that lie within the block. On success gives the offset of
// the bits from the start of the block.
bool CheckPackedDib(const void* packed, size_t size, size_t* bitsOffset = nullptr);

// Size in bytes of the header plus masks plus colour table of a DIB header
// (what precedes the bits in a packed DIB); 0 when the header is invalid.
size_t DibHeaderAndColorsSize(const BITMAPINFOHEADER* header);

} // namespace platform
