/*
 * Opens the application's help at a keyword, or at its general entry when the keyword is null or
 * empty.
 */
#include "foundation/ui/AppHelp.h"

#include "platform/ui/HelpEngine.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApp.h"

void ShowAppHelp(LPCTSTR pszKeyword)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return;
    if (pszKeyword && *pszKeyword)
        pApp->WinHelp(reinterpret_cast<DWORD_PTR>(pszKeyword), HELP_KEY);
    else
        pApp->WinHelp(0, HELP_FINDER);
}
