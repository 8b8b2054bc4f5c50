/*
 * Keeps position, range, colours and peak marker in its own fields and draws the bar from them.
 * SetPos stores the position, picks its colour range, starts or drops the marker and paints at
 * once; OnPaint goes through the same PaintBar, so both give the same picture. Messages go out
 * only once a window exists, so the setters can be called before that. PaintBar also works out the
 * percentage, so GetPercent gives the value of the last paint.
 */
#include "foundation/ui/LevelProgressCtrl.h"

#include "platform/gdi/DC.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/PaintDC.h"

CLevelProgressCtrl::CLevelProgressCtrl() : m_strFormat("%u%%") {}

CLevelProgressCtrl::~CLevelProgressCtrl() = default;

void CLevelProgressCtrl::SetRange(int nLower, int nUpper)
{
    m_nLower = nLower;
    m_nUpper = nUpper;
    if (!GetSafeHwnd())
        return;
    // PBM_SETRANGE packs both limits into 16-bit words, so an upper limit above 65535 takes the
    // 32-bit message.
    if (nUpper > 0xFFFF)
        SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(nLower), static_cast<LPARAM>(nUpper));
    else
        SendMessage(PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(nLower), static_cast<WORD>(nUpper)));
}

// The upper limit comes first here but second in QueryRange; both are int references, so a swapped
// call still compiles.
void CLevelProgressCtrl::GetRangeLimits(int& nUpper, int& nLower) const
{
    nUpper = m_nUpper;
    nLower = m_nLower;
}

void CLevelProgressCtrl::QueryRange(int& nLower, int& nUpper) const
{
    if (GetSafeHwnd()) {
        CProgressCtrl::GetRange(nLower, nUpper);
    } else {
        nLower = m_nLower;
        nUpper = m_nUpper;
    }
}

void CLevelProgressCtrl::SetBarColor(COLORREF clr)
{
    if (GetSafeHwnd())
        SendMessage(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(clr));
    m_clrBar = clr;
}

// Each threshold is the last position of its range, and they must ascend, since SetPos stops at
// the first one not below the position. With 30, 60 and 90, position 30 is in the first range and
// 31 in the second.
void CLevelProgressCtrl::SetColorRanges(int nThreshold1, COLORREF clr1, int nThreshold2, COLORREF clr2,
                                        int nThreshold3, COLORREF clr3)
{
    m_nThreshold[0] = nThreshold1;
    m_clrRange[0] = clr1;
    m_nThreshold[1] = nThreshold2;
    m_clrRange[1] = clr2;
    m_nThreshold[2] = nThreshold3;
    m_clrRange[2] = clr3;
    m_nRanges = 3;
}

void CLevelProgressCtrl::SetGradient(int bGradient)
{
    m_bGradient = bGradient;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

// PaintBar passes the format a single unsigned value, so it may hold at most one conversion, of
// that type.
void CLevelProgressCtrl::SetTextFormat(LPCTSTR lpszFormat)
{
    m_strFormat = lpszFormat ? lpszFormat : "%u";
}

void CLevelProgressCtrl::DropHold()
{
    m_nHoldPos = -1;
    if (m_nHoldTimer && GetSafeHwnd())
        KillTimer(m_nHoldTimer);
    m_nHoldTimer = 0;
}

int CLevelProgressCtrl::SetPos(int nPos)
{
    // A negative position goes to the native control alone and leaves the stored position, range
    // and marker untouched.
    if (nPos < 0)
        return GetSafeHwnd() ? static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(nPos), 0)) : m_nPos;

    int nPrevious = m_nPos;
    m_nPos = nPos;

    // A position above all thresholds counts to the last range. Without ranges the index becomes
    // -1, which PaintBar reads as 0 if ranges are set later.
    m_nRangeIndex = m_nRanges - 1;
    for (int i = 0; i < m_nRanges; ++i) {
        if (nPos <= m_nThreshold[i]) {
            if (m_clrRange[i] != m_clrCurrentBar) {
                if (GetSafeHwnd())
                    SendMessage(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(m_clrRange[i]));
                m_clrCurrentBar = m_clrRange[i];
            }
            m_nRangeIndex = i;
            break;
        }
    }

    if (m_nHoldPos != -1 && nPos >= m_nHoldPos)
        DropHold();

    if (nPos > nPrevious) {
        m_bRising = 1;
    } else if (nPos < nPrevious && nPos != 0 && m_bRising) {
        // Only the first fall after a rise sets a marker, because the flag is cleared here: 20,
        // 70, 50, 40 holds 70 at the step to 50 and keeps it at 40. A fall to 0 sets none.
        m_bRising = 0;
        if (m_nHoldTime != 0) {
            DropHold();
            m_nHoldPos = nPrevious;
            if (GetSafeHwnd())
                m_nHoldTimer = SetTimer(HOLD_TIMER_ID, static_cast<UINT>(m_nHoldTime), nullptr);
        }
    }

    if (GetSafeHwnd()) {
        CDC* pDC = GetDC();
        if (pDC) {
            PaintBar(pDC);
            ReleaseDC(pDC);
        }
    }
    return nPrevious;
}

// A timer repeats until it is killed, so killing it here makes the hold run out just once.
void CLevelProgressCtrl::OnTimer(UINT_PTR /*nIDEvent*/)
{
    m_nHoldPos = -1;
    if (m_nHoldTimer)
        KillTimer(m_nHoldTimer);
    m_nHoldTimer = 0;
}

void CLevelProgressCtrl::OnPaint()
{
    CPaintDC dc(this);
    PaintBar(&dc);
}

BOOL CLevelProgressCtrl::OnEraseBkgnd(CDC* /*pDC*/)
{
    // The whole bar is painted in OnPaint.
    return TRUE;
}

COLORREF CLevelProgressCtrl::RangeColorAt(int nPos, COLORREF clrStart) const
{
    COLORREF clr = clrStart;
    for (int i = 0; i + 1 < m_nRanges; ++i) {
        if (nPos > m_nThreshold[i])
            clr = m_clrRange[i + 1];
    }
    return clr;
}

void CLevelProgressCtrl::PaintBar(CDC* pDC)
{
    if (!pDC)
        return;
    CRect rc;
    if (GetSafeHwnd())
        GetClientRect(&rc);
    rc.left += 2;
    rc.right -= 2;
    rc.top += 1;
    rc.bottom -= 1;

    const DWORD dwStyle = GetSafeHwnd() ? GetStyle() : PBS_SMOOTH;
    const bool bVertical = (dwStyle & PBS_VERTICAL) != 0;
    const bool bSmooth = (dwStyle & PBS_SMOOTH) != 0;

    const int nLength = bVertical ? rc.Height() : rc.Width();
    const int nSpan = m_nUpper - m_nLower;
    // Pixels per unit of position; an empty range gives 0 instead of a division by zero. For 0 to
    // 100 on 200 pixels, position 25 fills 50.
    const double dScale = nSpan != 0 ? static_cast<double>(nLength) / nSpan : 0.0;
    const int nFilled = static_cast<int>(m_nPos * dScale);

    int nBlock = 0;
    if (m_nUpper > m_nLower) {
        m_nPercent = (m_nPos - m_nLower) * 100 / nSpan;
        // Blocks repeat every nBlock + 2 pixels, which leaves a gap of 2: a height of 18 gives
        // blocks of 10, and 50 filled pixels then hold 4 whole blocks.
        nBlock = bVertical ? rc.Width() - 2 : (rc.Height() * 2) / 3 - 2;
    } else {
        m_nPercent = 0;
    }
    const int nMarker = m_nHoldWidth != -1 ? m_nHoldWidth : (bSmooth ? 10 : nBlock);

    CRect rcFill = bVertical ? CRect(rc.left, rc.bottom - nFilled, rc.right, rc.bottom)
                             : CRect(rc.left, rc.top, rc.left + nFilled, rc.bottom);

    COLORREF clr = m_clrBar;
    if (m_nRanges > 0)
        clr = m_bGradient ? m_clrRange[0] : m_clrRange[m_nRangeIndex < 0 ? 0 : m_nRangeIndex];

    CString strText;
    strText.Format(m_strFormat, static_cast<unsigned>(m_nPercent));

    CRect rcMark;
    if (m_nHoldPos != -1) {
        rcMark = rc;
        if (bVertical) {
            int nTop = rc.Height() - static_cast<int>(m_nHoldPos * dScale);
            if (nTop < 1)
                nTop = 1;
            rcMark.top = nTop;
            rcMark.bottom = nTop + nMarker;
        } else {
            rcMark.right = static_cast<int>(m_nHoldPos * dScale);
            rcMark.left = rcMark.right - nMarker;
        }
    }

    pDC->FillSolidRect(&rc, m_clrBack);

    if (bSmooth) {
        if (m_nRanges == 0 || !m_bGradient) {
            pDC->FillSolidRect(&rcFill, clr);
        } else {
            const int nFillLength = bVertical ? rcFill.Height() : rcFill.Width();
            int nStart = 0;
            for (int i = 0; i < m_nRanges; ++i) {
                // Each piece runs from the previous threshold to its own, cut off at the filled
                // length. With thresholds 30, 60 and 90, 2 pixels per unit and position 50, the
                // pieces are 0 to 60 and 60 to 100, and the loop ends there.
                int nEnd = static_cast<int>(m_nThreshold[i] * dScale);
                int nPiece = nEnd < nFillLength ? nEnd : nFillLength;
                CRect rcPiece = bVertical ? CRect(rc.left, rc.bottom - nPiece, rc.right, rc.bottom - nStart)
                                          : CRect(rc.left + nStart, rc.top, rc.left + nPiece, rc.bottom);
                if (nPiece > nStart)
                    pDC->FillSolidRect(&rcPiece, m_clrRange[i]);
                if (nEnd > nFillLength)
                    break;
                nStart = nPiece;
            }
        }
    } else if (nBlock > 0) {
        const int nCount = nFilled / (nBlock + 2);
        for (int k = 0; k < nCount; ++k) {
            CRect rcBlock;
            int nPixel;
            if (bVertical) {
                int nBottom = rc.bottom - (nBlock + 2) * k - 1;
                rcBlock = CRect(rc.left, nBottom - nBlock, rc.right, nBottom);
                nPixel = rc.bottom - rcBlock.top;
            } else {
                int nLeft = rc.left + (nBlock + 2) * k + 1;
                rcBlock = CRect(nLeft, rc.top, nLeft + nBlock, rc.bottom);
                nPixel = (nBlock + 2) * k + 1;
            }
            COLORREF clrBlock = clr;
            if (m_bGradient && m_nRanges > 0 && dScale > 0)
                clrBlock = RangeColorAt(static_cast<int>(nPixel / dScale), m_clrRange[0]);
            pDC->FillSolidRect(&rcBlock, clrBlock);
        }
    }

    if (m_nHoldPos != -1) {
        COLORREF clrMark = clr;
        if (m_bGradient && m_nRanges > 0)
            clrMark = RangeColorAt(m_nHoldPos, m_clrRange[0]);
        pDC->FillSolidRect(&rcMark, clrMark);
    }

    if (m_bShowText && !bVertical) {
        CSize sz = pDC->GetTextExtent(strText);
        CPoint pt = rc.CenterPoint();
        // The device context may belong to the caller, so its background mode and text colour are
        // put back after the text.
        int nOldMode = pDC->SetBkMode(TRANSPARENT);
        COLORREF clrOld = pDC->SetTextColor(m_clrText);
        pDC->TextOut(pt.x - sz.cx / 2, pt.y - sz.cy / 2, strText);
        pDC->SetTextColor(clrOld);
        pDC->SetBkMode(nOldMode);
    }
}
