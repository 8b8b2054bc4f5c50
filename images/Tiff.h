// CTiff: the reader of TIFF pictures over libtiff. The file is read whole
// into memory (course store, then disk) and handed to the library through a
// memory client; the library converts any TIFF into 32-bit pixels. The
// library's own blocks (strips, tiles, rows of many samples) pass the
// picture budget as the picture does: a block past the room left is
// refused before it is allocated, and the picture is refused as too large.
#pragma once

#include "images/DibReader.h"

#include <cstdint>

class CPmtStore;
struct tiff;

// Opens a TIFF on a memory block that stays the caller's; null when the
// block is not a TIFF. No one block the library allocates for it may take
// more than nMaxBlock bytes (0: the library's own limit); *pBlockRefused,
// when given, is set once the library was refused one.
tiff* CTiffMemorySource(const BYTE* pData, uint32_t nSize, uint64_t nMaxBlock = 0, bool* pBlockRefused = nullptr);

class CTiff : public CDibReader {
    DECLARE_DYNAMIC(CTiff)
    explicit CTiff(CPmtStore* pStore = nullptr);
    ~CTiff() override;

    void Free();
    BOOL Read(const char* pszPath);
};
