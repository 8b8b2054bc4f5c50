#include "questions/MatchQuestionDlg.h"

#include "foundation/ui/AppMessageBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Messages.h"
#include "questions/PageQuestReport.h"
#include "questions/PageQuestScoring.h"
#include "questions/PageQuestWindow.h"
#include "questions/PairEditDlg.h"
#include "questions/QuestionEditorRun.h"
#include "questions/QuestionEditorTabs.h"
#include "resources/ids/MatchQuestionDlg.h"
#include "resources/ids/PageQuestReport.h"
#include "resources/ids/PageQuestScoring.h"
#include "resources/ids/PageQuestWindow.h"
#include "store/model/PageHost.h"

namespace {
constexpr int kModifiedCommand = 1029;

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

CMatchQuestionDlg::CMatchQuestionDlg(CWnd* pParent) : CAppDialog(IDD_MATCH_QUESTION_DLG, pParent) {}

CMatchQuestionDlg::~CMatchQuestionDlg() = default;

int CMatchQuestionDlg::Edit(CPageHost* pHost, CMatchQuestionData& data, BOOL& bDelete)
{
    CMatchQuestionDlg dlg(pHost != nullptr ? pHost->GetViewWindow() : nullptr);
    dlg.m_Data = data;
    dlg.m_pView = pHost;
    return CQuestionEditorRun::Run(dlg, data, bDelete);
}

void CMatchQuestionDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MATCHDLG_LIST, m_List);
    DDX_Control(pDX, IDC_MATCHDLG_TABS, m_Tabs);
}

void CMatchQuestionDlg::EnableButton(int nId, BOOL bEnable)
{
    if (CWnd* p = GetDlgItem(nId))
        p->EnableWindow(bEnable);
}

int CMatchQuestionDlg::GetSelectedRow() const
{
    return m_List.GetNextItem(-1, LVNI_SELECTED);
}

void CMatchQuestionDlg::WritePointsColumn(int nRow)
{
    if (nRow < 0 || nRow >= m_List.GetItemCount() || nRow >= MATCH_MAX_PAIRS)
        return;
    CString strPoints;
    strPoints.Format("%d", m_Data.m_Answers[nRow].m_nPoints);
    m_List.SetItemText(nRow, 2, strPoints);
}

void CMatchQuestionDlg::InsertPairRow(int nPair)
{
    const int nRow = m_List.InsertItem(nPair, m_Data.m_Questions[nPair].GetText());
    if (nRow < 0)
        return;
    m_List.SetItemText(nRow, 1, m_Data.m_Answers[nPair].GetText());
    WritePointsColumn(nRow);
}

BOOL CMatchQuestionDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    CRect rcList;
    m_List.GetClientRect(&rcList);
    const int cxColumn = rcList.Width() * 5 / 12;
    m_List.InsertColumn(0, "Question", LVCFMT_LEFT, cxColumn);
    m_List.InsertColumn(1, "Answer", LVCFMT_LEFT, cxColumn);
    m_List.InsertColumn(2, "Points", LVCFMT_LEFT, cxColumn);
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    if (m_Data.m_nCount > m_nMaxPairs)
        m_Data.m_nCount = m_nMaxPairs;
    EnableButton(IDC_MATCHDLG_EDIT, m_Data.m_nCount > 0);
    EnableButton(IDC_MATCHDLG_DELETE_ITEM, m_Data.m_nCount > 0);
    EnableButton(IDC_MATCHDLG_ADD, m_Data.m_nCount < m_nMaxPairs);
    for (int i = 0; i < m_Data.m_nCount; ++i)
        InsertPairRow(i);
    if (m_Data.m_nCount > 0)
        m_List.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_nCurrent = 0;

    m_pScoring = std::make_unique<CPageQuestScoring>();
    m_pScoring->m_pDocument = m_pView;
    m_pScoring->m_nNotifyCommand = kModifiedCommand;
    m_pScoring->m_pNotifyWnd = this;
    m_pScoring->m_bTypedAnswers = 1;
    m_pScoring->m_nStyle = 4;
    m_pScoring->m_bShowRetrySettings = 0;
    m_pScoring->m_nRetryFormula = m_Data.m_Header.m_nRetryFormula;
    m_pScoring->m_nRetries = m_Data.m_Header.m_nRetries;
    m_pScoring->m_bRandomize = m_Data.m_bShuffleQuestions;
    m_pScoring->m_nEdition = m_Data.m_Header.m_nEdition;
    m_pScoring->m_Answer = m_Data.m_Answers[0];
    CQuestionEditorTabs::AddPage(m_Tabs, *m_pScoring, IDD_PAGE_QUEST_SCORING, "&Scoring");

    m_pReport = std::make_unique<CPageQuestReport>();
    m_pReport->m_pDocument = m_pView;
    CQuestionEditorTabs::AddPage(m_Tabs, *m_pReport, IDD_PAGE_QUEST_REPORT, "&Report");
    m_pReport->m_strName = m_Data.m_Header.m_strName;
    m_pReport->UpdateData(FALSE);

    m_pWindow = std::make_unique<CPageQuestWindow>();
    m_pWindow->m_pDocument = m_pView;
    m_pWindow->m_bPasswordAllowed = 0;
    m_pWindow->m_bHideAllowed = 0;
    m_pWindow->TakeFromHeader(m_Data.m_Header);
    CQuestionEditorTabs::AddPage(m_Tabs, *m_pWindow, IDD_PAGE_QUEST_WINDOW, "S&tyle");

    CQuestionEditorTabs::ShowFirstPage(m_Tabs);
    return TRUE;
}

void CMatchQuestionDlg::CommitCurrentPair()
{
    if (!m_pScoring)
        return;
    m_pScoring->UpdateData(TRUE);
    if (m_nCurrent >= 0 && m_nCurrent < m_Data.m_nCount)
        m_Data.m_Answers[m_nCurrent] = m_pScoring->m_Answer;
    m_Data.m_Header.m_nRetryFormula = m_pScoring->m_nRetryFormula;
    m_Data.m_Header.m_nRetries = m_pScoring->m_nRetries;
    m_pReport->UpdateData(TRUE);
    m_Data.m_Header.m_strName = m_pReport->m_strName;
    WritePointsColumn(m_nCurrent);
}

void CMatchQuestionDlg::OnListClick()
{
    CommitCurrentPair();
    const int nRow = GetSelectedRow();
    if (nRow < 0 || nRow >= m_Data.m_nCount)
        return;
    m_nCurrent = nRow;
    m_pScoring->m_Answer = m_Data.m_Answers[nRow];
    m_pScoring->m_nAnswerIndex = nRow;
    m_pScoring->UpdateData(FALSE);
    WritePointsColumn(nRow);
}

void CMatchQuestionDlg::OnAdd()
{
    if (m_Data.m_nCount >= m_nMaxPairs)
        return;
    CPairEditDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    CommitCurrentPair();
    int nNew = 0;
    if (m_List.GetItemCount() > 0) {
        const int nSelected = GetSelectedRow();
        nNew = nSelected >= 0 ? nSelected + 1 : m_Data.m_nCount;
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
    if (m_Data.m_nCount >= m_nMaxPairs)
        EnableButton(IDC_MATCHDLG_ADD, FALSE);
    if (nNew == 0)
        m_List.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_List.Invalidate(TRUE);
}

void CMatchQuestionDlg::OnEditPair()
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
    if (nRow == m_nCurrent)
        m_pScoring->m_Answer.SetText(dlg.m_strAnswer);
    m_List.SetItemText(nRow, 0, dlg.m_strQuestion);
    m_List.SetItemText(nRow, 1, dlg.m_strAnswer);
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
        CommitCurrentPair();
    m_List.SetRedraw(FALSE);
    m_List.DeleteItem(nRow);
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
    if (m_Data.m_nCount < m_nMaxPairs)
        EnableButton(IDC_MATCHDLG_ADD, TRUE);
    m_nCurrent = 0;
    if (m_Data.m_nCount > 0) {
        m_List.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_pScoring->m_Answer = m_Data.m_Answers[0];
        m_pScoring->m_nAnswerIndex = 0;
        m_pScoring->UpdateData(FALSE);
    }
    m_List.SetRedraw(TRUE);
}

void CMatchQuestionDlg::OnDeleteQuestion()
{
    if (AppMessageBox("Confirm Question Deletion.", MB_OKCANCEL | MB_ICONQUESTION, "MatchQuestionDelete") != IDOK)
        return;
    m_bDeleteQuestion = 1;
    EndDialog(IDCANCEL);
}

BOOL CMatchQuestionDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_MATCHDLG_ADD:
            OnAdd();
            return TRUE;
        case IDC_MATCHDLG_EDIT:
            OnEditPair();
            return TRUE;
        case IDC_MATCHDLG_DELETE_ITEM:
            OnDeleteItem();
            return TRUE;
        case IDC_MATCHDLG_DELETE_QUESTION:
            OnDeleteQuestion();
            return TRUE;
        default:
            break;
        }
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

BOOL CMatchQuestionDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader != nullptr && pHeader->idFrom == IDC_MATCHDLG_LIST) {
        if (pHeader->code == NM_CLICK) {
            OnListClick();
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
        if (pHeader->code == LVN_ITEMCHANGED) {
            if (m_Data.m_nCount < m_nMaxPairs)
                EnableButton(IDC_MATCHDLG_ADD, TRUE);
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
    }
    return CAppDialog::OnNotify(wParam, lParam, pResult);
}

void CMatchQuestionDlg::OnOK()
{
    m_pScoring->UpdateData(TRUE);
    m_pReport->UpdateData(TRUE);
    m_pWindow->UpdateData(TRUE);
    CommitCurrentPair();
    m_pWindow->GiveToHeader(m_Data.m_Header);
    m_Data.m_Header.m_nRetryFormula = m_pScoring->m_nRetryFormula;
    m_Data.m_Header.m_nRetries = m_pScoring->m_nRetries;
    m_Data.m_bShuffleQuestions = m_pScoring->m_bRandomize;
    m_Data.m_Header.m_strName = m_pReport->m_strName;
    EndDialog(IDOK);
}
