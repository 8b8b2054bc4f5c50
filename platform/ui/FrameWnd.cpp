/*
 * Implements the frame window that holds a menu, control bars, an accelerator table and one active
 * view. LoadFrame gathers the resources and creates the window; during creation OnCreate attaches
 * the menu and builds the view from the create context, and InitialUpdateFrame later activates and
 * shows it. RecalcLayout divides the client area between the bars and the view. Commands and their
 * update queries go through OnCmdMsg, from the view to the frame to the application, and the menu,
 * accelerator and idle paths all rely on that route. The object must live on the heap, because it
 * deletes itself once its window is gone.
 */
#include "platform/ui/FrameWnd.h"

#include "platform/resources/Resources.h"
#include "platform/ui/Accelerators.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/CreateContext.h"
#include "platform/ui/Document.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowRecord.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(static_cast<int>(0x80000000u), static_cast<int>(0x80000000u), 0, 0);

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    if (m_hAccelTable)
        DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    m_strTitle = lpszWindowName ? lpszWindowName : "";
    // A menu that is already loaded wins; LoadFrame depends on this, as it loads the menu itself
    // and passes no menu name.
    if (lpszMenuName && !m_menuDefault.m_hMenu)
        m_menuDefault.LoadMenu(lpszMenuName);
    const int kDefault = static_cast<int>(0x80000000u);
    // The default rectangle's corners are the far ends of int: its size is
    // never computed, it would overflow.
    int x = kDefault, y = kDefault, cx = kDefault, cy = kDefault;
    // The left edge alone decides: if it holds the default value, top, right and bottom are
    // ignored and position and size are all left to the window system.
    if (rect.left != kDefault) {
        x = rect.left;
        y = rect.top;
        cx = rect.right - rect.left;
        cy = rect.bottom - rect.top;
    }
    // WS_CHILD is masked out, so a frame is not created as a child even when a parent is given.
    // The context travels as the creation parameter, which OnCreate casts back to CCreateContext.
    return CWnd::CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle & ~WS_CHILD, x, y, cx, cy,
                          pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr, pContext);
}

// One resource id serves the title, menu, icon and accelerators. The menu has to be loaded before
// Create, because OnCreate attaches it while the window is being made. A missing title, icon or
// accelerator table does not make the call fail.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    CString title;
    if (title.LoadString(nIDResource)) {
        // The string may hold several parts separated by newlines; the part before the first one
        // is the window title.
        int nl = title.Find('\n');
        if (nl >= 0)
            title = title.Left(nl);
    }
    if (!m_menuDefault.m_hMenu)
        m_menuDefault.LoadMenu(nIDResource);
    if (!Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, nullptr, 0, pContext))
        return FALSE;
    if (AfxGetApp()) {
        if (HICON icon = AfxGetApp()->LoadIcon(nIDResource))
            SetIcon(icon, TRUE);
    }
    LoadAccelTable(nIDResource);
    // With a context the views are not told here; InitialUpdateFrame sends them the message once
    // the document is ready.
    if (!pContext)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(UINT nIDResource)
{
    // FALSE can also mean that a table is already loaded; the first one stays in use.
    if (m_hAccelTable)
        return FALSE;
    m_hAccelTable = LoadAccelerators(nullptr, MAKEINTRESOURCE(nIDResource));
    return m_hAccelTable != nullptr;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    if (m_menuDefault.m_hMenu)
        SetMenu(&m_menuDefault);
    auto* context = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
    // Returning -1 makes window creation fail, so a view that cannot be built takes the frame down
    // with it.
    if (!OnCreateClient(lpcs, context))
        return -1;
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    // Having no view class is not an error: the frame simply starts without a view.
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    if (!pContext || !pContext->m_pNewViewClass)
        return nullptr;
    CObject* obj = pContext->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(obj);
    if (!view) {
        delete obj;
        return nullptr;
    }
    // The token is taken before Create, since after a failed Create the view may be freed already
    // and must not be asked anything.
    auto alive = view->GetAliveToken();
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, nID, pContext)) {
        // A view that got a handle deleted itself when it was destroyed.
        if (*alive)
            delete view;
        return nullptr;
    }
    return view;
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    // Picks the first pane as the active view without notifying it, so that commands and the title
    // can reach its document. A pane that is not a CView leaves the frame without an active view.
    if (!m_pViewActive) {
        if (auto* view = dynamic_cast<CView*>(GetDlgItem(AFX_IDW_PANE_FIRST)))
            SetActiveView(view, FALSE);
    }
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    if (bMakeVisible) {
        if (!IsWindowVisible()) {
            // The application's main window follows the start-up show command, other frames use
            // SW_SHOW. A hidden start is turned into SW_SHOW, because the caller asked for a
            // visible frame.
            int show = AfxGetApp() && AfxGetApp()->m_pMainWnd == this ? AfxGetApp()->m_nCmdShow : SW_SHOW;
            ShowWindow(show == SW_HIDE ? SW_SHOW : show);
        }
        OnUpdateFrameTitle(TRUE);
        RecalcLayout();
    }
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* old = m_pViewActive;
    if (old == pViewNew)
        return;
    // The member changes before the callbacks run, so a handler that asks the frame for its active
    // view gets the new one. The old view is told first, then the new one, which also takes the
    // focus.
    m_pViewActive = pViewNew;
    if (bNotify) {
        if (old)
            old->OnActivateView(FALSE, pViewNew, old);
        if (pViewNew) {
            pViewNew->OnActivateView(TRUE, pViewNew, old);
            pViewNew->SetFocus();
        }
    }
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // The flag turns away nested calls, such as a resize caused by moving a bar, which would
    // otherwise lay out again in the middle of this pass.
    if (m_bInRecalcLayout || !m_hWnd)
        return;
    m_bInRecalcLayout = TRUE;
    CRect client;
    GetClientRect(&client);
    // Bars take their edges in the order they were added: top bars from the
    // top down, bottom bars from the bottom up; the view gets the rest.
    for (CControlBar* bar : m_listControlBars) {
        // A hidden bar takes no space, which is why ShowControlBar lays out again after each
        // change.
        if (!bar->m_hWnd || !(bar->GetStyle() & WS_VISIBLE))
            continue;
        DWORD align = bar->GetBarStyle() & CBRS_ALIGN_ANY;
        // A bar without an alignment is measured as horizontal and placed at the top. In an 800 by
        // 600 client area, a top bar 30 high and a bottom bar 20 high leave the view the rows from
        // 30 to 580.
        CSize size = bar->CalcFixedLayout(TRUE, (align & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0 || !align);
        if (align & CBRS_ALIGN_BOTTOM) {
            bar->MoveWindow(client.left, client.bottom - size.cy, client.Width(), size.cy);
            client.bottom -= size.cy;
        } else if (align & CBRS_ALIGN_LEFT) {
            bar->MoveWindow(client.left, client.top, size.cx, client.Height());
            client.left += size.cx;
        } else if (align & CBRS_ALIGN_RIGHT) {
            bar->MoveWindow(client.right - size.cx, client.top, size.cx, client.Height());
            client.right -= size.cx;
        } else {
            bar->MoveWindow(client.left, client.top, client.Width(), size.cy);
            client.top += size.cy;
        }
    }
    if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST)) {
        // Bars larger than the client area leave a rectangle with crossed edges; swapping them
        // keeps the width and height passed to the pane from being negative.
        client.NormalizeRect();
        pane->MoveWindow(&client);
    }
    m_bInRecalcLayout = FALSE;
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // Minimizing keeps the last layout instead of squeezing the bars and the view into an empty
    // area.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CString title = m_strTitle;
    if (bAddToTitle && (GetStyle() & FWS_ADDTOTITLE)) {
        if (CDocument* doc = GetActiveDocument()) {
            // A document titled "Notes" in a frame titled "Editor" gives "Notes - Editor"; with an
            // empty document title the frame's own title stands alone.
            if (!doc->GetTitle().IsEmpty())
                title = doc->GetTitle() + " - " + m_strTitle;
        }
    }
    CString now;
    GetWindowText(now);
    // The text is set only when it differs, so repeated calls cause no needless caption updates.
    if (now != title)
        SetWindowText(title);
}

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    rMessage.Empty();
    CString s;
    if (s.LoadString(nID)) {
        // Command strings have the form "status text\ntooltip". This takes the first part,
        // OnNotify the second; a missing string leaves the message empty.
        int nl = s.Find('\n');
        rMessage = nl >= 0 ? s.Left(nl) : s;
    }
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
    for (CControlBar* bar : m_listControlBars)
        if (auto* status = dynamic_cast<CStatusBar*>(bar))
            status->SetPaneText(0, lpszText);
}

void CFrameWnd::SetMessageText(UINT nID)
{
    CString text;
    if (nID == 0 || nID == AFX_IDS_IDLEMESSAGE) {
        if (!text.LoadString(AFX_IDS_IDLEMESSAGE))
            text = "Ready";
    } else {
        GetMessageString(nID, text);
    }
    SetMessageText(text);
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu)
{
    // These flags with a null menu mean that the menu has closed, so the idle text returns.
    // Popups, separators and items without an id clear the text instead.
    if (nFlags == 0xFFFF && hSysMenu == nullptr)
        SetMessageText(AFX_IDS_IDLEMESSAGE);
    else if (!(nFlags & (MF_POPUP | MF_SEPARATOR)) && nItemID != 0)
        SetMessageText(nItemID);
    else
        SetMessageText("");
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MENUSELECT) {
        OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CFrameWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->code == TTN_NEEDTEXT) {
        auto* ttt = reinterpret_cast<TOOLTIPTEXT*>(lParam);
        // With TTF_IDISHWND set, idFrom is a window handle and not a command id, so no string can
        // be looked up from it.
        if (!(ttt->uFlags & TTF_IDISHWND) && hdr->idFrom != 0) {
            CString full, tip;
            if (full.LoadString(static_cast<UINT>(hdr->idFrom))) {
                const int nl = full.Find('\n');
                if (nl >= 0)
                    tip = full.Mid(nl + 1);
            }
            // The tip is cut to fit szText with room for the NUL. A string without a newline
            // yields an empty tip, and the notification still counts as handled.
            const size_t n = std::min(static_cast<size_t>(tip.GetLength()), sizeof(ttt->szText) - 1);
            std::memcpy(ttt->szText, tip.GetString(), n);
            ttt->szText[n] = '\0';
            ttt->lpszText = ttt->szText;
            *pResult = 0;
            return TRUE;
        }
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

void CFrameWnd::AddControlBar(CControlBar* pBar)
{
    // A bar listed twice would be given space twice in RecalcLayout. The list holds plain pointers
    // and does not own the bars.
    if (pBar && std::find(m_listControlBars.begin(), m_listControlBars.end(), pBar) == m_listControlBars.end())
        m_listControlBars.push_back(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar)
{
    m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), pBar),
                            m_listControlBars.end());
}

CControlBar* CFrameWnd::GetControlBar(UINT nID)
{
    for (CControlBar* bar : m_listControlBars)
        if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == nID)
            return bar;
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL)
{
    if (!pBar || !pBar->m_hWnd)
        return;
    pBar->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
    RecalcLayout();
}

void CFrameWnd::SetFullScreen(BOOL bFullScreen)
{
    platform::WindowRecord* rec = platform::WindowRecord::FromHandle(m_hWnd);
    if (!rec || bFullScreen == m_bFullScreen)
        return;
    m_bFullScreen = bFullScreen;
    if (bFullScreen) {
        // The placement is saved before anything is hidden or resized, and put back after
        // showNormal on the way out.
        GetWindowPlacement(&m_wpBeforeFullScreen);
        if (rec->menuBar)
            rec->menuBar->hide();
        for (CControlBar* bar : m_listControlBars)
            if (bar->m_hWnd)
                bar->ShowWindow(SW_HIDE);
        rec->host->showFullScreen();
    } else {
        if (rec->menuBar)
            rec->menuBar->show();
        for (CControlBar* bar : m_listControlBars)
            if (bar->m_hWnd)
                bar->ShowWindow(SW_SHOWNA);
        rec->host->showNormal();
        SetWindowPlacement(&m_wpBeforeFullScreen);
    }
    RecalcLayout();
}

BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* bar = GetControlBar(nID);
    if (!bar)
        return FALSE;
    // Passes the opposite of the bar's present visible state, so each command toggles it.
    ShowControlBar(bar, (bar->GetStyle() & WS_VISIBLE) == 0, FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    CControlBar* bar = GetControlBar(pCmdUI->m_nID);
    if (!bar) {
        // An id that belongs to no bar is passed on, so that another handler can still answer the
        // query.
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck((bar->GetStyle() & WS_VISIBLE) != 0);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // The view (and through it the document) first, then the frame, then
    // the application.
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // A command with a control bar's id shows or hides that bar and checks
    // its menu item while the bar is shown.
    if (nID >= AFX_IDW_CONTROLBAR_FIRST && nID <= AFX_IDW_CONTROLBAR_LAST && GetControlBar(nID)) {
        if (nCode == CN_UPDATE_COMMAND_UI && pExtra) {
            OnUpdateControlBarMenu(static_cast<CCmdUI*>(pExtra));
            return TRUE;
        }
        if (nCode == CN_COMMAND)
            return pHandlerInfo ? TRUE : OnBarCheck(nID);
    }
    if (CWinApp* app = AfxGetApp())
        return app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    return FALSE;
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A disabled command (update handler) does not run from an accelerator.
    if (lParam == 0 && HIWORD(wParam) == 1) {
        struct Probe : CCmdUI {
            BOOL enabled = TRUE;
            void Enable(BOOL bOn) override
            {
                enabled = bOn;
                m_bEnableChanged = TRUE;
            }
            void SetCheck(int) override {}
            void SetText(LPCTSTR) override {}
        } probe;
        probe.m_nID = LOWORD(wParam);
        probe.DoUpdate(this, m_bAutoMenuEnable);
        if (!probe.enabled)
            return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

namespace {

// Whether the window a key went to edits text where the keyboard is (a
// text box, an edit field, the field of a spin box or combo box); plain
// reports whether that is a single-line field rather than a text box.
bool EditsText(HWND hWnd, bool* plain)
{
    platform::WindowRecord* rec = platform::WindowRecord::FromHandle(hWnd);
    if (!rec)
        return false;
    QWidget* w = QApplication::focusWidget();
    // If the focus lies outside this window, the record's inner widget stands in for it.
    if (!w || (w != rec && !rec->isAncestorOf(w)))
        w = rec->inner;
    if (!w)
        return false;
    // A combo box that cannot be edited has no line edit; w becomes null, the casts below fail and
    // the answer is false.
    if (auto* combo = qobject_cast<QComboBox*>(w))
        w = combo->lineEdit();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        w = spin->findChild<QLineEdit*>();
    if (qobject_cast<QLineEdit*>(w)) {
        *plain = true;
        return true;
    }
    *plain = false;
    return qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
}

} // namespace

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (!m_hAccelTable || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    // A text box or edit field that has the keyboard takes its own editing
    // keys (copy, cut and paste, and an edit field's undo) before the
    // window's accelerators do, in a dialog too: the keys do there what the
    // text's own menu does. Undo in a text box stays the window's, which
    // weighs it against the page's other changes.
    const UINT nCmd = FindAcceleratorCommand(m_hAccelTable, pMsg);
    // FALSE lets the key go on to the focused field as ordinary input. For example, with the usual
    // bindings Ctrl+C in a multi-line box stays with the box, while Ctrl+Z there still runs the
    // frame's undo.
    if (nCmd == ID_EDIT_COPY || nCmd == ID_EDIT_CUT || nCmd == ID_EDIT_PASTE || nCmd == ID_EDIT_UNDO) {
        bool plain = false;
        if (EditsText(pMsg->hwnd, &plain) && (nCmd != ID_EDIT_UNDO || plain))
            return FALSE;
    }
    return TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg);
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    if (bSysMenu || !pPopupMenu)
        return;
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    state.m_nIndexMax = static_cast<UINT>(pPopupMenu->GetMenuItemCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        // Separators report 0 and submenus -1; neither has a command to update.
        if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1))
            continue;
        state.m_pSubMenu = nullptr;
        // Items with ids from 0xF000 up are not greyed out automatically for lack of a handler.
        state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
        // Handlers may add or remove items.
        state.m_nIndexMax = static_cast<UINT>(pPopupMenu->GetMenuItemCount());
    }
    (void)nIndex;
}

void CFrameWnd::OnIdleUpdateCmdUI()
{
    // The loop walks a copy of the list, so an update handler that adds or removes a bar does not
    // invalidate the iteration.
    for (CControlBar* bar : std::vector<CControlBar*>(m_listControlBars))
        if (bar->m_hWnd && (bar->GetStyle() & WS_VISIBLE))
            bar->OnUpdateCmdUI(this, TRUE);
}

// Any refusal leaves the window open: first the active document may object, then, for the main
// window without one, the application's modified documents. Frames other than the main window go
// from their document's consent straight to DestroyWindow.
void CFrameWnd::OnClose()
{
    CWinApp* app = AfxGetApp();
    if (CDocument* doc = GetActiveDocument()) {
        if (!doc->CanCloseFrame(this))
            return;
    }
    if (app && app->m_pMainWnd == this) {
        // The active document has been asked already; asking again would
        // repeat the prompt after a No.
        if (!GetActiveDocument() && !app->SaveAllModified())
            return;
        // Closing the documents may destroy this frame, and with it this
        // object: afterwards only the handle and its serial number, kept
        // aside, can tell whether it is still there.
        const HWND hWnd = m_hWnd;
        const quint64 serial = platform::LiveSerial(hWnd);
        app->CloseAllDocuments(FALSE);
        if (!platform::IsLiveRecord(reinterpret_cast<const platform::WindowRecord*>(hWnd), serial))
            return;
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    // Cleared before the base handler runs, so that no later command, focus change or title update
    // goes to a view that is being destroyed along with the frame.
    m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    // The frame hands the keyboard on to its view, so typing works as soon as the window is
    // activated.
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC)
{
    // The view and the bars cover the client area.
    return m_pViewActive ? TRUE : CWnd::OnEraseBkgnd(pDC);
}

void CFrameWnd::PostNcDestroy()
{
    // The last step of the window's life: no member may be touched afterwards. The destructor also
    // frees the accelerator table.
    delete this;
}
