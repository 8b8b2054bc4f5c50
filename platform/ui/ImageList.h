// CImageList: a row of equally sized images drawn by index, for list and
// tree views, tabs and drag images. Images keep their own transparency (the
// mask colour given to Add becomes transparent).
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Object.h"
#include "platform/ui/CommonControls.h"

#include <memory>

class CBitmap;
class CDC;
class CWnd;

namespace platform {
struct ImageListData;
}

class CImageList : public CObject {
public:
    CImageList();
    ~CImageList() override;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    BOOL DeleteImageList();
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }
    static CImageList* FromHandle(HIMAGELIST h);

    // Adds the bitmap's images (its width divided by the image width);
    // returns the index of the first, or -1.
    int Add(CBitmap* pbmImage, CBitmap* pbmMask);
    int Add(CBitmap* pbmImage, COLORREF crMask);
    int Add(HICON hIcon);
    int Replace(int nImage, HICON hIcon);
    int Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask);
    BOOL Remove(int nImage); // -1 removes all
    int GetImageCount() const;
    BOOL SetImageCount(UINT uNewCount);
    BOOL GetIconSize(int* cx, int* cy) const;
    HICON ExtractIcon(int nImage);
    COLORREF SetBkColor(COLORREF cr);
    COLORREF GetBkColor() const;
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
    BOOL DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle);

    // Drag images: one image follows the mouse over a window (screen-wide
    // when the window is NULL) from BeginDrag to EndDrag.
    BOOL BeginDrag(int nImage, CPoint ptHotSpot);
    static BOOL DragEnter(CWnd* pWndLock, CPoint point);
    static BOOL DragMove(CPoint pt);
    static BOOL DragLeave(CWnd* pWndLock);
    static void EndDrag();
    static BOOL DragShowNolock(BOOL bShow);

    platform::ImageListData* Data() const;

private:
    HIMAGELIST m_hImageList = nullptr;
    std::unique_ptr<platform::ImageListData> m_data;
};
