/*
 * Reads and writes the header fields of packed DIBs and decides whether a new picture may be
 * built. The readers work on raw little-endian bytes and tell the 12-byte core header, with its
 * own field offsets, from the longer information headers by the size in the first field. They do
 * not know the block's length, so the caller must make sure the header is there. For building,
 * CheckedDibSize applies the picture limits and then the budget, and PutInfoHeader fills in the
 * header.
 */
#include "images/PackedDib.h"

#include "images/PictureBudget.h"
#include "store/LittleEndian.h"

namespace {

bool IsCore(const void* p)
{
    return GetLEU32(p) == 12;
}

} // namespace

DWORD DibHeaderSize(const void* pDib)
{
    return pDib ? GetLEU32(pDib) : 0;
}

// The width starts at offset 4 in both kinds of header. Only its low 16 bits are read, so 70000
// would come back as 4464.
WORD DibWidth(const void* pDib)
{
    return pDib ? GetLE16(static_cast<const BYTE*>(pDib) + 4) : 0;
}

WORD DibHeight(const void* pDib)
{
    if (!pDib)
        return 0;
    const BYTE* p = static_cast<const BYTE*>(pDib);
    if (IsCore(pDib))
        return GetLE16(p + 6);
    // A top-down DIB stores its height negated: its size is the magnitude.
    int64_t height = GetLE32(p + 8);
    // The value is held in 64 bits, so even the lowest 32-bit height can be negated. A height of
    // -480 gives 480, and one above 65535 is reported as 65535.
    if (height < 0)
        height = -height;
    return static_cast<WORD>(height > 0xFFFF ? 0xFFFF : height);
}

WORD DibBitCount(const void* pDib)
{
    if (!pDib)
        return 0;
    return GetLE16(static_cast<const BYTE*>(pDib) + (IsCore(pDib) ? 10 : 14));
}

WORD DibColorEntrySize(const void* pDib)
{
    if (!pDib)
        return 0;
    return IsCore(pDib) ? 3 : 4;
}

WORD DibNumColors(const void* pDib)
{
    if (!pDib)
        return 0;
    const BYTE* p = static_cast<const BYTE*>(pDib);
    // The colour count occupies bytes 32 to 35, so a header shorter than 36 bytes has none and the
    // depth decides.
    if (!IsCore(pDib) && GetLEU32(p) >= 36) {
        DWORD used = GetLEU32(p + 32);
        if (used != 0)
            return static_cast<WORD>(used);
    }
    switch (DibBitCount(pDib)) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

size_t DibBitsOffset(const void* pDib)
{
    if (!pDib)
        return 0;
    const BYTE* p = static_cast<const BYTE*>(pDib);
    DWORD headerSize = GetLEU32(p);
    WORD bits = DibBitCount(pDib);
    // A core header has no colour count, so its table is always full: at 8 bits the offset is 12 +
    // 3 * 256 = 780.
    if (headerSize == 12)
        return 12 + (bits <= 8 ? 3 * (size_t(1) << bits) : 0);
    size_t n = 0;
    // At 4 and 8 bits a count of zero or beyond the depth's range means a full table: 8 bits with
    // a 40-byte header and a count of 0 give 40 + 4 * 256 = 1064. Above 8 bits the count is taken
    // as it stands.
    if (headerSize >= 36) {
        DWORD used = GetLEU32(p + 32);
        if (bits == 1)
            n = 2;
        else if (bits == 4)
            n = (used >= 1 && used <= 16) ? used : 16;
        else if (bits == 8)
            n = (used >= 1 && used <= 256) ? used : 256;
        else
            n = used;
    }
    if (n == 0 && bits == 8)
        n = 256;
    // Headers of 52 bytes and more carry the bit-field masks themselves.
    size_t masks = (headerSize >= 20 && headerSize < 52 && GetLEU32(p + 16) == 3) ? 12 : 0;
    return headerSize + masks + 4 * n;
}

BYTE* FindDibBits(void* pDib)
{
    return pDib ? static_cast<BYTE*>(pDib) + DibBitsOffset(pDib) : nullptr;
}

const BYTE* FindDibBits(const void* pDib)
{
    return pDib ? static_cast<const BYTE*>(pDib) + DibBitsOffset(pDib) : nullptr;
}

namespace images {

bool PictureWithinLimits(int64_t width, int64_t height)
{
    // A size that is not positive is refused without being noted.
    if (width <= 0 || height <= 0)
        return false;
    NotePictureSize(width, height);
    // The sides are tested before the product. 32768 by 2048 is exactly the pixel limit and
    // passes; one more row is refused.
    if (width > kMaxPictureSide || height > kMaxPictureSide ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPicturePixels) {
        NotePictureOverPixelLimit();
        return false;
    }
    return true;
}

// Every refusal gives 0, which a caller must test before allocating. Depth and colours are checked
// first, so a bad depth is refused before the picture's size is noted.
size_t CheckedDibSize(int64_t width, int64_t height, int bitCount, int colours)
{
    if (bitCount <= 0 || bitCount > 32 || colours < 0 || colours > 256)
        return 0;
    if (!PictureWithinLimits(width, height))
        return 0;
    // Rows are rounded up to 32 bits: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 = 8
    // words, so 32 bytes.
    uint64_t row = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
    uint64_t total = 40 + 4 * static_cast<uint64_t>(colours) + row * static_cast<uint64_t>(height);
    if (total > kMaxDibBytes)
        return 0;
    // A picture the holder's or the program's budget has no room for is
    // refused like one too large.
    if (!PictureFitsBudget(total))
        return 0;
    return static_cast<size_t>(total);
}

// The caller provides at least 40 bytes at p and writes the colour table itself. A negative height
// keeps its bit pattern through the cast.
void PutInfoHeader(BYTE* p, int width, int height, int bitCount, DWORD compression, DWORD sizeImage,
                   DWORD clrUsed, DWORD clrImportant, LONG xPels, LONG yPels)
{
    PutLE32(p, 40);
    PutLE32(p + 4, static_cast<uint32_t>(width));
    PutLE32(p + 8, static_cast<uint32_t>(height));
    PutLE16(p + 12, 1);
    PutLE16(p + 14, static_cast<WORD>(bitCount));
    PutLE32(p + 16, compression);
    PutLE32(p + 20, sizeImage);
    PutLE32(p + 24, static_cast<uint32_t>(xPels));
    PutLE32(p + 28, static_cast<uint32_t>(yPels));
    PutLE32(p + 32, clrUsed);
    PutLE32(p + 36, clrImportant);
}

// Without a DIB, pBits is not touched and keeps whatever it held.
CRect PictureRect(BYTE* pDib, BYTE*& pBits)
{
    if (!pDib)
        return CRect(0, 0, 0, 0);
    pBits = FindDibBits(pDib);
    return CRect(0, 0, DibWidth(pDib), DibHeight(pDib));
}

} // namespace images
