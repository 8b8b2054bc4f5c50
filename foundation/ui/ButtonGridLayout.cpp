/*
 * Keeps the button pointers packed at the front of one array, with a rectangle for each in a
 * second array at the same index. CollectButtons fills both from the owner's child windows, and
 * Arrange then moves, shows or hides what was collected. The first null pointer marks the end for
 * counting and arranging, so buttons have to be collected before there is anything to arrange.
 */
#include "foundation/ui/ButtonGridLayout.h"

#include "platform/ui/Wnd.h"

#include <algorithm>

CButtonGridLayout::CButtonGridLayout()
{
    Clear();
}

CButtonGridLayout::~CButtonGridLayout() = default;

void CButtonGridLayout::Clear()
{
    for (int i = 0; i < MAX_BUTTONS; ++i) {
        m_pButtons[i] = nullptr;
        m_Cells[i] = CRect(0, 0, 0, 0);
    }
}

CWnd* CButtonGridLayout::GetButton(int nIndex) const
{
    return nIndex >= 0 && nIndex < MAX_BUTTONS ? m_pButtons[nIndex] : nullptr;
}

int CButtonGridLayout::GetButtonCount() const
{
    int n = 0;
    while (n < MAX_BUTTONS && m_pButtons[n])
        ++n;
    return n;
}

void CButtonGridLayout::CollectButtons()
{
    Clear();
    if (!m_pOwner || !m_pOwner->GetSafeHwnd())
        return;
    int nTaken = 0;
    for (CWnd* child = m_pOwner->GetWindow(GW_CHILD); child && nTaken < MAX_BUTTONS;
         child = child->GetWindow(GW_HWNDNEXT)) {
        if (child->GetDlgCtrlID() == 0)
            continue;
        char szClass[81] = {};
        child->GetClassName(szClass, 80);
        CString strClass(szClass);
        strClass.MakeUpper();
        if (strClass != "BUTTON")
            continue;
        m_pButtons[nTaken] = child;
        // A client rectangle starts at 0,0, so the cell holds the button's size and not its place
        // in the owner.
        child->GetClientRect(&m_Cells[nTaken]);
        ++nTaken;
    }
}

void CButtonGridLayout::Arrange(int nButtons, int nColumns)
{
    const int n = std::clamp(nButtons, 1, MAX_BUTTONS);
    const int c = std::clamp(nColumns, 1, MAX_BUTTONS);
    // Rounds up, so a part-filled last row counts: 7 buttons in 3 columns need 3 rows.
    const int r = n / c + (n % c != 0 ? 1 : 0);
    CRect rcClient;
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->GetClientRect(&rcClient);
    const double w = (rcClient.Width() - (c - 1) * GAP) / c;
    const double h = (rcClient.Height() - (r - 1) * GAP) / r;

    // Positions stay fractional and are cut to pixels only when a button is moved, so the loss
    // does not add up along a row. With a width of 320 and 3 columns, w is 103.33 and the buttons
    // start at 0, 108 and 216.
    double x = 0.0;
    double y = 0.0;
    int nColumn = 0;
    int i = 0;
    for (; i < n && m_pButtons[i]; ++i) {
        m_Cells[i].right = static_cast<LONG>(w);
        m_Cells[i].bottom = static_cast<LONG>(h);
        m_pButtons[i]->MoveWindow(static_cast<int>(x), static_cast<int>(y), m_Cells[i].right, m_Cells[i].bottom,
                                  TRUE);
        m_pButtons[i]->ShowWindow(SW_SHOW);
        x += w + GAP;
        if (++nColumn == c) {
            nColumn = 0;
            x = 0.0;
            y += h + GAP;
        }
    }
    for (; i < MAX_BUTTONS && m_pButtons[i]; ++i) {
        m_pButtons[i]->ShowWindow(SW_HIDE);
        m_pButtons[i]->MoveWindow(10, 10, m_Cells[i].Width(), m_Cells[i].Height(), FALSE);
    }
}
