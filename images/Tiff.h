// CTiff: the reader of TIFF pictures over libtiff. The file is read whole
// into memory (course store, then disk) and handed to the library through a
// memory client; the library converts any TIFF into 32-bit pixels.
#pragma once

#include "images/DibReader.h"

#include <cstdint>

class CPmtStore;
struct tiff;

// Opens a TIFF on a memory block that stays the caller's; null when the
// block is not a TIFF.
tiff* CTiffMemorySource(const BYTE* pData, uint32_t nSize);

class CTiff : public CDibReader {
    DECLARE_DYNAMIC(CTiff)
    explicit CTiff(CPmtStore* pStore = nullptr);
    ~CTiff() override;

    void Free();
    BOOL Read(const char* pszPath);
};
