// CElementTracker: moves and resizes a page element with the mouse in
// Writer mode. Dragged edges snap to the grid of the "Grid" settings; moving
// or resizing can be forbidden; the selection shows a frame of running
// dashes (CDashedFrame). Coordinates are the element's client pixels.
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Types.h"
#include "platform/ui/Wnd.h"

class CDC;

// The frame of running dashes round a selected element.
class CDashedFrame {
public:
    // Paints one frame over the window's client rectangle (on pDC, or on
    // the window's own DC) and advances the phase 0..7.
    void Draw(CWnd* pWindow, CDC* pDC);
    int GetPhase() const { return m_nPhase; }

private:
    int m_nPhase = 0;
};

class CElementTracker {
public:
    // Styles, as the framework's tracker numbers them.
    enum Style {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32
    };
    enum Hit {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8
    };

    CElementTracker();
    ~CElementTracker();
    CElementTracker(const CElementTracker&) = delete;
    CElementTracker& operator=(const CElementTracker&) = delete;

    void SetTrackerRect(int left, int top, int right, int bottom) { m_rect.SetRect(left, top, right, bottom); }
    void Configure(const RECT& rect, SIZE minimum, int gridX, int gridY, UINT style, int handleSize);

    // The handle under the point (Hit codes).
    int HitTest(CPoint point) const;
    // 1 a handle that may resize, 2 the middle that may move, else 0.
    int HitTestElement(CPoint point) const;
    // Sets the cursor of the handle under the cursor; FALSE when none.
    BOOL SetCursor(CWnd* pWindow, UINT nHitTest);
    // Runs the modal drag from a press at (x, y); TRUE when the rectangle
    // changed (accepted with the left release; the right button, Escape or
    // a lost capture cancel). While the mouse moves, a frame over the clip
    // window (the element's parent without one) and all it holds shows
    // where the element's window will land; it goes when the drag ends.
    BOOL Track(CWnd* pElement, int x, int y, BOOL bAllowInvert, CWnd* pClip);
    // Moves the element window to the rectangle of the last Track (client
    // pixels inside its 1-pixel frame) and returns its new rectangle in its
    // parent's coordinates.
    CRect MoveToTrackedRect(CWnd* pElement) const;
    // The snapping rule applied to a rectangle dragged by a handle.
    void AdjustRect(int nHandle, LPRECT pRect);
    // Keeps a rectangle dragged by a handle on the page (page: the size of
    // the clip window's client area; elementAt: where the element's client
    // origin lies in it): a move stops at the edges (one larger than the
    // page keeps to its top left), a resize takes the dragged edges no
    // further than the page's.
    static void KeepOnPage(int nHandle, LPRECT pRect, CPoint elementAt, CSize page);
    // How far the element's window reaches past the tracked rectangle on
    // each side once it is moved there (MoveToTrackedRect's one pixel by
    // default): Track keeps the whole window on the page.
    CRect m_rcReach {1, 1, 1, 1};
    // Takes the element's position in its parent for the grid offsets
    // (with the grid steps as they are; Track reads the settings first).
    void BeginTrack(CWnd* pElement);
    // Sets the start rectangle and the snap offsets without a window.
    void BeginTrackAt(CPoint elementPosition);

    void Draw(CDC* pDC) const;
    void DrawDashedFrame(CWnd* pWindow, CDC* pDC) { m_frame.Draw(pWindow, pDC); }

    void SetSnapToGrid(BOOL bSnap) { m_bSnapToGrid = bSnap; }
    void SetGridSize(int nSize) { m_nGridX = m_nGridY = nSize; }
    void SetMoveAllowed(BOOL bAllowed) { m_bMoveAllowed = bAllowed; }
    void SetResizeAllowed(BOOL bAllowed) { m_bResizeAllowed = bAllowed; }
    BOOL IsMoveAllowed() const { return m_bMoveAllowed; }
    BOOL IsResizeAllowed() const { return m_bResizeAllowed; }
    int GetSnapOffsetX() const { return m_nSnapOffsetX; }
    int GetSnapOffsetY() const { return m_nSnapOffsetY; }
    // Reads SnapToGrid and GridSize again.
    void ReadGridSettings();

    CRect m_rect;
    UINT m_nStyle = 0;
    int m_nHandleSize = 4;
    CSize m_sizeMin{10, 10};
    BOOL m_bAllowInvert = FALSE;

private:
    CRect HandleRect(int nHandle) const;

    int m_nGridX = 5;
    int m_nGridY = 5;
    CWnd* m_pElement = nullptr;
    CWnd* m_pParent = nullptr;
    CDashedFrame m_frame;
    HCURSOR m_cursors[10] = {};
    CRect m_rcStart;
    BOOL m_bResizeAllowed = TRUE;
    BOOL m_bMoveAllowed = TRUE;
    BOOL m_bSnapToGrid = TRUE;
    int m_nSnapOffsetX = 0;
    int m_nSnapOffsetY = 0;
};

// The XOR crosshair an image element shows under the cursor in Writer mode.
class CCrosshair {
public:
    virtual ~CCrosshair() = default;
    void Draw(CWnd* pWindow, int x, int y, BOOL bReset);
    void Move(CWnd* pWindow, int x, int y);
    void Start(CWnd* pWindow);
    void Stop(CWnd* pWindow);

    int m_nLastX = -1;
    int m_nLastY = -1;
    BOOL m_bReset = TRUE;
    int m_nKind = 0;
    BOOL m_bActive = FALSE;
};
