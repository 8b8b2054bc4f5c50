// CDib: the reader of Windows bitmap files (".BMP", also DIB and RLE files).
// It also holds a DIB taken from a program resource or copied in by the
// image element. The DIB is kept as a packed DIB in a locked global block.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Rect.h"
#include "platform/core/Types.h"
#include "platform/gdi/Dib.h"
#include "store/AppFile.h"

class CPmtStore;

class CDib {
    DECLARE_DYNAMIC(CDib)
    explicit CDib(CPmtStore* pStore = nullptr);
    virtual ~CDib();
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    void FreeDib();
    // Reads a BMP file (course store first, then disk); TRUE when a DIB is
    // held. A damaged file is reported and leaves the object empty.
    BOOL ReadDib(const char* pszPath);
    // A resource of type "MYBITMAP" holding a whole BMP file.
    BOOL LoadFromResource(const char* pszName);
    CRect GetRect();
    int GetDibSize() const { return m_nDibSize; }

    CAppFile m_file;
    CPmtStore* m_pStore = nullptr;
    BYTE* m_pDib = nullptr;
    HGLOBAL m_hDib = nullptr;
    HPALETTE m_hPalette = nullptr;
    BYTE* m_pBits = nullptr;
    int m_nDibSize = 0;
    BITMAPFILEHEADER m_fileHeader {};
    BITMAPINFOHEADER m_infoHeader {};
    BITMAPCOREHEADER m_coreHeader {};
    int m_nDataSize = 0;
    BOOL m_bFromResource = FALSE;

private:
    HGLOBAL m_hResource = nullptr;
};
