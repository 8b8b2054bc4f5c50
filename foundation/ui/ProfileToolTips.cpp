/*
 * Connects a window's child controls to tool tips whose texts are looked up when a tip is about to
 * show. AddProfileToolTips registers the children with callback texts, and SupplyProfileToolTip
 * answers the resulting requests from the profile, running the editor when a text is missing. The
 * caller owns the editing flag and must pass the same one each time.
 */
#include "foundation/ui/ProfileToolTips.h"

#include "foundation/ProfileTexts.h"
#include "foundation/ui/EditToolTipDlg.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/Wnd.h"

std::vector<HWND> AddProfileToolTips(CToolTipCtrl& toolTip, CWnd* pOwner, BOOL bStatics)
{
    std::vector<HWND> added;
    if (!pOwner || !toolTip.GetSafeHwnd())
        return added;
    for (CWnd* pChild = pOwner->GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT)) {
        if (pChild->GetSafeHwnd() == toolTip.GetSafeHwnd())
            continue; // the tip window is a child here, not a tool
        char szClass[80] = {};
        pChild->GetClassName(szClass, 79);
        CString strClass(szClass);
        // Window class names ignore case, so the comparison is made in upper case.
        strClass.MakeUpper();
        if (!bStatics && strClass == "STATIC")
            continue;
        if (toolTip.AddTool(pChild, LPSTR_TEXTCALLBACK))
            added.push_back(pChild->GetSafeHwnd());
    }
    return added;
}

BOOL IsToolTipRelayMessage(UINT message)
{
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL SupplyProfileToolTip(TOOLTIPTEXT* pTTT, UINT nTemplateId, int& nEditingTip, CEditToolTipDlg& editor)
{
    // The modal editor keeps dispatching messages, so another tip request can arrive while it is
    // open; the flag stops a second editor from starting.
    if (!pTTT || nEditingTip == 1)
        return FALSE;
    // Only with this flag is idFrom a window handle.
    if (!(pTTT->uFlags & TTF_IDISHWND))
        return FALSE;
    CWnd* pControl = CWnd::FromHandle(reinterpret_cast<HWND>(pTTT->hdr.idFrom));
    if (!pControl)
        return FALSE;
    const UINT nNumber = MakeToolTipNumber(nTemplateId, static_cast<UINT>(pControl->GetDlgCtrlID()));
    // The number does not change, so the loop ends only through a return. After OK the profile is
    // read again, and the editor reopens if the text is still empty.
    while (nNumber != 0) {
        CString strText = GetProfileText(PROFILE_SECTION_TOOLTIPS, nNumber);
        if (!strText.IsEmpty()) {
            CopyProfileText(FormatToolTipDisplay(nNumber, strText), pTTT->szText, sizeof(pTTT->szText));
            pTTT->lpszText = pTTT->szText;
            // Makes the tip control keep this text instead of asking for it again.
            pTTT->uFlags |= TTF_DI_SETITEM;
            return TRUE;
        }
        CString strControlText;
        pControl->GetWindowText(strControlText);
        if (strControlText.GetLength() > 80)
            strControlText = strControlText.Left(80);
        nEditingTip = 1;
        editor.m_nNumber = nNumber;
        editor.SetSection(PROFILE_SECTION_TOOLTIPS);
        editor.SetCurrentText(strControlText);
        const INT_PTR nAnswer = editor.DoModal();
        nEditingTip = 0;
        if (nAnswer != IDOK)
            return FALSE;
    }
    return FALSE;
}
