// CPcx: the reader of ZSoft PCX pictures, with its own run-length decoder.
// A picture imported into the course is read from the course store, any
// other from the disk.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Rect.h"
#include "platform/core/Types.h"

class CPmtStore;

class CPcx {
    DECLARE_DYNAMIC(CPcx)
    CPcx();
    virtual ~CPcx();
    CPcx(const CPcx&) = delete;
    CPcx& operator=(const CPcx&) = delete;

    void Free();
    BOOL Read(const char* pszPath);
    CRect GetRect();
    int GetDibSize() const { return m_nDibSize; }

    int m_nDibSize = 0;
    BYTE* m_pDib = nullptr;
    HGLOBAL m_hDib = nullptr;
    HPALETTE m_hPalette = nullptr;
    BYTE* m_pBits = nullptr;
    CPmtStore* m_pStore = nullptr; // the course the picture may be in
};
