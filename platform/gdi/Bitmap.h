// CBitmap: a device-dependent bitmap, kept as a 32-bit image (monochrome
// bitmaps as black and white). A bitmap made from a DIB keeps the DIB's
// colour table, which GetDIBits gives back at the same depth. A DIB section
// (CreateDIBSection) keeps its bits in the DIB's own format so that the
// program can write them directly.
#pragma once

#include "platform/core/Rect.h"
#include "platform/gdi/GdiObject.h"

class CDC;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
typedef BITMAP* LPBITMAP;

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
    CBitmap() = default;

    static CBitmap* FromHandle(HBITMAP hBitmap);
    operator HBITMAP() const { return reinterpret_cast<HBITMAP>(m_hObject); }

    // From the resources: a BITMAP resource by name or id.
    BOOL LoadBitmap(LPCTSTR lpszResourceName);
    BOOL LoadBitmap(UINT nIDResource);
    BOOL LoadOEMBitmap(UINT nIDBitmap);
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
    BOOL CreateBitmapIndirect(LPBITMAP lpBitmap);
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    BOOL CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight);

    int GetBitmap(BITMAP* pBitMap);
    DWORD SetBitmapBits(DWORD dwCount, const void* lpBits);
    DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const;
    CSize SetBitmapDimension(int nWidth, int nHeight);
    CSize GetBitmapDimension() const;
};
