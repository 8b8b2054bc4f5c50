/*
 * Makes a media window behave as a page element that an author edits and a reader plays.
 * UpdateDataChunk carries placement, options and file name between the members and the record, and
 * OpenMedia then opens the file and applies placement and auto-play. Mouse presses depend on
 * IsWriter and the selection: they drag the element, work the play bar or toggle playing, and
 * those not used up by the drag or the bar go on to Forward. Menu choices end in OnCommand, and
 * changes to saved options pass through OptionChanged. A record given to SetRecord must outlive
 * its use here.
 */
#include "media/MciElementWnd.h"

#include "platform/core/Modal.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowApi.h"
#include "resources/resource.h"
#include "store/model/Page.h"
#include "store/model/PageHost.h"

#include <cstring>

namespace {

// The command the view deletes the selected element with.
constexpr UINT ID_DELETE_ELEMENT = 32800;

} // namespace

CMciElementWnd::CMciElementWnd(int nPlaybarId, int nAutoPlayId, int nRepeatId)
    : m_nPlaybarId(nPlaybarId), m_nAutoPlayId(nAutoPlayId), m_nRepeatId(nRepeatId)
{
    // This record serves until SetRecord supplies another; CMciElement copies its name and type
    // from here into the shared one.
    m_OwnRecord.SetName("VIDEO");
    m_OwnRecord.SetTypeId(MCI_ELEMENT_RECORD_TYPE);
}

BOOL CMciElementWnd::IsWriter() const
{
    // Without a host the window acts as it does for a reader.
    return m_pHost && !m_pHost->IsReaderMode();
}

int CMciElementWnd::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentView)
{
    // Kept because saving converts the window rectangle to this view's coordinates and the delete
    // command is posted to it.
    m_pParentView = pParentView;
    dwStyle |= WS_CHILD | MCIWNDF_NOOPEN | MCIWNDF_NOMENU | KindStyles();
    if (!m_bPlaybar)
        dwStyle |= MCIWNDF_NOPLAYBAR;
    return CMciWndBase::Create(dwStyle, rect, pParentView);
}

int CMciElementWnd::OpenMedia(BOOL bInserted)
{
    // The page goes on while the film loads; an auto-play starts with its
    // first picture. The author inserting a film waits for it, and is told
    // of it whenever it cannot be shown: the insertion is the author's own
    // act, and nothing is placed.
    const BOOL bTellOnce = m_bTellOncePerCourse;
    if (bInserted)
        m_bTellOncePerCourse = FALSE;
    const int result = Open(ResolvePath(), m_pStore, bInserted);
    // The flag was cleared for this one Open only; later openings follow the element's usual
    // setting again.
    m_bTellOncePerCourse = bTellOnce;
    // The stored rectangle wins over whatever size opening left, so a caller must bring the four
    // members up to date beforehand, as TakeMediaFile does.
    if (GetSafeHwnd())
        MoveWindow(m_x, m_y, m_cx, m_cy, TRUE);
    if (m_bAutoPlay)
        Play();
    return result;
}

int CMciElementWnd::OpenFile(const CString& strName)
{
    m_strFileName = strName;
    return OpenMedia();
}

BOOL CMciElementWnd::UpdateDataChunk(int nDirection)
{
    CDataChunk& record = *m_pRecord;
    if (nDirection == 1) {
        // A live window is the authority on placement, and its screen rectangle is converted to
        // the parent's client coordinates. Without one, the members are saved as they stand.
        if (GetSafeHwnd() && m_pParentView) {
            CRect rc;
            GetWindowRect(&rc);
            m_pParentView->ScreenToClient(&rc);
            m_x = rc.left;
            m_y = rc.top;
            m_cx = rc.Width();
            m_cy = rc.Height();
        }
        record.SetInt(0, m_x);
        record.SetInt(1, m_y);
        record.SetInt(2, m_cx);
        record.SetInt(3, m_cy);
        record.SetInt(m_nRepeatId, m_nRepeat);
        record.SetInt(m_nAutoPlayId, m_bAutoPlay);
        record.SetInt(m_nPlaybarId, m_bPlaybar);
        // An empty name removes the variable, so that a name saved earlier does not come back at
        // the next load.
        if (!m_strFileName.IsEmpty())
            record.SetString(DC_APP_MEDIA, m_strFileName);
        else
            record.DeleteVariable(DC_APP_MEDIA);
        return TRUE;
    }
    record.GetInt(0, m_x);
    record.GetInt(1, m_y);
    record.GetInt(2, m_cx);
    record.GetInt(3, m_cy);
    record.GetInt(m_nRepeatId, m_nRepeat);
    record.GetInt(m_nAutoPlayId, m_bAutoPlay);
    record.GetInt(m_nPlaybarId, m_bPlaybar);
    // The loaded options are handed to the base window here; setting the members alone would not
    // change its repeat mode or play bar.
    SetRepeat(m_nRepeat);
    ShowPlaybar(m_bPlaybar);
    m_strFileName = record.GetString(DC_APP_MEDIA);
    if (GetSafeHwnd()) {
        // Loading also raises the window to the top, so of several elements loaded in turn the
        // last one lies uppermost.
        SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        MoveWindow(m_x, m_y, m_cx, m_cy, TRUE);
    }
    return TRUE;
}

void CMciElementWnd::OptionChanged()
{
    // The option is saved with the page: the course has changed.
    m_pRecord->SetModified(TRUE);
    if (m_pHost)
        m_pHost->ElementChanged();
}

void CMciElementWnd::OnPaint()
{
    CMciWndBase::OnPaint();
    if (!IsWriter() || !m_bSelected)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    m_Tracker.m_nStyle = CElementTracker::dottedLine | CElementTracker::resizeInside;
    // The frame is drawn after the base has painted, or the picture would cover it. It is inset by
    // one pixel: a 320 by 250 client area gives 1, 1 to 319, 249. TrackMove sets the same
    // rectangle and style, which keeps the handles where they are seen.
    m_Tracker.SetTrackerRect(1, 1, rcClient.right - 1, rcClient.bottom - 1);
    CClientDC dc(this);
    m_Tracker.Draw(&dc);
}

BOOL CMciElementWnd::TrackMove(CPoint point)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    m_Tracker.m_nStyle = CElementTracker::dottedLine | CElementTracker::resizeInside;
    m_Tracker.SetTrackerRect(1, 1, rcClient.right - 1, rcClient.bottom - 1);
    // A drag that yields no change leaves the members alone and does not mark the page as changed.
    if (!m_Tracker.Track(this, point.x, point.y, FALSE, GetParent()))
        return FALSE;
    const CRect rc = m_Tracker.MoveToTrackedRect(this);
    m_x = rc.left;
    m_y = rc.top;
    m_cx = rc.Width();
    m_cy = rc.Height();
    OptionChanged();
    return TRUE;
}

void CMciElementWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The author moves and resizes a selected element; its play bar is
    // the reader's.
    if (IsWriter() && m_bSelected) {
        TrackMove(point);
        return;
    }
    // The play bar gets the press first; otherwise a click on one of its controls would also stop
    // or restart the film.
    if (PlaybarClick(point))
        return;
    if (!IsWriter()) {
        // Any mode other than playing, a pause included, starts again from the beginning, because
        // Home comes before Play.
        if (GetMode() == int(MCI_MODE_PLAY)) {
            OnStopClick();
        } else {
            Home();
            Play();
        }
    }
    Forward(WM_LBUTTONDOWN, nFlags, point);
}

void CMciElementWnd::OnRButtonDown(UINT nFlags, CPoint point)
{
    const BOOL bWriter = IsWriter();
    CMenu menu;
    if (menu.LoadMenu(bWriter ? IDR_VIDEO_WRITER_MENU : IDR_VIDEO_READER_MENU)) {
        if (CMenu* pPopup = menu.GetSubMenu(0)) {
            if (bWriter) {
                pPopup->CheckMenuItem(ID_VIDEO_REPEAT, MF_BYCOMMAND | (m_nRepeat ? MF_CHECKED : MF_UNCHECKED));
                pPopup->CheckMenuItem(ID_VIDEO_AUTOPLAY, MF_BYCOMMAND | (m_bAutoPlay ? MF_CHECKED : MF_UNCHECKED));
                pPopup->CheckMenuItem(ID_VIDEO_PLAYBAR, MF_BYCOMMAND | (m_bPlaybar ? MF_CHECKED : MF_UNCHECKED));
            }
            CPoint screen = point;
            ClientToScreen(&screen);
            // TPM_RETURNCMD makes the call return the chosen id instead of sending it, with 0 for
            // a dismissed menu. The command therefore runs here, before the press is forwarded.
            const UINT nCommand = UINT(pPopup->TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN, screen.x,
                                                              screen.y, this));
            if (nCommand != 0)
                OnCommand(nCommand, 0);
        }
    }
    Forward(WM_RBUTTONDOWN, nFlags, point);
}

BOOL CMciElementWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case ID_VIDEO_SELECT:
        if (IsWriter())
            OnSelect();
        return TRUE;
    case ID_VIDEO_DELETE:
        if (AfxMessageBox("Confirm Deletion", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDCANCEL) {
            // The window only marks itself and posts a command; the mark makes the element answer
            // TRUE to IsSelected and IsDeleteRequested. Posting matters, since OnRButtonDown still
            // uses this window after OnCommand returns.
            m_bDeleted = 1;
            if (m_pParentView && m_pParentView->GetSafeHwnd())
                m_pParentView->PostMessage(WM_COMMAND, ID_DELETE_ELEMENT, LPARAM(m_hWnd));
        }
        return TRUE;
    case ID_VIDEO_REPEAT:
        m_nRepeat = !m_nRepeat;
        SetRepeat(m_nRepeat);
        OptionChanged();
        return TRUE;
    case ID_VIDEO_AUTOPLAY:
        // Nothing starts at once: the option is read at the next OpenMedia.
        m_bAutoPlay = !m_bAutoPlay;
        OptionChanged();
        return TRUE;
    case ID_VIDEO_PLAYBAR:
        m_bPlaybar = !m_bPlaybar;
        ShowPlaybar(m_bPlaybar);
        OptionChanged();
        return TRUE;
    case ID_VIDEO_PLAY:
        Play();
        return TRUE;
    case ID_VIDEO_STOP:
        Stop();
        return TRUE;
    case ID_VIDEO_PAUSE:
        Pause();
        return TRUE;
    default:
        return CMciWndBase::OnCommand(wParam, lParam);
    }
}

BOOL CMciElementWnd::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct)
{
    // A zero dwData is the reset notification. The film is stopped and rewound, and the window
    // stays hidden while its caption and thick frame are removed, so the change of frame is not
    // seen. The message still goes to the base.
    if (pCopyDataStruct && pCopyDataStruct->dwData == 0) {
        Stop();
        Home();
        ShowWindow(SW_HIDE);
        ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
        m_bReset = 1;
        RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
        ShowWindow(SW_SHOW);
    }
    return CMciWndBase::OnCopyData(pWnd, pCopyDataStruct);
}
