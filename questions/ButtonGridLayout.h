// CButtonGridLayout: places a window's push buttons in an even grid of rows
// and columns filling its client area (5-pixel gaps, no outer margins), and
// hides the buttons beyond the number asked for.
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Types.h"

class CWnd;

class CButtonGridLayout {
public:
    static constexpr int MAX_BUTTONS = 24;

    CButtonGridLayout();
    virtual ~CButtonGridLayout() = default;

    void SetOwner(CWnd* pOwner) { m_pOwner = pOwner; }
    // Takes up to 24 child windows of class BUTTON (non-zero ids) in child
    // order, each with its client rectangle.
    void CollectButtons();
    // The first n buttons in c columns (both within 1 to 24), row by row.
    void Arrange(int nButtons, int nColumns);

    CWnd* GetButton(int n) const { return n >= 0 && n < MAX_BUTTONS ? m_pButtons[n] : nullptr; }
    const CRect& GetCell(int n) const { return m_Cells[n]; }

private:
    CWnd* m_pOwner = nullptr;
    CWnd* m_pButtons[MAX_BUTTONS];
    CRect m_Cells[MAX_BUTTONS];
};
