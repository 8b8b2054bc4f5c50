/*
 * Shows a multiple-choice family question as a window of answer buttons and carries each click
 * through to scoring, storing and the answer's actions. Loading fills the data, resets the answer
 * state, puts the texts on the buttons in the shuffled order and binds the score record. In Reader
 * mode a click goes to the answer state, whose result says what to store, lock or announce; in
 * Writer mode the same click opens the editor. Button numbers and answer numbers differ once
 * shuffled, so code that touches buttons goes through the state's order. Button looks are derived
 * from the lock and the state, and must be applied again after either changes.
 */
#include "questions/McQuestionPage.h"

#include "questions/JumpLinkFix.h"
#include "text/FunctionAction.h"

#include "foundation/ui/AppMessageBox.h"
#include "platform/core/Modal.h"
#include "platform/ui/WindowApi.h"
#include "questions/QuestionHolder.h"
#include "questions/QuestionHtmlExport.h"
#include "platform/core/File.h"
#include "questions/QuestionServices.h"
#include "questions/QuestionVariables.h"
#include "questions/QuestionWindowSteps.h"
#include "questions/ScoreBinding.h"
#include "resources/ids/McQuestionPage.h"
#include "store/DataChunk.h"
#include "store/model/PageHost.h"

// The position in this table is the button number used everywhere else, so the order matters. The
// ids do not ascend and cannot be computed: id 649 is button 2, while 625 is button 3.
const int CMcQuestionPage::s_ButtonIds[MC_MAX_ANSWERS] = {
    553, 585, 649, 625, 563, 594, 654, 634, 575, 606, 660, 638,
    617, 643, 664, 667, 671, 676, 681, 685, 689, 692, 695, 698,
};

// m_State keeps a reference to m_Data, so later loads and edits reach it without being passed on.
CMcQuestionPage::CMcQuestionPage(CQuestionHolder* pHolder, int nStyle)
    : CAnswerActionPage(IDD_MC_QUESTION), m_State(m_Data), m_pHolder(pHolder)
{
    m_Data.ApplyStyleDefaults(nStyle);
    m_Grid.m_pOwner = this;
}

CMcQuestionPage::~CMcQuestionPage()
{
    StopTimers();
    // In Writer mode clicks open the editor and score nothing, so there is no result to store.
    if (m_pHolder != nullptr && !m_pHolder->IsWriterMode())
        StoreScore();
}

BOOL CMcQuestionPage::CreatePage(CWnd* pParent)
{
    return CDialog::Create(IDD_MC_QUESTION, pParent);
}

// The buttons are collected and arranged again after the move, with the current count and columns.
void CMcQuestionPage::MoveAndScale(const CRect& rc, BOOL bRepaint)
{
    MoveWindow(&rc, bRepaint);
    m_Grid.CollectButtons();
    m_Grid.Arrange(m_Data.m_nAnswerCount, m_Data.m_nColumns);
}

void CMcQuestionPage::LoadSaveData(BOOL bSave)
{
    if (m_pRecord == nullptr)
        return;
    if (m_pBook == nullptr && m_pHolder != nullptr)
        m_pBook = m_pHolder->m_pBook;
    m_Data.LoadSave(bSave, *m_pRecord);
    // Saving ends here, so it does not reshuffle the answers or clear the score of a question in
    // use.
    if (bSave || m_pHolder == nullptr)
        return;
    CQuestionWindowSteps::TakeFrameStyle(*m_pRecord, &m_Data.m_Header, m_pHolder);
    if (GetSafeHwnd() != nullptr) {
        m_Grid.CollectButtons();
        m_Grid.Arrange(m_Data.m_nAnswerCount, m_Data.m_nColumns);
    }
    // The order has to be settled before the texts are set, because each button shows the answer
    // the state assigns to it.
    m_State.ResetAnswers(m_pHolder->IsWriterMode());
    RefreshButtonTexts();
    // Value, report name and lock from the record shown before are cleared first, so that Bind
    // starts from an empty score.
    m_Score.SetValue(CString());
    m_Score.SetReportName(CString());
    m_bLocked = FALSE;
    if (CScoreBinding::Bind(m_Score, m_pBook, m_pHolder->GetPageGuid(), m_pHolder->GetBookId(), m_Data.m_Header,
                            QUESTION_KIND_MC))
        LockIfTestRunning();
    // Comes last because it reads both the lock just decided and the enabled flags reset above.
    ApplyButtonStates();
}

void CMcQuestionPage::RefreshButtonTexts()
{
    if (GetSafeHwnd() == nullptr)
        return;
    // Drawing is held back so that up to 24 text changes appear as one repaint.
    SetRedraw(FALSE);
    for (int b = 0; b < MC_MAX_ANSWERS; ++b) {
        const int a = m_State.GetAnswerOnButton(b);
        if (CWnd* pButton = GetDlgItem(s_ButtonIds[b]))
            pButton->SetWindowText(a >= 0 && a < MC_MAX_ANSWERS ? m_Data.m_Answers[a].GetText() : CString());
    }
    SetRedraw(TRUE);
}

void CMcQuestionPage::ApplyButtonStates()
{
    if (GetSafeHwnd() == nullptr)
        return;
    if (m_bLocked) {
        // A disabled parent takes no mouse or keyboard input, but its buttons would still look
        // usable, so they are disabled one by one as well.
        EnableWindow(FALSE);
        for (int b = 0; b < MC_MAX_ANSWERS; ++b)
            if (CWnd* pButton = GetDlgItem(s_ButtonIds[b]))
                pButton->EnableWindow(FALSE);
        return;
    }
    for (int b = 0; b < MC_MAX_ANSWERS; ++b)
        if (CWnd* pButton = GetDlgItem(s_ButtonIds[b]))
            pButton->EnableWindow(m_State.IsButtonEnabled(b));
}

// Sets the lock but does not clear it or touch the buttons; ApplyButtonStates has to follow for it
// to show. Outside such a test the question stays open even when the answer state asks for a lock.
void CMcQuestionPage::LockIfTestRunning()
{
    if (CQuestionWindowSteps::TestLocksQuestions())
        m_bLocked = TRUE;
}

void CMcQuestionPage::StoreScore()
{
    CScoreBinding::Store(m_Score, m_pBook);
}

BOOL CMcQuestionPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = LOWORD(wParam);
    // Clicks are matched against the button table; commands for other controls go on to the base
    // class.
    if (HIWORD(wParam) == BN_CLICKED) {
        for (int b = 0; b < MC_MAX_ANSWERS; ++b)
            if (s_ButtonIds[b] == nId) {
                OnAnswerClicked(b, TRUE);
                return TRUE;
            }
    }
    return CQuestionPropertyPage::OnCommand(wParam, lParam);
}

int CMcQuestionPage::OpenEditor(int nAnswer)
{
    // The editor is a replaceable service. With none registered, the call ends as if the user had
    // cancelled.
    const auto& edit = GetQuestionServices().editMultipleChoice;
    if (!edit)
        return IDCANCEL;
    return CQuestionWindowSteps::RunEditor(
        m_pHolder, m_Data,
        [&](CPageHost* pHost, CMcQuestionData& copy, BOOL& bDelete) { return edit(pHost, copy, nAnswer, bDelete); },
        nullptr, [this] {
            // The answers, their number and the columns may all differ after editing, so texts and
            // layout are both brought up to date before the repaint.
            RefreshButtonTexts();
            m_Grid.CollectButtons();
            m_Grid.Arrange(m_Data.m_nAnswerCount, m_Data.m_nColumns);
            m_pHolder->InvalidateWithParent(TRUE);
        });
}

void CMcQuestionPage::OnAnswerClicked(int nButton, BOOL bMapped)
{
    if (nButton < 0 || nButton >= MC_MAX_ANSWERS)
        return;
    if (m_pHolder != nullptr && m_pHolder->IsWriterMode()) {
        OpenEditor(bMapped ? m_State.GetAnswerOnButton(nButton) : nButton);
        return;
    }
    if (m_bLocked)
        return;
    // In this style several answers are picked in turn, so actions started by an earlier pick are
    // waited for before the next one is scored.
    if (m_Data.m_nStyle == MC_STYLE_MULTIPLE_MULTIPLE)
        WaitForRunningActions();
    // The due answer is noted before scoring so that actions start only when the click made
    // another answer due. If answer 2 is already due and is clicked again, nothing is started
    // twice, unless it is of the type that leaves the question open.
    const int nBefore = m_State.GetLastAnswer();
    const McClickResult result = m_State.OnAnswerClicked(nButton, bMapped, m_Score);
    const int nDue = m_State.GetLastAnswer();
    if (nDue >= 0 && nDue < MC_MAX_ANSWERS && (nDue != nBefore || m_Data.m_Answers[nDue].m_nType == ANSWER_TRY_AND_CONTINUE)) {
        // An answer that leaves the question open may run its actions again.
        if (m_Data.m_Answers[nDue].m_nType == ANSWER_TRY_AND_CONTINUE)
            m_Runner.ResetAnswer(nDue);
        StartActions(nDue);
    }
    if (result.bStore)
        StoreScore();
    if (result.bLock)
        LockIfTestRunning();
    // The buttons are updated before any message appears, so the learner sees the new state behind
    // it.
    ApplyButtonStates();
    if (result.bRetryMessage)
        AppMessageBox("Incorrect Answer, Try Again.", MB_OK, "MCRetry");
    if (result.bRestartMessage) {
        AfxMessageBox("Incorrect Answer, Try Again.", MB_OK | MB_ICONEXCLAMATION);
        // The actions of the answer that was due were started above. Messages are handled while
        // the boxes are up, so the button states are applied once more afterwards.
        WaitForRunningActions();
        ApplyButtonStates();
    }
}

void CMcQuestionPage::WaitForRunningActions()
{
    // The learner is asked to wait while an answer's action still plays;
    // an action that never ends cannot keep the learner in the loop.
    for (int n = 0; n < kMaxPleaseWait && GetRunningActionCount() > 0; ++n)
        AfxMessageBox("Please wait", MB_OK | MB_ICONEXCLAMATION);
}

// Looks only at answers within the count, so an id left in an unused slot is not found; the first
// match wins.
int CMcQuestionPage::FindAnswerById(const CString& strId) const
{
    for (int a = 0; a < m_Data.m_nAnswerCount; ++a)
        if (m_Data.m_Answers[a].GetIdText() == strId)
            return a;
    return -1;
}

CString CMcQuestionPage::GetAnswerListText(int nAnswer, BOOL bIdOnly) const
{
    if (nAnswer < 0 || nAnswer >= MC_MAX_ANSWERS)
        return CString();
    const CQuestionAnswer& answer = m_Data.m_Answers[nAnswer];
    if (bIdOnly)
        return answer.GetIdText();
    return answer.GetText() + "\t" + answer.GetIdText();
}

void CMcQuestionPage::SelectAnswerById(const CString& strId)
{
    const int a = FindAnswerById(strId);
    if (a < 0) {
        AfxMessageBox("Can't find associated answer.", MB_OK | MB_ICONSTOP);
        return;
    }
    for (int b = 0; b < MC_MAX_ANSWERS; ++b) {
        if (m_State.GetAnswerOnButton(b) != a)
            continue;
        // Goes through the same path as a real click, so a choice made by id is scored, stored and
        // locked alike. A button the learner could not press only beeps.
        if (m_State.IsButtonEnabled(b) && !m_bLocked)
            OnAnswerClicked(b, TRUE);
        else
            MessageBeep(MB_OK);
    }
}

BOOL CMcQuestionPage::IsAnswerEnabled(const CString& strId)
{
    const int a = FindAnswerById(strId);
    if (a < 0) {
        AfxMessageBox("Can't find associated answer.", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    // The enabled flags are kept by button, not by answer, so the shuffled position has to be
    // found first: with answer 0 on button 3, flag 3 decides.
    const int b = m_State.FindButtonOfAnswer(a);
    return b >= 0 && m_State.IsButtonEnabled(b) && !m_bLocked;
}

CQuestionAnswer* CMcQuestionPage::GetAnswers()
{
    return m_Data.m_Answers;
}

CPageHost* CMcQuestionPage::GetActionHost() const
{
    return m_pHolder != nullptr ? m_pHolder->m_pHost : nullptr;
}

// Forgetting the due answer lets a later click on the same answer start its actions again, since
// OnAnswerClicked compares the due answer before and after.
void CMcQuestionPage::OnActionsDone()
{
    m_State.ResetLastAnswer();
}

void CMcQuestionPage::ExportHtmlButtons(CFile& file, const CString& strPrefix, int xOffset, int yOffset)
{
    std::vector<CRect> rects;
    for (int i = 0; i < m_Data.m_nAnswerCount; ++i) {
        CRect rc;
        if (CWnd* pButton = GetDlgItem(s_ButtonIds[i])) {
            // GetWindowRect gives screen coordinates; converting them to the holder's client area
            // makes them independent of where the window stands.
            pButton->GetWindowRect(&rc);
            if (m_pHolder != nullptr)
                m_pHolder->ScreenToClient(&rc);
        }
        // Added even when the button is not found, so that rects[i] keeps belonging to index i.
        rects.push_back(rc);
    }
    const CString strHtml = CQuestionHtmlExport::McButtons(m_Data, strPrefix, rects, xOffset, yOffset) +
                            CQuestionHtmlExport::McActionParts(m_Data, strPrefix);
    file.Write(strHtml.GetString(), static_cast<UINT>(strHtml.GetLength()));
}

void CMcQuestionPage::ExportHtmlScript(CFile& file, const CString& strPrefix, const CHtmlExportLinks& links)
{
    const CString strScript = CQuestionHtmlExport::McScript(m_Data, strPrefix, links);
    file.Write(strScript.GetString(), static_cast<UINT>(strScript.GetLength()));
}

void CMcQuestionPage::FixJumpLinks()
{
    if (m_pBook == nullptr || m_pRecord == nullptr)
        return;
    // Each answer has its own tag, the base plus its index, so the link of answer 2 is looked up
    // under JUMP_TAG_RECORD0 + 2. Both the record and the book are needed for this.
    for (int i = 0; i < m_Data.m_nAnswerCount && i < MC_MAX_ANSWERS; ++i)
        FixJumpLink(*m_pRecord, JUMP_TAG_RECORD0 + i, *m_pBook, m_Data.m_Answers[i].m_JumpAction);
}
