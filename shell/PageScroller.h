// CPageScroller: the frame's pane that holds the view. The view is always
// at least as large as the course's page, so that the page keeps its own
// coordinates; where the pane is smaller than the page (a small screen, a
// small window), scroll bars appear and move the view under the pane, so
// that every part of the page can be reached.
#pragma once

#include "platform/ui/ScrollBar.h"
#include "platform/ui/Wnd.h"

class CPageScroller : public CWnd {
public:
    BOOL Create(CWnd* pParentWnd, UINT nID);

    // The window the view is made in.
    CWnd* GetViewport() { return &m_viewport; }
    CWnd* GetCorner() { return &m_corner; }
    // The page's size; an empty size lets the view take the pane's size.
    void SetPageSize(CSize size);
    CSize GetPageSize() const { return m_sizePage; }
    // The part of the page shown at the pane's top left corner.
    CPoint GetScrollPosition() const { return m_ptScroll; }
    void ScrollTo(CPoint pt);
    // The area the page is shown in (the pane without its scroll bars).
    CSize GetShownSize() const { return m_sizeShown; }
    BOOL IsScrollBarShown(int nBar) const;
    // Places the scroll bars, the view port and the view again.
    void Layout();

protected:
    void OnSize(UINT nType, int cx, int cy) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;

private:
    // The new position of a scroll bar for the scroll code.
    static int Scrolled(CScrollBar& bar, UINT nSBCode, UINT nPos, int nLine);

    CWnd m_viewport;
    // The square between the two bars when both show, so that the pane
    // itself, which the view port and the bars cover, draws nothing.
    CWnd m_corner;
    CScrollBar m_barHorz;
    CScrollBar m_barVert;
    CSize m_sizePage;
    CSize m_sizeShown;
    CPoint m_ptScroll;
    BOOL m_bInLayout = FALSE;
};
