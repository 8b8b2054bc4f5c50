/*
 * Lists the questions of a test that are not answered yet, one row each with the page they stand
 * on. CountUnanswered and BuildRows leave out answered scores by the same test, so the count
 * equals the number of rows. m_pScores and m_pBooks must be set before the dialog opens, as
 * OnInitDialog builds the rows from them.
 */
#include "questions/QuestionsLeftDlg.h"

#include "foundation/ShownName.h"
#include "platform/core/StringArray.h"

#include <memory>
#include "resources/ids/ScoreDlg.h"
#include "store/model/NavObjArray.h"
#include "store/model/NavObjBase.h"
#include "store/model/ScoreList.h"

CQuestionsLeftDlg::CQuestionsLeftDlg(CWnd* pParent) : CAppDialog(IDD_QUESTIONS_LEFT, pParent) {}

void CQuestionsLeftDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_QUESTIONS_LEFT_LIST, m_List);
}

int CQuestionsLeftDlg::CountUnanswered() const
{
    if (m_pScores == nullptr)
        return 0;
    int n = 0;
    for (int i = 0; i < m_pScores->GetSize(); ++i)
        if (!(*m_pScores)[i].IsAnswered())
            ++n;
    return n;
}

// The caller owns the returned array, which is empty rather than null when there are no scores.
CStringArray* CQuestionsLeftDlg::BuildRows() const
{
    auto* pRows = new CStringArray;
    if (m_pScores == nullptr)
        return pRows;
    for (int i = 0; i < m_pScores->GetSize(); ++i) {
        const CQuestionScore& record = (*m_pScores)[i];
        if (record.IsAnswered())
            continue;
        // Stays empty when the book or the page is not found; the question is still listed.
        CString strPage;
        CNavObjBase* pBook = m_pBooks != nullptr ? m_pBooks->FindBookById(record.GetBookId()) : nullptr;
        if (pBook != nullptr) {
            const int nPage = pBook->FindPageOfScore(record);
            if (nPage >= 0)
                strPage = pBook->GetPageName(nPage);
        }
        CString strRow;
        // The backslash parts the two columns and must match the separator given to SetColumns and
        // AddRow.
        strRow.Format("%s\\%s", ShownName(record.GetReportName()).GetString(), ShownName(strPage).GetString());
        pRows->Add(strRow);
    }
    return pRows;
}

BOOL CQuestionsLeftDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_List.SetColumns("Question Name\\Question's Page Name", '\\');
    std::unique_ptr<CStringArray> pRows(BuildRows());
    for (int i = 0; i < pRows->GetSize(); ++i)
        m_List.AddRow(0, pRows->GetAt(i), '\\');
    m_List.AutoSizeColumns();
    return TRUE;
}
