/*
 * Edits a copy of a fill-in-the-blank question in a dialog made of an answer list and tab pages.
 * OnInitDialog counts the answers, builds the pages from the copy and fills the list; the base
 * class runs the list and calls back here for the type texts and for refusing a typed answer. OnOK
 * reads the pages, checks the patterns again and only then gathers everything into the copy. The
 * parsing mode lives on the style page while the dialog is open, so checks take it from there and
 * not from the data.
 */
#include "questions/FibOptionsDlg.h"

#include "platform/core/Modal.h"
#include "platform/ui/Messages.h"
#include "questions/AnswerFeedbackPages.h"
#include "questions/AnswerCheck.h"
#include "questions/PageQuestScoring.h"
#include "questions/PageQuestWindow.h"
#include "questions/QuestionEditorRun.h"
#include "questions/QuestionEditorTabs.h"
#include "questions/RegExp.h"
#include "resources/ids/FibOptionsDlg.h"
#include "resources/ids/PageQuestScoring.h"
#include "resources/ids/PageQuestWindow.h"
#include "store/model/PageHost.h"

namespace {

// The column numbers here have to match the order in which OnInitDialog inserts the columns, and
// the answer limit has to match the slots in the data.
constexpr AnswerListForm kFibListForm = {
    .nListId = IDC_FIBDLG_LIST,
    .nTabsId = IDC_FIBDLG_TABS,
    .nAddId = IDC_FIBDLG_ADD,
    .nEditId = IDC_FIBDLG_EDIT,
    .nDeleteId = IDC_FIBDLG_DELETE_ITEM,
    .nDeleteQuestionId = IDC_FIBDLG_DELETE_QUESTION,
    .nMaxAnswers = FIB_ANSWER_COUNT,
    .nPointsColumn = 1,
    .nTypeColumn = 2,
    .bFixedFirst = TRUE,
    .bSelectLastOnFill = TRUE,
    .pszDeleteAnswerKey = "FibItemDelete",
    .pszDeleteQuestionText = "Confirm Question Deletion.",
    .nDeleteQuestionIcon = MB_ICONQUESTION,
    .pszDeleteQuestionKey = "FibQuestionDelete",
};

} // namespace

CFibOptionsDlg::CFibOptionsDlg(CWnd* pParent) : CAnswerListEditor(IDD_FIB_OPTIONS, pParent, kFibListForm) {}

CFibOptionsDlg::~CFibOptionsDlg() = default;

int CFibOptionsDlg::Edit(CPageHost* pHost, CFibQuestionData& data, BOOL& bDelete)
{
    CFibOptionsDlg dlg(pHost != nullptr ? pHost->GetViewWindow() : nullptr);
    dlg.m_Data = data;
    // Set before the dialog runs, because OnInitDialog hands it to the feedback pages.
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
    // A result other than null means the pattern compiled; the message below quotes the answer as
    // typed, not in capitals.
    if (regExp.Compile(strPattern) != nullptr)
        return CString();
    CString strMessage;
    strMessage.Format("\"%s\" is not a valid regular expression.\nCheck its brackets, parentheses and repeats, "
                      "or put a backslash before a character that should stand for itself.",
                      strAnswer.GetString());
    return strMessage;
}

BOOL CFibOptionsDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    m_List.InsertColumn(0, "Possible Answer", LVCFMT_LEFT, 125);
    m_List.InsertColumn(1, "Points", LVCFMT_LEFT, 100);
    m_List.InsertColumn(2, "Type", LVCFMT_LEFT, 150);
    m_nCurrent = 0;
    // The answers run up to the first without a text.
    m_nAnswerCount = 0;
    // The limit is tested first, so a full set of answers does not read past the array. With texts
    // in slots 0 to 2 and none in slot 3 the count is 3, and a text in slot 4 would not be
    // counted.
    while (m_nAnswerCount < FIB_ANSWER_COUNT && !m_Data.m_Answers[m_nAnswerCount].GetText().IsEmpty())
        ++m_nAnswerCount;

    NewScoringPage(0).m_bTypedAnswers = 1;
    CQuestionEditorTabs::AddPage(m_Tabs, *m_pScoring, IDD_PAGE_QUEST_SCORING, "&Scoring");
    CAnswerFeedbackPages::AddPages(m_Tabs, m_pFeedback, m_pJump, m_pView, m_pView, m_Data.m_Answers[0]);
    AddReportPage(FALSE);
    CPageQuestWindow& window = NewWindowPage();
    window.m_bPasswordAllowed = 1;
    window.m_bPassword = m_Data.m_bMasked;
    window.m_nParsing = m_Data.m_nParsing;
    CQuestionEditorTabs::AddPage(m_Tabs, window, IDD_PAGE_QUEST_WINDOW, "S&tyle");

    FillList();
    CQuestionEditorTabs::ShowFirstPage(m_Tabs);
    return TRUE;
}

// The author may have changed the mode without leaving the page, so the controls are read first.
// While the page has no window its member still holds the mode it was given, and without a page
// the data's own mode counts.
int CFibOptionsDlg::GetShownParsing()
{
    if (m_pWindow && m_pWindow->GetSafeHwnd() != nullptr)
        m_pWindow->UpdateData(TRUE);
    return m_pWindow ? m_pWindow->m_nParsing : m_Data.m_nParsing;
}

CString CFibOptionsDlg::GetTypeText(int nAnswer) const
{
    // The type follows from the position alone; the type stored with the answer is not looked at.
    return nAnswer == 0 ? "Default Incorrect Answer" : "Correct Answer";
}

CString CFibOptionsDlg::RefuseAnswerText(const CString& strText)
{
    if (strText.IsEmpty())
        return "Empty strings are not allowed.";
    // An answer typed under another mode passes here; if the mode is later changed to regular
    // expressions, the loop in OnOK catches it.
    return CheckAnswerPattern(GetShownParsing(), strText);
}

BOOL CFibOptionsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A control's notification carries its window handle in lParam, so zero limits this to
    // commands that come from no control.
    if (LOWORD(wParam) == kModifiedCommand && lParam == 0) {
        CommitCurrentAnswer();
        AfxMessageBox("Score Tab Modified.", MB_OK);
        return TRUE;
    }
    return CAnswerListEditor::OnCommand(wParam, lParam);
}

void CFibOptionsDlg::OnOK()
{
    ReadPages();
    // A pattern that cannot work would only ever read as a wrong answer:
    // the author hears of it here rather than from the learners.
    for (int i = 1; i < m_List.GetItemCount() && i < FIB_ANSWER_COUNT; ++i) {
        // Row i of the list is answer i. Row 0, the default incorrect answer, is left out of the
        // check.
        const CString strRefusal = CheckAnswerPattern(m_pWindow->m_nParsing, m_List.GetItemText(i, 0));
        if (!strRefusal.IsEmpty()) {
            AfxMessageBox(strRefusal, MB_OK | MB_ICONSTOP);
            m_List.SetFocus();
            return;
        }
    }
    // Reached only when every checked pattern has passed, so a refusal leaves the dialog open with
    // none of these steps done.
    CommitCurrentAnswer();
    GivePagesToHeader();
    m_Data.m_bMasked = m_pWindow->m_bPassword;
    m_Data.m_nParsing = m_pWindow->m_nParsing;
    TakeListTexts();
    EndDialog(IDOK);
}
