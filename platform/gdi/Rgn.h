// CRgn: an area of pixels made of rectangles, ellipses and polygons.
#pragma once

#include "platform/core/Rect.h"
#include "platform/gdi/GdiObject.h"

// Wraps a region handle in a class that adds no data of its own: the handle sits in m_hObject,
// inherited from CGdiObject. The Create functions and the tests answer with a BOOL, while
// combining, copying, offsetting and asking for the box answer with an int.
class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
    CRgn() = default;

    static CRgn* FromHandle(HRGN hRgn);
    // Reinterprets the stored handle without making or copying a region, so the CRgn can be passed
    // where an HRGN is expected.
    operator HRGN() const { return reinterpret_cast<HRGN>(m_hObject); }

    BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
    BOOL CreateRectRgnIndirect(LPCRECT lpRect);
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2);
    BOOL CreateEllipticRgnIndirect(LPCRECT lpRect);
    BOOL CreatePolygonRgn(LPPOINT lpPoints, int nCount, int nMode);
    BOOL CreatePolyPolygonRgn(LPPOINT lpPoints, int* lpPolyCounts, int nCount, int nPolyFillMode);
    BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3);

    void SetRectRgn(int x1, int y1, int x2, int y2);
    void SetRectRgn(LPCRECT lpRect);
    int CombineRgn(CRgn* pRgn1, CRgn* pRgn2, int nCombineMode);
    int CopyRgn(CRgn* pRgnSrc);
    BOOL EqualRgn(CRgn* pRgn) const;
    int OffsetRgn(int x, int y);
    int OffsetRgn(POINT point);
    int GetRgnBox(LPRECT lpRect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT point) const;
    BOOL RectInRegion(LPCRECT lpRect) const;
};
