/*
 * Shows the program's modal message box with an owner and caption kept in file-wide state.
 * SetAppMessageBoxOwner fills that state and each later AppMessageBox call reads it, falling back
 * to the application's main window and name.
 */
#include "foundation/ui/AppMessageBox.h"

#include "foundation/ui/ConfirmMessageBox.h"
#include "platform/ui/WinApp.h"

namespace {
CWnd* g_pMessageBoxOwner = nullptr;
bool g_bTitleSet = false;
CString& MessageBoxTitle()
{
    static CString s_strTitle("Brevalincoursia");
    return s_strTitle;
}
} // namespace

void SetAppMessageBoxOwner(CWnd* pMainWnd, LPCTSTR lpszTitle)
{
    g_pMessageBoxOwner = pMainWnd;
    // A null title leaves the caption as it was. An empty one counts as set, so the application
    // name no longer replaces it.
    if (lpszTitle) {
        MessageBoxTitle() = lpszTitle;
        g_bTitleSet = true;
    }
}

UINT AppMessageBoxType(UINT nType)
{
    // An icon already in the type wins. MB_YESNO alone gains the exclamation icon, while
    // MB_RETRYCANCEL passes unchanged.
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
        case MB_YESNO:
            nType |= MB_ICONEXCLAMATION;
            break;
        default:
            break;
        }
    }
    return nType;
}

int AppMessageBox(LPCTSTR lpszText, UINT nType, LPCTSTR lpszName)
{
    // Owner and caption come from the application object unless the
    // application named others.
    CWnd* pOwner = g_pMessageBoxOwner ? g_pMessageBoxOwner : AfxGetMainWnd();
    CString strTitle = MessageBoxTitle();
    if (!g_bTitleSet) {
        const char* pszAppName = AfxGetAppName();
        if (pszAppName && *pszAppName)
            strTitle = pszAppName;
    }
    CConfirmMessageBox box(pOwner, lpszName ? lpszName : "");
    box.m_strCaption = strTitle;
    box.m_nType = AppMessageBoxType(nType);
    box.m_strText = lpszText ? lpszText : "";
    return static_cast<int>(box.DoModal());
}
