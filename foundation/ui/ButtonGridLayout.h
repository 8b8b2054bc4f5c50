// CButtonGridLayout: lays a window's push buttons (and check boxes and
// radio buttons, which are buttons too) out in an even grid of rows and
// columns over its whole client area, 5 pixels apart, row by row. The owner
// collects its buttons once they exist and arranges them whenever the
// number of buttons or columns changes.
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Types.h"

class CWnd;

class CButtonGridLayout {
public:
    static constexpr int MAX_BUTTONS = 24;
    static constexpr double GAP = 5.0;

    CButtonGridLayout();
    virtual ~CButtonGridLayout();

    // The window whose buttons are laid out (not owned).
    CWnd* m_pOwner = nullptr;

    // Takes the owner's first 24 buttons with a control id, in child order.
    void CollectButtons();
    // Places and shows the first n buttons in c columns; hides the rest.
    void Arrange(int nButtons, int nColumns);

    CWnd* GetButton(int nIndex) const;
    const CRect& GetCell(int nIndex) const { return m_Cells[nIndex]; }
    int GetButtonCount() const;

private:
    void Clear();

    CWnd* m_pButtons[MAX_BUTTONS];
    CRect m_Cells[MAX_BUTTONS];
};
