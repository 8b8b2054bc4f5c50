// What both metafile kinds read out of their records alike: bitmaps, the
// style bytes of a font, palettes, and copies of a file's bytes. Only
// platform/ includes this header.
#pragma once

#include "platform/core/Types.h"

#include <cstdint>
#include <vector>

struct BITMAPINFO;
struct LOGFONT;

namespace platform {

// A DIB inside a record, copied to an aligned buffer with room for the
// header reader, and checked to hold its bits.
struct RecordDib {
    std::vector<uint32_t> buffer;
    const BITMAPINFO* info = nullptr;
    const void* bits = nullptr;

    // Header, colours and bits in one run; info is then a packed DIB.
    bool ReadPacked(const BYTE* data, size_t size, UINT usage);
    // Header (with colours) and bits apart; the bits do not follow info.
    bool ReadApart(const BYTE* bmi, size_t cbBmi, const BYTE* bits, size_t cbBits, UINT usage);
};

// The eight bytes from lfItalic to lfPitchAndFamily, in the records' order.
void ReadFontStyleBytes(const BYTE* bytes, LOGFONT& lf);

// A palette of `count` entries stored as PALETTEENTRY (4 bytes each).
HPALETTE CreatePaletteFromEntries(const BYTE* entries, size_t count);

// A file's bytes for the caller: with out null, their size; else a copy
// when cbBuffer holds them all (their size), 0 when it does not.
UINT CopyFileBytes(const std::vector<BYTE>& bytes, UINT cbBuffer, void* out);

} // namespace platform
