/*
 * Exchanges one question text and one answer text between two fields and two strings, which the
 * caller sets before the dialog runs and reads after it; empty texts are accepted.
 */
#include "questions/PairEditDlg.h"

#include "platform/ui/DataExchange.h"
#include "resources/ids/PairEditDlg.h"

CPairEditDlg::CPairEditDlg(CWnd* pParent) : CAppDialog(IDD_PAIR_EDIT, pParent) {}

void CPairEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PAIR_QUESTION, m_strQuestion);
    DDX_Text(pDX, IDC_PAIR_ANSWER, m_strAnswer);
}
