// CJpeg: the reader of JPEG pictures over libjpeg. The picture is decoded
// and reduced by the library's two-pass quantiser to at most 256 colours,
// giving an 8-bit packed DIB with a 256-entry colour table. The file is read
// through the program's file access (course store, then disk) by a data
// source of the program's own.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Rect.h"
#include "platform/core/Types.h"

class CPmtStore;
class CFile;

// Reads up to nCount bytes from the handle; returns how many came.
typedef UINT (*JpegReadCallback)(void* pHandle, void* pBuffer, UINT nCount);

class CJpeg {
    DECLARE_DYNAMIC(CJpeg)
    explicit CJpeg(CPmtStore* pStore = nullptr);
    virtual ~CJpeg();
    CJpeg(const CJpeg&) = delete;
    CJpeg& operator=(const CJpeg&) = delete;

    void Free();
    BOOL Read(const char* pszPath);
    CRect GetRect();
    int GetDibSize() const { return m_nDibSize; }

    static void SetJpegReadCallback(JpegReadCallback pfnCallback);
    // The handle is a CFile*; 0 for a null handle.
    static UINT JpegReadFromFile(void* pHandle, void* pBuffer, UINT nCount);

    CPmtStore* m_pStore = nullptr;
    BYTE* m_pDib = nullptr;
    BYTE* m_pBits = nullptr;
    HGLOBAL m_hDib = nullptr;
    int m_nBitCount = 0;
    int m_nDibSize = 0;
    HPALETTE m_hPalette = nullptr;
    int m_nPaletteMode = 0;
};
