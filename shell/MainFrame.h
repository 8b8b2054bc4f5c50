// CMainFrame: the main window of the course: its status bar with the mouse
// position pane, the splash at creation, the course title in the caption
// and the window size the course asks for.
#pragma once

#include "platform/ui/FrameWnd.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

// The status bar pane that shows the mouse position over the page.
constexpr UINT ID_INDICATOR_POSITION = 59394;

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)

public:
    CMainFrame();
    ~CMainFrame() override;

    // The course's page size; fixed: the user cannot resize the window.
    void SetFixedSize(int cx, int cy, BOOL bFixed);
    BOOL IsSizeFixed() const { return m_bFixedSize; }
    CSize GetFixedSize() const { return m_sizeFixed; }
    // The course title: the caption reads document title, " - ", title.
    void SetCourseTitle(const CString& strTitle);
    // Shows the text in the pane with that id, when the status bar has one.
    BOOL SetPaneTextById(UINT nPaneId, const CString& strText);
    CString GetPaneTextById(UINT nPaneId) const;

    CStatusBar m_wndStatusBar;
    // The main bar (open, save, the tools and the page buttons).
    CToolBar m_wndToolBar;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;

private:
    BOOL m_bFixedSize = FALSE;
    CSize m_sizeFixed;
};
