// Packed DIBs: one block laid out like a BMP file without its 14-byte file
// header (information or core header, colour table, bottom-up rows padded to
// 4 bytes). Every picture reader produces one; these functions read its
// header. A null DIB gives 0 where a number is returned.
//
// The functions read the header fields only: callers that hold a DIB made
// from outside data check it (platform::CheckPackedDib) before they touch
// its bits.
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Types.h"
#include "platform/gdi/Dib.h"

#include <cstddef>
#include <cstdint>

DWORD DibHeaderSize(const void* pDib);
// The low 16 bits of the width and height (a top-down height reports its
// low 16 bits too).
WORD DibWidth(const void* pDib);
WORD DibHeight(const void* pDib);
WORD DibBitCount(const void* pDib);
// 3 for a core header, 4 otherwise.
WORD DibColorEntrySize(const void* pDib);
// Colour-table entries: biClrUsed when set, else 2, 16 or 256 by depth.
WORD DibNumColors(const void* pDib);
// The pixel bits: header, masks and colour table passed over.
BYTE* FindDibBits(void* pDib);
const BYTE* FindDibBits(const void* pDib);
// Bytes from the start of the DIB to its bits (FindDibBits' rule).
size_t DibBitsOffset(const void* pDib);

namespace images {

// The largest picture any reader builds: bigger headers are refused
// before memory is asked for, so a damaged size cannot exhaust memory.
constexpr uint64_t kMaxPicturePixels = 64ull * 1024 * 1024;
// The longest side the drawing layer takes.
constexpr int64_t kMaxPictureSide = 32768;
constexpr uint64_t kMaxDibBytes = 512ull * 1024 * 1024;

// Whether a picture of this size (as its header gives it) is within the
// largest the program builds: positive sides no longer than
// kMaxPictureSide and no more than kMaxPicturePixels. The size is noted for
// the current budget scope, and one past the limits is noted there as
// refused (images/PictureBudget.h), so that it is told as too large.
bool PictureWithinLimits(int64_t width, int64_t height);

// Bytes of a DIB of this size and depth (header 40, `colours` table entries,
// rows padded to 4 bytes), or 0 when the size is not positive, the pixel
// count, a side or the byte count is above the limits.
size_t CheckedDibSize(int64_t width, int64_t height, int bitCount, int colours);

// (0, 0, width, height) of a reader's DIB, with pBits set to its bits;
// empty without a DIB. Every reader's GetRect.
CRect PictureRect(BYTE* pDib, BYTE*& pBits);

// Writes a 40-byte information header at p.
void PutInfoHeader(BYTE* p, int width, int height, int bitCount, DWORD compression, DWORD sizeImage,
                   DWORD clrUsed, DWORD clrImportant, LONG xPels = 0, LONG yPels = 0);

} // namespace images
