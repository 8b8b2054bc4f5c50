// CPng: the reader of PNG pictures over libpng, reading through the
// program's file access (course store, then disk). Transparent areas are
// blended onto the file's background colour, or onto a fixed blue.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Rect.h"
#include "platform/core/Types.h"
#include "store/AppFile.h"

class CPmtStore;

class CPng {
    DECLARE_DYNAMIC(CPng)
    explicit CPng(CPmtStore* pStore = nullptr);
    virtual ~CPng();
    CPng(const CPng&) = delete;
    CPng& operator=(const CPng&) = delete;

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
