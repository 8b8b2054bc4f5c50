#include "shell/MainFrame.h"

#include "foundation/ui/StartupSplash.h"
#include "platform/ui/CommandIds.h"
#include "resources/ids/MainFrame.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (m_wndToolBar.CreateEx(this))
        m_wndToolBar.LoadToolBar(IDR_MENTORATYPE);
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_POSITION};
    if (m_wndStatusBar.Create(this))
        m_wndStatusBar.SetIndicators(indicators, 2);
    CStartupSplash::ShowSplash(this);
    return 0;
}

void CMainFrame::SetFixedSize(int cx, int cy, BOOL bFixed)
{
    m_bFixedSize = bFixed;
    m_sizeFixed = CSize(cx, cy);
}

void CMainFrame::SetCourseTitle(const CString& strTitle)
{
    SetTitle(strTitle);
    OnUpdateFrameTitle(TRUE);
}

BOOL CMainFrame::SetPaneTextById(UINT nPaneId, const CString& strText)
{
    if (!m_wndStatusBar.m_hWnd)
        return FALSE;
    const int nIndex = m_wndStatusBar.CommandToIndex(nPaneId);
    if (nIndex < 0)
        return FALSE;
    return m_wndStatusBar.SetPaneText(nIndex, strText);
}

CString CMainFrame::GetPaneTextById(UINT nPaneId) const
{
    if (!m_wndStatusBar.m_hWnd)
        return CString();
    const int nIndex = m_wndStatusBar.CommandToIndex(nPaneId);
    return nIndex < 0 ? CString() : m_wndStatusBar.GetPaneText(nIndex);
}
