// CMainFrame: the main window of the course: menu, toolbars and status bar
// (with the mouse position pane), the splash at creation, the course title
// in the caption, the window size the course asks for, full-screen mode,
// the saved window placement and the palette and help messages.
#pragma once

#include "platform/ui/FrameWnd.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/PageScroller.h"

// The status bar pane that shows the mouse position over the page.
constexpr UINT ID_INDICATOR_POSITION = 59394;

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)

public:
    CMainFrame();
    ~CMainFrame() override;

    // The course's page size; fixed: the user cannot resize or maximise
    // the window beyond it.
    void SetFixedSize(int cx, int cy, BOOL bFixed);
    BOOL IsSizeFixed() const { return m_bFixedSize; }
    // With a fixed size: the frame takes the size at which its view's client
    // area holds the whole page (menu and bars outside it), at the top left
    // of the screen's work area and no larger than it.
    void FitToPage();
    CSize GetFixedSize() const { return m_sizeFixed; }
    // The course title: the caption reads document title, " - ", title.
    void SetCourseTitle(const CString& strTitle);
    const CString& GetCourseTitle() const { return m_strCourseTitle; }
    // Shows the text in the pane with that id, when the status bar has one.
    BOOL SetPaneTextById(UINT nPaneId, const CString& strText);
    CString GetPaneTextById(UINT nPaneId) const;

    // Writes the window placement to the profile ("CurrentFrameState",
    // "FRAME": ten numbers), read back at the next start.
    void SaveFrameState();
    // The placement text SaveFrameState writes for a placement.
    static CString FormatFrameState(const WINDOWPLACEMENT& wp, BOOL bMaximized);

    // An author gets the full command menu and the author's bars; a reader
    // the short menu and the main bar. A frame without a menu (a course run
    // from the command line) gets none.
    void ShowModeBars(BOOL bWriter);

    // Full-screen mode (command 32921): enters it or leaves it.
    void OnViewFullScreen();
    BOOL IsInFullScreen() const { return m_pFullScreenWnd != nullptr; }

    CStatusBar m_wndStatusBar;
    // The main bar (open, save, the tools and the page buttons).
    CToolBar m_wndToolBar;
    // The text bar, the question bar, the insert bar and the one-button bar
    // that leaves full-screen mode (shown only in full-screen mode).
    CToolBar m_wndTextBar;
    CToolBar m_wndQuestionBar;
    CToolBar m_wndInsertBar;
    CToolBar m_wndFullScreenBar;
    // The pane that holds the view and scrolls it over a page larger than
    // the window.
    CPageScroller m_wndPageScroller;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void OnClose() override;
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI) override;
    BOOL OnQueryNewPalette() override;
    void OnPaletteChanged(CWnd* pFocusWnd) override;
    // Coming back to the program, the window that had the focus gets it
    // again, or the view when none had: never the first control the
    // toolkit finds (an answer box would take the page keys).
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;

private:
    void OnUpdateViewFullScreen(CCmdUI* pCmdUI);
    void OnShowNewFeatures();
    void OnViewToolbars();
    void OnHelpIndexCommand();
    void OnHelpContents();
    void OnContextHelpCommand();
    BOOL CreateBar(CToolBar& bar, UINT nResourceId, UINT nBarId, BOOL bVisible);

    CMenu m_menuCommands;
    CWnd* m_pFullScreenWnd = nullptr;
    WINDOWPLACEMENT m_wpFullScreenWnd{};
    WINDOWPLACEMENT m_wpFrame{};
    CRect m_rcFullScreen;
    // Which bars were shown before full-screen mode, to show them again.
    BOOL m_bBarVisible[6] = {};
    BOOL m_bFixedSize = FALSE;
    CSize m_sizeFixed;
    // The frame's own size while the size is fixed (the page plus menu,
    // bars and borders).
    CSize m_sizeFrame;
    CString m_strCourseTitle;
    // The window inside the frame that had the focus when it was left.
    HWND m_hWndFocusLeft = nullptr;
};
