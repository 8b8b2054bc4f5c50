#include "shell/PlacementTracker.h"

#include <algorithm>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WindowApi.h"

CPlacementTracker::CPlacementTracker(int nWidth, int nHeight) : m_nWidth(nWidth), m_nHeight(nHeight) {}

CPlacementTracker::~CPlacementTracker()
{
    if (m_hWnd)
        DestroyWindow();
}

void CPlacementTracker::DrawFace(CDC& dc, const CRect& rc) const
{
    CBrush hatch;
    hatch.CreateHatchBrush(HS_BDIAGONAL, m_crHatch);
    dc.FillSolidRect(&rc, RGB(255, 255, 255));
    dc.FillRect(&rc, &hatch);
    CRect edge = rc;
    dc.DrawEdge(&edge, EDGE_ETCHED, BF_RECT);
}

CRect CPlacementTracker::OnPage(const CRect& rc, const CRect& rcPage)
{
    CRect shown;
    if (!shown.IntersectRect(&rc, &rcPage))
        // Never empty: the author sees where the rectangle is.
        shown = CRect(rcPage.TopLeft(), CSize(std::min<int>(rc.Width(), rcPage.Width()),
                                              std::min<int>(rc.Height(), rcPage.Height())));
    return shown;
}

void CPlacementTracker::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    CWnd::GetClientRect(&rc);
    DrawFace(dc, rc);
}

void CPlacementTracker::PaintNow()
{
    // Drawn off screen first, so the moving rectangle does not flicker.
    CRect rc;
    CWnd::GetClientRect(&rc);
    CClientDC dc(this);
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc))
        return;
    CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height()))
        return;
    CBitmap* old = memory.SelectObject(&bitmap);
    DrawFace(memory, rc);
    dc.BitBlt(0, 0, rc.Width(), rc.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

int CPlacementTracker::Track(CWnd* pParent)
{
    if (!pParent || CWnd::GetCapture())
        return 0;
    CRect rcParent;
    pParent->GetClientRect(&rcParent);
    const CPoint centre = rcParent.CenterPoint();
    m_rcResult = CRect(CPoint(centre.x - m_nWidth / 2, centre.y - m_nHeight / 2), CSize(m_nWidth, m_nHeight));
    m_bPlaced = FALSE;
    // The window shows the part of the rectangle that lies on the page: it
    // and the bitmap each paint draws into stay page-sized, however large
    // the element placed.
    CRect rcElement = m_rcResult;
    CRect rcShown = OnPage(rcElement, rcParent);
    if (!Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rcShown, pParent, CHILD_ID))
        return 0;
    // Over the page's background and its elements, wherever it goes.
    SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    PaintNow();
    pParent->SetCapture();
    POINT cursor = {centre.x, centre.y};
    pParent->ClientToScreen(&cursor);
    SetCursorPos(cursor.x, cursor.y);

    BOOL bPressed = FALSE;
    for (;;) {
        if (CWnd::GetCapture() != pParent)
            break;
        MSG msg{};
        if (!::GetMessage(&msg, nullptr, 0, 0))
            break;
        if (msg.message == WM_MOUSEMOVE) {
            // Signed: a pointer left or above the view moves the rectangle
            // there rather than to the far end of the coordinate range.
            const int x = static_cast<short>(LOWORD(msg.lParam));
            const int y = static_cast<short>(HIWORD(msg.lParam));
            // The rectangle stays on the page: a pointer near or past an
            // edge takes it to the edge, no further (one larger than the
            // page keeps to its top left corner).
            CRect rcPage;
            pParent->GetClientRect(&rcPage);
            const int left = std::max(0, std::min<int>(x - m_nWidth / 2, rcPage.Width() - m_nWidth));
            const int top = std::max(0, std::min<int>(y - m_nHeight / 2, rcPage.Height() - m_nHeight));
            rcElement = CRect(CPoint(left, top), CSize(m_nWidth, m_nHeight));
            const CRect rcNow = OnPage(rcElement, rcPage);
            const UINT nSize = rcNow.Size() == rcShown.Size() ? SWP_NOSIZE : 0;
            if (SetWindowPos(&CWnd::wndTop, rcNow.left, rcNow.top, rcNow.Width(), rcNow.Height(),
                             nSize | SWP_NOOWNERZORDER | SWP_NOACTIVATE)) {
                rcShown = rcNow;
                PaintNow();
            }
            continue;
        }
        if (msg.message == WM_LBUTTONDOWN) {
            bPressed = TRUE;
            continue;
        }
        if (msg.message == WM_LBUTTONUP) {
            if (!bPressed)
                continue;
            m_rcResult = rcElement;
            m_bPlaced = TRUE;
            break;
        }
        if (msg.message == WM_RBUTTONDOWN)
            break;
        if (msg.message == WM_KEYDOWN) {
            if (msg.wParam == VK_ESCAPE)
                break;
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    if (CWnd::GetCapture() == pParent)
        ReleaseCapture();
    return 1;
}
