/*
 * Turns pieces of metafile records into forms the drawing code can use: DIBs, font style bytes,
 * palettes and plain byte copies. The two DIB readers copy their input into a buffer of 32-bit
 * words, let ParseDibHeader work out the layout, and set info and bits only once the sizes fit.
 * Both pointers lead into that buffer, so they hold only until it is refilled or freed.
 */
#include "platform/gdi/MetaFileRecords.h"

#include "platform/gdi/Dib.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Palette.h"

#include <algorithm>
#include <cstring>

namespace platform {

bool RecordDib::ReadPacked(const BYTE* data, size_t size, UINT usage)
{
    if (size < sizeof(BITMAPCOREHEADER)) return false;
    // At least 64 zero bytes follow the copy: a size of 42 gives 27 words, or 108 bytes.
    buffer.assign((size + 64) / 4 + 1, 0);
    std::memcpy(buffer.data(), data, size);
    DibFormat fmt;
    if (!ParseDibHeader(buffer.data(), fmt, usage)) return false;
    const size_t offset = fmt.headerSize + fmt.colorTableBytes;
    // Testing offset first keeps size - offset from wrapping round.
    if (offset > size || fmt.imageBytes > size - offset) return false;
    info = reinterpret_cast<const BITMAPINFO*>(buffer.data());
    bits = reinterpret_cast<const BYTE*>(buffer.data()) + offset;
    return true;
}

bool RecordDib::ReadApart(const BYTE* bmi, size_t cbBmi, const BYTE* bitsIn, size_t cbBits, UINT usage)
{
    if (!cbBmi) return false;
    // The bits go behind the header at an aligned place, past what the
    // header reader may look at.
    const size_t bitsAt = (cbBmi + 3) / 4 * 4 + 64;
    // With cbBmi 42 the bits start at 44 + 64 = 108.
    buffer.assign((bitsAt + cbBits) / 4 + 1, 0);
    auto* base = reinterpret_cast<BYTE*>(buffer.data());
    std::memcpy(base, bmi, cbBmi);
    std::memcpy(base + bitsAt, bitsIn, cbBits);
    DibFormat fmt;
    if (!ParseDibHeader(base, fmt, usage)) return false;
    if (fmt.headerSize + fmt.colorTableBytes > cbBmi || fmt.imageBytes > cbBits) return false;
    info = reinterpret_cast<const BITMAPINFO*>(base);
    bits = base + bitsAt;
    return true;
}

void ReadFontStyleBytes(const BYTE* b, LOGFONT& lf)
{
    lf.lfItalic = b[0];
    lf.lfUnderline = b[1];
    lf.lfStrikeOut = b[2];
    lf.lfCharSet = b[3];
    lf.lfOutPrecision = b[4];
    lf.lfClipPrecision = b[5];
    lf.lfQuality = b[6];
    lf.lfPitchAndFamily = b[7];
}

HPALETTE CreatePaletteFromEntries(const BYTE* entries, size_t count)
{
    // LOGPALETTE already holds one entry, so the block has room to spare. A count of 0 reaches
    // CreatePalette, which refuses it, and the result is null.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 4 * std::max<size_t>(count, 1));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(count);
    std::memcpy(lp->palPalEntry, entries, 4 * count);
    return CreatePalette(lp);
}

UINT CopyFileBytes(const std::vector<BYTE>& bytes, UINT cbBuffer, void* out)
{
    const UINT size = UINT(bytes.size());
    if (!out) return size;
    if (cbBuffer < size) return 0;
    std::memcpy(out, bytes.data(), size);
    return size;
}

} // namespace platform
