/*
 * Pairs a question with one of its answers through two list boxes. Choosing a question refills the
 * answer list, and saving turns the two selected rows back into a question id and an answer value.
 * Rows carry indexes into m_questions and its answers as item data, so m_questions must not change
 * while the page is open.
 */
#include "text/PageFunctBtnMCLink.h"

#include "foundation/ShownName.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/PageFunctBtnMCLink.h"

CPageFunctBtnMCLink::CPageFunctBtnMCLink() : CFunctBtnPage(IDD_FUNCTBTN_MCLINK) {}

BOOL CPageFunctBtnMCLink::OnInitDialog()
{
    CFunctBtnPage::OnInitDialog();
    // One tab stop lines up the type names that follow the tab in each question row.
    int nTab = 130;
    m_questionList.SetTabStops(1, &nTab);
    m_answerList.SetTabStops(1, &nTab);
    m_questionList.SetHorizontalExtent(600);
    m_answerList.SetHorizontalExtent(600);

    int nMatch = -1;
    for (size_t i = 0; i < m_questions.size(); ++i) {
        const ActionQuestion& question = m_questions[i];
        // A question without an id could not be stored as a target. Skipping it makes row numbers
        // and indexes differ: if question 0 has no id, question 1 may stand in row 0.
        if (question.strId.IsEmpty())
            continue;
        const int nRow = m_questionList.AddString(ShownName(question.strName) + "\t" + question.strTypeName);
        if (nRow < 0)
            continue;
        m_questionList.SetItemData(nRow, static_cast<DWORD_PTR>(i));
        if (nMatch < 0 && question.strId == m_strQuestion)
            nMatch = nRow;
    }
    // The stored question is selected with its stored answer. If it is no longer among the
    // questions, the first row is taken with its first answer; with no questions at all the answer
    // list is emptied.
    if (nMatch >= 0) {
        m_questionList.SetCurSel(nMatch);
        FillAnswers(m_strAnswer);
    } else if (m_questionList.GetCount() == 0) {
        m_answerList.ResetContent();
    } else {
        m_questionList.SetCurSel(0);
        FillAnswers(CString());
    }
    return TRUE;
}

void CPageFunctBtnMCLink::FillAnswers(const CString& strWanted)
{
    m_answerList.ResetContent();
    const int nRow = m_questionList.GetCurSel();
    if (nRow < 0) {
        MessageBeep(MB_ICONHAND);
        return;
    }
    const size_t nQuestion = static_cast<size_t>(m_questionList.GetItemData(nRow));
    // Guards the lookup below against item data that is no valid index.
    if (nQuestion >= m_questions.size())
        return;
    const ActionQuestion& question = m_questions[nQuestion];
    // Row 0 stays selected when strWanted is empty or matches no answer.
    int nSelect = 0;
    for (size_t i = 0; i < question.answers.size(); ++i) {
        const int nAnswerRow = m_answerList.AddString(ShownName(question.answers[i].strDisplay));
        if (nAnswerRow < 0)
            continue;
        m_answerList.SetItemData(nAnswerRow, static_cast<DWORD_PTR>(i));
        if (question.answers[i].strValue == strWanted && !strWanted.IsEmpty())
            nSelect = nAnswerRow;
    }
    if (m_answerList.GetCount() > 0)
        m_answerList.SetCurSel(nSelect);
}

BOOL CPageFunctBtnMCLink::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_FUNCTBTN_MCLINK_QUESTIONS && HIWORD(wParam) == LBN_SELCHANGE) {
        // A newly chosen question starts at its first answer, as the old answer belonged to
        // another question.
        FillAnswers(CString());
        return TRUE;
    }
    // "Add" and "Delete" have nothing to do here.
    if ((LOWORD(wParam) == IDC_FUNCTBTN_MCLINK_ADD || LOWORD(wParam) == IDC_FUNCTBTN_MCLINK_DELETE)
        && HIWORD(wParam) == BN_CLICKED)
        return TRUE;
    return CFunctBtnPage::OnCommand(wParam, lParam);
}

void CPageFunctBtnMCLink::DoDataExchange(CDataExchange* pDX)
{
    CFunctBtnPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FUNCTBTN_MCLINK_QUESTIONS, m_questionList);
    DDX_Control(pDX, IDC_FUNCTBTN_MCLINK_ANSWERS, m_answerList);
    // Loading only binds the controls; OnInitDialog fills them afterwards.
    if (!pDX->m_bSaveAndValidate)
        return;
    const int nRow = m_questionList.GetCurSel();
    const int nAnswerRow = m_answerList.GetCurSel();
    // Both strings are cleared first, so the result is a complete pair or nothing. A question
    // without a selected answer therefore saves as no link.
    m_strQuestion.Empty();
    m_strAnswer.Empty();
    if (nRow < 0 || nAnswerRow < 0)
        return;
    const size_t nQuestion = static_cast<size_t>(m_questionList.GetItemData(nRow));
    const size_t nAnswer = static_cast<size_t>(m_answerList.GetItemData(nAnswerRow));
    if (nQuestion >= m_questions.size() || nAnswer >= m_questions[nQuestion].answers.size())
        return;
    m_strQuestion = m_questions[nQuestion].strId;
    m_strAnswer = m_questions[nQuestion].answers[nAnswer].strValue;
}
