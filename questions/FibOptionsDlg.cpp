#include "questions/FibOptionsDlg.h"

#include "foundation/ui/AppMessageBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Messages.h"
#include "questions/AnswerFeedbackPages.h"
#include "questions/AnswerCheck.h"
#include "questions/PageQuestFeedback.h"
#include "questions/PageQuestJump.h"
#include "questions/PageQuestReport.h"
#include "questions/PageQuestScoring.h"
#include "questions/PageQuestWindow.h"
#include "questions/QuestionEditorRun.h"
#include "questions/QuestionEditorTabs.h"
#include "questions/RegExp.h"
#include "resources/ids/FibOptionsDlg.h"
#include "resources/ids/PageQuestFeedback.h"
#include "resources/ids/PageQuestJump.h"
#include "resources/ids/PageQuestReport.h"
#include "resources/ids/PageQuestScoring.h"
#include "resources/ids/PageQuestWindow.h"
#include "store/model/PageHost.h"

#include <cstdlib>

namespace {
constexpr int kModifiedCommand = 1029;
}

CFibOptionsDlg::CFibOptionsDlg(CWnd* pParent) : CAppDialog(IDD_FIB_OPTIONS, pParent) {}

CFibOptionsDlg::~CFibOptionsDlg() = default;

int CFibOptionsDlg::Edit(CPageHost* pHost, CFibQuestionData& data, BOOL& bDelete)
{
    CFibOptionsDlg dlg(pHost != nullptr ? pHost->GetViewWindow() : nullptr);
    dlg.m_Data = data;
    dlg.m_pView = pHost;
    return CQuestionEditorRun::Run(dlg, data, bDelete);
}

CString CFibOptionsDlg::CheckAnswerPattern(int nParsing, const CString& strAnswer)
{
    if (nParsing != ANSWER_PARSING_REGEXP)
        return CString();
    // Answers are compared in capitals, so the pattern is checked so too.
    CString strPattern = strAnswer;
    strPattern.MakeUpper();
    CRegExp regExp;
    if (regExp.Compile(strPattern) != nullptr)
        return CString();
    CString strMessage;
    strMessage.Format("\"%s\" is not a valid regular expression.\nCheck its brackets, parentheses and repeats, "
                      "or put a backslash before a character that should stand for itself.",
                      strAnswer.GetString());
    return strMessage;
}

void CFibOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FIBDLG_LIST, m_List);
    DDX_Control(pDX, IDC_FIBDLG_TABS, m_Tabs);
}

BOOL CFibOptionsDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    m_List.InsertColumn(0, "Possible Answer", LVCFMT_LEFT, 125);
    m_List.InsertColumn(1, "Points", LVCFMT_LEFT, 100);
    m_List.InsertColumn(2, "Type", LVCFMT_LEFT, 150);
    m_nCurrent = 0;
    const CQuestionAnswer& first = m_Data.m_Answers[0];

    m_pScoring = std::make_unique<CPageQuestScoring>();
    m_pScoring->m_pDocument = m_pView;
    m_pScoring->m_nNotifyCommand = kModifiedCommand;
    m_pScoring->m_pNotifyWnd = this;
    m_pScoring->m_bTypedAnswers = 1;
    m_pScoring->m_nRetryFormula = m_Data.m_Header.m_nRetryFormula;
    m_pScoring->m_nRetries = m_Data.m_Header.m_nRetries;
    m_pScoring->m_nEdition = m_Data.m_Header.m_nEdition;
    m_pScoring->m_Answer = first;
    CQuestionEditorTabs::AddPage(m_Tabs, *m_pScoring, IDD_PAGE_QUEST_SCORING, "&Scoring");

    CAnswerFeedbackPages::AddPages(m_Tabs, m_pFeedback, m_pJump, m_pView, m_pView, first);

    m_pReport = std::make_unique<CPageQuestReport>();
    m_pReport->m_pDocument = m_pView;
    CQuestionEditorTabs::AddPage(m_Tabs, *m_pReport, IDD_PAGE_QUEST_REPORT, "&Report");
    m_pReport->m_strName = m_Data.m_Header.m_strName;
    m_pReport->UpdateData(FALSE);

    m_pWindow = std::make_unique<CPageQuestWindow>();
    m_pWindow->m_pDocument = m_pView;
    m_pWindow->m_bPasswordAllowed = 1;
    m_pWindow->TakeFromHeader(m_Data.m_Header);
    m_pWindow->m_bPassword = m_Data.m_bMasked;
    m_pWindow->m_nParsing = m_Data.m_nParsing;
    CQuestionEditorTabs::AddPage(m_Tabs, *m_pWindow, IDD_PAGE_QUEST_WINDOW, "S&tyle");

    FillList();
    CQuestionEditorTabs::ShowFirstPage(m_Tabs);
    return TRUE;
}

int CFibOptionsDlg::GetSelectedRow() const
{
    return m_List.GetNextItem(-1, LVNI_SELECTED);
}

int CFibOptionsDlg::GetShownParsing()
{
    if (m_pWindow && m_pWindow->GetSafeHwnd() != nullptr)
        m_pWindow->UpdateData(TRUE);
    return m_pWindow ? m_pWindow->m_nParsing : m_Data.m_nParsing;
}

void CFibOptionsDlg::WritePointsColumn(int nRow)
{
    if (nRow < 0 || nRow >= m_List.GetItemCount())
        return;
    CString strPoints;
    strPoints.Format("%d", m_Data.m_Answers[nRow].m_nPoints);
    m_List.SetItemText(nRow, 1, strPoints);
}

int CFibOptionsDlg::InsertRow(int nAnswer)
{
    const int nRow = m_List.InsertItem(nAnswer, m_Data.m_Answers[nAnswer].GetText());
    if (nRow < 0)
        return nRow;
    WritePointsColumn(nRow);
    m_List.SetItemText(nRow, 2, nAnswer == 0 ? "Default Incorrect Answer" : "Correct Answer");
    for (int i = m_List.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_List.GetNextItem(i, LVNI_SELECTED))
        if (i != nRow)
            m_List.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_List.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return nRow;
}

void CFibOptionsDlg::FillList()
{
    m_List.DeleteAllItems();
    m_nAnswerCount = 0;
    for (int i = 0; i < FIB_ANSWER_COUNT && !m_Data.m_Answers[i].GetText().IsEmpty(); ++i) {
        InsertRow(i);
        ++m_nAnswerCount;
    }
    OnListClick();
}

void CFibOptionsDlg::CommitCurrentAnswer()
{
    if (!m_pScoring || m_nCurrent < 0 || m_nCurrent >= FIB_ANSWER_COUNT)
        return;
    m_pScoring->UpdateData(TRUE);
    CQuestionAnswer& answer = m_Data.m_Answers[m_nCurrent];
    // The default incorrect answer stays incorrect whatever its page shows.
    const int nKeptType = answer.m_nType;
    answer = m_pScoring->m_Answer;
    if (m_nCurrent == 0)
        answer.m_nType = nKeptType;
    m_Data.m_Header.m_nRetryFormula = m_pScoring->m_nRetryFormula;
    m_Data.m_Header.m_nRetries = m_pScoring->m_nRetries;
    CAnswerFeedbackPages::Take(*m_pFeedback, *m_pJump, answer);
    m_pReport->UpdateData(TRUE);
    m_Data.m_Header.m_strName = m_pReport->m_strName;
    WritePointsColumn(m_nCurrent);
}

void CFibOptionsDlg::ShowAnswerOnPages(int nAnswer)
{
    const CQuestionAnswer& answer = m_Data.m_Answers[nAnswer];
    m_pScoring->m_Answer = answer;
    m_pScoring->m_nAnswerIndex = nAnswer;
    CAnswerFeedbackPages::Show(*m_pFeedback, *m_pJump, answer, m_pView);
    m_pScoring->UpdateData(FALSE);
    m_pFeedback->UpdateDescriptions(FALSE);
    m_pJump->UpdateDescription(FALSE);
}

void CFibOptionsDlg::OnListClick()
{
    if (!m_pScoring)
        return;
    CommitCurrentAnswer();
    const int nRow = GetSelectedRow();
    if (nRow < 0 || nRow >= FIB_ANSWER_COUNT)
        return;
    m_nCurrent = nRow;
    ShowAnswerOnPages(nRow);
    WritePointsColumn(nRow);
}

void CFibOptionsDlg::OnAdd()
{
    if (m_nAnswerCount > FIB_ANSWER_COUNT - 1) {
        AfxMessageBox("No More Answers Available", MB_OK | MB_ICONSTOP);
        return;
    }
    CommitCurrentAnswer();
    const int nNew = m_nAnswerCount;
    // A fresh entry, as a new question's answers are: after a deletion the
    // slot still holds a copy of the answer before it, identity included.
    CQuestionAnswer& answer = m_Data.m_Answers[nNew];
    answer = CQuestionAnswer();
    answer.m_nType = ANSWER_CORRECT;
    answer.m_nPoints = 1;
    answer.SetText("[New]");
    InsertRow(nNew);
    ++m_nAnswerCount;
    m_List.SetFocus();
    m_List.EditLabel(nNew);
}

void CFibOptionsDlg::OnEdit()
{
    m_List.SetFocus();
    const int nRow = GetSelectedRow();
    if (nRow < 0) {
        AfxMessageBox("Nothing selected.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_List.EditLabel(nRow);
}

void CFibOptionsDlg::OnDeleteItem()
{
    const int nRow = GetSelectedRow();
    if (nRow == 0) {
        AfxMessageBox("Can't delete 'Default Incorrect Answer'.", MB_OK | MB_ICONSTOP);
        return;
    }
    if (nRow < 0 || nRow >= m_nAnswerCount)
        return;
    if (AppMessageBox("Confirm Deletion of Answer.", MB_OKCANCEL | MB_ICONQUESTION, "FibItemDelete") != IDOK)
        return;
    // Keep what the pages hold for another answer before the entries move;
    // the pages then show an answer that stays where it is.
    if (m_nCurrent != nRow)
        CommitCurrentAnswer();
    for (int i = nRow; i < m_nAnswerCount - 1; ++i)
        m_Data.m_Answers[i] = m_Data.m_Answers[i + 1];
    m_Data.m_Answers[m_nAnswerCount - 1].SetText(CString());
    m_nCurrent = 0;
    ShowAnswerOnPages(0);
    FillList();
}

void CFibOptionsDlg::OnDeleteQuestion()
{
    if (AppMessageBox("Confirm Question Deletion.", MB_OKCANCEL | MB_ICONQUESTION, "FibQuestionDelete") != IDOK)
        return;
    m_bDeleteQuestion = 1;
    EndDialog(IDCANCEL);
}

BOOL CFibOptionsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = LOWORD(wParam);
    if (nId == kModifiedCommand && lParam == 0) {
        CommitCurrentAnswer();
        AfxMessageBox("Score Tab Modified.", MB_OK);
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (nId) {
        case IDC_FIBDLG_ADD:
            OnAdd();
            return TRUE;
        case IDC_FIBDLG_EDIT:
            OnEdit();
            return TRUE;
        case IDC_FIBDLG_DELETE_ITEM:
            OnDeleteItem();
            return TRUE;
        case IDC_FIBDLG_DELETE_QUESTION:
            OnDeleteQuestion();
            return TRUE;
        default:
            break;
        }
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

BOOL CFibOptionsDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader == nullptr || pHeader->idFrom != IDC_FIBDLG_LIST)
        return CAppDialog::OnNotify(wParam, lParam, pResult);
    auto* pInfo = reinterpret_cast<NMLVDISPINFO*>(lParam);
    switch (pHeader->code) {
    case NM_CLICK:
        OnListClick();
        if (pResult)
            *pResult = 0;
        return TRUE;
    case LVN_BEGINLABELEDIT:
        if (pInfo->item.iItem == 0) {
            AfxMessageBox("Can't edit text of 'Default Incorrect Answer'.", MB_OK | MB_ICONSTOP);
            if (pResult)
                *pResult = TRUE;
            return TRUE;
        }
        m_strSavedText = m_List.GetItemText(pInfo->item.iItem, 0);
        if (pResult)
            *pResult = FALSE;
        return TRUE;
    case LVN_ENDLABELEDIT: {
        const int nItem = pInfo->item.iItem;
        if (pResult)
            *pResult = FALSE; // the text is put in place here
        if (pInfo->item.pszText == nullptr) {
            OnListClick();
            return TRUE;
        }
        const CString strText(pInfo->item.pszText);
        if (strText.IsEmpty()) {
            AfxMessageBox("Empty strings are not allowed.", MB_OK | MB_ICONSTOP);
            m_List.SetItemText(nItem, 0, m_strSavedText);
            return TRUE;
        }
        const CString strRefusal = CheckAnswerPattern(GetShownParsing(), strText);
        if (!strRefusal.IsEmpty()) {
            AfxMessageBox(strRefusal, MB_OK | MB_ICONSTOP);
            m_List.SetItemText(nItem, 0, m_strSavedText);
            return TRUE;
        }
        m_List.SetItemText(nItem, 0, strText);
        if (nItem > 0 && nItem < FIB_ANSWER_COUNT) {
            m_Data.m_Answers[nItem].SetText(strText);
            if (nItem == m_nCurrent)
                m_pScoring->m_Answer.SetText(strText);
        }
        OnListClick();
        return TRUE;
    }
    default:
        break;
    }
    return CAppDialog::OnNotify(wParam, lParam, pResult);
}

void CFibOptionsDlg::OnOK()
{
    m_pScoring->UpdateData(TRUE);
    m_pFeedback->UpdateDescriptions(TRUE);
    m_pJump->UpdateDescription(TRUE);
    m_pReport->UpdateData(TRUE);
    m_pWindow->UpdateData(TRUE);
    // A pattern that cannot work would only ever read as a wrong answer:
    // the author hears of it here rather than from the learners.
    for (int i = 1; i < m_List.GetItemCount() && i < FIB_ANSWER_COUNT; ++i) {
        const CString strRefusal = CheckAnswerPattern(m_pWindow->m_nParsing, m_List.GetItemText(i, 0));
        if (!strRefusal.IsEmpty()) {
            AfxMessageBox(strRefusal, MB_OK | MB_ICONSTOP);
            m_List.SetFocus();
            return;
        }
    }
    CommitCurrentAnswer();
    m_pWindow->GiveToHeader(m_Data.m_Header);
    m_Data.m_bMasked = m_pWindow->m_bPassword;
    m_Data.m_nParsing = m_pWindow->m_nParsing;
    m_Data.m_Header.m_nRetryFormula = m_pScoring->m_nRetryFormula;
    m_Data.m_Header.m_nRetries = m_pScoring->m_nRetries;
    m_Data.m_Header.m_strName = m_pReport->m_strName;
    for (int i = 0; i < m_List.GetItemCount() && i < FIB_ANSWER_COUNT; ++i) {
        m_Data.m_Answers[i].SetText(m_List.GetItemText(i, 0));
        m_Data.m_Answers[i].m_nPoints = std::atoi(m_List.GetItemText(i, 1));
    }
    EndDialog(IDOK);
}
