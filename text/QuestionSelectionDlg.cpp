/*
 * Lists the question slots of a page and turns the selected line back into the element id of its
 * holder. Each line carries its slot index as item data, which OnOK uses to look the holder up
 * again. m_pPage has to be set before the dialog opens, as OnInitDialog cancels it otherwise.
 */
#include "text/QuestionSelectionDlg.h"

#include "foundation/ShownName.h"
#include "platform/ui/WinApp.h"
#include "resources/ids/QuestionSelectionDlg.h"
#include "store/model/Page.h"
#include "store/model/PageElement.h"

CQuestionSelectionDlg::CQuestionSelectionDlg(CWnd* pParent) : CAppDialog(IDD_QUESTION_SELECTION, pParent)
{
    MapCommand(IDC_QUESTION_ADD, &CQuestionSelectionDlg::OnAdd);
    MapCommand(IDC_QUESTION_HELP, &CQuestionSelectionDlg::OnHelp);
}

CQuestionSelectionDlg::~CQuestionSelectionDlg() = default;

void CQuestionSelectionDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_QUESTION_LIST, m_list);
}

BOOL CQuestionSelectionDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    if (!m_pPage) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    int tab = 50;
    m_list.SetTabStops(1, &tab);
    m_list.SetHorizontalExtent(400);
    const int nQuestions = m_pPage->GetCount(PageSlotTable::Questions);
    for (int i = 0; i < nQuestions; ++i) {
        CPageElement* pHolder = m_pPage->GetSlot(PageSlotTable::Questions, i);
        if (!pHolder)
            continue;
        // The holder's kind is its record's name.
        CString line;
        line.Format("%s\t%s", ShownName(pHolder->GetRecord().GetName()).GetString(), ShownName(pHolder->GetElementId()).GetString());
        int at = m_list.AddString(line);
        // Line and slot numbers can differ because empty slots are skipped: with slots 0 and 2
        // filled, the line for slot 2 still carries 2.
        if (at >= 0)
            m_list.SetItemData(at, static_cast<DWORD_PTR>(i));
    }
    return TRUE;
}

void CQuestionSelectionDlg::OnOK()
{
    // Emptied first, so a dialog confirmed without a selection does not give back an earlier
    // choice.
    m_strChosenId.Empty();
    int line = m_list.GetSafeHwnd() ? m_list.GetCurSel() : -1;
    if (line >= 0 && m_pPage) {
        const int index = static_cast<int>(m_list.GetItemData(line));
        if (CPageElement* pHolder = m_pPage->GetSlot(PageSlotTable::Questions, index))
            m_strChosenId = pHolder->GetElementId();
    }
    CAppDialog::OnOK();
}

void CQuestionSelectionDlg::OnHelp()
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(0, HELP_FINDER);
}
