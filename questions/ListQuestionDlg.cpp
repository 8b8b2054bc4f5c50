/*
 * Edits a list question's header in a dialog with four tab pages. The opener fills m_Question
 * before DoModal; OnInitDialog creates the pages and hands them their values, and OnOK gathers the
 * results before ending with IDOK. Ctrl+Tab goes through StepTab to SelectTab, which hides the old
 * page, moves the selection and shows the new page. Tab indexes follow the order in which
 * OnInitDialog adds the pages.
 */
#include "questions/ListQuestionDlg.h"

#include "platform/ui/CommonControls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowApi.h"
#include "questions/PageQuestFeedback.h"
#include "questions/PageQuestJump.h"
#include "questions/PageQuestReport.h"
#include "questions/PageQuestScoring.h"
#include "questions/QuestionEditorTabs.h"
#include "resources/ids/ListQuestion.h"
#include "resources/ids/PageQuestFeedback.h"
#include "resources/ids/PageQuestJump.h"
#include "resources/ids/PageQuestReport.h"
#include "resources/ids/PageQuestScoring.h"

CListQuestionDlg::CListQuestionDlg(CWnd* pParent) : CAppDialog(IDD_LIST_QUESTION, pParent) {}

// Defaulted here, where the page classes are complete: the header only declares them, and
// unique_ptr needs the full type to delete a page.
CListQuestionDlg::~CListQuestionDlg() = default;

void CListQuestionDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LISTQ_ANSWERS, m_Answers);
    DDX_Control(pDX, IDC_LISTQ_TABS, m_Tabs);
}

BOOL CListQuestionDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    m_Answers.InsertColumn(0, "Included Answer", LVCFMT_LEFT, 125);
    m_Answers.InsertColumn(1, "Points", LVCFMT_LEFT, 100);
    int nRow = m_Answers.InsertItem(0, "Answer Number One");
    m_Answers.SetItemText(nRow, 1, "100");
    nRow = m_Answers.InsertItem(1, "Answer Number Two");
    m_Answers.SetItemText(nRow, 1, "200");

    // The question as a whole: no answer type, and a retry rule of its own.
    m_pScoring = std::make_unique<CPageQuestScoring>();
    m_pScoring->m_bTypedAnswers = 1;
    m_pScoring->m_nAnswerIndex = 0;
    m_pScoring->m_nRetryFormula = 4;
    m_pScoring->m_nRetries = m_Question.m_nRetries;
    m_pScoring->m_nEdition = m_Question.m_nEdition;
    CQuestionEditorTabs::AddPage(m_Tabs, *m_pScoring, IDD_PAGE_QUEST_SCORING, "&Scoring");
    m_pFeedback = std::make_unique<CPageQuestFeedback>();
    CQuestionEditorTabs::AddPage(m_Tabs, *m_pFeedback, IDD_PAGE_QUEST_FEEDBACK, "&Feedback");
    m_pJump = std::make_unique<CPageQuestJump>();
    CQuestionEditorTabs::AddPage(m_Tabs, *m_pJump, IDD_PAGE_QUEST_JUMP, "&Jump");
    m_pReport = std::make_unique<CPageQuestReport>();
    CQuestionEditorTabs::AddPage(m_Tabs, *m_pReport, IDD_PAGE_QUEST_REPORT, "&Report");
    m_pReport->m_strName = "List, P0, #0";
    m_pReport->m_nCategory = m_Question.m_nCategory;
    // The values were set after AddPage, so this call is needed to bring them into the controls.
    m_pReport->UpdateData(FALSE);
    CQuestionEditorTabs::ShowFirstPage(m_Tabs);
    return TRUE;
}

CWnd* CListQuestionDlg::GetTabPage(int nTab) const
{
    // The order must match the AddPage calls in OnInitDialog, and the 4 below must match the
    // length of this array. An index outside it, such as -1 for no selection, gives null, which
    // the callers here check.
    CWnd* const pages[] = {m_pScoring.get(), m_pFeedback.get(), m_pJump.get(), m_pReport.get()};
    return nTab >= 0 && nTab < 4 ? pages[nTab] : nullptr;
}

void CListQuestionDlg::HideTabPage(int nTab)
{
    if (CWnd* pPage = GetTabPage(nTab); pPage != nullptr && pPage->GetSafeHwnd() != nullptr)
        pPage->ShowWindow(SW_HIDE);
}

void CListQuestionDlg::ShowTabPage(int nTab)
{
    CWnd* pPage = GetTabPage(nTab);
    if (pPage == nullptr || pPage->GetSafeHwnd() == nullptr)
        return;
    CRect rcItem;
    // The first tab's rectangle places whichever page is shown, so they all appear at the same
    // spot: with left 2 and bottom 22 the page goes to 7, 27.
    m_Tabs.GetItemRect(0, &rcItem);
    pPage->SetWindowPos(nullptr, rcItem.left + 5, rcItem.bottom + 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    pPage->ShowWindow(SW_SHOW);
}

void CListQuestionDlg::SelectTab(int nTab)
{
    if (nTab < 0 || nTab >= m_Tabs.GetItemCount() || nTab == m_Tabs.GetCurSel())
        return;
    // The old page is hidden while GetCurSel still names it; after SetCurSel its index would be
    // lost.
    HideTabPage(m_Tabs.GetCurSel());
    m_Tabs.SetCurSel(nTab);
    ShowTabPage(nTab);
}

void CListQuestionDlg::StepTab(BOOL bBack)
{
    const int nCount = m_Tabs.GetItemCount();
    if (nCount == 0)
        return;
    // Going back adds nCount - 1 rather than subtracting 1, so the sum stays positive from the
    // first tab: with four tabs, 0 goes back to (0 + 3) % 4 = 3, and 3 goes on to 4 % 4 = 0.
    const int nTab = (m_Tabs.GetCurSel() + (bBack ? nCount - 1 : 1)) % nCount;
    SelectTab(nTab);
}

BOOL CListQuestionDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        // GetKeyState sets the high bit while a key is down, which makes its result negative.
        if (pMsg->wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
            StepTab(GetKeyState(VK_SHIFT) < 0);
            return TRUE;
        }
        // The editor ends with its buttons only.
        if (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)
            return TRUE;
    }
    return CAppDialog::PreTranslateMessage(pMsg);
}

BOOL CListQuestionDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The tab control shows and hides its pages itself; its keys do nothing.
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader != nullptr && pHeader->idFrom == IDC_LISTQ_TABS && pHeader->code == TCN_KEYDOWN) {
        *pResult = 0;
        return TRUE;
    }
    return CAppDialog::OnNotify(wParam, lParam, pResult);
}

void CListQuestionDlg::OnOK()
{
    // The controls are read into the page members first; otherwise the copies below would take
    // values from before the edit. Fields of m_Question not assigned here keep what the opener put
    // there.
    m_pScoring->UpdateData(TRUE);
    m_pFeedback->UpdateDescriptions(TRUE);
    m_pJump->UpdateDescription(TRUE);
    m_pReport->UpdateData(TRUE);
    m_Question.m_nRetryFormula = m_pScoring->m_nRetryFormula;
    m_Question.m_nRetries = m_pScoring->m_nRetries;
    m_Question.m_strName = m_pReport->m_strName;
    m_Question.m_nCategory = m_pReport->m_nCategory;
    EndDialog(IDOK);
}
