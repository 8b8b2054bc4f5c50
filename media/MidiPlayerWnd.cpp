/*
 * Ties an MCI sequencer to a window: PlayFile names this window as the notify target, and
 * WindowProc stops and rewinds the device when MM_MCINOTIFY arrives.
 */
#include "media/MidiPlayerWnd.h"

CMidiPlayerWnd::~CMidiPlayerWnd()
{
    // Closed first, while the window that receives its notifications still exists.
    m_Sequencer.Close();
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CMidiPlayerWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                            CWnd* pParentWnd, UINT nID, void* pContext)
{
    m_pOwner = pParentWnd;
    return CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

BOOL CMidiPlayerWnd::IsSequencerOpen()
{
    // Asks the class, not m_Sequencer, so the answer is not tied to one player object.
    return CMciSequencer::GetSequencerId() != 0;
}

int CMidiPlayerWnd::PlayFile(const CString& strPath)
{
    m_Sequencer.Close();
    // Errors show only during this open and first play; the later stop and rewind run with them
    // off.
    m_Sequencer.SetShowErrors(TRUE);
    m_Sequencer.SetNotifyWindow(this);
    if (m_Sequencer.Open(strPath, FALSE) == 0) {
        m_Sequencer.SetTimeFormat(MCI_FORMAT_MILLISECONDS);
        m_Sequencer.Play(TRUE);
    }
    m_Sequencer.SetShowErrors(FALSE);
    // Returned even when Open fails, so it does not tell the caller that playback began.
    return 1;
}

void CMidiPlayerWnd::OnClose()
{
    m_Sequencer.Close();
    CWnd::OnClose();
}

LRESULT CMidiPlayerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MM_MCINOTIFY) {
        // Superseded and aborted notifications leave the device alone, so a newer play request is
        // not stopped by the one it replaced.
        if ((wParam == MCI_NOTIFY_SUCCESSFUL || wParam == MCI_NOTIFY_FAILURE) && m_Sequencer.Stop() == 0)
            m_Sequencer.SeekToStart(FALSE);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
