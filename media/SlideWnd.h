// The window side of a slide series. CSlideWnd is a framed child window that
// an author can move and resize with the element tracker; CSlideTrackerWnd
// shows the current slide of its series (a CSlideTracker) as a picture
// element over its client area, offers the context menu of slide commands,
// runs the timed show and adds and removes pictures.
#pragma once

#include "images/ElementTracker.h"
#include "media/SlideTracker.h"
#include "platform/ui/Wnd.h"

#include <functional>
#include <map>
#include <memory>
#include <set>

class CImage;

// Sent to the parent with the index of the slide now shown (wParam).
constexpr UINT WM_SLIDE_SHOWN = WM_USER + 1;
// The timer of the timed show.
constexpr UINT_PTR SLIDE_SHOW_TIMER = 1;
// The control id of the slide's picture window.
constexpr UINT SLIDE_PICTURE_ID = 5000;

class CSlideWnd : public CWnd {
public:
    // nMode 1: the window moves and resizes with the tracker; 0: display.
    explicit CSlideWnd(int nMode = 1) : m_nMode(nMode) {}
    void SetMode(int nMode) { m_nMode = nMode; }
    int GetMode() const { return m_nMode; }

    CElementTracker m_tracker;
    // Between the client edges and the tracker rectangle.
    int m_nInsetLeft = 0;
    int m_nInsetTop = 0;
    int m_nInsetRight = 0;
    int m_nInsetBottom = 0;

protected:
    // After a drag by the middle, when a tracking left the window where it
    // was, and after a drag by a handle.
    virtual void AfterMove();
    virtual void Restore();
    virtual void AfterResize();
    // Inflates (or deflates) the tracker rectangle by the insets.
    void ApplyInsets(int nSign, int nExtra);

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnPaint() override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;

    int m_nMode;
};

class CSlideTrackerWnd : public CSlideWnd, private CSlideDisplay {
public:
    explicit CSlideTrackerWnd(int nMode = 0);
    ~CSlideTrackerWnd() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID);

    CSlideTracker& Series() { return m_series; }
    const CSlideTracker& Series() const { return m_series; }

    // The window commands (menu ids or the plain ids 1 to 9).
    void ShowFirstSlide() { m_series.ShowFirstSlide(); }
    void ShowPrevSlide() { m_series.ShowPrevSlide(); }
    void ShowNextSlide() { m_series.ShowNextSlide(); }
    void ShowLastSlide() { m_series.ShowLastSlide(); }
    BOOL StartShow();
    void StopShow();
    void OnAddImage();
    void OnRemoveImage();
    void OnHideButtons();
    void OnAction();
    void ShowButtons(BOOL bShow);
    BOOL GetShowButtons() const { return m_bShowButtons; }
    // The Choose Slide dialog on the series: IDOK with the chosen names.
    int ChooseSlide(CString& strGroup, CString& strSlide);
    BOOL IsShowRunning() const { return m_series.IsShowRunning(); }
    // Whether a command (menu id or plain id) is offered now.
    BOOL IsCommandEnabled(UINT nID) const;

    // The picture window of the current slide, or null.
    CImage* GetSlideWindow() const;
    int GetBorderWidth() const { return m_nBorder; }

    // Told whenever a show starts or ends.
    std::function<void()> m_onShowChanged;

protected:
    void AfterMove() override;
    void Restore() override;
    void AfterResize() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnPaint() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // CSlideDisplay
    void ShowSlide(CSlide& slide) override;
    void HideSlide(CSlide& slide) override;
    void SlideChanged(int nIndex) override;
    void Invalidate() override;
    void SetShowTimer(int nMilliseconds) override;
    void KillShowTimer() override;
    void ShowMessage(LPCTSTR lpszText) override;

    void ShowSlideWindow(CSlide& slide);
    void LayoutSlideArea();
    void ShowContextMenu(CPoint point);
    BOOL RunCommand(UINT nID);

    CSlideTracker m_series;
    std::map<const CSlide*, std::unique_ptr<CImage>> m_windows;
    // The files whose pictures could not be shown that have been told.
    std::set<CString> m_told;
    BOOL m_bShowButtons = TRUE;
    int m_nBorder = 1;
};
