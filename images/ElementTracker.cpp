/*
 * Handles the mouse editing of page elements and the marks drawn for it. Track runs a modal
 * message loop: HitTest picks the handle, each mouse position gives a rectangle derived from the
 * starting one, AdjustRect snaps it to the grid, KeepOnPage limits it to the page, and m_rect
 * holds the result. The owner then calls MoveToTrackedRect to move the window, as Track itself
 * moves only a landing frame. Snapping depends on the start rectangle and offsets that
 * BeginTrackAt records, so it must run before AdjustRect. The dashed frame and the crosshair are
 * separate helpers that keep only their own drawing state.
 */
#include "images/ElementTracker.h"

#include <algorithm>

#include "foundation/ui/EditingMarks.h"
#include "foundation/RegistrySettings.h"
#include "foundation/ui/WindowHelpers.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Pen.h"
#include "platform/ui/DragFrame.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/Cursors.h"

#include <cstdlib>

namespace {

// Integer division cuts toward zero, so with a step of 5 the value 7 gives 5 and -7 gives -5. A
// step of 0 returns the value unchanged instead of dividing by it.
int RoundDown(int v, int s)
{
    return s == 0 ? v : (v / s) * s;
}

} // namespace

// ---------------------------------------------------------------------------
// Dashed frame

void CDashedFrame::Draw(CWnd* pWindow, CDC* pDC)
{
    if (!pWindow || !pWindow->GetSafeHwnd() || EditingMarksHidden()) {
        // The phase advances even when nothing is painted. It wraps after 8 steps, the length of
        // one black and one white dash.
        m_nPhase = m_nPhase >= 7 ? 0 : m_nPhase + 1;
        return;
    }
    CRect rc;
    pWindow->GetClientRect(&rc);
    CDC* pOwnDC = nullptr;
    // Only a DC fetched here is released at the end; one passed in stays the caller's.
    if (!pDC) {
        pOwnDC = pWindow->GetDC();
        pDC = pOwnDC;
    }
    if (pDC) {
        // Dashes of 4 black and 4 white pixels, two pixels thick, shifted
        // by the phase so that they run round the frame.
        auto colourAt = [&](int along) { return ((along + 8 - m_nPhase) / 4) % 2 == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255); };
        // At phase 0, pixels 0 to 3 give 8/4 to 11/4 = 2, black, and pixels 4 to 7 give 3, white.
        // At phase 1 pixel 0 turns white and black begins at pixel 1, so the dashes move one pixel
        // along. Adding 8 keeps the dividend positive at phase 7.
        for (int x = rc.left; x < rc.right; ++x) {
            pDC->FillSolidRect(x, rc.top, 1, 2, colourAt(x - rc.left));
            // The bottom side counts from the right and the left side from the bottom, so the
            // dashes run clockwise. The extra 8 is one whole pattern and leaves the colour as it
            // is.
            pDC->FillSolidRect(x, rc.bottom - 2, 1, 2, colourAt(rc.right - x + 8));
        }
        // The top and bottom strips already cover the corners, so the sides start and stop two
        // pixels in.
        for (int y = rc.top + 2; y < rc.bottom - 2; ++y) {
            pDC->FillSolidRect(rc.left, y, 2, 1, colourAt(rc.bottom - y + 8));
            pDC->FillSolidRect(rc.right - 2, y, 2, 1, colourAt(y - rc.top));
        }
    }
    if (pOwnDC)
        pWindow->ReleaseDC(pOwnDC);
    m_nPhase = m_nPhase >= 7 ? 0 : m_nPhase + 1;
}

// ---------------------------------------------------------------------------
// Tracker

CElementTracker::CElementTracker()
{
    // The order follows the Hit codes 0 to 8, because SetCursor uses the hit code as the index.
    static const LPCTSTR system[9] = {IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENS,
                                      IDC_SIZEWE,   IDC_SIZENS,   IDC_SIZEWE,   IDC_SIZEALL};
    for (int i = 0; i < 9; ++i)
        m_cursors[i] = ::LoadCursor(nullptr, system[i]);
    // Slot 9 lies beyond the hit codes and is chosen by SetCursor alone. Without an application
    // object it stays null, and SetCursor then reports FALSE.
    if (CWinApp* pApp = AfxGetApp())
        m_cursors[9] = pApp->LoadCursor(IDC_CURSOR_TRACKER);
    ReadGridSettings();
}

CElementTracker::~CElementTracker() = default;

void CElementTracker::ReadGridSettings()
{
    m_bSnapToGrid = g_regSnapToGrid.GetValue() != 0;
    const int nGrid = g_regGridSize.GetValue();
    // BeginTrackAt divides by the steps, so a setting of zero or less becomes 1.
    m_nGridX = m_nGridY = nGrid > 0 ? nGrid : 1;
}

// A handle size of 0 keeps the present one. The grid steps last only until ReadGridSettings runs,
// which Track does at its start; they matter to code that calls BeginTrackAt and AdjustRect
// directly.
void CElementTracker::Configure(const RECT& rect, SIZE minimum, int gridX, int gridY, UINT style, int handleSize)
{
    m_rect = rect;
    if (handleSize != 0)
        m_nHandleSize = handleSize;
    m_nStyle = style;
    m_sizeMin = minimum;
    m_nGridX = gridX;
    m_nGridY = gridY;
}

// Picks one of three columns and three rows for a handle, which must be 0 to 7. For a rectangle of
// 100 x 50 at the origin, handle size 4 and handles inside, the columns are 0, 48, 96 and the rows
// 0, 23, 46, so hitRight lands at (96, 23, 100, 27).
CRect CElementTracker::HandleRect(int nHandle) const
{
    CRect rc = m_rect;
    rc.NormalizeRect();
    const int s = m_nHandleSize;
    // Handles sit inside the rectangle (resize-inside style) or astride it.
    const int in = (m_nStyle & resizeOutside) ? 0 : s;
    const int x[3] = {rc.left, (rc.left + rc.right - s) / 2, rc.right - in};
    const int y[3] = {rc.top, (rc.top + rc.bottom - s) / 2, rc.bottom - in};
    // Column and row of each handle, in the order of the Hit codes.
    static const int cell[8][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}};
    const int cx = x[cell[nHandle][0]];
    const int cy = y[cell[nHandle][1]];
    return CRect(cx, cy, cx + s, cy + s);
}

int CElementTracker::HitTest(CPoint point) const
{
    // Handles are tried before the middle because they can overlap it, and in a tiny rectangle the
    // lowest code wins. They count even when the style has no resize bit and Draw leaves them
    // unpainted.
    for (int i = 0; i < 8; ++i)
        if (HandleRect(i).PtInRect(point))
            return i;
    CRect rc = m_rect;
    rc.NormalizeRect();
    if (rc.PtInRect(point))
        return hitMiddle;
    return hitNothing;
}

int CElementTracker::HitTestElement(CPoint point) const
{
    const int nHit = HitTest(point);
    if (nHit >= 0 && nHit < 8)
        return m_bResizeAllowed ? 1 : 0;
    if (nHit == hitMiddle)
        return m_bMoveAllowed ? 2 : 0;
    return 0;
}

BOOL CElementTracker::SetCursor(CWnd* pWindow, UINT nHitTest)
{
    // FALSE tells the caller that no cursor was set, so it can fall back on its own.
    if (nHitTest != HTCLIENT || !pWindow)
        return FALSE;
    CPoint pt;
    ::GetCursorPos(&pt);
    pWindow->ScreenToClient(&pt);
    int nHit = HitTest(pt);
    if (nHit < 0)
        return FALSE;
    if (nHit < 8 && !m_bResizeAllowed)
        return FALSE;
    if (nHit == hitMiddle && !m_bMoveAllowed)
        return FALSE;
    // HitTest looked at a normalised copy, while m_rect is tested here as stored. The two can
    // disagree only when its edges are swapped, and that case takes the tenth cursor.
    if (nHit == hitMiddle && (m_nStyle & hatchedBorder) && !m_rect.PtInRect(pt))
        nHit = 9;
    if (!m_cursors[nHit])
        return FALSE;
    ::SetCursor(m_cursors[nHit]);
    return TRUE;
}

// Records how far the element lies from the nearest grid line of its parent. With a step of 5,
// position 12 gives 14 / 5 * 5 = 10 and offset 2; position 13 gives 15 and offset -2. AdjustRect
// subtracts this, so edges measured in the element's own pixels land on the parent's grid. m_rect
// must be set before the call.
void CElementTracker::BeginTrackAt(CPoint elementPosition)
{
    m_rcStart = m_rect;
    if (m_bSnapToGrid) {
        const int L = (m_nGridX >> 1) + elementPosition.x;
        const int T = (m_nGridY >> 1) + elementPosition.y;
        m_nSnapOffsetX = elementPosition.x - L / m_nGridX * m_nGridX;
        m_nSnapOffsetY = elementPosition.y - T / m_nGridY * m_nGridY;
    } else {
        m_nSnapOffsetX = m_nSnapOffsetY = 0;
    }
}

void CElementTracker::BeginTrack(CWnd* pElement)
{
    CPoint at(0, 0);
    if (pElement && pElement->GetSafeHwnd()) {
        at = WindowRectInParent(*pElement).TopLeft();
    }
    BeginTrackAt(at);
}

// Snaps against m_rcStart, the last accepted rectangle, and not only against where the drag began.
// With snapping off the step is 1 and BeginTrackAt has set the offsets to 0, so positions pass
// through unchanged.
void CElementTracker::AdjustRect(int nHandle, LPRECT pRect)
{
    const int gx = m_bSnapToGrid ? m_nGridX : 1;
    const int gy = m_bSnapToGrid ? m_nGridY : 1;
    const CRect start = m_rcStart;
    if (nHandle == hitMiddle) {
        if (!m_bMoveAllowed) {
            *pRect = start;
            return;
        }
        const int w = pRect->right - pRect->left;
        const int h = pRect->bottom - pRect->top;
        // Less than one step of travel keeps the old place. With step 5, offset 2 and start 0, a
        // left edge dragged to 4 returns to 0, and one dragged to 13 becomes 10 - 2 = 8. Only the
        // leading edge is rounded; the other follows by the width, so a move never changes the
        // size.
        if (std::abs(pRect->left - start.left) < gx) {
            pRect->left = start.left;
            pRect->right = start.right;
        } else {
            pRect->left = RoundDown(pRect->left, gx) - m_nSnapOffsetX;
            pRect->right = pRect->left + w;
        }
        if (std::abs(pRect->top - start.top) < gy) {
            pRect->top = start.top;
            pRect->bottom = start.bottom;
        } else {
            pRect->top = RoundDown(pRect->top, gy) - m_nSnapOffsetY;
            pRect->bottom = pRect->top + h;
        }
        // The next call measures from here, which makes the element hold its grid place until the
        // mouse has gone a full step further.
        m_rcStart = *pRect;
        return;
    }
    if (!m_bResizeAllowed) {
        *pRect = start;
        return;
    }
    enum Edge { Top, Bottom, Right, Left };
    Edge edges[2];
    int nEdges = 0;
    // A corner drags two edges, the vertical position first. The outcome of the last edge listed
    // decides below whether m_rcStart advances.
    switch (nHandle) {
    case hitTop: edges[nEdges++] = Top; break;
    case hitBottom: edges[nEdges++] = Bottom; break;
    case hitRight: edges[nEdges++] = Right; break;
    case hitLeft: edges[nEdges++] = Left; break;
    case hitTopLeft: edges[nEdges++] = Top; edges[nEdges++] = Left; break;
    case hitTopRight: edges[nEdges++] = Top; edges[nEdges++] = Right; break;
    case hitBottomRight: edges[nEdges++] = Bottom; edges[nEdges++] = Right; break;
    case hitBottomLeft: edges[nEdges++] = Bottom; edges[nEdges++] = Left; break;
    default: return;
    }
    BOOL bLastSnapped = FALSE;
    for (int i = 0; i < nEdges; ++i) {
        LONG* pEdge = nullptr;
        LONG startValue = 0;
        int step = 1;
        int offset = 0;
        switch (edges[i]) {
        case Top: pEdge = &pRect->top; startValue = start.top; step = gy; offset = m_nSnapOffsetY; break;
        case Bottom: pEdge = &pRect->bottom; startValue = start.bottom; step = gy; offset = m_nSnapOffsetY; break;
        case Right: pEdge = &pRect->right; startValue = start.right; step = gx; offset = m_nSnapOffsetX; break;
        case Left: pEdge = &pRect->left; startValue = start.left; step = gx; offset = m_nSnapOffsetX; break;
        }
        // With step 10, offset 0 and a right edge starting at 100, 107 falls back to 100 and 112
        // becomes 110.
        if (std::abs(*pEdge - startValue) < step) {
            *pEdge = startValue;
            bLastSnapped = FALSE;
        } else {
            *pEdge = RoundDown(*pEdge, step) - offset;
            bLastSnapped = TRUE;
        }
    }
    if (bLastSnapped)
        m_rcStart = *pRect;
}

// Runs after the snapping, so the page edge wins over the grid. elementAt turns the element's
// client pixels into page positions and back.
void CElementTracker::KeepOnPage(int nHandle, LPRECT pRect, CPoint elementAt, CSize page)
{
    const auto keep = [](LONG position, LONG size, LONG offset, LONG room) {
        const LONG at = position + offset;
        // Returns the shift needed, not the position. At 80 with size 50, offset 100 and room 200,
        // the page position 180 is cut to 150 and the shift is -30. Taking the maximum with 0 last
        // puts something larger than the page at its top left.
        return std::max<LONG>(0, std::min<LONG>(at, room - size)) - at;
    };
    if (nHandle == hitMiddle) {
        const LONG dx = keep(pRect->left, pRect->right - pRect->left, elementAt.x, page.cx);
        const LONG dy = keep(pRect->top, pRect->bottom - pRect->top, elementAt.y, page.cy);
        pRect->left += dx;
        pRect->right += dx;
        pRect->top += dy;
        pRect->bottom += dy;
        return;
    }
    const auto within = [](LONG edge, LONG offset, LONG room) {
        // The same limits in the element's pixels: with offset 100 and room 200 an edge may lie
        // from -100 to 100.
        return std::max<LONG>(-offset, std::min<LONG>(edge, room - offset));
    };
    if (nHandle == hitTopLeft || nHandle == hitTop || nHandle == hitTopRight)
        pRect->top = within(pRect->top, elementAt.y, page.cy);
    if (nHandle == hitBottomLeft || nHandle == hitBottom || nHandle == hitBottomRight)
        pRect->bottom = within(pRect->bottom, elementAt.y, page.cy);
    if (nHandle == hitTopLeft || nHandle == hitLeft || nHandle == hitBottomLeft)
        pRect->left = within(pRect->left, elementAt.x, page.cx);
    if (nHandle == hitTopRight || nHandle == hitRight || nHandle == hitBottomRight)
        pRect->right = within(pRect->right, elementAt.x, page.cx);
}

// The press point and m_rect are both in the element's client pixels, and m_rect must hold the
// element's rectangle before the call. It changes during the drag and is put back on a cancel.
BOOL CElementTracker::Track(CWnd* pElement, int x, int y, BOOL bAllowInvert, CWnd* pClip)
{
    m_pElement = pElement;
    m_pParent = pClip;
    // The settings come first because BeginTrack works out its offsets from the grid steps.
    ReadGridSettings();
    BeginTrack(pElement);
    const int nHandle = HitTest(CPoint(x, y));
    if (nHandle < 0 || !pElement || !pElement->GetSafeHwnd())
        return FALSE;
    m_bAllowInvert = bAllowInvert;
    const CRect rcOriginal = m_rect;
    // Each mouse position is applied to this fixed rectangle and not to the last snapped one, so
    // rounding does not build up during the drag.
    const CRect rcBase = m_rect;
    // The page the element stays on: the clip window's client area, less
    // what the element's window reaches past the tracked rectangle (its
    // whole window stays on the page).
    CRect rcPage;
    CPoint elementAt(0, 0);
    if (pClip && pClip->GetSafeHwnd()) {
        pClip->GetClientRect(&rcPage);
        pElement->ClientToScreen(&elementAt);
        pClip->ScreenToClient(&elementAt);
        // Shrinking the page by the reach lets KeepOnPage work on the tracked rectangle alone.
        // With a reach of 1, a clip width of 200 and the element at 50, the page is 198 wide and
        // elementAt.x is 49. The left edge then stops at -49, which puts the window's outer edge
        // at 50 - 49 - 1 = 0.
        rcPage.left += m_rcReach.left;
        rcPage.top += m_rcReach.top;
        rcPage.right -= m_rcReach.right;
        rcPage.bottom -= m_rcReach.bottom;
        elementAt -= rcPage.TopLeft();
    }
    // While the mouse moves, a frame over the page and everything on it
    // shows where the element's window will land.
    CWnd* pFrameOver = pClip && pClip->GetSafeHwnd() ? pClip : pElement->GetParent();
    CDragFrame frame(pFrameOver);
    const auto showLanding = [&](const CRect& rc) {
        if (!pFrameOver)
            return;
        CRect rcLanding = rc;
        rcLanding.NormalizeRect();
        rcLanding.InflateRect(m_rcReach.left, m_rcReach.top, m_rcReach.right, m_rcReach.bottom);
        pElement->ClientToScreen(&rcLanding);
        pFrameOver->ScreenToClient(&rcLanding);
        frame.Show(rcLanding);
    };
    pElement->SetCapture();
    BOOL bAccepted = FALSE;
    BOOL bDone = FALSE;
    MSG msg;
    while (!bDone && ::GetMessage(&msg, nullptr, 0, 0)) {
        // Checked before each message is handled, so losing the capture ends the drag as a cancel.
        if (CWnd::GetCapture() != pElement)
            break;
        switch (msg.message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP: {
            // The casts keep the sign: with the mouse captured, positions left of or above the
            // window are negative.
            CPoint pt(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
            // Messages for other windows carry that window's coordinates, so they go through the
            // screen to the element's.
            if (msg.hwnd != pElement->GetSafeHwnd()) {
                CWnd* pFrom = CWnd::FromHandle(msg.hwnd);
                if (pFrom) {
                    pFrom->ClientToScreen(&pt);
                    pElement->ScreenToClient(&pt);
                }
            }
            const int dx = pt.x - x;
            const int dy = pt.y - y;
            CRect rc = rcBase;
            if (nHandle == hitMiddle) {
                rc.OffsetRect(dx, dy);
            } else {
                if (nHandle == hitTopLeft || nHandle == hitTop || nHandle == hitTopRight)
                    rc.top += dy;
                if (nHandle == hitBottomLeft || nHandle == hitBottom || nHandle == hitBottomRight)
                    rc.bottom += dy;
                if (nHandle == hitTopLeft || nHandle == hitLeft || nHandle == hitBottomLeft)
                    rc.left += dx;
                if (nHandle == hitTopRight || nHandle == hitRight || nHandle == hitBottomRight)
                    rc.right += dx;
            }
            AdjustRect(nHandle, &rc);
            // Without a clip window the page is still empty, and the rectangle is then not
            // limited.
            if (!rcPage.IsRectEmpty())
                KeepOnPage(nHandle, &rc, elementAt, rcPage.Size());
            m_rect = rc;
            if (msg.message == WM_LBUTTONUP) {
                bAccepted = TRUE;
                bDone = TRUE;
            } else {
                showLanding(rc);
            }
            break;
        }
        case WM_RBUTTONDOWN:
            bDone = TRUE;
            break;
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE)
                bDone = TRUE;
            break;
        // Other messages are passed on, so windows still repaint while this loop runs.
        default:
            ::DispatchMessage(&msg);
            break;
        }
    }
    frame.Hide();
    if (CWnd::GetCapture() == pElement)
        ::ReleaseCapture();
    if (!bAccepted) {
        m_rect = rcOriginal;
        return FALSE;
    }
    if (!m_bAllowInvert)
        m_rect.NormalizeRect();
    // A press and release without an effective move is accepted but returns FALSE, so the caller
    // has nothing to apply.
    return m_rect != rcOriginal;
}

void CElementTracker::Draw(CDC* pDC) const
{
    if (!pDC || EditingMarksHidden())
        return;
    CRect rc = m_rect;
    rc.NormalizeRect();
    CPen pen((m_nStyle & dottedLine) ? PS_DOT : PS_SOLID, 1, RGB(0, 0, 0));
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->MoveTo(rc.left, rc.top);
    // Right and bottom lie just outside the rectangle, so the last pixels drawn are one less.
    pDC->LineTo(rc.right - 1, rc.top);
    pDC->LineTo(rc.right - 1, rc.bottom - 1);
    pDC->LineTo(rc.left, rc.bottom - 1);
    pDC->LineTo(rc.left, rc.top);
    // The pen must leave the DC before it is destroyed at the end of this function.
    pDC->SelectObject(pOld);
    if (m_nStyle & (resizeInside | resizeOutside))
        for (int i = 0; i < 8; ++i) {
            CRect h = HandleRect(i);
            pDC->FillSolidRect(&h, RGB(0, 0, 0));
        }
}

// ---------------------------------------------------------------------------
// Crosshair

void CCrosshair::Draw(CWnd* pWindow, int x, int y, BOOL bReset)
{
    if (!pWindow || !pWindow->GetSafeHwnd())
        return;
    // A coordinate of -1 stands for the last one drawn. Passing -1 for both draws over the old
    // cross and so removes it.
    const BOOL bBothLast = x == -1 && y == -1;
    if (x == -1)
        x = m_nLastX;
    if (y == -1)
        y = m_nLastY;
    if (x != -1 || y != -1) {
        CRect rc;
        pWindow->GetClientRect(&rc);
        if (CDC* pDC = pWindow->GetDC()) {
            // R2_NOT inverts the pixels, so a second pass over the same lines restores the
            // picture. This holds only while the picture beneath has not been repainted in
            // between.
            const int nOld = pDC->SetROP2(R2_NOT);
            pDC->MoveTo(x, rc.bottom);
            pDC->LineTo(x, rc.top);
            pDC->MoveTo(rc.left, y);
            pDC->LineTo(rc.right, y);
            pDC->SetROP2(nOld);
            pWindow->ReleaseDC(pDC);
        }
    }
    // Forgetting the position after the final erase keeps the next call with -1 from drawing a
    // stray cross.
    if (bReset && bBothLast) {
        m_nLastX = m_nLastY = -1;
        m_bReset = TRUE;
    } else {
        m_nLastX = x;
        m_nLastY = y;
    }
}

void CCrosshair::Move(CWnd* pWindow, int x, int y)
{
    // Erases the old cross, then draws the new one. Before the first cross there is no last
    // position and this call draws nothing.
    Draw(pWindow, -1, -1, FALSE);
    Draw(pWindow, x, y, FALSE);
}

void CCrosshair::Start(CWnd* pWindow)
{
    if (!pWindow)
        return;
    CPoint pt;
    ::GetCursorPos(&pt);
    pWindow->ScreenToClient(&pt);
    m_bActive = TRUE;
    // Leaves a cross on the window and its position in m_nLastX and m_nLastY, which Move and Stop
    // need to remove it.
    Draw(pWindow, pt.x, pt.y, FALSE);
    pWindow->SetCapture();
}

void CCrosshair::Stop(CWnd* pWindow)
{
    Draw(pWindow, -1, -1, TRUE);
    m_bActive = FALSE;
    ::ReleaseCapture();
}

// Call after an accepted Track, while the window is still in its old place, because m_rect is
// relative to its client origin. A tracked (0, 0, 100, 50) with that origin at (20, 30) in the
// parent gives (19, 29, 121, 81), one pixel added on each side for the frame.
CRect CElementTracker::MoveToTrackedRect(CWnd* pElement) const
{
    CRect rc = m_rect;
    pElement->ClientToScreen(&rc);
    if (CWnd* pParent = pElement->GetParent())
        pParent->ScreenToClient(&rc);
    rc.InflateRect(1, 1);
    pElement->MoveWindow(&rc, TRUE);
    return rc;
}
