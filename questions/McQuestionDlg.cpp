#include "questions/McQuestionDlg.h"

#include "foundation/ZyntraceClient.h"
#include "foundation/ui/AppMessageBox.h"
#include "foundation/ui/WindowHelpers.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Messages.h"
#include "questions/AnswerFeedbackPages.h"
#include "questions/PageQuestFeedback.h"
#include "questions/PageQuestJump.h"
#include "questions/PageQuestReport.h"
#include "questions/PageQuestScoring.h"
#include "questions/PageQuestWindow.h"
#include "questions/QuestionEditorRun.h"
#include "questions/QuestionEditorTabs.h"
#include "resources/ids/McQuestionDlg.h"
#include "resources/ids/PageQuestFeedback.h"
#include "resources/ids/PageQuestJump.h"
#include "resources/ids/PageQuestReport.h"
#include "resources/ids/PageQuestScoring.h"
#include "resources/ids/PageQuestWindow.h"
#include "store/model/PageHost.h"

#include <cstdlib>

CMcQuestionDlg::CMcQuestionDlg(CWnd* pParent) : CAppDialog(IDD_MC_QUESTION_DLG, pParent) {}

CMcQuestionDlg::~CMcQuestionDlg() = default;

int CMcQuestionDlg::Edit(CPageHost* pHost, CMcQuestionData& data, int nAnswer, BOOL& bDelete)
{
    CMcQuestionDlg dlg(pHost != nullptr ? pHost->GetViewWindow() : nullptr);
    dlg.m_Data = data;
    dlg.m_nPreselected = nAnswer >= 0 && nAnswer < data.m_nAnswerCount ? nAnswer : 0;
    dlg.m_pDocument = pHost;
    dlg.m_pView = pHost;
    return CQuestionEditorRun::Run(dlg, data, bDelete);
}

void CMcQuestionDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MCDLG_COLUMNS, m_Columns);
    DDX_Control(pDX, IDC_MCDLG_LIST, m_List);
    DDX_Control(pDX, IDC_MCDLG_TABS, m_Tabs);
}

BOOL CMcQuestionDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    m_nCurrent = m_nPreselected;
    switch (m_Data.m_nStyle) {
    case MC_STYLE_TRUE_FALSE:
        SetWindowText("T/F");
        if (CWnd* p = GetDlgItem(IDC_MCDLG_ADD))
            p->ShowWindow(SW_HIDE);
        if (CWnd* p = GetDlgItem(IDC_MCDLG_DELETE_ANSWER))
            p->ShowWindow(SW_HIDE);
        break;
    case MC_STYLE_ORDERED:
        SetWindowText("Ordered");
        break;
    case MC_STYLE_MULTIPLE_MULTIPLE:
        SetWindowText("MMC");
        break;
    default:
        SetWindowText("MC");
        break;
    }
    for (int i = 1; i <= MC_MAX_ANSWERS; ++i) {
        CString strEntry;
        strEntry.Format("%i", i);
        const int nItem = m_Columns.AddString(strEntry);
        m_Columns.SetItemData(nItem, static_cast<DWORD_PTR>(i));
    }
    m_Columns.SetCurSel(m_Data.m_nColumns - 1);

    m_List.InsertColumn(0, "Button Text", LVCFMT_LEFT, 125);
    m_List.InsertColumn(1, "Type", LVCFMT_LEFT, 100);
    m_List.InsertColumn(2, "Points", LVCFMT_LEFT, 50);
    AutoSizeListColumns(&m_List, 2);

    const CQuestionAnswer& current = m_Data.m_Answers[m_nCurrent];

    m_pScoring = std::make_unique<CPageQuestScoring>();
    m_pScoring->m_pDocument = m_pDocument;
    m_pScoring->m_nNotifyCommand = IDC_MCDLG_MODIFIED;
    m_pScoring->m_pNotifyWnd = this;
    m_pScoring->m_nRetryFormula = m_Data.m_Header.m_nRetryFormula;
    m_pScoring->m_nRetries = m_Data.m_Header.m_nRetries;
    m_pScoring->m_nStyle = m_Data.m_nStyle;
    m_pScoring->m_bRandomize = m_Data.m_bRandomized;
    m_pScoring->m_nEdition = m_Data.m_Header.m_nEdition;
    m_pScoring->m_nAnswerIndex = m_nCurrent;
    m_pScoring->m_Answer = current;
    CQuestionEditorTabs::AddPage(m_Tabs, *m_pScoring, IDD_PAGE_QUEST_SCORING, "&Scoring");

    CAnswerFeedbackPages::AddPages(m_Tabs, m_pFeedback, m_pJump, m_pDocument, m_pView, current);

    m_pReport = std::make_unique<CPageQuestReport>();
    m_pReport->m_pDocument = m_pDocument;
    CQuestionEditorTabs::AddPage(m_Tabs, *m_pReport, IDD_PAGE_QUEST_REPORT, "&Report");
    m_pReport->m_strName = m_Data.m_Header.m_strName;
    m_pReport->m_nCategory = m_Data.m_Header.m_nCategory;
    m_pReport->UpdateData(FALSE);

    m_pWindow = std::make_unique<CPageQuestWindow>();
    m_pWindow->m_pDocument = m_pDocument;
    m_pWindow->TakeFromHeader(m_Data.m_Header);
    CQuestionEditorTabs::AddPage(m_Tabs, *m_pWindow, IDD_PAGE_QUEST_WINDOW, "&Style");

    FillAnswerList();
    CQuestionEditorTabs::ShowFirstPage(m_Tabs);
    return TRUE;
}

int CMcQuestionDlg::GetSelectedRow() const
{
    return m_List.GetNextItem(-1, LVNI_SELECTED);
}

void CMcQuestionDlg::WriteRowColumns(int nRow)
{
    if (nRow < 0 || nRow >= m_Data.m_nAnswerCount)
        return;
    const CQuestionAnswer& answer = m_Data.m_Answers[nRow];
    // An ordered question's answers all count as correct in their place.
    const int nType = m_Data.m_nStyle == MC_STYLE_ORDERED ? ANSWER_CORRECT : answer.m_nType;
    CString strPoints;
    strPoints.Format("%d", answer.m_nPoints);
    m_List.SetItemText(nRow, 1, GetAnswerTypeName(nType));
    m_List.SetItemText(nRow, 2, strPoints);
}

int CMcQuestionDlg::InsertAnswerRow(const CString& strText, const CString& strTypeName, int nType, int nPoints,
                                    int nIndex, BOOL bSelected)
{
    const int nRow = m_List.InsertItem(nIndex, strText);
    if (nRow < 0)
        return nRow;
    if (bSelected)
        m_List.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_List.SetItemText(nRow, 1, m_Data.m_nStyle == MC_STYLE_ORDERED ? GetAnswerTypeName(ANSWER_CORRECT) : strTypeName);
    CString strPoints;
    strPoints.Format("%d", nPoints);
    m_List.SetItemText(nRow, 2, strPoints);
    g_Zyntrace.Printf("%u:%s", static_cast<unsigned>(nIndex), strText.GetString());
    (void)nType;
    return nRow;
}

void CMcQuestionDlg::FillAnswerList()
{
    m_List.DeleteAllItems();
    for (int i = 0; i < m_Data.m_nAnswerCount; ++i) {
        const CQuestionAnswer& answer = m_Data.m_Answers[i];
        InsertAnswerRow(answer.GetText(), GetAnswerTypeName(answer.m_nType), answer.m_nType, answer.m_nPoints, i,
                        i == m_nCurrent);
    }
    AutoSizeListColumns(&m_List, 2);
    OnListClick();
}

void CMcQuestionDlg::CommitCurrentAnswer()
{
    if (!m_pScoring || m_nCurrent < 0 || m_nCurrent >= MC_MAX_ANSWERS)
        return;
    m_pScoring->UpdateData(TRUE);
    CQuestionAnswer& answer = m_Data.m_Answers[m_nCurrent];
    answer = m_pScoring->m_Answer;
    m_Data.m_Header.m_nRetryFormula = m_pScoring->m_nRetryFormula;
    m_Data.m_Header.m_nRetries = m_pScoring->m_nRetries;
    m_Data.m_bRandomized = m_pScoring->m_bRandomize;
    CAnswerFeedbackPages::Take(*m_pFeedback, *m_pJump, answer);
    m_Data.m_Header.m_strName = m_pReport->m_strName;
    // The row shows what was committed, so that OK, which reads the points
    // back from the list, keeps points typed since the last refresh.
    WriteRowColumns(m_nCurrent);
}

void CMcQuestionDlg::ShowAnswerOnPages(int nAnswer)
{
    const CQuestionAnswer& answer = m_Data.m_Answers[nAnswer];
    m_pScoring->m_Answer = answer;
    m_pScoring->m_nAnswerIndex = nAnswer;
    m_pScoring->m_bRandomize = m_Data.m_bRandomized;
    CAnswerFeedbackPages::Show(*m_pFeedback, *m_pJump, answer, m_pDocument);
    m_pScoring->UpdateData(FALSE);
    m_pJump->UpdateDescription(FALSE);
    m_pFeedback->UpdateDescriptions(FALSE);
}

void CMcQuestionDlg::OnListClick()
{
    if (!m_pScoring)
        return;
    CommitCurrentAnswer();
    const int nRow = GetSelectedRow();
    if (nRow < 0 || nRow >= m_Data.m_nAnswerCount)
        return;
    m_nCurrent = nRow;
    ShowAnswerOnPages(nRow);
    WriteRowColumns(nRow);
}

void CMcQuestionDlg::OnEditAnswer()
{
    m_List.SetFocus();
    const int nRow = GetSelectedRow();
    if (nRow < 0) {
        AfxMessageBox("Nothing selected.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_List.EditLabel(nRow);
}

void CMcQuestionDlg::OnAddAnswer()
{
    if (m_Data.m_nAnswerCount >= MC_MAX_ANSWERS) {
        AfxMessageBox("No More Answers Available", MB_OK | MB_ICONSTOP);
        return;
    }
    CommitCurrentAnswer();
    const int nNew = m_Data.m_nAnswerCount;
    CQuestionAnswer& answer = m_Data.m_Answers[nNew];
    // A fresh entry: after a deletion the slot still holds a copy of the
    // answer before it, identity and actions included.
    answer = CQuestionAnswer();
    answer.SetText("[New]");
    if (m_Data.m_nStyle == MC_STYLE_ORDERED) {
        answer.m_nType = ANSWER_CORRECT;
        answer.m_nPoints = 1;
    }
    if (const int nOld = GetSelectedRow(); nOld >= 0)
        m_List.SetItemState(nOld, 0, LVIS_SELECTED | LVIS_FOCUSED);
    InsertAnswerRow(answer.GetText(), GetAnswerTypeName(answer.m_nType), answer.m_nType, answer.m_nPoints, nNew,
                    TRUE);
    ++m_Data.m_nAnswerCount;
    m_List.SetFocus();
    m_List.EditLabel(nNew);
}

void CMcQuestionDlg::OnDeleteAnswer()
{
    const int nRow = GetSelectedRow();
    if (nRow < 0 || nRow >= m_Data.m_nAnswerCount)
        return;
    if (m_Data.m_nAnswerCount <= 1) {
        AfxMessageBox("Can't delete the last answer", MB_OK | MB_ICONSTOP);
        return;
    }
    if (AppMessageBox("Confirm Deletion of Answer.", MB_OKCANCEL | MB_ICONQUESTION, "MCItemDelete") != IDOK)
        return;
    // The current answer's page values go with it when it is the one
    // removed; any other current answer is kept first.
    if (m_nCurrent != nRow)
        CommitCurrentAnswer();
    for (int i = nRow; i < m_Data.m_nAnswerCount - 1; ++i)
        m_Data.m_Answers[i] = m_Data.m_Answers[i + 1];
    m_Data.m_Answers[m_Data.m_nAnswerCount - 1].SetText(CString());
    --m_Data.m_nAnswerCount;
    m_nCurrent = nRow < m_Data.m_nAnswerCount ? nRow : m_Data.m_nAnswerCount - 1;
    ShowAnswerOnPages(m_nCurrent);
    FillAnswerList();
}

void CMcQuestionDlg::OnDeleteQuestion()
{
    if (AppMessageBox("Confirm Deletion of Question.", MB_OKCANCEL | MB_ICONEXCLAMATION, "DeleteMCQuestion") != IDOK)
        return;
    m_bDeleteQuestion = 1;
    EndDialog(IDCANCEL);
}

BOOL CMcQuestionDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    if (nId == IDC_MCDLG_MODIFIED && lParam == 0) {
        CommitCurrentAnswer();
        FillAnswerList();
        return TRUE;
    }
    if (nCode == BN_CLICKED) {
        switch (nId) {
        case IDC_MCDLG_EDIT:
            OnEditAnswer();
            return TRUE;
        case IDC_MCDLG_ADD:
            OnAddAnswer();
            return TRUE;
        case IDC_MCDLG_DELETE_ANSWER:
            OnDeleteAnswer();
            return TRUE;
        case IDC_MCDLG_DELETE_QUESTION:
            OnDeleteQuestion();
            return TRUE;
        case IDC_MCDLG_HELP:
            return TRUE;
        default:
            break;
        }
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

BOOL CMcQuestionDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader != nullptr && pHeader->idFrom == IDC_MCDLG_LIST) {
        switch (pHeader->code) {
        case NM_CLICK:
            if (pResult)
                *pResult = 0;
            OnListClick();
            return TRUE;
        case LVN_BEGINLABELEDIT:
            if (pResult)
                *pResult = FALSE;
            return TRUE;
        case LVN_ENDLABELEDIT: {
            auto* pInfo = reinterpret_cast<NMLVDISPINFO*>(lParam);
            if (pInfo->item.pszText != nullptr) {
                const int nItem = pInfo->item.iItem;
                const CString strText(pInfo->item.pszText);
                m_List.SetItemText(nItem, 0, strText);
                if (pInfo->item.iSubItem == 0 && nItem >= 0 && nItem < MC_MAX_ANSWERS) {
                    m_Data.m_Answers[nItem].SetText(strText);
                    if (nItem == m_nCurrent && m_pScoring)
                        m_pScoring->m_Answer.SetText(strText);
                }
            }
            if (pResult)
                *pResult = FALSE; // the text is in place already
            OnListClick();
            return TRUE;
        }
        default:
            break;
        }
    }
    return CAppDialog::OnNotify(wParam, lParam, pResult);
}

void CMcQuestionDlg::OnOK()
{
    m_pScoring->UpdateData(TRUE);
    m_pFeedback->UpdateDescriptions(TRUE);
    m_pJump->UpdateDescription(TRUE);
    m_pReport->UpdateData(TRUE);
    m_pWindow->UpdateData(TRUE);
    CommitCurrentAnswer();
    if (const int nSel = m_Columns.GetCurSel(); nSel >= 0) {
        int nColumns = static_cast<int>(m_Columns.GetItemData(nSel));
        if (nColumns > m_Data.m_nAnswerCount)
            nColumns = m_Data.m_nAnswerCount;
        m_Data.m_nColumns = nColumns;
    }
    m_Data.m_Header.m_nRetryFormula = m_pScoring->m_nRetryFormula;
    m_Data.m_Header.m_nRetries = m_pScoring->m_nRetries;
    m_Data.m_bRandomized = m_pScoring->m_bRandomize;
    m_Data.m_Header.m_strName = m_pReport->m_strName;
    m_pWindow->UpdateData(TRUE);
    m_pWindow->GiveToHeader(m_Data.m_Header);
    for (int i = 0; i < m_Data.m_nAnswerCount && i < m_List.GetItemCount(); ++i) {
        m_Data.m_Answers[i].SetText(m_List.GetItemText(i, 0));
        m_Data.m_Answers[i].m_nPoints = std::atoi(m_List.GetItemText(i, 2));
    }
    EndDialog(IDOK);
}
