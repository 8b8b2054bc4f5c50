/*
 * Edits a matching question on a copy of its data. List row i stands for pair i, so an insertion
 * or deletion changes the list and the three parallel arrays together. m_nCurrent is the pair
 * whose values the tab pages hold; those values are committed before pairs move, or they would
 * land on another pair. OnOK gathers the pages into the copy before the dialog closes.
 */
#include "questions/MatchQuestionDlg.h"

#include "foundation/ShownName.h"
#include "platform/core/Modal.h"
#include "platform/ui/Messages.h"
#include "questions/PageQuestScoring.h"
#include "questions/PageQuestWindow.h"
#include "questions/PairEditDlg.h"
#include "questions/QuestionEditorRun.h"
#include "questions/QuestionEditorTabs.h"
#include "resources/ids/MatchQuestionDlg.h"
#include "resources/ids/PageQuestScoring.h"
#include "resources/ids/PageQuestWindow.h"
#include "store/model/PageHost.h"

namespace {

// nMaxAnswers equals the size of the pair arrays, so the checks against it also keep indexes
// inside them. nPointsColumn must match the "Points" column that OnInitDialog inserts as number 2.
constexpr AnswerListForm kMatchListForm = {
    .nListId = IDC_MATCHDLG_LIST,
    .nTabsId = IDC_MATCHDLG_TABS,
    .nAddId = IDC_MATCHDLG_ADD,
    .nEditId = IDC_MATCHDLG_EDIT,
    .nDeleteId = IDC_MATCHDLG_DELETE_ITEM,
    .nDeleteQuestionId = IDC_MATCHDLG_DELETE_QUESTION,
    .nMaxAnswers = MATCH_MAX_PAIRS,
    .nPointsColumn = 2,
    .bEditTexts = FALSE,
    .pszDeleteQuestionText = "Confirm Question Deletion.",
    .nDeleteQuestionIcon = MB_ICONQUESTION,
    .pszDeleteQuestionKey = "MatchQuestionDelete",
};

// A pair made in the editor: its own identity, correct, one point.
CQuestionAnswer NewPairEntry(const CString& strText)
{
    CQuestionAnswer entry;
    entry.SetText(strText);
    entry.m_nType = ANSWER_CORRECT;
    entry.m_nPoints = 1;
    return entry;
}
} // namespace

CMatchQuestionDlg::CMatchQuestionDlg(CWnd* pParent)
    : CAnswerListEditor(IDD_MATCH_QUESTION_DLG, pParent, kMatchListForm)
{
}

CMatchQuestionDlg::~CMatchQuestionDlg() = default;

// The dialog works on its own copy; Run gets both that and the caller's data. Without a host there
// is no parent window.
int CMatchQuestionDlg::Edit(CPageHost* pHost, CMatchQuestionData& data, BOOL& bDelete)
{
    CMatchQuestionDlg dlg(pHost != nullptr ? pHost->GetViewWindow() : nullptr);
    dlg.m_Data = data;
    dlg.m_pView = pHost;
    return CQuestionEditorRun::Run(dlg, data, bDelete);
}

void CMatchQuestionDlg::EnableButton(int nId, BOOL bEnable)
{
    if (CWnd* p = GetDlgItem(nId))
        p->EnableWindow(bEnable);
}

void CMatchQuestionDlg::InsertPairRow(int nPair)
{
    // The row number comes back from the list, negative on failure, and then no further columns
    // are written.
    const int nRow = m_List.InsertItem(nPair, ShownName(m_Data.m_Questions[nPair].GetText()));
    if (nRow < 0)
        return;
    m_List.SetItemText(nRow, 1, ShownName(m_Data.m_Answers[nPair].GetText()));
    WriteRowColumns(nRow);
}

BOOL CMatchQuestionDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    CRect rcList;
    m_List.GetClientRect(&rcList);
    // Three columns of 5/12 each are wider than the list: a client width of 240 gives 100 per
    // column and 300 in all, so the list scrolls sideways.
    const int cxColumn = rcList.Width() * 5 / 12;
    m_List.InsertColumn(0, "Question", LVCFMT_LEFT, cxColumn);
    m_List.InsertColumn(1, "Answer", LVCFMT_LEFT, cxColumn);
    m_List.InsertColumn(2, "Points", LVCFMT_LEFT, cxColumn);
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // Must come before the rows are filled, since InsertPairRow indexes the arrays with the pair
    // number.
    if (m_Data.m_nCount > m_Form.nMaxAnswers)
        m_Data.m_nCount = m_Form.nMaxAnswers;
    EnableButton(IDC_MATCHDLG_EDIT, m_Data.m_nCount > 0);
    EnableButton(IDC_MATCHDLG_DELETE_ITEM, m_Data.m_nCount > 0);
    EnableButton(IDC_MATCHDLG_ADD, m_Data.m_nCount < m_Form.nMaxAnswers);
    for (int i = 0; i < m_Data.m_nCount; ++i)
        InsertPairRow(i);
    if (m_Data.m_nCount > 0)
        m_List.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_nCurrent = 0;

    CPageQuestScoring& scoring = NewScoringPage(0);
    scoring.m_bTypedAnswers = 1;
    scoring.m_nStyle = 4;
    scoring.m_bShowRetrySettings = 0;
    // The scoring page's randomize option carries the shuffle flag here; OnOK takes it back from
    // there.
    scoring.m_bRandomize = m_Data.m_bShuffleQuestions;
    CQuestionEditorTabs::AddPage(m_Tabs, scoring, IDD_PAGE_QUEST_SCORING, "&Scoring");
    AddReportPage(FALSE);
    CPageQuestWindow& window = NewWindowPage();
    window.m_bPasswordAllowed = 0;
    window.m_bHideAllowed = 0;
    CQuestionEditorTabs::AddPage(m_Tabs, window, IDD_PAGE_QUEST_WINDOW, "S&tyle");

    CQuestionEditorTabs::ShowFirstPage(m_Tabs);
    return TRUE;
}

void CMatchQuestionDlg::OnAdd()
{
    if (m_Data.m_nCount >= m_Form.nMaxAnswers)
        return;
    CPairEditDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    // Only after OK in the pair dialog, so a cancelled add changes nothing, and before the shift,
    // while m_nCurrent still names the right slot.
    CommitCurrentAnswer();
    int nNew = 0;
    if (m_List.GetItemCount() > 0) {
        const int nSelected = GetSelectedRow();
        // After the selected row, or at the end when none is selected.
        nNew = nSelected >= 0 ? nSelected + 1 : m_Data.m_nCount;
        // Runs from the end down so that no pair is overwritten before it is copied. With 4 pairs
        // and row 1 selected, nNew is 2: pair 3 goes to 4, then 2 to 3. The check at the top keeps
        // index m_nCount inside the arrays.
        for (int i = m_Data.m_nCount; i > nNew; --i) {
            m_Data.m_Questions[i] = m_Data.m_Questions[i - 1];
            m_Data.m_Answers[i] = m_Data.m_Answers[i - 1];
            m_Data.m_bCorrect[i] = m_Data.m_bCorrect[i - 1];
        }
        // The pages now stand for the pair at its new place.
        if (m_nCurrent >= nNew)
            ++m_nCurrent;
    } else {
        EnableButton(IDC_MATCHDLG_EDIT, TRUE);
        EnableButton(IDC_MATCHDLG_DELETE_ITEM, TRUE);
    }
    ++m_Data.m_nCount;
    // A fresh pair, so that no two answers share an identity.
    m_Data.m_Questions[nNew] = NewPairEntry(dlg.m_strQuestion);
    m_Data.m_Answers[nNew] = NewPairEntry(dlg.m_strAnswer);
    m_Data.m_bCorrect[nNew] = 0;
    InsertPairRow(nNew);
    if (m_Data.m_nCount >= m_Form.nMaxAnswers)
        EnableButton(IDC_MATCHDLG_ADD, FALSE);
    // nNew is 0 only for the first pair of an empty list, which has no selected row yet.
    if (nNew == 0)
        m_List.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_List.Invalidate(TRUE);
}

void CMatchQuestionDlg::OnEdit()
{
    const int nRow = GetSelectedRow();
    if (nRow < 0 || nRow >= m_Data.m_nCount)
        return;
    CPairEditDlg dlg(this);
    dlg.m_strQuestion = m_Data.m_Questions[nRow].GetText();
    dlg.m_strAnswer = m_Data.m_Answers[nRow].GetText();
    if (dlg.DoModal() != IDOK)
        return;
    m_Data.m_Questions[nRow].SetText(dlg.m_strQuestion);
    m_Data.m_Answers[nRow].SetText(dlg.m_strAnswer);
    // The scoring page has an answer entry of its own for the current pair, so its text must
    // follow.
    if (nRow == m_nCurrent)
        m_pScoring->m_Answer.SetText(dlg.m_strAnswer);
    m_List.SetItemText(nRow, 0, ShownName(dlg.m_strQuestion));
    m_List.SetItemText(nRow, 1, ShownName(dlg.m_strAnswer));
}

void CMatchQuestionDlg::OnDeleteItem()
{
    const int nRow = GetSelectedRow();
    if (nRow < 0 || nRow >= m_Data.m_nCount)
        return;
    if (AfxMessageBox("Do you really want to delete the selected item?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The pages' values belong to the current pair: keep them before the
    // pairs move, unless that pair is the one going.
    if (m_nCurrent != nRow)
        CommitCurrentAnswer();
    m_List.SetRedraw(FALSE);
    m_List.DeleteItem(nRow);
    // Closes the gap from the deleted row on: with 4 pairs and row 1 deleted, 2 goes to 1 and 3 to
    // 2, and slot 3 is then reset below.
    for (int i = nRow; i < m_Data.m_nCount - 1; ++i) {
        m_Data.m_Questions[i] = m_Data.m_Questions[i + 1];
        m_Data.m_Answers[i] = m_Data.m_Answers[i + 1];
        m_Data.m_bCorrect[i] = m_Data.m_bCorrect[i + 1];
    }
    const int nLast = m_Data.m_nCount - 1;
    m_Data.m_Questions[nLast].SetText("?");
    m_Data.m_Answers[nLast].SetText("?");
    m_Data.m_bCorrect[nLast] = 0;
    --m_Data.m_nCount;
    if (m_Data.m_nCount == 0) {
        EnableButton(IDC_MATCHDLG_EDIT, FALSE);
        EnableButton(IDC_MATCHDLG_DELETE_ITEM, FALSE);
    }
    if (m_Data.m_nCount < m_Form.nMaxAnswers)
        EnableButton(IDC_MATCHDLG_ADD, TRUE);
    // The old index may now name another pair or none, so the pages go back to pair 0.
    m_nCurrent = 0;
    if (m_Data.m_nCount > 0) {
        m_List.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ShowAnswerOnPages(0);
    }
    m_List.SetRedraw(TRUE);
}

BOOL CMatchQuestionDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader != nullptr && pHeader->idFrom == IDC_MATCHDLG_LIST && pHeader->code == LVN_ITEMCHANGED) {
        if (m_Data.m_nCount < m_Form.nMaxAnswers)
            EnableButton(IDC_MATCHDLG_ADD, TRUE);
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CAnswerListEditor::OnNotify(wParam, lParam, pResult);
}

void CMatchQuestionDlg::OnOK()
{
    // The order matters: the pages are read before their values go to the current pair, the header
    // and the shuffle flag.
    ReadPages();
    CommitCurrentAnswer();
    GivePagesToHeader();
    m_Data.m_bShuffleQuestions = m_pScoring->m_bRandomize;
    EndDialog(IDOK);
}
