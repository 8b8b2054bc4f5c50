/*
 * Shows a page of fixed size through a pane that may be smaller, by sliding a child window under a
 * clipping viewport. A new page size, a resize and a scroll message each end in Layout, which
 * decides on the bars, limits the scroll position and places the child windows. Layout also writes
 * the position into the bars, and the next arrow or page click is worked out from there. Create
 * comes first: without a window Layout does nothing, though a page size set earlier is kept for
 * the next Layout.
 */
#include "shell/PageScroller.h"

#include "platform/ui/Messages.h"
#include "platform/ui/WindowApi.h"

#include <algorithm>

namespace {

constexpr UINT kViewportId = 1;
constexpr UINT kHorzBarId = 2;
constexpr UINT kVertBarId = 3;
constexpr UINT kCornerId = 4;
// One click on an arrow moves the page this far.
constexpr int kLineStep = 20;

} // namespace

// The children get no size here, and the bars and corner start hidden; Layout gives them their
// places.
BOOL CPageScroller::Create(CWnd* pParentWnd, UINT nID)
{
    if (!CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                  pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID))))
        return FALSE;
    if (!m_viewport.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kViewportId))))
        return FALSE;
    if (!m_corner.CreateEx(0, nullptr, nullptr, WS_CHILD, 0, 0, 0, 0, m_hWnd,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kCornerId))))
        return FALSE;
    m_barHorz.Create(WS_CHILD | SBS_HORZ, CRect(0, 0, 0, 0), this, kHorzBarId);
    m_barVert.Create(WS_CHILD | SBS_VERT, CRect(0, 0, 0, 0), this, kVertBarId);
    return TRUE;
}

void CPageScroller::SetPageSize(CSize size)
{
    m_sizePage = CSize(std::max<int>(size.cx, 0), std::max<int>(size.cy, 0));
    Layout();
}

BOOL CPageScroller::IsScrollBarShown(int nBar) const
{
    const CScrollBar& bar = nBar == SB_HORZ ? m_barHorz : m_barVert;
    // Reads the bar's own style bit, so a shown bar counts even while a parent window is hidden.
    return bar.GetSafeHwnd() && (bar.GetStyle() & WS_VISIBLE) != 0;
}

// Accepts positions outside the page, as Layout brings them back into range.
void CPageScroller::ScrollTo(CPoint pt)
{
    m_ptScroll = pt;
    Layout();
}

void CPageScroller::Layout()
{
    // Moving the children sends messages that could lead back here; the flag stops such a nested
    // call.
    if (!m_hWnd || m_bInLayout)
        return;
    m_bInLayout = TRUE;
    CRect rcPane;
    GetClientRect(&rcPane);
    const int cxBar = GetSystemMetrics(SM_CXVSCROLL);
    const int cyBar = GetSystemMetrics(SM_CYHSCROLL);
    // A bar for each direction the page does not fit in; one bar can take
    // the room the other direction needed.
    BOOL bHorz = FALSE;
    BOOL bVert = FALSE;
    // Two passes settle it. With 17-pixel bars, a 640x480 pane and a 630x500 page, the first pass
    // finds only the vertical bar; that leaves 623 across, so the second adds the horizontal one.
    for (int nPass = 0; nPass < 2; ++nPass) {
        bHorz = m_sizePage.cx > rcPane.Width() - (bVert ? cxBar : 0);
        bVert = m_sizePage.cy > rcPane.Height() - (bHorz ? cyBar : 0);
    }
    m_sizeShown = CSize(std::max(0, rcPane.Width() - (bVert ? cxBar : 0)),
                        std::max(0, rcPane.Height() - (bHorz ? cyBar : 0)));
    // A bar shows only where the page exceeds the shown size, so the upper limit is never below 0,
    // as clamp requires.
    m_ptScroll.x = bHorz ? std::clamp<int>(m_ptScroll.x, 0, m_sizePage.cx - m_sizeShown.cx) : 0;
    m_ptScroll.y = bVert ? std::clamp<int>(m_ptScroll.y, 0, m_sizePage.cy - m_sizeShown.cy) : 0;

    auto place = [](CScrollBar& bar, BOOL bShow, const CRect& rc, int nPage, int nShown, int nPos) {
        if (!bar.GetSafeHwnd())
            return;
        if (bShow) {
            // With the shown size as the page, the thumb stops at range end minus page plus one: a
            // page of 1000 with 600 shown ends at 400, the same limit as the clamp above.
            SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, nPage - 1,
                          static_cast<UINT>(nShown), nPos, 0};
            bar.MoveWindow(&rc);
            bar.SetScrollInfo(&si, TRUE);
        }
        bar.ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
    };
    place(m_barHorz, bHorz, CRect(0, m_sizeShown.cy, m_sizeShown.cx, rcPane.Height()), m_sizePage.cx, m_sizeShown.cx,
          m_ptScroll.x);
    place(m_barVert, bVert, CRect(m_sizeShown.cx, 0, rcPane.Width(), m_sizeShown.cy), m_sizePage.cy, m_sizeShown.cy,
          m_ptScroll.y);
    if (m_corner.GetSafeHwnd()) {
        if (bHorz && bVert)
            m_corner.MoveWindow(m_sizeShown.cx, m_sizeShown.cy, rcPane.Width() - m_sizeShown.cx,
                                rcPane.Height() - m_sizeShown.cy, TRUE);
        m_corner.ShowWindow(bHorz && bVert ? SW_SHOWNA : SW_HIDE);
    }
    if (m_viewport.GetSafeHwnd()) {
        m_viewport.MoveWindow(0, 0, m_sizeShown.cx, m_sizeShown.cy, TRUE);
        // The view: the page, or the whole shown area where that is larger.
        if (CWnd* pView = m_viewport.GetWindow(GW_CHILD))
            pView->MoveWindow(-m_ptScroll.x, -m_ptScroll.y, std::max<int>(m_sizePage.cx, m_sizeShown.cx),
                              std::max<int>(m_sizePage.cy, m_sizeShown.cy), TRUE);
    }
    m_bInLayout = FALSE;
}

void CPageScroller::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    Layout();
}

// Only computes the position and leaves the bar alone; results past either end, such as nMax for
// SB_BOTTOM, are cut back by Layout. Other codes, such as SB_ENDSCROLL, keep the position.
int CPageScroller::Scrolled(CScrollBar& bar, UINT nSBCode, UINT nPos, int nLine)
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    bar.GetScrollInfo(&si, SIF_ALL);
    int nNew = si.nPos;
    switch (nSBCode) {
    case SB_LINEUP: nNew -= nLine; break;
    case SB_LINEDOWN: nNew += nLine; break;
    case SB_PAGEUP: nNew -= static_cast<int>(si.nPage); break;
    case SB_PAGEDOWN: nNew += static_cast<int>(si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: nNew = static_cast<int>(nPos); break;
    case SB_TOP: nNew = si.nMin; break;
    case SB_BOTTOM: nNew = si.nMax; break;
    default: break;
    }
    return nNew;
}

void CPageScroller::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Another wrapper object for the same bar window also counts; the handles decide.
    if (pScrollBar != &m_barHorz && (!pScrollBar || pScrollBar->GetSafeHwnd() != m_barHorz.GetSafeHwnd())) {
        CWnd::OnHScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    ScrollTo(CPoint(Scrolled(m_barHorz, nSBCode, nPos, kLineStep), m_ptScroll.y));
}

void CPageScroller::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar != &m_barVert && (!pScrollBar || pScrollBar->GetSafeHwnd() != m_barVert.GetSafeHwnd())) {
        CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    ScrollTo(CPoint(m_ptScroll.x, Scrolled(m_barVert, nSBCode, nPos, kLineStep)));
}
