/*
 * Runs the editor of a multiple-choice family question on a copy of its data. The opener fills the
 * copy and the answer to start on, the dialog builds its list and tab pages from them, and edits
 * move from the pages into the current answer before the list is redrawn or the dialog closes. The
 * shared base class does the list work and asks this class for the answers, the count and the
 * wording of types. Styles differ here only in the title, the buttons shown and how types are
 * treated.
 */
#include "questions/McQuestionDlg.h"

#include "foundation/ZyntraceClient.h"
#include "foundation/ui/WindowHelpers.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Messages.h"
#include "questions/AnswerFeedbackPages.h"
#include "questions/PageQuestScoring.h"
#include "questions/PageQuestWindow.h"
#include "questions/QuestionEditorRun.h"
#include "questions/QuestionEditorTabs.h"
#include "resources/ids/McQuestionDlg.h"
#include "resources/ids/PageQuestScoring.h"
#include "resources/ids/PageQuestWindow.h"
#include "store/model/PageHost.h"

// OnCommand compares with the base class's constant while the resources use this id, so a change
// to one of them alone has to stop the build.
static_assert(IDC_MCDLG_MODIFIED == CAnswerListEditor::kModifiedCommand);

namespace {

// The column numbers must match the order in which OnInitDialog inserts the columns: type is 1 and
// points is 2, after the button text at 0.
constexpr AnswerListForm kMcListForm = {
    .nListId = IDC_MCDLG_LIST,
    .nTabsId = IDC_MCDLG_TABS,
    .nAddId = IDC_MCDLG_ADD,
    .nEditId = IDC_MCDLG_EDIT,
    .nDeleteId = IDC_MCDLG_DELETE_ANSWER,
    .nDeleteQuestionId = IDC_MCDLG_DELETE_QUESTION,
    .nMaxAnswers = MC_MAX_ANSWERS,
    .nPointsColumn = 2,
    .nTypeColumn = 1,
    .nAutoSizeLastColumn = 2,
    .pszDeleteAnswerKey = "MCItemDelete",
    .pszDeleteQuestionText = "Confirm Deletion of Question.",
    .nDeleteQuestionIcon = MB_ICONEXCLAMATION,
    .pszDeleteQuestionKey = "DeleteMCQuestion",
};

} // namespace

CMcQuestionDlg::CMcQuestionDlg(CWnd* pParent) : CAnswerListEditor(IDD_MC_QUESTION_DLG, pParent, kMcListForm)
{
    // Points into this dialog's own m_Data. Edit assigns the caller's data into that same object,
    // so the pointer stays valid.
    m_pRandomized = &m_Data.m_bRandomized;
}

CMcQuestionDlg::~CMcQuestionDlg() = default;

int CMcQuestionDlg::Edit(CPageHost* pHost, CMcQuestionData& data, int nAnswer, BOOL& bDelete)
{
    CMcQuestionDlg dlg(pHost != nullptr ? pHost->GetViewWindow() : nullptr);
    dlg.m_Data = data;
    // An answer outside the count opens the editor on the first one: with 4 answers, 3 is kept
    // while 4 and -1 become 0.
    dlg.m_nPreselected = nAnswer >= 0 && nAnswer < data.m_nAnswerCount ? nAnswer : 0;
    dlg.m_pView = pHost;
    return CQuestionEditorRun::Run(dlg, data, bDelete);
}

void CMcQuestionDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnswerListEditor::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MCDLG_COLUMNS, m_Columns);
}

BOOL CMcQuestionDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    // Has to be set before the pages are made, since the scoring and feedback pages are built for
    // this answer.
    m_nCurrent = m_nPreselected;
    switch (m_Data.m_nStyle) {
    case MC_STYLE_TRUE_FALSE:
        SetWindowText("T/F");
        // A true/false question keeps its two answers, so the buttons that would change their
        // number are hidden.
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
        // The item data holds the column count itself, so OnOK need not work it out from the
        // entry's position.
        m_Columns.SetItemData(nItem, static_cast<DWORD_PTR>(i));
    }
    m_Columns.SetCurSel(m_Data.m_nColumns - 1);

    m_List.InsertColumn(0, "Button Text", LVCFMT_LEFT, 125);
    m_List.InsertColumn(1, "Type", LVCFMT_LEFT, 100);
    m_List.InsertColumn(2, "Points", LVCFMT_LEFT, 50);
    AutoSizeListColumns(&m_List, 2);

    // Pages are added in the order their tabs appear, scoring first. The style is handed to the
    // scoring page before it is added to the tabs.
    NewScoringPage(m_nCurrent).m_nStyle = m_Data.m_nStyle;
    CQuestionEditorTabs::AddPage(m_Tabs, *m_pScoring, IDD_PAGE_QUEST_SCORING, "&Scoring");
    CAnswerFeedbackPages::AddPages(m_Tabs, m_pFeedback, m_pJump, m_pView, m_pView, m_Data.m_Answers[m_nCurrent]);
    AddReportPage(TRUE);
    CQuestionEditorTabs::AddPage(m_Tabs, NewWindowPage(), IDD_PAGE_QUEST_WINDOW, "&Style");

    // Rows are filled in only now because their type and points need the columns inserted above.
    FillList();
    CQuestionEditorTabs::ShowFirstPage(m_Tabs);
    return TRUE;
}

CString CMcQuestionDlg::GetTypeText(int nAnswer) const
{
    // An ordered question's answers all count as correct in their place.
    return GetAnswerTypeName(m_Data.m_nStyle == MC_STYLE_ORDERED ? ANSWER_CORRECT : m_Data.m_Answers[nAnswer].m_nType);
}

BOOL CMcQuestionDlg::NewAnswerIsCorrect() const
{
    return m_Data.m_nStyle == MC_STYLE_ORDERED;
}

int CMcQuestionDlg::InsertAnswerRow(int nAnswer, BOOL bSelect)
{
    const int nRow = CAnswerListEditor::InsertAnswerRow(nAnswer, bSelect);
    // A negative row means nothing was inserted, so there is nothing to trace.
    if (nRow >= 0)
        g_Zyntrace.Printf("%u:%s", static_cast<unsigned>(nAnswer), m_Data.m_Answers[nAnswer].GetText().GetString());
    return nRow;
}

BOOL CMcQuestionDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = LOWORD(wParam);
    // A zero lParam marks a command that no control sent, as a control's notification carries its
    // window handle there. The current answer is committed first so that the refilled list shows
    // the new values.
    if (nId == kModifiedCommand && lParam == 0) {
        CommitCurrentAnswer();
        FillList();
        return TRUE;
    }
    if (nId == IDC_MCDLG_HELP && HIWORD(wParam) == BN_CLICKED)
        return TRUE;
    return CAnswerListEditor::OnCommand(wParam, lParam);
}

void CMcQuestionDlg::OnOK()
{
    // The pages are read before the commit, which would otherwise put their older values into the
    // current answer.
    ReadPages();
    CommitCurrentAnswer();
    if (const int nSel = m_Columns.GetCurSel(); nSel >= 0) {
        int nColumns = static_cast<int>(m_Columns.GetItemData(nSel));
        // More columns than answers would leave empty ones: a choice of 6 with 4 answers is stored
        // as 4.
        if (nColumns > m_Data.m_nAnswerCount)
            nColumns = m_Data.m_nAnswerCount;
        m_Data.m_nColumns = nColumns;
    }
    GivePagesToHeader();
    TakeListTexts();
    EndDialog(IDOK);
}
