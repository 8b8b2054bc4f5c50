/*
 * Draws a small state square and makes it blink while selected. SetState records the state and
 * starts or stops two timers, OnTimer switches m_bLit, and OnPaint picks a picture or a colour
 * from the two. LoadBitmaps decides between pictures and plain squares, and painting works without
 * it.
 */
#include "questions/BlinkIndicator.h"

#include "platform/gdi/Brush.h"
#include "platform/gdi/DC.h"
#include "platform/ui/PaintDC.h"

BOOL CBlinkIndicator::LoadBitmaps()
{
    if (GetSafeHwnd() == nullptr)
        return FALSE;
    CString strBase;
    GetWindowText(strBase);
    return LoadBitmaps(strBase);
}

BOOL CBlinkIndicator::LoadBitmaps(const CString& strBaseName)
{
    static const char* const suffixes[3] = {"T", "F", "B"};
    // Stays FALSE until all three pictures are loaded, so a failure halfway leaves the painted
    // squares in use.
    m_bHasBitmaps = FALSE;
    if (strBaseName.IsEmpty())
        return FALSE;
    for (int i = 0; i < 3; ++i) {
        m_Bitmaps[i].DeleteObject();
        if (!m_Bitmaps[i].LoadResourceBitmap(strBaseName + suffixes[i], i == 0))
            return FALSE;
    }
    m_bHasBitmaps = TRUE;
    BITMAP info{};
    if (GetSafeHwnd() != nullptr && m_Bitmaps[0].GetBitmap(&info))
        SetWindowPos(nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

void CBlinkIndicator::SetState(int nState)
{
    m_nState = nState;
    // Without a window only the state is kept; blinking starts when this runs again with one.
    if (GetSafeHwnd() == nullptr)
        return;
    KillTimer(1);
    KillTimer(2);
    m_bLit = FALSE;
    if (nState == SELECTED) {
        // Timer 2 starts each blink, timer 1 ends its lit phase.
        SetTimer(2, static_cast<UINT>(m_nOn + m_nOff), nullptr);
        // With the default 500 and 1500, timer 2 fires every 2000 ms and the square is lit for the
        // first 500 of them.
        SetTimer(1, static_cast<UINT>(m_nOn), nullptr);
        m_bLit = TRUE;
    }
    Invalidate(TRUE);
}

void CBlinkIndicator::SetBlinkPeriods(int nOn, int nOff)
{
    const int nState = m_nState;
    if (GetSafeHwnd() != nullptr) {
        KillTimer(1);
        KillTimer(2);
    }
    m_nOn = nOn;
    m_nOff = nOff;
    // Setting the same state again restarts the blink with the new periods.
    SetState(nState);
}

void CBlinkIndicator::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == 2) {
        m_bLit = TRUE;
        SetTimer(1, static_cast<UINT>(m_nOn), nullptr);
    } else if (nIDEvent == 1) {
        m_bLit = FALSE;
        // Makes timer 1 fire once per blink; timer 2 sets it again.
        KillTimer(1);
    }
    Invalidate(FALSE);
}

void CBlinkIndicator::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    if (m_bHasBitmaps) {
        // The index follows the suffix order T, F, B. A selected square in its dark phase uses
        // picture 0, the same as a free one.
        int nPicture = 0;
        if (m_nState == PAIRED)
            nPicture = 1;
        else if (m_nState == SELECTED && m_bLit)
            nPicture = 2;
        CDC memDC;
        if (memDC.CreateCompatibleDC(&dc)) {
            CBitmap* pOld = memDC.SelectObject(&m_Bitmaps[nPicture]);
            BITMAP info{};
            m_Bitmaps[nPicture].GetBitmap(&info);
            dc.BitBlt(0, 0, info.bmWidth, info.bmHeight, &memDC, 0, 0, SRCCOPY);
            // The old bitmap goes back before memDC is destroyed, so that the picture is not left
            // selected in a DC.
            memDC.SelectObject(pOld);
            return;
        }
    }
    COLORREF cr = RGB(255, 255, 255);
    if (m_nState == PAIRED)
        cr = RGB(192, 192, 192);
    else if (m_nState == SELECTED && m_bLit)
        cr = RGB(255, 0, 0);
    // Filling everything black and then the inside, one pixel smaller on each side, leaves a black
    // frame.
    dc.FillSolidRect(&rc, RGB(0, 0, 0));
    rc.DeflateRect(1, 1);
    dc.FillSolidRect(&rc, cr);
}

void CBlinkIndicator::OnDestroy()
{
    KillTimer(1);
    KillTimer(2);
    CWnd::OnDestroy();
}
