/*
 * Turns the bar's window position into four integers of its record and back, in the parent's
 * client coordinates that SetWindowPos takes for a child window. A value missing from the record
 * is replaced on its own, so the other stored coordinates still count.
 */
#include "store/ui/AppDialogBar.h"

#include "platform/ui/FrameWnd.h"
#include "platform/ui/WinApp.h"

namespace {
constexpr int kDefaultRect[4] = {10, 10, 100, 100};
}

CAppDialogBar::CAppDialogBar()
{
    m_DataChunk.SetName("DIALOGBAR");
}

void CAppDialogBar::GetStoredRect(CRect& rect)
{
    int v[4];
    for (int i = 0; i < 4; ++i)
        m_DataChunk.GetIntOrDefault(i, kDefaultRect[i], v[i]);
    rect.SetRect(v[0], v[1], v[2], v[3]);
}

BOOL CAppDialogBar::StoreRect()
{
    if (!GetSafeHwnd())
        return FALSE;
    CRect rect;
    GetWindowRect(&rect);
    if (CWnd* pParent = GetParent())
        pParent->ScreenToClient(&rect);
    return m_DataChunk.SetInt(0, rect.left) && m_DataChunk.SetInt(1, rect.top) && m_DataChunk.SetInt(2, rect.right) &&
           m_DataChunk.SetInt(3, rect.bottom);
}

void CAppDialogBar::RestoreBar()
{
    if (!GetSafeHwnd())
        return;
    CRect rect;
    GetStoredRect(rect);
    SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW);
    // The other bars and the view of the main frame make room for it.
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        pFrame->RecalcLayout();
}

void CAppDialogBar::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    CDialogBar::OnWindowPosChanging(lpwndpos);
    // Set after the base class has run, so that it can't undo them. SWP_NOZORDER has to go as
    // well, since with it hwndInsertAfter is ignored.
    lpwndpos->hwndInsertAfter = HWND_TOP;
    lpwndpos->flags &= ~SWP_NOZORDER;
}
