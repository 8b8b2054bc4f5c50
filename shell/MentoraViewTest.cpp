// CMentoraView, tests: starting a test with the reader's login, asking
// whether the reader may leave it, and ending it: results saved once, the
// certificate page, the Score dialog, the review of missed pages and the
// way back to the page the test was started from.
#include "shell/MentoraView.h"

#include "platform/core/Modal.h"
#include "questions/LoginDlg.h"
#include "questions/QuestionsLeftDlg.h"
#include "questions/ResultsFile.h"
#include "questions/ScoreDlg.h"
#include "questions/TestCfgSelectionDlg.h"
#include "shell/MentoraDoc.h"
#include "store/model/ModelServices.h"
#include "store/model/NavObjBase.h"
#include "store/model/Page.h"
#include "store/model/QuestionScore.h"
#include "store/model/ScoreList.h"

namespace {

constexpr int SCOPE_CERTIFICATE = 5;

} // namespace

QuestionServices CMentoraView::MakeQuestionServices()
{
    QuestionServices services;
    services.isTestRunning = [this] { return m_nTestLevel > 0 ? TRUE : FALSE; };
    services.markModified = [this] {
        if (CMentoraDoc* pDoc = GetDocument())
            pDoc->SetModifiedFlag(TRUE);
    };
    services.finishedTestScores = [this]() -> CScoreList* {
        return m_pTestBook != nullptr ? &m_pTestBook->GetScoreList() : nullptr;
    };
    return services;
}

TrackingSettings CMentoraView::TrackingOfCourse() const
{
    const CCourseSettings& c = m_CourseSettings;
    TrackingSettings tracking;
    tracking.bTrack = c.m_bTrack;
    tracking.bEncryptData = c.m_bEncryptData;
    tracking.bIncludeKey = c.m_bIncludeKey;
    tracking.bExtendedInfo = c.m_bExtendedInfo;
    tracking.strScoreDefaultDir = c.m_strScoreDir;
    tracking.bSendEmail = c.m_bSendEmail;
    tracking.strEmailRecipient = c.m_strEmailRecipient;
    tracking.bSendFtp = c.m_bSendFtp;
    tracking.strFtpUser = c.m_strFtpUser;
    tracking.strFtpPassword = c.m_strFtpPassword;
    tracking.strFtpAddress = c.m_strFtpAddress;
    tracking.strFtpProxy = c.m_strFtpProxy;
    tracking.bFtpAllowPlain = c.m_bFtpAllowPlain;
    return tracking;
}

int CMentoraView::BeginTest(const CString& strTitle, CStringArray& userFields, BOOL bRestrictUsers)
{
    CLoginDlg dlg(nullptr);
    if (++m_nTestLevel > 1) {
        AfxMessageBox("Can't start a test from within a test.", MB_OK | MB_ICONSTOP);
        --m_nTestLevel;
        return 2;
    }
    m_bShowScoreDialog = FALSE;
    m_bCertificateChecked = FALSE;
    m_bOnCertificatePage = FALSE;
    m_bResultsSaved = FALSE;
    m_bCertificateEnabled = FALSE;
    m_bAllowReview = FALSE;
    dlg.m_pStore = m_pStore;
    dlg.m_strDocumentName = strTitle;
    dlg.m_bCheckUsers = bRestrictUsers ? 1 : 0;
    const int nResult = static_cast<int>(dlg.DoModal());
    if (nResult == IDOK) {
        userFields.RemoveAll();
        for (int i = 0; i < dlg.m_arrEntered.GetSize(); ++i)
            userFields.Add(dlg.m_arrEntered[i]);
    } else {
        --m_nTestLevel;
    }
    return nResult;
}

int CMentoraView::ConfirmLeaveTest()
{
    if (m_nTestLevel == 0)
        return 1;
    // The score page: the test's questions are done with, and leaving the
    // page is the rest of its end.
    if (IsOnTestEndPage())
        return 1;
    if (IsTestReviewFlagSet())
        return AfxMessageBox("Press OK to quit the review.", MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK ? 1 : 2;
    CQuestionsLeftDlg dlg(nullptr);
    dlg.m_pScores = m_pCurrentBook != nullptr ? &m_pCurrentBook->GetScoreList() : nullptr;
    dlg.m_pBooks = &m_Course;
    if (dlg.CountUnanswered() > 0)
        return dlg.DoModal() == IDOK ? 1 : 2;
    AfxMessageBox("Test Complete", MB_OK | MB_ICONEXCLAMATION);
    return 1;
}

int CMentoraView::ConfirmLeaveTestForClosing()
{
    if (m_nTestLevel > 0 && m_bResultsSaved && !IsTestReviewFlagSet())
        return 1;
    return ConfirmLeaveTest();
}

void CMentoraView::EndTestForClosing()
{
    if (m_nTestLevel == 0)
        return;
    if (!m_bResultsSaved && m_pCurrentBook) {
        // The results go out as a normal end sends them.
        m_bResultsSaved = TRUE;
        CResultsFile::SaveResults(m_pCurrentBook->GetScoreList(), TrackingOfCourse());
        m_pTestBook = m_pCurrentBook;
    }
    SetTestReviewFlag(FALSE);
    m_nTestLevel = 0;
    m_bResultsSaved = FALSE;
    m_bShowScoreDialog = FALSE;
    m_bCertificateEnabled = FALSE;
    m_bCertificateChecked = FALSE;
    m_bOnCertificatePage = FALSE;
    m_bAllowReview = FALSE;
    m_pTestBook = nullptr;
}

namespace {

// A return through the page history, carried out at once.
void ReturnNow(CMentoraView& view)
{
    ModelServices services = GetModelServices();
    services.requestJump = [&view](int nKind, const CGuidValue& pageGuid, const CString& name, int nBookId,
                                   int nScope) { return view.RequestJump(nKind, pageGuid, name, nBookId, nScope); };
    services.postJumpCommand = [] {};
    {
        const ModelServicesInstaller installer(services);
        view.GetPageStack().DoReturn(0);
    }
    view.ExecutePendingJump();
}

} // namespace

BOOL CMentoraView::IsOnTestEndPage() const
{
    return m_nTestLevel > 0 && m_bOnCertificatePage && m_nEndingTest == 0;
}

void CMentoraView::RemoveTestBooks()
{
    if (m_nTestLevel > 0)
        return;
    for (int i = m_Course.GetSize() - 1; i >= 0; --i) {
        CNavObjBase* pBook = m_Course.GetAt(i);
        if (!pBook || pBook->IsListed())
            continue;
        if (m_pCurrentBook == pBook) {
            DeleteCurrentPage();
            SetCurrentBook(nullptr);
        }
        if (m_pTestBook == pBook)
            m_pTestBook = nullptr;
        m_Course.RemoveAt(i);
    }
}

void CMentoraView::FinishTest(int bQuiet)
{
    if (m_nTestLevel == 0 || m_pCurrentBook == nullptr)
        return;
    // The end moves through the pages itself: the score page it leaves is
    // not another way into it.
    ++m_nEndingTest;
    struct Ending {
        int& n;
        ~Ending() { --n; }
    } ending{m_nEndingTest};
    // The page stays shown behind the prompts of the end (the mail server,
    // the Score dialog, the review question) until the end moves on from
    // it; its questions hand in their records first, so the results count
    // the last answers.
    if (m_bPageShown && m_pCurrentPage) {
        if (!MayLeavePage())
            return;
        m_pCurrentPage->HandInAnswers();
    }
    m_pActiveEditor = nullptr;

    if (!m_bResultsSaved) {
        m_bResultsSaved = TRUE;
        if (!bQuiet) {
            CResultsFile::SaveResults(m_pCurrentBook->GetScoreList(), TrackingOfCourse());
            m_bShowScoreDialog = m_pCurrentBook->m_bShowScore;
            m_bCertificateEnabled = m_pCurrentBook->m_bShowCertificate;
            m_bAllowReview = m_pCurrentBook->m_bAllowReview;
        }
        m_pTestBook = m_pCurrentBook;
    }
    if (bQuiet) {
        m_bShowScoreDialog = FALSE;
        m_bCertificateEnabled = FALSE;
        m_bAllowReview = FALSE;
    }
    if (m_pTestBook == nullptr)
        return;
    const CScoreList& scores = m_pTestBook->GetScoreList();

    // The certificate page, when the score reaches the pass mark.
    if (!m_bOnCertificatePage && !m_bCertificateChecked && m_bCertificateEnabled) {
        m_bCertificateChecked = TRUE;
        if (scores.m_dPercent >= m_pTestBook->m_dMinPercent) {
            m_bOnCertificatePage = TRUE;
            RequestJump(JUMP_GO_AND_PUSH, m_pTestBook->m_CertPageGuid, m_pTestBook->m_strCertPageName,
                        m_pTestBook->m_nCertBookId, SCOPE_CERTIFICATE);
            if (ExecutePendingJump() == 1 && m_bPageShown && m_pCurrentBook &&
                m_pCurrentBook->GetPageGuid(m_pCurrentBook->GetCurrentPage()) == m_pTestBook->m_CertPageGuid)
                return; // the rest runs when the reader leaves the certificate
            m_bOnCertificatePage = FALSE;
            AfxMessageBox("Can't find configured certificate", MB_OK | MB_ICONSTOP);
        }
    } else if (m_bOnCertificatePage) {
        m_bOnCertificatePage = FALSE;
        ReturnNow(*this);
    }

    if (m_bShowScoreDialog) {
        m_bShowScoreDialog = FALSE;
        CScoreDlg dlg(nullptr);
        dlg.m_pScores = &m_pTestBook->GetScoreList();
        dlg.DoModal();
    }

    // The review of the missed pages.
    if (IsTestReviewFlagSet()) {
        SetTestReviewFlag(FALSE);
    } else if (m_bAllowReview && scores.m_dPercent != 100.0) {
        if (AfxMessageBox("Do you want to do a review?", MB_YESNO | MB_ICONQUESTION) == IDYES) {
            m_pTestBook->RemovePagesWithoutMisses();
            if (m_pTestBook->GetPageCount() == 0) {
                AfxMessageBox("There is nothing to review!", MB_OK | MB_ICONEXCLAMATION);
            } else {
                SetTestReviewFlag(TRUE);
                SetCurrentBook(m_pTestBook);
                GoToPage(0);
                return;
            }
        }
    }

    ReturnNow(*this);
    if (m_nTestLevel > 0)
        --m_nTestLevel;
    if (m_nTestLevel == 0)
        m_bResultsSaved = FALSE; // the next test saves its own
    if (m_pTestBook != nullptr) {
        CNavObjBase* pBook = m_pTestBook;
        m_pTestBook = nullptr;
        const CString strName = pBook->GetName();
        if (strName.Right(3) == "TST") {
            // A return that found no page leaves the test book current: the
            // view lets go of it before the book goes.
            if (m_pCurrentBook == pBook) {
                DeleteCurrentPage();
                SetCurrentBook(nullptr);
            }
            m_Course.RemoveBookByName(strName, FALSE);
        }
    }
}

void CMentoraView::OnConfigureTests()
{
    if (m_Course.GetSize() == 0)
        return;
    m_Course.CollectAllQuestions();
    CTestCfgSelectionDlg dlg(this);
    dlg.m_pmtData = m_pStore;
    dlg.m_pBooks = &m_Course;
    dlg.m_pMentoraView = this;
    dlg.m_ChoosePage = [this](int& nBookId, CGuidValue& guid, CString& strName) {
        return OnViewToc(nBookId, guid, strName) == 1 ? TRUE : FALSE;
    };
    dlg.m_bReaderMode = IsReaderMode();
    dlg.DoModal();
}
