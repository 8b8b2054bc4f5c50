/*
 * Ends an in-place edit in two separate steps. The key handler only sets the cancel flag and moves
 * the focus to the editor's parent; the result goes out in a call of its own, to which the caller
 * passes that flag back.
 */
#include "questions/CellEditEnd.h"

#include "platform/ui/CommonControls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Wnd.h"

BOOL CCellEditEnd::OnEndKey(CWnd* pEditor, UINT nChar, BOOL& bEsc)
{
    if (nChar != VK_ESCAPE && nChar != VK_RETURN)
        return FALSE;
    if (nChar == VK_ESCAPE)
        bEsc = TRUE;
    if (CWnd* pList = pEditor->GetParent())
        pList->SetFocus();
    return TRUE;
}

void CCellEditEnd::Notify(CWnd* pEditor, int nItem, int nSubItem, BOOL bEsc, const CString& strText)
{
    CWnd* pList = pEditor->GetParent();
    if (pList == nullptr)
        return;
    NMLVDISPINFO info{};
    info.hdr.hwndFrom = pList->GetSafeHwnd();
    info.hdr.idFrom = static_cast<UINT_PTR>(pEditor->GetDlgCtrlID());
    info.hdr.code = LVN_ENDLABELEDIT;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = nItem;
    info.item.iSubItem = nSubItem;
    // A null text means the edit was cancelled, which differs from an empty string, a cell left
    // empty.
    info.item.pszText = bEsc ? nullptr : const_cast<LPSTR>(strText.GetString());
    info.item.cchTextMax = strText.GetLength();
    CWnd* pTarget = pList->GetParent() != nullptr ? pList->GetParent() : pList;
    // SendMessage returns only after the message is handled, so info and the text buffer outlive
    // their use.
    pTarget->SendMessage(WM_NOTIFY, static_cast<WPARAM>(pList->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info));
}
