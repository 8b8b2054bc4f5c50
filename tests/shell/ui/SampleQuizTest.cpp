// The sample course's questions and short test, end to end: a reader
// answers the practice questions, starts the test from its page, answers
// the test's questions and sees the score on the certificate page; with the
// course's tracking on, the results are mailed and uploaded to loopback
// servers, or wait in the outbox while the servers are down.
#include "tests/shell/ui/SampleQuizRun.h"

#include "exchange/InternetTransferDlg.h"
#include "exchange/MailOutbox.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/profile/Profile.h"
#include "questions/DBScoreDisplay.h"
#include "questions/FibQuestionPage.h"
#include "questions/MatchQuestionPage.h"
#include "resources/ids/ScoreDlg.h"
#include "shell/ResultsSending.h"
#include "platform/core/Codepage.h"
#include "platform/core/Path.h"
#include "tests/exchange/ui/PeerProcess.h"
#include "tests/support/SystemNames.h"

#include <filesystem>

#include <sys/resource.h>

namespace {

using namespace shelltest;

// True when a message box showed a text that contains part.
bool SawPart(const ModalScript& script, const std::string& part)
{
    for (const std::string& m : script.messages)
        if (m.find(part) != std::string::npos)
            return true;
    return false;
}

class SampleQuiz : public SampleQuizRun {
protected:
    void Adjust(samplecourse::CourseSpec& spec) override { spec.tracking = tracking; }

    // Starts the test from its page and gives every answer right, up to
    // the last page's Next.
    void AnswerTheShortTest()
    {
        GoTo(3, 4);
        Choose(Question(0), "Start the short test");
        ASSERT_TRUE(PumpUntil([this] { return v->m_nTestLevel == 1 && v->IsPageShown(); }));
        EXPECT_EQ(Where().second, 0);
        ASSERT_NE(Question(0), nullptr);
        Choose(Question(0), "Pacific");
        v->OnNextPage();
        ASSERT_TRUE(ShowsPage(v, Where().first, 1));
        ASSERT_NE(Question(0), nullptr);
        Choose(Question(0), "False");
        ASSERT_NE(Question(1), nullptr);
        Question(1)->GetFibPage()->GetDlgItem(827)->SetWindowText("au");
        Question(1)->GetFibPage()->CheckAnswer();
    }

    samplecourse::TrackingSpec tracking;
};

// The processor time this thread has used, in milliseconds.
double ThreadCpuMilliseconds()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// A page of questions the learner only looks at costs the processor
// nothing: shown and painted, it waits for the learner. Over two seconds
// of the event loop the program's thread uses less than a twentieth of a
// core on each kind of question page.
TEST_F(SampleQuiz, AnIdleQuestionPageLeavesTheProcessorIdle)
{
    const struct {
        const char* kind;
        int page;
    } pages[] = {{"multiple choice and true / false", 0}, {"fill in the blank", 1}, {"matching", 2}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.kind);
        GoTo(3, page.page);
        ASSERT_NE(Question(0), nullptr);
        ASSERT_TRUE(Question(0)->IsWindowVisible());
        PumpFor(300);
        // The program's own loop, waiting for what comes, as a learner's
        // program does, until a timer ends the span.
        static bool s_spanOver;
        s_spanOver = false;
        v->SetTimer(0x1D1E, 2000, [](HWND, UINT, UINT_PTR, DWORD) { s_spanOver = true; });
        const double before = ThreadCpuMilliseconds();
        while (!s_spanOver)
            AfxPumpMessage();
        v->KillTimer(0x1D1E);
        const double used = ThreadCpuMilliseconds() - before;
        EXPECT_LT(used, 100.0) << "milliseconds of processor time over two idle seconds";
    }
}

TEST_F(SampleQuiz, PracticeQuestionsAnswerAndTheTestEndsWithItsScore)
{
    GoTo(3, 0);
    ASSERT_NE(Question(0), nullptr);
    ASSERT_NE(Question(1), nullptr);
    EXPECT_EQ(Question(0)->GetElementTypeName(), CString("Multiple Choice"));
    EXPECT_EQ(Question(1)->GetElementTypeName(), CString("True / False"));
    Choose(Question(0), "Paris");
    EXPECT_EQ(Question(0)->GetMcPage()->GetScore().m_nEarned, 1);

    GoTo(3, 1);
    ASSERT_NE(Question(0), nullptr);
    ASSERT_NE(Question(0)->GetFibPage(), nullptr);
    Question(0)->GetFibPage()->GetDlgItem(827)->SetWindowText("jupiter");
    Question(0)->GetFibPage()->CheckAnswer();
    EXPECT_EQ(Question(0)->GetFibPage()->GetScore().m_nEarned, 1);

    GoTo(3, 2);
    ASSERT_NE(Question(0), nullptr);
    ASSERT_NE(Question(0)->GetMatchPage(), nullptr);
    EXPECT_EQ(Question(0)->GetMatchPage()->CountUnanswered(), 4);

    // The test starts from its page: the answer's action asks for it.
    AnswerTheShortTest();
    ASSERT_FALSE(HasFatalFailure());

    // Leaving the last page ends the test on the certificate page.
    script.onDialog = [](platform::ModalStep& step) -> std::optional<int> {
        return step.templateId == IDD_SCORE ? std::optional<int>(IDOK) : std::nullopt;
    };
    v->OnNextPage();
    EXPECT_TRUE(ShowsPage(v, "Practice Questions", 5));
    EXPECT_TRUE(script.Saw("Test Complete"));
    ASSERT_NE(Question(0), nullptr);
    ASSERT_NE(Question(0)->GetScoreDisplay(), nullptr);
    EXPECT_EQ(Question(0)->GetScoreDisplay()->GetDisplayText(), CString("The Short Test, 3, 3, 3, 100%"));
    // The certificate page shows the score the moment it loads.
    EXPECT_TRUE(Question(0)->GetScoreDisplay()->IsWindowVisible());
    CString strShown;
    Question(0)->GetScoreDisplay()->GetDlgItemText(895, strShown);
    EXPECT_EQ(strShown, CString("The Short Test, 3, 3, 3, 100%"));
    v->OnNextPage();
    EXPECT_TRUE(ShowsPage(v, "Practice Questions", 4));
    EXPECT_EQ(script.dialogs, std::vector<UINT>{IDD_SCORE});
    EXPECT_EQ(v->m_nTestLevel, 0);
}

// The sample course with its tracking pointed at loopback servers, as an
// author sets it: mail to a recipient through the learner's mail server,
// an anonymous upload into the FTP server's top folder.
class SampleQuizResults : public SampleQuiz {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(mail.file("kept"));
        tracking.track = tracking.sendEmail = tracking.sendFtp = true;
        tracking.emailRecipient = "teacher@localhost";
        smtp = std::make_unique<commstest::PeerProcess>("smtp_peer.py", std::vector<std::string>{mail.path()});
        ftp = std::make_unique<commstest::PeerProcess>("ftp_peer.py",
                                                       std::vector<std::string>{ftpRoot.path(), "anonymous", ""});
        ASSERT_TRUE(smtp->ok() && ftp->ok());
        tracking.ftpAddress = "ftp://127.0.0.1:" + std::to_string(ftp->port()) + "/";
        platform::WriteProfileString("Scoring", "SMTPServer", "127.0.0.1");
        platform::WriteProfileInt("Scoring", "SMTPPort", smtp->port());
        platform::WriteProfileInt("Scoring", "SMTPTimeout", 10);
        CInternetTransferDlg::SetSessionTimeout(10000);
        SampleQuiz::SetUp();
        // Mail and upload run in their own dialogs; the score dialog is
        // answered.
        script.onDialog = [this](platform::ModalStep& step) -> std::optional<int> {
            sendDialogs.push_back(step.templateId);
            return step.templateId == IDD_SCORE ? std::optional<int>(IDOK) : std::nullopt;
        };
    }
    // Leaves the last page of a test answered right: the results go out.
    void FinishTheTest()
    {
        AnswerTheShortTest();
        ASSERT_FALSE(HasFatalFailure());
        v->OnNextPage();
        EXPECT_TRUE(PumpUntil([this] { return script.Saw("Test Complete"); }));
    }
    std::vector<std::string> Uploaded() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(ftpRoot.path()))
            names.push_back(e.path().filename().string());
        return names;
    }
    // The attachment of a mail the server took.
    std::string Attachment(const std::string& eml) const
    {
        return commstest::RunPython("import email,sys\n"
                                    "m=email.message_from_bytes(open(sys.argv[1],\"rb\").read())\n"
                                    "p=[x for x in m.walk() if x.get_filename()][0]\n"
                                    "sys.stdout.buffer.write(p.get_payload(decode=True))",
                                    {eml});
    }

    testsupport::TempDir mail, ftpRoot;
    std::unique_ptr<commstest::PeerProcess> smtp, ftp;
    std::vector<UINT> sendDialogs;
};

TEST_F(SampleQuizResults, ALearnerFinishingTheTestMailsAndUploadsTheResults)
{
    FinishTheTest();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(sendDialogs, (std::vector<UINT>{IDD_SEND_MAIL_PROGRESS, IDD_INTERNET_TRANSFER}));
    ASSERT_TRUE(commstest::WaitForFile(mail.file("1.eml")));
    const std::vector<std::string> uploaded = Uploaded();
    ASSERT_EQ(uploaded.size(), 1u);
    const std::string results = commstest::ReadAll(ftpRoot.file(uploaded[0]));
    EXPECT_NE(results.find("\"The Short Test\""), std::string::npos) << results;
    EXPECT_NE(results.find(",100.000000"), std::string::npos) << results;
    EXPECT_EQ(Attachment(mail.file("1.eml")), results);
    EXPECT_NE(commstest::ReadAll(mail.file("1.json")).find("teacher@localhost"), std::string::npos);
    CMailOutbox outbox;
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    EXPECT_TRUE(outbox.IsEmpty());
}

TEST_F(SampleQuizResults, WithTheServersDownTheLearnerIsToldAndTheOutboxKeepsTheResults)
{
    smtp->Stop();
    ftp->Stop();
    FinishTheTest();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(SawPart(script, "The score report could not be mailed. It stays in the outbox and is sent with the "
                                "next results"));
    EXPECT_TRUE(SawPart(script, "The results file could not be uploaded. It stays in the outbox and is sent with the "
                                "next results"));
    // One box for each: the transfer dialog says nothing of its own.
    EXPECT_FALSE(SawPart(script, "The file transfer failed"));
    CMailOutbox outbox;
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    ASSERT_EQ(outbox.GetMessages().size(), 1u);
    ASSERT_EQ(outbox.GetUploads().size(), 1u);
    EXPECT_EQ(outbox.GetMessages().front().m_strRecipients, CString("teacher@localhost"));
    const std::string results = commstest::ReadAll(outbox.GetUploads()[0].strLocalFile.GetString());
    EXPECT_NE(results.find("\"The Short Test\""), std::string::npos) << results;
    EXPECT_TRUE(Uploaded().empty());
}

// The mail server is down when the learner finishes: the report waits in
// the outbox. Once the server is back, the learner sends the outbox by hand
// (Ctrl+Shift+O, File > Send Results Outbox) and the report arrives.
TEST_F(SampleQuizResults, TheLearnerSendsTheOutboxByHandOnceTheServerIsBack)
{
    smtp->Stop();
    FinishTheTest();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(SawPart(script, "The score report could not be mailed. It stays in the outbox"));
    CMailOutbox outbox;
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    ASSERT_EQ(outbox.GetMessages().size(), 1u);
    EXPECT_FALSE(outbox.GetMessages().front().m_strFailure.IsEmpty());
    EXPECT_EQ(Uploaded().size(), 1u); // the upload went through

    smtp = std::make_unique<commstest::PeerProcess>("smtp_peer.py", std::vector<std::string>{mail.path()});
    ASSERT_TRUE(smtp->ok());
    platform::WriteProfileInt("Scoring", "SMTPPort", smtp->port());
    sendDialogs.clear();
    script.messages.clear();
    platform::SimulateKey(v->m_hWnd, 'O', true, "\x0f", MK_CONTROL | MK_SHIFT);
    EXPECT_TRUE(PumpUntil([this] { return SawPart(script, "The results outbox"); }));
    EXPECT_EQ(sendDialogs, std::vector<UINT>{IDD_SEND_PROGRESS});
    EXPECT_TRUE(script.Saw("The results outbox was sent.")) << (script.messages.empty() ? "" : script.messages.back());
    ASSERT_TRUE(commstest::WaitForFile(mail.file("1.eml")));
    EXPECT_NE(Attachment(mail.file("1.eml")).find("\"The Short Test\""), std::string::npos);
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    EXPECT_TRUE(outbox.IsEmpty());

    // Nothing waits any more, and the command says so.
    script.messages.clear();
    platform::SimulateKey(v->m_hWnd, 'O', true, "\x0f", MK_CONTROL | MK_SHIFT);
    EXPECT_TRUE(PumpUntil([this] { return SawPart(script, "The results outbox is empty"); }));
}

// The course logs in with a password, and its server offers no FTPS: while
// the course does not allow plain FTP the upload waits in the outbox. Once
// the course allows it, Send Results Outbox sends the waiting upload with
// the course's settings as they are now.
class SampleQuizResultsWithPassword : public SampleQuizResults {
protected:
    void SetUp() override
    {
        tracking.ftpUser = "anonymous";
        tracking.ftpPassword = "guest";
        SampleQuizResults::SetUp();
    }
};

TEST_F(SampleQuizResultsWithPassword, AWaitingUploadGoesOnceTheCourseAllowsPlainFtp)
{
    FinishTheTest();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(SawPart(script, "The results file could not be uploaded. It stays in the outbox"));
    EXPECT_TRUE(SawPart(script, "offers no secure connection (FTPS)"));
    EXPECT_TRUE(Uploaded().empty());
    CMailOutbox outbox;
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    ASSERT_EQ(outbox.GetUploads().size(), 1u);

    v->GetCourseSettings().m_bFtpAllowPlain = 1;
    sendDialogs.clear();
    script.messages.clear();
    platform::SimulateKey(v->m_hWnd, 'O', true, "\x0f", MK_CONTROL | MK_SHIFT);
    EXPECT_TRUE(PumpUntil([this] { return SawPart(script, "The results outbox"); }));
    EXPECT_EQ(sendDialogs, std::vector<UINT>{IDD_INTERNET_TRANSFER});
    EXPECT_TRUE(script.Saw("The results outbox was sent.")) << (script.messages.empty() ? "" : script.messages.back());
    EXPECT_EQ(Uploaded().size(), 1u);
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    EXPECT_TRUE(outbox.IsEmpty());
}

// The same with the user's data folder named in any language: results and
// outbox go below that very folder, and are mailed and uploaded from there.
class SampleQuizResultsUnderNamedData : public SampleQuizResults,
                                        public ::testing::WithParamInterface<testsupport::SystemName> {
protected:
    void SetUp() override
    {
        dataHome = user.file(std::string(GetParam().name) + "/data");
        std::filesystem::create_directories(dataHome);
        dataEnv = std::make_unique<ScopedEnv>("XDG_DATA_HOME", dataHome);
        SampleQuizResults::SetUp();
    }
    std::vector<std::string> ResultsFiles() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dataHome + "/Brevalincoursia/Results"))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The folder the data folder's name would give read a second time as
    // Windows-1252, as the results once went to.
    std::string MisreadDataHome() const
    {
        return user.file(platform::ToUtf8(GetParam().name) + "/data");
    }

    std::string dataHome;
    std::unique_ptr<ScopedEnv> dataEnv;
};

TEST_P(SampleQuizResultsUnderNamedData, TheResultsAreMailedAndUploadedFromTheDataFolder)
{
    FinishTheTest();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(commstest::WaitForFile(mail.file("1.eml")));
    const std::vector<std::string> uploaded = Uploaded();
    ASSERT_EQ(uploaded.size(), 1u);
    const std::vector<std::string> kept = ResultsFiles();
    EXPECT_NE(std::find(kept.begin(), kept.end(), uploaded[0]), kept.end());
    const std::string results = commstest::ReadAll(dataHome + "/Brevalincoursia/Results/" + uploaded[0]);
    EXPECT_NE(results.find("\"The Short Test\""), std::string::npos) << results;
    EXPECT_EQ(commstest::ReadAll(ftpRoot.file(uploaded[0])), results);
    EXPECT_EQ(Attachment(mail.file("1.eml")), results);
}

TEST_P(SampleQuizResultsUnderNamedData, WithTheServersDownTheOutboxBelowTheDataFolderKeepsThem)
{
    smtp->Stop();
    ftp->Stop();
    FinishTheTest();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> kept = ResultsFiles();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1], "Outbox.dat");
    CMailOutbox outbox;
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    ASSERT_EQ(outbox.GetMessages().size(), 1u);
    ASSERT_EQ(outbox.GetUploads().size(), 1u);
    EXPECT_EQ(platform::NativePath(outbox.GetUploads()[0].strLocalFile.str()),
              dataHome + "/Brevalincoursia/Results/" + kept[0]);
    if (MisreadDataHome() != dataHome) {
        EXPECT_FALSE(std::filesystem::exists(MisreadDataHome()));
    }
}

INSTANTIATE_TEST_SUITE_P(Names, SampleQuizResultsUnderNamedData, ::testing::ValuesIn(testsupport::SystemNames()),
                         testsupport::SystemNameLabel());

} // namespace
