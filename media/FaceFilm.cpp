/*
 * Wraps a media window as the looping film on a button. Make opens the film and leaves it stopped,
 * Place gives it its position and size, and Play and Stop pass the call on only when it would
 * change the state.
 */
#include "media/FaceFilm.h"

#include "foundation/GlobalHelpers.h"

std::unique_ptr<CFaceFilm> CFaceFilmWnd::Make(CWnd* pButton, const CString& strFile, CPmtStore* pStore)
{
    if (!pButton || !pButton->GetSafeHwnd() || strFile.IsEmpty())
        return nullptr;
    auto film = std::make_unique<CFaceFilmWnd>();
    film->m_Wnd.m_bTellOncePerCourse = TRUE;
    const DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | MCIWNDF_NOPLAYBAR | MCIWNDF_NOMENU;
    // The window starts with no size. A null return here or below also destroys the unfinished
    // film through its unique_ptr.
    if (film->m_Wnd.Create(dwStyle, CRect(0, 0, 0, 0), pButton, UINT(NextElementControlId())) != 1)
        return nullptr;
    // The button's page goes on while the film loads; it plays from its
    // first picture once the button asks.
    if (film->m_Wnd.Open(strFile, pStore, FALSE) != 0)
        return nullptr;
    film->m_Wnd.SetRepeat(TRUE);
    film->m_Wnd.Stop();
    return film;
}

void CFaceFilmWnd::Place(const CRect& rc)
{
    CRect now;
    m_Wnd.GetWindowRect(&now);
    if (CWnd* pParent = m_Wnd.GetParent())
        pParent->ScreenToClient(&now);
    // An unchanged rectangle causes no move and no repaint.
    if (now != rc)
        m_Wnd.MoveWindow(&rc, TRUE);
}

void CFaceFilmWnd::Play()
{
    if (!IsPlaying())
        m_Wnd.Play();
}

void CFaceFilmWnd::Stop()
{
    if (IsPlaying())
        m_Wnd.Stop();
}

BOOL CFaceFilmWnd::IsPlaying() const
{
    return m_Wnd.GetMode() == int(MCI_MODE_PLAY);
}
