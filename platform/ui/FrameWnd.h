// CFrameWnd: the main window: menu bar, control bars (toolbars, status bar,
// dialog bars) laid out along its edges, the view in the rest. Routes
// commands to the active view (and its document) first, then itself, then
// the application; runs the update handlers of a menu before it opens and
// of the bars on idle; translates accelerators; shows command prompts in
// the status bar.
#pragma once

#include "platform/ui/Menu.h"
#include "platform/ui/Wnd.h"

#include <vector>

class CCmdUI;
class CControlBar;
class CDocument;
class CView;
struct CCreateContext;

constexpr UINT FWS_ADDTOTITLE = 0x00008000u;
constexpr UINT FWS_PREFIXTITLE = 0x00004000u;
constexpr UINT FWS_SNAPTOBARS = 0x00002000u;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)

public:
    CFrameWnd();
    ~CFrameWnd() override;

    static const CRect rectDefault;

    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    // Creates the frame with the menu, accelerators, icon and title of
    // nIDResource (the title is the first part of its string).
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    BOOL LoadAccelTable(UINT nIDResource);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    CFrameWnd* GetActiveFrame() { return this; }
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    void SetMessageText(LPCTSTR lpszText);
    void SetMessageText(UINT nID);
    virtual void GetMessageString(UINT nID, CString& rMessage) const;
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    CControlBar* GetControlBar(UINT nID);
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    void EnableDocking(DWORD) {}
    void DockControlBar(CControlBar*, UINT = 0, LPCRECT = nullptr) {}
    void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
    CString GetTitle() const { return m_strTitle; }
    // Hides the menu bar and the bars and covers the whole screen, or
    // restores the earlier placement.
    void SetFullScreen(BOOL bFullScreen);
    BOOL IsFullScreen() const { return m_bFullScreen; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Tool tips of the bars: the part after the newline of the command's
    // string (TTN_NEEDTEXT).
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The pointer on a menu item shows its prompt; a closed menu, the idle
    // text.
    virtual void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    CWnd* CreateView(CCreateContext* pContext, UINT nID = 0xE900);

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnClose() override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void PostNcDestroy() override;

    // Runs the update handlers of the bars (idle time).
    void OnIdleUpdateCmdUI();
    // The command of a control bar's id toggles the bar; its update handler
    // checks the item while the bar is shown.
    BOOL OnBarCheck(UINT nID);
    void OnUpdateControlBarMenu(CCmdUI* pCmdUI);

    UINT m_nIDHelp = 0;
    HACCEL m_hAccelTable = nullptr;
    CMenu m_menuDefault;
    CString m_strTitle;
    BOOL m_bAutoMenuEnable = TRUE;

protected:
    CView* m_pViewActive = nullptr;
    std::vector<CControlBar*> m_listControlBars;
    BOOL m_bFullScreen = FALSE;
    WINDOWPLACEMENT m_wpBeforeFullScreen{};
    BOOL m_bInRecalcLayout = FALSE;
};
