// CPlacementTracker: the hatched rectangle an author places a new element
// with. It starts in the middle of the view, follows the mouse in a message
// loop of its own and is fixed by a left click; Escape or a right click
// cancels the placement, and so does a box or dialog that opens meanwhile
// (a film that fails as it loads): it takes the mouse, and the placement
// ends with nothing placed.
#pragma once

#include "platform/ui/Wnd.h"

class CPlacementTracker : public CWnd {
public:
    CPlacementTracker(int nWidth, int nHeight);
    ~CPlacementTracker() override;

    // Runs the placement over pParent. 0 when another window holds the
    // mouse (nothing is shown), else 1 once the placement ended.
    int Track(CWnd* pParent);
    // The placed rectangle in the parent's client coordinates; the centred
    // starting rectangle until a click fixed it.
    const CRect& GetResult() const { return m_rcResult; }
    // TRUE when a left click fixed the rectangle (not cancelled).
    BOOL WasPlaced() const { return m_bPlaced; }

    static constexpr UINT CHILD_ID = 7000;
    static constexpr COLORREF HATCH_COLOUR = 0xC0C0C0;

protected:
    void OnPaint() override;

private:
    void DrawFace(CDC& dc, const CRect& rc) const;
    void PaintNow();
    // The part of rc on the page, as the tracker's window shows it.
    static CRect OnPage(const CRect& rc, const CRect& rcPage);

    int m_nWidth;
    int m_nHeight;
    CRect m_rcResult;
    COLORREF m_crHatch = HATCH_COLOUR;
    BOOL m_bPlaced = FALSE;
};
