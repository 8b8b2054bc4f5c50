/*
 * Shows message boxes through CConfirmMessageBox with an owner and title held here between calls.
 * Until SetAppMessageBoxOwner runs, the owner is null and the built-in title applies.
 */
#include "foundation/AppMessageBox.h"

#include "foundation/ConfirmMessageBox.h"

namespace {
CWnd* g_pMessageBoxOwner = nullptr;
CString& MessageBoxTitle()
{
    static CString s_strTitle("Brevalincoursia");
    return s_strTitle;
}
} // namespace

void SetAppMessageBoxOwner(CWnd* pMainWnd, LPCTSTR lpszTitle)
{
    g_pMessageBoxOwner = pMainWnd;
    // A null title keeps the current one.
    if (lpszTitle)
        MessageBoxTitle() = lpszTitle;
}

UINT AppMessageBoxType(UINT nType)
{
    // MB_YESNO alone gains the exclamation icon; an icon chosen by the caller stays.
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
    CConfirmMessageBox box(g_pMessageBoxOwner, lpszName ? lpszName : "");
    box.m_strCaption = MessageBoxTitle();
    box.m_nType = AppMessageBoxType(nType);
    box.m_strText = lpszText ? lpszText : "";
    return static_cast<int>(box.DoModal());
}
