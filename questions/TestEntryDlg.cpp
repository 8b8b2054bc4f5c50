/*
 * Copies m_Entry into the controls on opening and back on OK, so cancelling leaves the entry
 * unchanged. The rule that the number to ask may not exceed the total is applied when either field
 * loses the focus and again in OnOK. An excessive number to ask is put back to its earlier text,
 * while a lowered total pulls the number to ask down with it.
 */
#include "questions/TestEntryDlg.h"

#include "platform/core/Modal.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Messages.h"
#include "questions/TestEntryList.h"
#include "resources/ids/TestConfigDlg.h"

#include <cstdlib>

CTestEntryDlg::CTestEntryDlg(CWnd* pParent) : CAppDialog(IDD_TEST_ENTRY, pParent) {}

BOOL CTestEntryDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    CheckDlgButton(IDC_TESTENTRY_INCLUDE, m_Entry.GetInclude() ? 1 : 0);
    // The limit acts on typing, not on text set by the program, so ReadName cuts to the same
    // length again.
    for (int nId : {IDC_TESTENTRY_FILE, IDC_TESTENTRY_NAME})
        if (auto* pEdit = static_cast<CEdit*>(GetDlgItem(nId)))
            pEdit->LimitText(CTestBookEntry::kNameSize - 1);
    SetDlgItemText(IDC_TESTENTRY_FILE, m_Entry.GetBookFile());
    SetDlgItemText(IDC_TESTENTRY_NAME, m_Entry.GetBookName());
    CString strNumber;
    strNumber.Format("%d", m_Entry.GetQuestionTotal());
    SetDlgItemText(IDC_TESTENTRY_TOTAL, strNumber);
    strNumber.Format("%d", m_Entry.GetQuestionsToAsk());
    SetDlgItemText(IDC_TESTENTRY_TO_ASK, strNumber);
    if (auto* pOrder = static_cast<CComboBox*>(GetDlgItem(IDC_TESTENTRY_ORDER))) {
        for (const CString& strText : CTestEntryList::OrderTexts())
            pOrder->AddString(strText);
        const int nOrder = m_Entry.GetOrder();
        // The position in the combo is the order value itself. A value outside 0 to 2 selects the
        // first text.
        pOrder->SetCurSel(nOrder >= 0 && nOrder <= 2 ? nOrder : 0);
    }
    return TRUE;
}

int CTestEntryDlg::ReadNumber(int nId) const
{
    CString strText;
    GetDlgItemText(nId, strText);
    // Empty or non-numeric text counts as 0.
    return std::atoi(strText.GetString());
}

CString CTestEntryDlg::ReadName(int nId) const
{
    CString strText;
    GetDlgItemText(nId, strText);
    // Text after the first line break is dropped: "ab\r\ncd" gives "ab".
    const int nEnd = strText.FindOneOf("\r\n");
    if (nEnd >= 0)
        strText = strText.Left(nEnd);
    return strText.Left(CTestBookEntry::kNameSize - 1);
}

BOOL CTestEntryDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    if (nId == IDC_TESTENTRY_TO_ASK && nCode == EN_SETFOCUS) {
        // Keeps the text from before the edit so that a refused number can be undone.
        GetDlgItemText(IDC_TESTENTRY_TO_ASK, m_strToAskOnFocus);
    } else if (nId == IDC_TESTENTRY_TO_ASK && nCode == EN_KILLFOCUS) {
        if (ReadNumber(IDC_TESTENTRY_TO_ASK) > ReadNumber(IDC_TESTENTRY_TOTAL)) {
            AfxMessageBox("\"To be asked\" must be from 0 to \"Question total\"");
            SetDlgItemText(IDC_TESTENTRY_TO_ASK, m_strToAskOnFocus);
        }
    } else if (nId == IDC_TESTENTRY_TOTAL && nCode == EN_KILLFOCUS) {
        // If the total is lowered to 4 while 7 are to be asked, the 7 becomes 4 without a message.
        if (ReadNumber(IDC_TESTENTRY_TOTAL) < ReadNumber(IDC_TESTENTRY_TO_ASK)) {
            CString strTotal;
            GetDlgItemText(IDC_TESTENTRY_TOTAL, strTotal);
            SetDlgItemText(IDC_TESTENTRY_TO_ASK, strTotal);
        }
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

void CTestEntryDlg::OnOK()
{
    const int nTotal = ReadNumber(IDC_TESTENTRY_TOTAL);
    const int nToAsk = ReadNumber(IDC_TESTENTRY_TO_ASK);
    // Pressing Enter can reach OnOK without the field losing the focus, so the check is repeated.
    // The dialog stays open with the focus on the number to correct.
    if (nToAsk > nTotal) {
        GotoDlgCtrl(GetDlgItem(IDC_TESTENTRY_TO_ASK));
        return;
    }
    m_Entry.SetInclude(IsDlgButtonChecked(IDC_TESTENTRY_INCLUDE) ? 1 : 0);
    m_Entry.SetBookFile(ReadName(IDC_TESTENTRY_FILE));
    m_Entry.SetBookName(ReadName(IDC_TESTENTRY_NAME));
    m_Entry.SetQuestionTotal(nTotal);
    m_Entry.SetQuestionsToAsk(nToAsk);
    int nOrder = 0;
    if (auto* pOrder = static_cast<CComboBox*>(GetDlgItem(IDC_TESTENTRY_ORDER)))
        nOrder = pOrder->GetCurSel();
    // Without a selection GetCurSel gives -1, which is stored as order 0.
    m_Entry.SetOrder(nOrder >= 0 ? nOrder : 0);
    CAppDialog::OnOK();
}
