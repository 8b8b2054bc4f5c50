// CDibReader: what the PNG and TIFF readers share: the file they read
// through the program's file access (course store, then disk) and the
// packed DIB they make of it, with the palette the image element makes for
// it. Each reader decodes and frees in its own way.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Rect.h"
#include "platform/core/Types.h"
#include "store/AppFile.h"

class CPmtStore;

class CDibReader : public CObject {
public:
    explicit CDibReader(CPmtStore* pStore = nullptr) : m_pStore(pStore) {}
    CDibReader(const CDibReader&) = delete;
    CDibReader& operator=(const CDibReader&) = delete;

    // (0, 0, width, height) of the DIB, and finds its bits; empty without one.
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
