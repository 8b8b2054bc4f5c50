#include "shell/MainFrame.h"

#include "foundation/ui/NewFeaturesDlg.h"
#include "foundation/ui/StartupSplash.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/CreateContext.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/MainFrame.h"
#include "shell/MentoraApp.h"
#include "shell/ProgramMode.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

namespace {

// The bars in the order their visibility is remembered.
enum BarSlot { BAR_MAIN, BAR_TEXT, BAR_QUESTION, BAR_INSERT, BAR_FULLSCREEN, BAR_STATUS, BAR_COUNT };

} // namespace

CMainFrame::CMainFrame()
{
    MapCommand(ID_VIEW_FULLSCREEN, &CMainFrame::OnViewFullScreen);
    MapUpdateCommandUI(ID_VIEW_FULLSCREEN, &CMainFrame::OnUpdateViewFullScreen);
    MapCommand(ID_SHOW_NEW_FEATURES, &CMainFrame::OnShowNewFeatures);
    MapCommand(ID_VIEW_TOOLBARS, &CMainFrame::OnViewToolbars);
    MapCommand(ID_HELP_FINDER, &CMainFrame::OnHelpIndexCommand);
    MapCommand(ID_DEFAULT_HELP, &CMainFrame::OnHelpIndexCommand);
    MapCommand(ID_HELP, &CMainFrame::OnHelpContents);
    MapCommand(ID_CONTEXT_HELP, &CMainFrame::OnContextHelpCommand);
}

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::CreateBar(CToolBar& bar, UINT nResourceId, UINT nBarId, BOOL bVisible)
{
    const DWORD dwStyle = WS_CHILD | CBRS_ALIGN_TOP | CBRS_TOOLTIPS | (bVisible ? WS_VISIBLE : 0);
    if (!bar.CreateEx(this, TBSTYLE_FLAT, dwStyle, CRect(0, 0, 0, 0), nBarId))
        return FALSE;
    return bar.LoadToolBar(nResourceId);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The main bar serves readers and authors; the author's bars follow.
    CreateBar(m_wndToolBar, IDR_MENTORATYPE, AFX_IDW_TOOLBAR, TRUE);
    CreateBar(m_wndTextBar, IDR_TEXT_BAR, ID_VIEW_TEXT_BAR, FALSE);
    CreateBar(m_wndQuestionBar, IDR_QUESTION_BAR, ID_VIEW_QUESTION_BAR, FALSE);
    CreateBar(m_wndInsertBar, IDR_INSERT_BAR, ID_VIEW_INSERT_BAR, FALSE);
    CreateBar(m_wndFullScreenBar, IDR_FULLSCREEN_BAR, ID_VIEW_FULLSCREEN_BAR, FALSE);
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_POSITION};
    if (m_wndStatusBar.Create(this))
        m_wndStatusBar.SetIndicators(indicators, 2);
    ShowModeBars(IsWriterMode());
    RecalcLayout();
    CStartupSplash::ShowSplash(this);
    return 0;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // The view is made in the scrolling pane, which takes the view's place
    // in the frame's layout.
    if (!m_wndPageScroller.Create(this, AFX_IDW_PANE_FIRST))
        return FALSE;
    m_wndPageScroller.SetPageSize(m_sizeFixed);
    if (!pContext || !pContext->m_pNewViewClass)
        return TRUE;
    CObject* pObject = pContext->m_pNewViewClass->CreateObject();
    auto* pView = dynamic_cast<CView*>(pObject);
    if (!pView) {
        delete pObject;
        return FALSE;
    }
    auto alive = pView->GetAliveToken();
    if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), m_wndPageScroller.GetViewport(),
                       AFX_IDW_PANE_FIRST, pContext)) {
        // A view that got a handle deleted itself when it was destroyed.
        if (*alive)
            delete pView;
        return FALSE;
    }
    SetActiveView(pView, FALSE);
    m_wndPageScroller.Layout();
    return TRUE;
}

void CMainFrame::OnClose()
{
    SaveFrameState();
    CFrameWnd::OnClose();
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    if (m_bFixedSize == 1 && lpMMI) {
        const POINT size = {m_sizeFrame.cx, m_sizeFrame.cy};
        lpMMI->ptMaxSize = size;
        lpMMI->ptMinTrackSize = size;
        lpMMI->ptMaxTrackSize = size;
        return;
    }
    CFrameWnd::OnGetMinMaxInfo(lpMMI);
}

BOOL CMainFrame::OnQueryNewPalette()
{
    if (CView* view = GetActiveView())
        view->SendMessage(WM_QUERYNEWPALETTE, 0, 0);
    return CFrameWnd::OnQueryNewPalette();
}

void CMainFrame::OnPaletteChanged(CWnd* pFocusWnd)
{
    if (CView* view = GetActiveView())
        view->SendMessage(WM_PALETTECHANGED, 0, 0);
    CFrameWnd::OnPaletteChanged(pFocusWnd);
}

void CMainFrame::SetFixedSize(int cx, int cy, BOOL bFixed)
{
    m_bFixedSize = bFixed ? 1 : 0;
    m_sizeFixed = CSize(cx, cy);
    m_sizeFrame = m_sizeFixed;
    if (m_wndPageScroller.m_hWnd)
        m_wndPageScroller.SetPageSize(m_sizeFixed);
    if (!m_hWnd)
        return;
    // The sizing border follows; position and size stay.
    if (m_bFixedSize)
        ModifyStyle(WS_THICKFRAME, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    else
        ModifyStyle(0, WS_THICKFRAME, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void CMainFrame::FitToPage()
{
    if (!m_hWnd || m_bFixedSize != 1)
        return;
    RECT work = {0, 0, 0, 0};
    const BOOL bWork = SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0) && work.right > work.left &&
                       work.bottom > work.top;
    // The bars and the menu take what they take; the frame grows by the
    // difference between the page's pane and the page. On a smaller screen
    // the pane scrolls. A second
    // pass follows a menu that wrapped at the new width.
    for (int nPass = 0; nPass < 2; ++nPass) {
        RecalcLayout();
        CRect rcFrame;
        GetWindowRect(&rcFrame);
        // The area the page is shown in, scroll bars included: they go
        // once the page fits.
        CRect rcClient(0, 0, rcFrame.Width(), rcFrame.Height());
        if (m_wndPageScroller.m_hWnd)
            m_wndPageScroller.GetClientRect(&rcClient);
        int cx = rcFrame.Width() + m_sizeFixed.cx - rcClient.Width();
        int cy = rcFrame.Height() + m_sizeFixed.cy - rcClient.Height();
        if (bWork) {
            cx = std::min<int>(cx, work.right - work.left);
            cy = std::min<int>(cy, work.bottom - work.top);
        }
        m_sizeFrame = CSize(cx, cy);
        MoveWindow(bWork ? work.left : 0, bWork ? work.top : 0, cx, cy, TRUE);
    }
    RecalcLayout();
}

void CMainFrame::SetCourseTitle(const CString& strTitle)
{
    m_strCourseTitle = strTitle;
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

void CMainFrame::ShowModeBars(BOOL bWriter)
{
    for (CToolBar* bar : {&m_wndTextBar, &m_wndQuestionBar, &m_wndInsertBar})
        if (bar->m_hWnd)
            ShowControlBar(bar, bWriter, FALSE);
    if (m_hWnd && GetMenu()) {
        if (bWriter) {
            if (!m_menuCommands.GetSafeHmenu())
                m_menuCommands.LoadMenu(IDR_COMMAND_MENU);
            if (m_menuCommands.GetSafeHmenu())
                SetMenu(&m_menuCommands);
        } else if (m_menuDefault.GetSafeHmenu()) {
            SetMenu(&m_menuDefault);
        }
    }
    RecalcLayout();
    // Other bars take another height: the page stays whole in view.
    FitToPage();
}

// ---------------------------------------------------------------------------
// Frame state

CString CMainFrame::FormatFrameState(const WINDOWPLACEMENT& placement, BOOL bMaximized)
{
    WINDOWPLACEMENT wp = placement;
    if (bMaximized) {
        wp.showCmd = SW_SHOWMAXIMIZED;
        wp.flags = WPF_RESTORETOMAXIMIZED;
    }
    CString text;
    text.Format("%u %u %u %u %u %u %u %u %u %u", wp.flags, wp.showCmd, static_cast<unsigned>(wp.ptMinPosition.x),
                static_cast<unsigned>(wp.ptMinPosition.y), static_cast<unsigned>(wp.ptMaxPosition.x),
                static_cast<unsigned>(wp.ptMaxPosition.y), static_cast<unsigned>(wp.rcNormalPosition.left),
                static_cast<unsigned>(wp.rcNormalPosition.top), static_cast<unsigned>(wp.rcNormalPosition.right),
                static_cast<unsigned>(wp.rcNormalPosition.bottom));
    return text;
}

void CMainFrame::SaveFrameState()
{
    CWinApp* app = AfxGetApp();
    if (!app || !m_hWnd)
        return;
    app->WriteProfileString("CurrentFrameState", nullptr, nullptr);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof(wp);
    // In full-screen mode the placement to keep is the one before it.
    if (m_pFullScreenWnd)
        wp = m_wpFrame;
    else if (!GetWindowPlacement(&wp))
        return;
    app->WriteProfileString("CurrentFrameState", "FRAME", FormatFrameState(wp, !m_pFullScreenWnd && IsZoomed()));
}

// ---------------------------------------------------------------------------
// Full-screen mode

void CMainFrame::OnViewFullScreen()
{
    CControlBar* bars[BAR_COUNT] = {&m_wndToolBar,    &m_wndTextBar,       &m_wndQuestionBar,
                                    &m_wndInsertBar, &m_wndFullScreenBar, &m_wndStatusBar};
    if (!m_pFullScreenWnd) {
        m_pFullScreenWnd = this;
        for (int i = 0; i < BAR_COUNT; ++i)
            m_bBarVisible[i] = bars[i]->m_hWnd && (bars[i]->GetStyle() & WS_VISIBLE) != 0;
        m_wpFullScreenWnd.length = sizeof(WINDOWPLACEMENT);
        GetWindowPlacement(&m_wpFullScreenWnd);
        m_wpFrame = m_wpFullScreenWnd;
        CRect rcScreen;
        if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &rcScreen, 0))
            rcScreen = CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        m_rcFullScreen = rcScreen;
        // The desktop covers the screen with the window, menu and caption
        // out of sight; the bars stay as they were but the status bar, and
        // the bar that leaves full-screen mode comes up.
        SetFullScreen(TRUE);
        for (int i = 0; i < BAR_COUNT; ++i) {
            const BOOL bShow = i == BAR_FULLSCREEN || (i != BAR_STATUS && m_bBarVisible[i]);
            if (bars[i]->m_hWnd)
                ShowControlBar(bars[i], bShow, FALSE);
        }
        RecalcLayout();
        return;
    }
    SetFullScreen(FALSE);
    m_pFullScreenWnd = nullptr;
    for (int i = 0; i < BAR_COUNT; ++i)
        if (bars[i]->m_hWnd)
            ShowControlBar(bars[i], i != BAR_FULLSCREEN && m_bBarVisible[i], FALSE);
    // The desktop gives the window its frame back only once it has left
    // full-screen mode; the placement is set after that.
    AfxPumpPendingMessages();
    SetWindowPlacement(&m_wpFrame);
    RecalcLayout();
}

void CMainFrame::OnUpdateViewFullScreen(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_pFullScreenWnd ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Other commands

void CMainFrame::OnShowNewFeatures()
{
    CNewFeaturesDlg dlg(this);
    dlg.DoModal();
}

void CMainFrame::OnViewToolbars()
{
    // The menu item stands for the bars' own items; it does nothing itself.
}

void CMainFrame::OnHelpIndexCommand()
{
    if (CWinApp* app = AfxGetApp())
        app->OnHelpIndex();
}

void CMainFrame::OnHelpContents()
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(0, HELP_CONTENTS);
}

void CMainFrame::OnContextHelpCommand()
{
    // The help of the item under a later click needs a help file with
    // topics per item; the contents are the nearest the help has.
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(0, HELP_CONTENTS);
}

void CMainFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CFrameWnd::OnActivate(nState, pWndOther, bMinimized);
    if (nState == WA_INACTIVE) {
        CWnd* pFocus = CWnd::GetFocus();
        m_hWndFocusLeft = pFocus && IsChild(pFocus) ? pFocus->GetSafeHwnd() : nullptr;
        return;
    }
    if (bMinimized)
        return;
    CWnd* pLeft = m_hWndFocusLeft && ::IsWindow(m_hWndFocusLeft) ? CWnd::FromHandle(m_hWndFocusLeft) : nullptr;
    m_hWndFocusLeft = nullptr;
    if (pLeft && IsChild(pLeft) && pLeft->IsWindowVisible() && pLeft->IsWindowEnabled())
        pLeft->SetFocus();
    else if (CView* pView = GetActiveView(); pView && pView->GetSafeHwnd())
        pView->SetFocus();
}
