/*
 * Runs a question dialog in which the answer list and the tab pages are two views of the same
 * answer slots. The slots and the header belong to the derived editor and are reached through its
 * virtuals, while the pages hold copies. m_nCurrent tells which answer those copies belong to, so
 * they must be committed or deliberately dropped before it changes, and the pages refilled
 * afterwards. List clicks and finished label edits arrive in OnNotify and go through OnListClick,
 * which makes that exchange. For a save of the whole question, ReadPages has to fill the page
 * members before GivePagesToHeader copies them.
 */
#include "questions/AnswerListEditor.h"

#include "foundation/ui/AppMessageBox.h"
#include "foundation/ui/WindowHelpers.h"
#include "platform/ui/DataExchange.h"
#include "platform/core/Modal.h"
#include "platform/ui/Messages.h"
#include "questions/AnswerFeedbackPages.h"
#include "questions/PageQuestFeedback.h"
#include "questions/PageQuestJump.h"
#include "questions/PageQuestReport.h"
#include "questions/PageQuestScoring.h"
#include "questions/PageQuestWindow.h"
#include "questions/QuestionAnswer.h"
#include "questions/QuestionEditorTabs.h"
#include "questions/QuestionRecord.h"
#include "resources/ids/PageQuestReport.h"

#include <cstdlib>
#include <utility>

// The form is copied into a const member, so a temporary may be passed, but its text pointers are
// copied as pointers and the strings must outlive the editor.
CAnswerListEditor::CAnswerListEditor(UINT nIDTemplate, CWnd* pParent, const AnswerListForm& form)
    : CAppDialog(nIDTemplate, pParent), m_Form(form)
{
}

// Defaulted here rather than in the header because the unique_ptr members need the complete page
// classes to delete them.
CAnswerListEditor::~CAnswerListEditor() = default;

void CAnswerListEditor::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, m_Form.nListId, m_List);
    DDX_Control(pDX, m_Form.nTabsId, m_Tabs);
}

CString CAnswerListEditor::GetTypeText(int /*nAnswer*/) const
{
    return CString();
}

CString CAnswerListEditor::RefuseAnswerText(const CString& /*strText*/)
{
    return CString();
}

// The page works on a copy of the answer, and its edits reach the slot only through
// CommitCurrentAnswer. nAnswer must be a valid slot index. A second call destroys the earlier
// page.
CPageQuestScoring& CAnswerListEditor::NewScoringPage(int nAnswer)
{
    const CQuestionRecord& header = GetHeader();
    m_pScoring = std::make_unique<CPageQuestScoring>();
    m_pScoring->m_pDocument = m_pView;
    m_pScoring->m_nNotifyCommand = kModifiedCommand;
    m_pScoring->m_pNotifyWnd = this;
    m_pScoring->m_nRetryFormula = header.m_nRetryFormula;
    m_pScoring->m_nRetries = header.m_nRetries;
    m_pScoring->m_nEdition = header.m_nEdition;
    m_pScoring->m_nAnswerIndex = nAnswer;
    m_pScoring->m_Answer = GetAnswerSlots()[nAnswer];
    if (m_pRandomized != nullptr)
        m_pScoring->m_bRandomize = *m_pRandomized;
    return *m_pScoring;
}

void CAnswerListEditor::AddReportPage(BOOL bWithCategory)
{
    const CQuestionRecord& header = GetHeader();
    m_pReport = std::make_unique<CPageQuestReport>();
    m_pReport->m_pDocument = m_pView;
    // The page is added to the tabs before UpdateData, which needs the page's window and controls.
    CQuestionEditorTabs::AddPage(m_Tabs, *m_pReport, IDD_PAGE_QUEST_REPORT, "&Report");
    m_pReport->m_strName = header.m_strName;
    if (bWithCategory)
        m_pReport->m_nCategory = header.m_nCategory;
    m_pReport->UpdateData(FALSE);
}

CPageQuestWindow& CAnswerListEditor::NewWindowPage()
{
    m_pWindow = std::make_unique<CPageQuestWindow>();
    m_pWindow->m_pDocument = m_pView;
    m_pWindow->TakeFromHeader(GetHeader());
    return *m_pWindow;
}

// Moves control contents into the page members only; neither the answers nor the header change
// here. The Scoring, Report and Style pages must exist, while Feedback and Jump may be null.
void CAnswerListEditor::ReadPages()
{
    m_pScoring->UpdateData(TRUE);
    if (m_pFeedback)
        m_pFeedback->UpdateDescriptions(TRUE);
    if (m_pJump)
        m_pJump->UpdateDescription(TRUE);
    m_pReport->UpdateData(TRUE);
    m_pWindow->UpdateData(TRUE);
}

// Copies page members without reading the controls, so ReadPages comes first. The answer shown on
// the pages is not stored here, and neither is the category that the Report page may show.
void CAnswerListEditor::GivePagesToHeader()
{
    CQuestionRecord& header = GetHeader();
    m_pWindow->GiveToHeader(header);
    header.m_nRetryFormula = m_pScoring->m_nRetryFormula;
    header.m_nRetries = m_pScoring->m_nRetries;
    header.m_strName = m_pReport->m_strName;
    if (m_pRandomized != nullptr)
        *m_pRandomized = m_pScoring->m_bRandomize;
}

void CAnswerListEditor::TakeListTexts()
{
    CQuestionAnswer* pAnswers = GetAnswerSlots();
    // Three limits apply: the answers in use, the rows present and the slots the form allows. With
    // 5 answers but 3 rows, only answers 0 to 2 are taken.
    for (int i = 0; i < AnswerCount() && i < m_List.GetItemCount() && i < m_Form.nMaxAnswers; ++i) {
        pAnswers[i].SetText(m_List.GetItemText(i, 0));
        // atoi gives 0 for an empty or non-numeric cell.
        pAnswers[i].m_nPoints = std::atoi(m_List.GetItemText(i, m_Form.nPointsColumn));
    }
}

int CAnswerListEditor::GetSelectedRow() const
{
    // Gives -1 when nothing is selected, and the first selected row when there are several.
    return m_List.GetNextItem(-1, LVNI_SELECTED);
}

void CAnswerListEditor::WriteRowColumns(int nRow)
{
    // Callers may pass a current index that has no row, for instance while the list is still
    // empty, so such a call does nothing.
    if (nRow < 0 || nRow >= m_List.GetItemCount() || nRow >= m_Form.nMaxAnswers)
        return;
    CString strPoints;
    strPoints.Format("%d", GetAnswerSlots()[nRow].m_nPoints);
    m_List.SetItemText(nRow, m_Form.nPointsColumn, strPoints);
    if (m_Form.nTypeColumn >= 0)
        m_List.SetItemText(nRow, m_Form.nTypeColumn, GetTypeText(nRow));
}

int CAnswerListEditor::InsertAnswerRow(int nAnswer, BOOL bSelect)
{
    const int nRow = m_List.InsertItem(nAnswer, GetAnswerSlots()[nAnswer].GetText());
    if (nRow < 0)
        return nRow;
    WriteRowColumns(nRow);
    if (bSelect) {
        // The search continues from row i after i is deselected, so clearing the selection along
        // the way does not disturb the loop.
        for (int i = GetSelectedRow(); i >= 0; i = m_List.GetNextItem(i, LVNI_SELECTED))
            if (i != nRow)
                m_List.SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
        m_List.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    return nRow;
}

// Selection is made while the rows go in. With bSelectLastOnFill each new row takes the selection
// from the one before, which leaves the last selected; otherwise only the row of m_nCurrent is.
// The closing OnListClick first commits the pages into m_nCurrent, so they must already match that
// answer when this is called.
void CAnswerListEditor::FillList()
{
    m_List.DeleteAllItems();
    for (int i = 0; i < AnswerCount() && i < m_Form.nMaxAnswers; ++i)
        InsertAnswerRow(i, m_Form.bSelectLastOnFill || i == m_nCurrent);
    if (m_Form.nAutoSizeLastColumn >= 0)
        AutoSizeListColumns(&m_List, m_Form.nAutoSizeLastColumn);
    OnListClick();
}

void CAnswerListEditor::CommitCurrentAnswer()
{
    // Without a Scoring page there is nothing to commit. Once there is one, the Report page must
    // exist too, as it is read below without a test.
    if (!m_pScoring || m_nCurrent < 0 || m_nCurrent >= m_Form.nMaxAnswers)
        return;
    m_pScoring->UpdateData(TRUE);
    if (m_nCurrent < AnswerCount()) {
        CQuestionAnswer& answer = GetAnswerSlots()[m_nCurrent];
        // The default incorrect answer stays incorrect whatever its page shows.
        const int nKeptType = answer.m_nType;
        // The whole entry is replaced, text included, so m_Answer must carry the latest text;
        // LVN_ENDLABELEDIT keeps it in step.
        answer = m_pScoring->m_Answer;
        if (m_Form.bFixedFirst && m_nCurrent == 0)
            answer.m_nType = nKeptType;
        // Taken after the assignment above, which would otherwise overwrite the actions with the
        // copies made when the answer was shown.
        if (m_pFeedback && m_pJump)
            CAnswerFeedbackPages::Take(*m_pFeedback, *m_pJump, answer);
    }
    // The question's own settings are stored even when m_nCurrent lies past the last answer.
    CQuestionRecord& header = GetHeader();
    header.m_nRetryFormula = m_pScoring->m_nRetryFormula;
    header.m_nRetries = m_pScoring->m_nRetries;
    if (m_pRandomized != nullptr)
        *m_pRandomized = m_pScoring->m_bRandomize;
    m_pReport->UpdateData(TRUE);
    header.m_strName = m_pReport->m_strName;
    // The row shows what was committed, so that OK, which reads the points
    // back from the list, keeps points typed since the last refresh.
    WriteRowColumns(m_nCurrent);
}

// Needs a Scoring page and a valid index. It overwrites whatever the pages held and leaves
// m_nCurrent alone, so the caller commits first and keeps the index in step. Page members are set
// before UpdateData(FALSE) sends them to the controls.
void CAnswerListEditor::ShowAnswerOnPages(int nAnswer)
{
    const CQuestionAnswer& answer = GetAnswerSlots()[nAnswer];
    m_pScoring->m_Answer = answer;
    m_pScoring->m_nAnswerIndex = nAnswer;
    if (m_pRandomized != nullptr)
        m_pScoring->m_bRandomize = *m_pRandomized;
    if (m_pFeedback && m_pJump)
        CAnswerFeedbackPages::Show(*m_pFeedback, *m_pJump, answer, m_pView);
    m_pScoring->UpdateData(FALSE);
    if (m_pFeedback)
        m_pFeedback->UpdateDescriptions(FALSE);
    if (m_pJump)
        m_pJump->UpdateDescription(FALSE);
}

void CAnswerListEditor::OnListClick()
{
    if (!m_pScoring)
        return;
    // Must run while m_nCurrent still names the answer on the pages; after the change the old
    // values would land in the newly clicked answer.
    CommitCurrentAnswer();
    const int nRow = GetSelectedRow();
    // A click that selects no answer leaves the pages and m_nCurrent as they are.
    if (nRow < 0 || nRow >= AnswerCount() || nRow >= m_Form.nMaxAnswers)
        return;
    m_nCurrent = nRow;
    ShowAnswerOnPages(nRow);
    WriteRowColumns(nRow);
}

void CAnswerListEditor::OnAdd()
{
    if (AnswerCount() >= m_Form.nMaxAnswers) {
        AfxMessageBox("No More Answers Available", MB_OK | MB_ICONSTOP);
        return;
    }
    // Saves the answer being shown, because ending the label edit below moves the pages to the new
    // row.
    CommitCurrentAnswer();
    const int nNew = AnswerCount();
    // A fresh entry, as a new question's answers are: after a deletion the
    // slot still holds a copy of the answer before it, identity and actions
    // included.
    CQuestionAnswer& answer = GetAnswerSlots()[nNew];
    answer = CQuestionAnswer();
    answer.SetText("[New]");
    if (NewAnswerIsCorrect()) {
        answer.m_nType = ANSWER_CORRECT;
        answer.m_nPoints = 1;
    }
    InsertAnswerRow(nNew, TRUE);
    // The count rises before the label edit starts: when that edit ends, OnListClick ignores rows
    // at or beyond the count.
    ++AnswerCount();
    m_List.SetFocus();
    m_List.EditLabel(nNew);
}

void CAnswerListEditor::OnEdit()
{
    m_List.SetFocus();
    const int nRow = GetSelectedRow();
    if (nRow < 0) {
        AfxMessageBox("Nothing selected.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_List.EditLabel(nRow);
}

// Closes the gap by shifting later answers down one slot. Deleting row 1 of 4 moves answers 2 and
// 3 to slots 1 and 2 and leaves the count at 3. The last remaining answer is refused.
void CAnswerListEditor::OnDeleteItem()
{
    const int nRow = GetSelectedRow();
    if (m_Form.bFixedFirst && nRow == 0) {
        AfxMessageBox("Can't delete 'Default Incorrect Answer'.", MB_OK | MB_ICONSTOP);
        return;
    }
    // A reference to the editor's own counter, so the decrement below changes the real count.
    int& nCount = AnswerCount();
    if (nRow < 0 || nRow >= nCount)
        return;
    if (nCount <= 1) {
        AfxMessageBox("Can't delete the last answer", MB_OK | MB_ICONSTOP);
        return;
    }
    if (AppMessageBox("Confirm Deletion of Answer.", MB_OKCANCEL | MB_ICONQUESTION, m_Form.pszDeleteAnswerKey) != IDOK)
        return;
    // Keep what the pages hold for another answer before the entries move;
    // the current answer's page values go with it when it is the one
    // removed.
    if (m_nCurrent != nRow)
        CommitCurrentAnswer();
    CQuestionAnswer* pAnswers = GetAnswerSlots();
    for (int i = nRow; i < nCount - 1; ++i)
        pAnswers[i] = pAnswers[i + 1];
    pAnswers[nCount - 1].SetText(CString());
    --nCount;
    // A fixed first answer is always there to show.
    if (m_Form.bFixedFirst)
        m_nCurrent = 0;
    else
        m_nCurrent = nRow < nCount ? nRow : nCount - 1;
    // The pages must show the new current answer before FillList, whose OnListClick commits them;
    // otherwise the removed answer's values would be written over it.
    ShowAnswerOnPages(m_nCurrent);
    FillList();
}

void CAnswerListEditor::OnDeleteQuestion()
{
    if (AppMessageBox(m_Form.pszDeleteQuestionText, MB_OKCANCEL | m_Form.nDeleteQuestionIcon,
                      m_Form.pszDeleteQuestionKey) != IDOK)
        return;
    // The dialog ends with IDCANCEL, just as a plain cancel may, so this flag is what tells the
    // caller to delete the question.
    m_bDeleteQuestion = 1;
    EndDialog(IDCANCEL);
}

BOOL CAnswerListEditor::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = LOWORD(wParam);
    // Id 0 is excluded because the form uses 0 for a button the editor lacks, and it would match
    // such an entry in the table.
    if (HIWORD(wParam) == BN_CLICKED && nId != 0) {
        using Handler = void (CAnswerListEditor::*)();
        // Calls through these member pointers are still virtual, so an editor's own OnAdd, OnEdit
        // or OnDeleteItem is the one that runs.
        const std::pair<int, Handler> buttons[] = {
            {m_Form.nAddId, &CAnswerListEditor::OnAdd},
            {m_Form.nEditId, &CAnswerListEditor::OnEdit},
            {m_Form.nDeleteId, &CAnswerListEditor::OnDeleteItem},
            {m_Form.nDeleteQuestionId, &CAnswerListEditor::OnDeleteQuestion},
        };
        for (const auto& [nButton, handler] : buttons)
            if (nId == nButton) {
                (this->*handler)();
                return TRUE;
            }
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

BOOL CAnswerListEditor::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader == nullptr || pHeader->idFrom != static_cast<UINT_PTR>(m_Form.nListId))
        return CAppDialog::OnNotify(wParam, lParam, pResult);
    // This view fits the label-edit notifications only. NM_CLICK carries a different structure
    // after the same NMHDR, so its case must not read pInfo.
    auto* pInfo = reinterpret_cast<NMLVDISPINFO*>(lParam);
    switch (pHeader->code) {
    case NM_CLICK:
        OnListClick();
        if (pResult)
            *pResult = 0;
        return TRUE;
    case LVN_BEGINLABELEDIT:
        if (!m_Form.bEditTexts)
            break;
        if (m_Form.bFixedFirst && pInfo->item.iItem == 0) {
            AfxMessageBox("Can't edit text of 'Default Incorrect Answer'.", MB_OK | MB_ICONSTOP);
            // TRUE in the result cancels the label edit before it opens.
            if (pResult)
                *pResult = TRUE;
            return TRUE;
        }
        // Kept so that a refused text can be put back when the edit ends.
        m_strSavedText = m_List.GetItemText(pInfo->item.iItem, 0);
        if (pResult)
            *pResult = FALSE;
        return TRUE;
    case LVN_ENDLABELEDIT: {
        if (!m_Form.bEditTexts)
            break;
        const int nItem = pInfo->item.iItem;
        if (pResult)
            *pResult = FALSE; // the text is put in place here
        // A null text means the edit was cancelled; the row is still shown on the pages, as after
        // a click.
        if (pInfo->item.pszText == nullptr) {
            OnListClick();
            return TRUE;
        }
        const CString strText(pInfo->item.pszText);
        const CString strRefusal = RefuseAnswerText(strText);
        if (!strRefusal.IsEmpty()) {
            AfxMessageBox(strRefusal, MB_OK | MB_ICONSTOP);
            m_List.SetItemText(nItem, 0, m_strSavedText);
            return TRUE;
        }
        m_List.SetItemText(nItem, 0, strText);
        // With a fixed first answer, typed texts are stored from row 1 on.
        const int nFirstTyped = m_Form.bFixedFirst ? 1 : 0;
        if (pInfo->item.iSubItem == 0 && nItem >= nFirstTyped && nItem < m_Form.nMaxAnswers) {
            GetAnswerSlots()[nItem].SetText(strText);
            // The Scoring page's copy is renamed as well, since the commit in OnListClick below
            // would otherwise write the old text back.
            if (nItem == m_nCurrent && m_pScoring)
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
