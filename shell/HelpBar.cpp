/*
 * Opens the help file: the constructor maps the button's command to OnHelpCommand, which calls
 * OnHelp and drops its result.
 */
#include "shell/HelpBar.h"

#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/HelpBar.h"

CHelpBar::CHelpBar()
{
    MapCommand(IDC_HELPBAR_HELP, &CHelpBar::OnHelpCommand);
}

CHelpBar::~CHelpBar() = default;

BOOL CHelpBar::OnHelp()
{
    CWinApp* pApp = AfxGetApp();
    // Without a help path there is nothing to open.
    if (!pApp || !pApp->m_pszHelpFilePath || !*pApp->m_pszHelpFilePath)
        return FALSE;
    CWnd* pMain = AfxGetMainWnd();
    return ::WinHelp(pMain ? pMain->GetSafeHwnd() : nullptr, pApp->m_pszHelpFilePath, HELP_FINDER, 0);
}

void CHelpBar::OnHelpCommand()
{
    OnHelp();
}
