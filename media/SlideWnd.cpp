/*
 * Handles the dragging of a framed child window and builds on it the window that shows a slide
 * series and runs its commands. The series decides which slide is current and calls back through
 * CSlideDisplay to load or drop pictures, set the timer and inform the parent. Each loaded picture
 * is a child window held in m_windows under its slide's address. Code that needs a picture rebuilt
 * drops it and invalidates, and the next OnPaint finds it gone and loads it again. Commands from
 * the context menu come back as WM_COMMAND, pass through MenuIdOf and end in RunCommand.
 */
#include "media/SlideWnd.h"

#include "images/Image.h"
#include "media/SlideDialogs.h"
#include "platform/gdi/DC.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/SlideDialogs.h"

#include <cstdlib>

namespace {

constexpr COLORREF kSlideWndBack = RGB(255, 255, 192);
constexpr COLORREF kTrackerBack = RGB(128, 128, 128);
constexpr int kGrid = 25;

// The plain ids of the window's commands, in menu order.
struct CommandRow {
    // A plain id of 0 means that the command has none and is reached by its menu id alone.
    UINT nMenuId;
    UINT nPlainId;
};
constexpr CommandRow kCommands[] = {
    {ID_SLIDE_FIRST, 1},     {ID_SLIDE_PREV, 2},         {ID_SLIDE_NEXT, 3},
    {ID_SLIDE_LAST, 4},      {ID_SLIDE_START, 5},        {ID_SLIDE_STOP, 6},
    {ID_SLIDE_ADD_IMAGE, 7}, {ID_SLIDE_REMOVE_IMAGE, 8}, {ID_SLIDE_HIDE_BUTTONS, 0},
};

// Brings both numberings to the menu id, so 3 and ID_SLIDE_NEXT give the same result. An unknown
// id gives 0, which falls to the default case of the callers' switches.
UINT MenuIdOf(UINT nID)
{
    // 9 has no row in the table and stands for itself; without this test it would come back as 0.
    if (nID == 9)
        return nID;
    // The test against 0 keeps an nID of 0 from matching the row without a plain id.
    for (const CommandRow& row : kCommands)
        if (row.nMenuId == nID || (row.nPlainId != 0 && row.nPlainId == nID))
            return row.nMenuId;
    return 0;
}

// A slide's picture: the left button and the context menu belong to the
// slide window beneath it.
class CSlidePicture : public CImage {
public:
    using CImage::CImage;

protected:
    void OnRButtonDown(UINT nFlags, CPoint point) override
    {
        // The point arrives in the picture's client coordinates and goes through screen
        // coordinates to the parent's. With the picture at (1,1) in the parent, (10,10) becomes
        // (11,11), so the menu opens under the mouse.
        if (CWnd* pParent = GetParent()) {
            ClientToScreen(&point);
            pParent->ScreenToClient(&point);
            pParent->SendMessage(WM_RBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
        }
    }
};

} // namespace

// ---------------------------------------------------------------------------
// CSlideWnd

void CSlideWnd::ApplyInsets(int nSign, int nExtra)
{
    m_tracker.m_rect.left -= nSign * (m_nInsetLeft + nExtra);
    m_tracker.m_rect.top -= nSign * (m_nInsetTop + nExtra);
    m_tracker.m_rect.right += nSign * (m_nInsetRight + nExtra);
    m_tracker.m_rect.bottom += nSign * (m_nInsetBottom + nExtra);
}

// The tracker rectangle normally lies inside the window by the insets. Growing it by them gives
// the outer rectangle that OnLButtonDown converts and hands to MoveWindow.
void CSlideWnd::AfterMove()
{
    ApplyInsets(1, 0);
}

// Expects the rectangle already grown by AfterMove or AfterResize: it is put back at the client
// origin and then shrunk, so the insets are again measured from (0,0).
void CSlideWnd::Restore()
{
    m_tracker.m_rect.OffsetRect(-m_tracker.m_rect.left, -m_tracker.m_rect.top);
    ApplyInsets(-1, 0);
}

void CSlideWnd::AfterResize()
{
    ApplyInsets(1, 0);
}

int CSlideWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    CRect rc;
    GetClientRect(&rc);
    rc.left += m_nInsetLeft;
    rc.top += m_nInsetTop;
    rc.right -= m_nInsetRight;
    rc.bottom -= m_nInsetBottom;
    m_tracker.Configure(rc, CSize(50, 50), kGrid, kGrid, CElementTracker::resizeInside | CElementTracker::dottedLine,
                        5);
    return 0;
}

// The tracker is drawn only while the window has the focus, so gaining or losing it needs a
// repaint.
void CSlideWnd::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    CWnd::Invalidate();
}

void CSlideWnd::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    CWnd::Invalidate();
}

void CSlideWnd::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CWnd::Invalidate();
    CWnd::OnLButtonDblClk(nFlags, point);
}

void CSlideWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(&rc, kSlideWndBack);
    if (GetFocus() == this)
        m_tracker.Draw(&dc);
}

BOOL CSlideWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // The tracker's cursors appear only with the focus, just as its drawing does. GetCursorPos
    // gives screen coordinates, while the hit test works in client coordinates.
    if (GetFocus() == this) {
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        const int nHit = m_tracker.HitTest(point);
        if (nHit != CElementTracker::hitNothing) {
            const BOOL bSet = m_tracker.SetCursor(this, static_cast<UINT>(nHit));
            if (bSet)
                return bSet;
        }
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CSlideWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The first click only takes the focus; a drag needs a second press, when the tracker is
    // already visible.
    if (GetFocus() != this) {
        SetFocus();
        return;
    }
    if (m_nMode == 1) {
        // A press outside the tracker ends here and does not reach the base handler.
        const int nHit = m_tracker.HitTestElement(point);
        if (nHit == 0)
            return;
        // A copy is needed because Track changes m_rect itself.
        const CRect rcBefore = m_tracker.m_rect;
        m_tracker.m_rcReach = CRect(0, 0, 0, 0); // the window takes the rectangle
        const BOOL bChanged = m_tracker.Track(this, point.x, point.y, FALSE, GetParent());
        const CRect& rcAfter = m_tracker.m_rect;
        // Hit 2 is a drag by the middle; the other hits that get this far are drags by a handle.
        if (nHit == 2)
            AfterMove();
        else
            AfterResize();
        // Integer division gives 12, so a difference of 12 on an edge does not count and one of 13
        // does.
        const int half = kGrid / 2;
        const BOOL bMoved = std::abs(rcAfter.left - rcBefore.left) > half ||
                            std::abs(rcAfter.right - rcBefore.right) > half ||
                            std::abs(rcAfter.top - rcBefore.top) > half ||
                            std::abs(rcAfter.bottom - rcBefore.bottom) > half;
        if (bChanged && bMoved) {
            // MoveWindow on a child expects the parent's client coordinates, hence the way through
            // the screen.
            CRect rc = m_tracker.m_rect;
            ClientToScreen(&rc);
            if (CWnd* pParent = GetParent())
                pParent->ScreenToClient(&rc);
            MoveWindow(&rc, TRUE);
            // After the move the tracker rectangle is rebuilt from the new client area, as it
            // still holds the outer rectangle in the old coordinates.
            GetClientRect(&rc);
            m_tracker.m_rect = rc;
            ApplyInsets(-1, 0);
        } else {
            Restore();
        }
    }
    CWnd::OnLButtonDown(nFlags, point);
}

// ---------------------------------------------------------------------------
// CSlideTrackerWnd

CSlideTrackerWnd::CSlideTrackerWnd(int nMode) : CSlideWnd(nMode)
{
    // The bottom inset starts at 29 and stays so until LayoutSlideArea sets it to 1.
    m_nInsetLeft = 1;
    m_nInsetTop = 1;
    m_nInsetRight = 1;
    m_nInsetBottom = 29;
    m_series.SetDisplay(this);
}

CSlideTrackerWnd::~CSlideTrackerWnd()
{
    // The series is declared before m_windows and so is destroyed after it. Taking the display
    // away first keeps the series from calling into a window whose members are already gone.
    if (GetSafeHwnd())
        CWnd::KillTimer(SLIDE_SHOW_TIMER);
    // The slides go with the series; their windows first.
    m_series.SetDisplay(nullptr);
    m_windows.clear();
}

BOOL CSlideTrackerWnd::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    return CWnd::Create(nullptr, "", dwStyle, rect, pParent, nID);
}

// The frame width is added to every inset here, in Restore and in AfterResize. The three must use
// the same extra, or the rectangle would drift with each drag.
void CSlideTrackerWnd::AfterMove()
{
    ApplyInsets(1, m_nBorder);
}

void CSlideTrackerWnd::Restore()
{
    m_tracker.m_rect.OffsetRect(-m_tracker.m_rect.left, -m_tracker.m_rect.top);
    ApplyInsets(-1, m_nBorder);
}

void CSlideTrackerWnd::AfterResize()
{
    ApplyInsets(1, m_nBorder);
}

int CSlideTrackerWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CSlideWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    return 0;
}

// The slide area: the client rectangle inside the black frame.
void CSlideTrackerWnd::ShowSlideWindow(CSlide& slide)
{
    // Builds the picture completely before it enters m_windows. If its window cannot be created,
    // neither the flags nor the map change, and the next paint tries again.
    auto pPicture = std::make_unique<CSlidePicture>();
    pPicture->m_bStretchToFit = TRUE;
    pPicture->m_bCenter = TRUE;
    pPicture->m_bMaintainAspect = TRUE;
    pPicture->m_bTile = FALSE;
    pPicture->m_bAutoDisplay = FALSE;
    pPicture->m_nMargin = 0;
    pPicture->m_nStretchMode = 0;
    pPicture->m_bAnimateGif = FALSE;
    pPicture->m_pStore = nullptr;
    pPicture->m_bReaderMode = TRUE;
    pPicture->m_bContextMenu = FALSE;
    pPicture->m_bForwardMouse = TRUE;
    pPicture->m_strFileName = slide.m_strFile;
    // A picture that cannot be shown is told once a file, however often it
    // is loaded, and once more in each timed show, which passes over it.
    pPicture->SetProblemTeller([this, file = slide.m_strFile](const CString& strText) {
        // insert reports true in second only for a file not yet in the set, so a repeated load
        // stays silent until StartShow clears the set. The teller is set before SetImageFile so
        // that it is in place when loading fails.
        if (m_told.insert(file).second)
            ShowMessage(strText);
    });
    CRect rc;
    GetClientRect(&rc);
    // With a border of 1, a client area of 200 by 150 gives the picture (1,1)-(199,149) and leaves
    // the frame visible.
    rc.DeflateRect(m_nBorder, m_nBorder);
    if (!pPicture->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rc, this, SLIDE_PICTURE_ID))
        return;
    pPicture->SetImageFile(slide.m_strFile.GetString());
    pPicture->CWnd::Invalidate(FALSE);
    slide.m_bUnshown = pPicture->WasUnshown();
    // The key is a bare address, so HideSlide must run before a slide is freed. Entries of the
    // series that share a slide also share this one picture.
    m_windows[&slide] = std::move(pPicture);
    // Both flags are set even when the picture could not be shown; otherwise OnPaint would load a
    // damaged file again at every repaint.
    slide.m_bPictureLoaded = TRUE;
    slide.m_bWindowShown = TRUE;
}

// The old picture goes first, so the file is read afresh. Without a window nothing is loaded, and
// OnPaint does it later.
void CSlideTrackerWnd::ShowSlide(CSlide& slide)
{
    HideSlide(slide);
    if (GetSafeHwnd())
        ShowSlideWindow(slide);
}

void CSlideTrackerWnd::HideSlide(CSlide& slide)
{
    const auto it = m_windows.find(&slide);
    if (it == m_windows.end())
        return;
    // The picture leaves the map before its window is destroyed, so GetSlideWindow can no longer
    // return it while the destruction runs. The slide's flags stay as they are; OnPaint also
    // checks for the window itself.
    std::unique_ptr<CImage> pPicture = std::move(it->second);
    m_windows.erase(it);
    pPicture->FreeImage();
    if (pPicture->GetSafeHwnd())
        pPicture->DestroyWindow();
}

void CSlideTrackerWnd::SlideChanged(int nIndex)
{
    // SendMessage returns only after the parent has dealt with the change.
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_SLIDE_SHOWN, static_cast<WPARAM>(nIndex), 0);
}

void CSlideTrackerWnd::Invalidate()
{
    // The qualified name matters: a plain Invalidate() would call this method again without end.
    if (GetSafeHwnd())
        CWnd::Invalidate();
}

void CSlideTrackerWnd::SetShowTimer(int nMilliseconds)
{
    // A negative time becomes 0, since the cast to UINT would turn -1 into a wait of about 49
    // days. Setting the same timer id again replaces the running timer.
    if (GetSafeHwnd())
        SetTimer(SLIDE_SHOW_TIMER, static_cast<UINT>(nMilliseconds < 0 ? 0 : nMilliseconds), nullptr);
}

void CSlideTrackerWnd::KillShowTimer()
{
    if (GetSafeHwnd())
        CWnd::KillTimer(SLIDE_SHOW_TIMER);
}

void CSlideTrackerWnd::ShowMessage(LPCTSTR lpszText)
{
    AfxMessageBox(lpszText, MB_OK | MB_ICONSTOP);
}

CImage* CSlideTrackerWnd::GetSlideWindow() const
{
    const CSlide* pSlide = m_series.GetCurrentSlide();
    const auto it = pSlide ? m_windows.find(pSlide) : m_windows.end();
    return it == m_windows.end() ? nullptr : it->second.get();
}

void CSlideTrackerWnd::LayoutSlideArea()
{
    m_nInsetBottom = 1;
    CRect rc;
    GetClientRect(&rc);
    m_tracker.m_rect.bottom = rc.bottom - 1;
}

// Drops the current picture and lets the repaint load it again over the area as it then is.
void CSlideTrackerWnd::ShowButtons(BOOL bShow)
{
    if (CSlide* pSlide = m_series.GetCurrentSlide()) {
        HideSlide(*pSlide);
        pSlide->m_bWindowShown = FALSE;
    }
    LayoutSlideArea();
    m_bShowButtons = bShow;
    Invalidate();
}

void CSlideTrackerWnd::OnHideButtons()
{
    ShowButtons(!m_bShowButtons);
}

BOOL CSlideTrackerWnd::StartShow()
{
    // Cleared before the series starts, because starting may already load a picture that has a
    // problem to tell.
    m_told.clear();
    const BOOL bStarted = m_series.StartShow();
    // An empty std::function throws when called, hence the test. The callback also runs when
    // nothing was started.
    if (m_onShowChanged)
        m_onShowChanged();
    return bStarted;
}

void CSlideTrackerWnd::StopShow()
{
    m_series.StopShow();
    if (m_onShowChanged)
        m_onShowChanged();
}

void CSlideTrackerWnd::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != SLIDE_SHOW_TIMER) {
        CSlideWnd::OnTimer(nIDEvent);
        return;
    }
    // The state is compared before and after the tick, so the callback runs only on the tick that
    // ends the show.
    const BOOL bWasRunning = m_series.IsShowRunning();
    m_series.OnShowTimer();
    if (bWasRunning && !m_series.IsShowRunning() && m_onShowChanged)
        m_onShowChanged();
}

void CSlideTrackerWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // Black fills everything and gray then covers all but the border, which leaves the frame.
    dc.FillSolidRect(&rc, RGB(0, 0, 0));
    CRect inner = rc;
    inner.DeflateRect(m_nBorder, m_nBorder);
    dc.FillSolidRect(&inner, kTrackerBack);
    const int nCurrent = m_series.GetCurrentIndex();
    // Pictures are created here on demand: a slide lacking a flag or its window is loaded during
    // the paint.
    if (m_series.GetCount() > 0 && nCurrent <= m_series.GetCount() - 1) {
        if (CSlide* pSlide = m_series.GetCurrentSlide())
            if (!pSlide->m_bWindowShown || !pSlide->m_bPictureLoaded || !GetSlideWindow())
                ShowSlide(*pSlide);
    }
    if (GetFocus() == this)
        m_tracker.Draw(&dc);
}

void CSlideTrackerWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Handling the press can destroy this window. The token is taken beforehand, and once it reads
    // false no member may be touched.
    auto alive = GetAliveToken();
    CSlideWnd::OnLButtonDown(nFlags, point);
    if (!*alive)
        return;
    LayoutSlideArea();
    // The click may have resized the window, so the picture is dropped and the next paint creates
    // it at the current size. This also happens after a click that only took the focus.
    if (CSlide* pSlide = m_series.GetCurrentSlide()) {
        HideSlide(*pSlide);
        pSlide->m_bWindowShown = FALSE;
        Invalidate();
    }
}

void CSlideTrackerWnd::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // Done before the base handler, which asks for the repaint that draws the changed rectangle.
    LayoutSlideArea();
    CSlideWnd::OnLButtonDblClk(nFlags, point);
}

void CSlideTrackerWnd::OnRButtonDown(UINT nFlags, CPoint point)
{
    ShowContextMenu(point);
    (void)nFlags;
}

BOOL CSlideTrackerWnd::IsCommandEnabled(UINT nID) const
{
    const UINT nMenuId = MenuIdOf(nID);
    const int nCurrent = m_series.GetCurrentIndex();
    const int nLast = m_series.GetCount() - 1;
    // These two are offered in both modes; the mode test below covers the rest.
    if (nMenuId == 9 || nMenuId == ID_SLIDE_HIDE_BUTTONS)
        return TRUE;
    if (m_nMode != 0)
        return FALSE;
    // For three slides with the last one current, 2 < 2 fails and the forward commands are off. An
    // empty list has nLast -1 and current index 0, which leaves only adding an image.
    switch (nMenuId) {
    case ID_SLIDE_FIRST:
    case ID_SLIDE_PREV: return nCurrent != 0;
    case ID_SLIDE_NEXT:
    case ID_SLIDE_LAST: return nCurrent < nLast;
    case ID_SLIDE_START: return nCurrent < nLast && !m_series.IsShowRunning();
    case ID_SLIDE_STOP: return nCurrent < nLast && m_series.IsShowRunning();
    case ID_SLIDE_ADD_IMAGE: return TRUE;
    case ID_SLIDE_REMOVE_IMAGE: return m_series.GetCount() > 0;
    default: return FALSE;
    }
}

void CSlideTrackerWnd::ShowContextMenu(CPoint point)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_SLIDE_MENU))
        return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup)
        return;
    pPopup->ModifyMenu(ID_SLIDE_HIDE_BUTTONS, MF_BYCOMMAND | MF_STRING, ID_SLIDE_HIDE_BUTTONS,
                       m_bShowButtons ? "Hide Buttons" : "Show Buttons");
    // The mode is tested here as well because IsCommandEnabled returns TRUE for the buttons item
    // in any mode.
    for (const CommandRow& row : kCommands) {
        // In author mode every item is grayed.
        const BOOL bEnabled = m_nMode == 0 && IsCommandEnabled(row.nMenuId);
        pPopup->EnableMenuItem(row.nMenuId, MF_BYCOMMAND | (bEnabled ? MF_ENABLED : MF_GRAYED));
    }
    ClientToScreen(&point);
    // TPM_RETURNCMD returns the chosen id instead of posting it, and 0 if the menu is dismissed.
    // The choice is then sent with a high word of 0, which OnCommand requires.
    const UINT nChosen = static_cast<UINT>(
        pPopup->TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, point.x, point.y, this));
    if (nChosen)
        SendMessage(WM_COMMAND, nChosen, 0);
}

// The result tells whether the id was recognized, not whether the command had an effect: starting
// a show on an empty list still gives TRUE.
BOOL CSlideTrackerWnd::RunCommand(UINT nID)
{
    switch (MenuIdOf(nID)) {
    case ID_SLIDE_FIRST: ShowFirstSlide(); return TRUE;
    case ID_SLIDE_PREV: ShowPrevSlide(); return TRUE;
    case ID_SLIDE_NEXT: ShowNextSlide(); return TRUE;
    case ID_SLIDE_LAST: ShowLastSlide(); return TRUE;
    case ID_SLIDE_START: StartShow(); return TRUE;
    case ID_SLIDE_STOP: StopShow(); return TRUE;
    case ID_SLIDE_ADD_IMAGE: OnAddImage(); return TRUE;
    case ID_SLIDE_REMOVE_IMAGE: OnRemoveImage(); return TRUE;
    case ID_SLIDE_HIDE_BUTTONS: OnHideButtons(); return TRUE;
    case 9: OnAction(); return TRUE;
    default: return FALSE;
    }
}

BOOL CSlideTrackerWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The high word is 0 for a menu choice or a button click; other notifications and accelerators
    // go to the base class.
    if (HIWORD(wParam) == 0 && RunCommand(LOWORD(wParam)))
        return TRUE;
    return CSlideWnd::OnCommand(wParam, lParam);
}

void CSlideTrackerWnd::OnAddImage()
{
    CFileDialog dlg(TRUE, nullptr, "*.jpg",
                    OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "JPEG Files (*.jpg)|*.jpg|GIF Files (*.gif)|*.gif|Bitmap Files (*.bmp)|*.bmp|"
                    "Ping Files (*.png)|*.png|Windows Meta Files (*.wmf, *.emf)|*.wmf;*.emf|"
                    "Plot Files (*.plt)|*.plt|Picture File (*.pcx)|*.pcx|RLE Files (*.rle)|*.rle||",
                    this);
    if (dlg.DoModal() != IDOK)
        return;
    POSITION pos = dlg.GetStartPosition();
    while (pos) {
        const CString strPath = dlg.GetNextPathName(pos);
        m_series.AppendPicture(strPath);
        // Appending does not show anything by itself. Adding three files to an empty list shows
        // the first as soon as it is in, and the other two only lengthen the series.
        if (m_series.GetCount() == 1)
            ShowFirstSlide();
    }
}

void CSlideTrackerWnd::OnRemoveImage()
{
    CSlideSelectDlg dlg(m_series, this);
    dlg.DoModal();
}

void CSlideTrackerWnd::OnAction()
{
    CSlideTestDlg dlg(m_series, this);
    dlg.DoModal();
}

int CSlideTrackerWnd::ChooseSlide(CString& strGroup, CString& strSlide)
{
    CChooseSlideDlg dlg(m_series, this);
    const int nResult = static_cast<int>(dlg.DoModal());
    // The caller's strings are written only on IDOK and keep their values when the dialog is
    // canceled.
    if (nResult == IDOK) {
        strGroup = dlg.m_strGroup;
        strSlide = dlg.m_strSlide;
    }
    return nResult;
}
