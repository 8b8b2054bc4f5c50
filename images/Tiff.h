// CTiff: the reader of TIFF pictures over libtiff. The file is read whole
// into memory (course store, then disk) and handed to the library through a
// memory client; the library converts any TIFF into 32-bit pixels.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Rect.h"
#include "platform/core/Types.h"
#include "store/AppFile.h"

#include <cstdint>

class CPmtStore;
struct tiff;

// Opens a TIFF on a memory block that stays the caller's; null when the
// block is not a TIFF.
tiff* CTiffMemorySource(const BYTE* pData, uint32_t nSize);

class CTiff {
    DECLARE_DYNAMIC(CTiff)
    explicit CTiff(CPmtStore* pStore = nullptr);
    virtual ~CTiff();
    CTiff(const CTiff&) = delete;
    CTiff& operator=(const CTiff&) = delete;

    void Free();
    BOOL Read(const char* pszPath);
    CRect GetRect();
    int GetDibSize() const { return m_nDibSize; }

    CPmtStore* m_pStore = nullptr;
    CAppFile m_file;
    BYTE* m_pDib = nullptr;
    BYTE* m_pBits = nullptr;
    HGLOBAL m_hDib = nullptr;
    int m_nDibSize = 0;
    HPALETTE m_hPalette = nullptr;
    int m_nPaletteMode = 0;
};
