/*
 * Lays out a window's buttons as a grid. SetOwner comes first, then CollectButtons, then Arrange,
 * which can be repeated with other numbers. The collected pointers fill the array from the front,
 * and the first null ends both loops in Arrange. The windows are not owned here.
 */
#include "questions/ButtonGridLayout.h"

#include "platform/ui/Wnd.h"

#include <algorithm>

CButtonGridLayout::CButtonGridLayout()
{
    std::fill(std::begin(m_pButtons), std::end(m_pButtons), nullptr);
}

void CButtonGridLayout::CollectButtons()
{
    std::fill(std::begin(m_pButtons), std::end(m_pButtons), nullptr);
    for (CRect& rc : m_Cells)
        rc.SetRectEmpty();
    if (m_pOwner == nullptr)
        return;
    int nTaken = 0;
    for (CWnd* pChild = m_pOwner->GetWindow(GW_CHILD); pChild != nullptr && nTaken < MAX_BUTTONS;
         pChild = pChild->GetWindow(GW_HWNDNEXT)) {
        if (pChild->GetDlgCtrlID() == 0)
            continue;
        CString strClass = pChild->GetClassName().Left(80);
        strClass.MakeUpper();
        if (strClass != "BUTTON")
            continue;
        m_pButtons[nTaken] = pChild;
        pChild->GetClientRect(&m_Cells[nTaken]);
        ++nTaken;
    }
}

void CButtonGridLayout::Arrange(int nButtons, int nColumns)
{
    if (m_pOwner == nullptr)
        return;
    // Clamping to at least 1 avoids dividing by zero and means that asking for 0 buttons still
    // shows one.
    const int n = std::clamp(nButtons, 1, MAX_BUTTONS);
    const int c = std::clamp(nColumns, 1, MAX_BUTTONS);
    // Rounds up: 7 buttons in 3 columns give 2 full rows and a third for the last button.
    const int r = n / c + (n % c != 0 ? 1 : 0);
    CRect rcClient;
    m_pOwner->GetClientRect(&rcClient);
    const double dGap = 5.0;
    const double w = (rcClient.Width() - (c - 1) * dGap) / c;
    const double h = (rcClient.Height() - (r - 1) * dGap) / r;
    // Positions stay fractional so that rounding does not add up: at width 318 with 4 columns, w
    // is 75.75 and the last column starts at 242, not 240.
    double x = 0.0;
    double y = 0.0;
    int nColumn = 0;
    int i = 0;
    for (; i < n && m_pButtons[i] != nullptr; ++i) {
        m_Cells[i].right = static_cast<LONG>(w);
        m_Cells[i].bottom = static_cast<LONG>(h);
        m_pButtons[i]->MoveWindow(static_cast<int>(x), static_cast<int>(y), m_Cells[i].right, m_Cells[i].bottom, TRUE);
        m_pButtons[i]->ShowWindow(SW_SHOW);
        x += w + dGap;
        if (++nColumn == c) {
            nColumn = 0;
            x = 0.0;
            y += h + dGap;
        }
    }
    for (i = n; i < MAX_BUTTONS && m_pButtons[i] != nullptr; ++i) {
        m_pButtons[i]->ShowWindow(SW_HIDE);
        m_pButtons[i]->MoveWindow(10, 10, m_Cells[i].right, m_Cells[i].bottom, FALSE);
    }
}
