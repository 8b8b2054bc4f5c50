/*
 * Offers fixed choices over one list cell and reports the result once. An ending key, a closed
 * drop-down or a click elsewhere takes the focus away, and OnKillFocus then reports and posts the
 * close. The object deletes itself with its window, so it must be created with new.
 */
#include "questions/CellCombo.h"

#include "platform/ui/MessageLoop.h"
#include "platform/ui/Messages.h"
#include "questions/CellEditEnd.h"

CCellCombo::CCellCombo(int nItem, int nSubItem, std::vector<CString> choices, int nSelect)
    : m_nItem(nItem), m_nSubItem(nSubItem), m_Choices(std::move(choices)), m_nSelect(nSelect)
{
}

BOOL CCellCombo::CreateOver(DWORD dwStyle, const CRect& rect, CWnd* pList, UINT nID)
{
    if (!Create(dwStyle, rect, pList, nID))
        return FALSE;
    SetFont(pList->GetFont());
    for (const CString& strChoice : m_Choices)
        AddString(strChoice);
    SetCurSel(m_nSelect);
    SetFocus();
    return TRUE;
}

BOOL CCellCombo::PreTranslateMessage(MSG* pMsg)
{
    // Dispatched directly so that the keys reach OnChar instead of the dialog around the list.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
        ::TranslateMessage(pMsg);
        ::DispatchMessage(pMsg);
        return TRUE;
    }
    return CComboBox::PreTranslateMessage(pMsg);
}

void CCellCombo::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (CCellEditEnd::OnEndKey(this, nChar, m_bEsc))
        return;
    CComboBox::OnChar(nChar, nRepCnt, nFlags);
}

BOOL CCellCombo::OnReflectedCommand(UINT nCode)
{
    if (nCode == CBN_CLOSEUP) {
        // Handing the focus to the list triggers OnKillFocus, which reports the choice.
        if (CWnd* pList = GetParent())
            pList->SetFocus();
        return TRUE;
    }
    return FALSE;
}

void CCellCombo::Report()
{
    if (m_bReported)
        return;
    // Set before Notify, so a focus change during the call cannot report twice.
    m_bReported = TRUE;
    CString strText;
    const int nSel = GetCurSel();
    // With nothing selected the reported text stays empty.
    if (nSel >= 0)
        GetLBText(nSel, strText);
    CCellEditEnd::Notify(this, m_nItem, m_nSubItem, m_bEsc, strText);
}

void CCellCombo::OnKillFocus(CWnd* pNewWnd)
{
    CComboBox::OnKillFocus(pNewWnd);
    // The drop-down part of the combo takes the focus while it is open.
    if (pNewWnd != nullptr && pNewWnd->GetParent() == this)
        return;
    Report();
    // Posted rather than sent, so the window outlives the focus change being handled.
    PostMessage(WM_CLOSE);
}

void CCellCombo::PostNcDestroy()
{
    delete this;
}
