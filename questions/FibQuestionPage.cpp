/*
 * Runs a fill-in-the-blank question from loading to scoring and HTML export. LoadSaveData needs
 * the record set first; on loading it fills m_Data, binds m_Score and may lock the page while a
 * test runs. A press of OK reaches CheckAnswer, which opens the editor in Writer mode and
 * otherwise has CAnswerCheck judge the typed text, then starts the chosen answer's actions and
 * stores the score if the result asks for it. Checking, editing, export and jump fixing all work
 * on the same m_Data.
 */
#include "questions/FibQuestionPage.h"

#include "questions/JumpLinkFix.h"

#include "foundation/ui/AppMessageBox.h"
#include "platform/core/Modal.h"
#include "questions/AnswerCheck.h"
#include "questions/QuestionHolder.h"
#include "questions/QuestionHtmlExport.h"
#include "platform/core/File.h"
#include "questions/QuestionServices.h"
#include "questions/QuestionVariables.h"
#include "questions/QuestionWindowSteps.h"
#include "questions/ScoreBinding.h"
#include "resources/ids/FibQuestionPage.h"
#include "store/DataChunk.h"
#include "store/model/PageHost.h"

CFibQuestionPage::CFibQuestionPage(CQuestionHolder* pHolder) : CAnswerActionPage(IDD_FIB_QUESTION), m_pHolder(pHolder)
{
}

CFibQuestionPage::~CFibQuestionPage()
{
    // Members are destroyed after this body, so the timers stop and the score is stored while
    // m_Data and m_Score still exist.
    StopTimers();
    CScoreBinding::Store(m_Score, m_pBook);
}

BOOL CFibQuestionPage::CreatePage(CWnd* pParent)
{
    return CDialog::Create(IDD_FIB_QUESTION, pParent);
}

BOOL CFibQuestionPage::WildcardMatch(const CString& strPattern, const CString& strText)
{
    return CAnswerCheck::WildcardMatch(strPattern, strText);
}

void CFibQuestionPage::DoDataExchange(CDataExchange* pDX)
{
    CQuestionPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FIB_ANSWER, m_Edit);
}

BOOL CFibQuestionPage::OnInitDialog()
{
    CQuestionPropertyPage::OnInitDialog();
    // m_Edit gets its window in DoDataExchange, which the base call runs, so this line has to
    // follow it.
    m_Edit.SetEnterCommand(IDOK);
    return TRUE;
}

void CFibQuestionPage::ApplyInputStyle()
{
    if (m_Edit.GetSafeHwnd() == nullptr)
        return;
    // Only the value 1 masks; with any other the null character brings plain text back.
    m_Edit.SetPasswordChar(m_Data.m_bMasked == 1 ? '*' : '\0');
}

void CFibQuestionPage::LoadSaveData(BOOL bSave)
{
    if (m_pRecord == nullptr)
        return;
    // A book given by SetBook wins; the holder's is taken only when none was set, and before Bind
    // needs it.
    if (m_pBook == nullptr && m_pHolder != nullptr)
        m_pBook = m_pHolder->m_pBook;
    m_Data.LoadSave(bSave, *m_pRecord);
    if (bSave || m_pHolder == nullptr)
        return;
    CQuestionWindowSteps::TakeFrameStyle(*m_pRecord, &m_Data.m_Header, m_pHolder);
    ApplyInputStyle();
    // Cleared first, because LockIfTestRunning can only set the lock.
    m_bLocked = FALSE;
    if (CScoreBinding::Bind(m_Score, m_pBook, m_pHolder->GetPageGuid(), m_pHolder->GetBookId(), m_Data.m_Header,
                            QUESTION_KIND_FIB))
        LockIfTestRunning();
}

void CFibQuestionPage::LockIfTestRunning()
{
    if (!CQuestionWindowSteps::TestLocksQuestions())
        return;
    m_bLocked = TRUE;
    CQuestionWindowSteps::DisableWithChildren(*this);
}

BOOL CFibQuestionPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
        CheckAnswer();
        return TRUE;
    }
    return CQuestionPropertyPage::OnCommand(wParam, lParam);
}

int CFibQuestionPage::OpenEditor()
{
    const auto& edit = GetQuestionServices().editFillInTheBlank;
    if (!edit)
        return IDCANCEL;
    return CQuestionWindowSteps::RunEditor(m_pHolder, m_Data, edit, &m_bDeleteRequested, [this] { ApplyInputStyle(); });
}

void CFibQuestionPage::CheckAnswer()
{
    // Tested before the lock, so that a locked question can still be edited in Writer mode.
    if (m_pHolder != nullptr && m_pHolder->IsWriterMode()) {
        OpenEditor();
        return;
    }
    if (m_bLocked)
        return;
    CString strTyped;
    if (m_Edit.GetSafeHwnd() != nullptr)
        m_Edit.GetWindowText(strTyped);
    const FibCheckResult result = CAnswerCheck::CheckTypedAnswer(m_Data, strTyped, m_Score);
    if (result.nSelected >= 0) {
        // Set before StartActions: should the actions end at once, OnActionsDone puts -1 back, and
        // a later assignment would leave a finished answer selected.
        m_nSelected = result.nSelected;
        if (result.bResetActions)
            m_Runner.ResetAnswer(result.nSelected);
        StartActions(result.nSelected);
    }
    if (result.bStore)
        CScoreBinding::Store(m_Score, m_pBook);
    if (result.bLock)
        LockIfTestRunning();
    // Comes last, so that the score and the lock are settled before the message waits for the
    // user.
    if (result.bRetryMessage)
        AppMessageBox("Incorrect Answer, Try Again.", 0, "FIBRetry");
}

CQuestionAnswer* CFibQuestionPage::GetAnswers()
{
    return m_Data.m_Answers;
}

CPageHost* CFibQuestionPage::GetActionHost() const
{
    return m_pHolder != nullptr ? m_pHolder->m_pHost : nullptr;
}

void CFibQuestionPage::OnActionsDone()
{
    m_nSelected = -1;
}

void CFibQuestionPage::ExportHtmlForm(CFile& file, const CString& strPrefix, int dx, int dy)
{
    CRect rcHolder;
    if (m_pHolder != nullptr && m_pHolder->GetSafeHwnd() != nullptr) {
        m_pHolder->GetWindowRect(&rcHolder);
        // The outer rectangle is now relative to the holder's own client area, so a border shows
        // up as a negative origin: with a window left of 100 and a client area starting at 102,
        // rcHolder.left is -2. The edit box and the button give only their sizes, for which screen
        // coordinates will do.
        m_pHolder->ScreenToClient(&rcHolder);
    }
    CRect rcEdit, rcOk;
    if (m_Edit.GetSafeHwnd() != nullptr)
        m_Edit.GetWindowRect(&rcEdit);
    if (CWnd* pOk = GetDlgItem(IDOK))
        pOk->GetWindowRect(&rcOk);
    const CString strHtml =
        CQuestionHtmlExport::FibForm(m_Data, strPrefix, rcHolder, rcEdit.Size(), rcOk.Size(), dx, dy) +
        CQuestionHtmlExport::FibActionParts(m_Data, strPrefix);
    file.Write(strHtml.GetString(), static_cast<UINT>(strHtml.GetLength()));
}

void CFibQuestionPage::ExportHtmlScript(CFile& file, const CString& strPrefix, const CHtmlExportLinks& links)
{
    const CString strScript = CQuestionHtmlExport::FibScript(m_Data, strPrefix, links);
    file.Write(strScript.GetString(), static_cast<UINT>(strScript.GetLength()));
}

void CFibQuestionPage::WriteCrc16Script(CFile& file)
{
    const CString strScript = CQuestionHtmlExport::Crc16Script();
    file.Write(strScript.GetString(), static_cast<UINT>(strScript.GetLength()));
}

void CFibQuestionPage::FixJumpLinks()
{
    if (m_pBook == nullptr || m_pRecord == nullptr)
        return;
    // Answer 5 looks in sub-record 9305. An empty text skips just that answer, and the loop goes
    // on to the last one.
    for (int i = 0; i < FIB_ANSWER_COUNT; ++i) {
        CQuestionAnswer& answer = m_Data.m_Answers[i];
        if (!answer.GetText().IsEmpty())
            FixJumpLink(*m_pRecord, JUMP_TAG_RECORD0 + i, *m_pBook, answer.m_JumpAction);
    }
}
