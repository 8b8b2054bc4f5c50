/*
 * Puts up one main window with a status bar and answers the About command with a modal dialog. The
 * constructor binds the command, InitInstance builds and shows the frame, and the frame's OnCreate
 * adds the status bar.
 */
#include "app/PlaceholderApp.h"

#include "platform/ui/CommandIds.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/StatusBar.h"
#include "resources/ids/AboutDlg.h"
#include "resources/ids/MainFrame.h"

namespace {

class CPlaceholderFrame : public CFrameWnd {
public:
    CStatusBar m_wndStatusBar;

protected:
    int OnCreate(LPCREATESTRUCT lpcs) override
    {
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        static const UINT indicators[] = {ID_SEPARATOR};
        // A status bar that can't be created is simply left out: OnCreate still returns 0, so the
        // window opens without it.
        if (m_wndStatusBar.Create(this))
            m_wndStatusBar.SetIndicators(indicators, 1);
        return 0;
    }
};

} // namespace

CPlaceholderApp::CPlaceholderApp() : CWinApp("Brevalincoursia")
{
    MapCommand(ID_APP_ABOUT, &CPlaceholderApp::OnAppAbout);
}

BOOL CPlaceholderApp::InitInstance()
{
    SetRegistryKey("Veldran");
    LoadStdProfileSettings(4);
    auto* frame = new CPlaceholderFrame;
    if (!frame->Create(nullptr, "Brevalincoursia", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, nullptr,
                       MAKEINTRESOURCE(IDR_MENTORATYPE))) {
        delete frame;
        return FALSE;
    }
    frame->LoadAccelTable(IDR_MENTORATYPE);
    // Set only once Create has succeeded; OnAppAbout passes it to the dialog.
    m_pMainWnd = frame;
    frame->ShowWindow(m_nCmdShow);
    frame->UpdateWindow();
    return TRUE;
}

void CPlaceholderApp::OnAppAbout()
{
    CDialog about(IDD_ABOUTBOX, m_pMainWnd);
    about.DoModal();
}
