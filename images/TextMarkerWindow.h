// CTextMarkerWindow: the child window of an image element that paints one
// marker: its background or shape, its text (font scaled with the picture)
// and its arrow or digit picture.
#pragma once

#include "images/ElementTracker.h"
#include "images/ImageMarker.h"
#include "platform/ui/Wnd.h"

class CTextMarkerWindow : public CWnd {
public:
    CTextMarkerWindow();
    ~CTextMarkerWindow() override;

    BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Keeps the rectangle as the marker's window rectangle, then moves.
    void MoveMarkerWindow(const RECT* pRect, BOOL bRepaint);

    // Paints the marker into a DC over (0, 0, w, h).
    void PaintMarker(CDC& dc, int w, int h);

    CImageMarker m_marker;
    BOOL m_bShowTracker = FALSE;
    DWORD m_dwStyle = 0;
    CWnd* m_pParentImage = nullptr;
    CElementTracker m_tracker;

protected:
    void OnPaint() override;
    void OnContextMenu(CWnd* pWnd, CPoint pos) override {}
};
