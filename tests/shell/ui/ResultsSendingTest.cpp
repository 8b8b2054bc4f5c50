// The results path end to end: a finished test's results written, mailed
// to a loopback mail server and uploaded to a loopback FTP server through
// the real dialogs; what fails waits in the outbox and goes out next time.
#include "shell/ResultsSending.h"

#include "exchange/InternetTransferDlg.h"
#include "exchange/MailOutbox.h"
#include "foundation/ProtectedSettings.h"
#include "platform/core/Path.h"
#include "platform/profile/Profile.h"
#include "resources/resource.h"
#include "store/model/ScoreList.h"
#include "tests/exchange/ui/CommsTestSupport.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace commstest;

namespace {

std::optional<int> RunIt(platform::ModalStep&)
{
    return std::nullopt;
}

class ResultsSendingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_DATA_HOME", m_data.path().c_str(), 1);
        platform::WriteProfileString("Scoring", "SMTPServer", "127.0.0.1");
        platform::WriteProfileInt("Scoring", "SMTPTimeout", 5);
        CInternetTransferDlg::SetSessionTimeout(5000);
        // The password of a waiting upload is kept in the private file; each
        // test leaves that file as it found it, so no test sees another's.
        foundation::EnableSecretService(FALSE);
        m_bHadPrivate = std::filesystem::exists(foundation::GetPrivateSettingsPath());
        m_private = ReadAll(foundation::GetPrivateSettingsPath());
    }
    void TearDown() override
    {
        if (m_bHadPrivate)
            WriteAll(foundation::GetPrivateSettingsPath(), m_private);
        else
            std::filesystem::remove(foundation::GetPrivateSettingsPath());
    }
    void FillList(CScoreList& list, const char* learner)
    {
        for (int i = 0; i < 2; ++i) {
            CQuestionScore record;
            record.m_PageGuid.SetDWords(static_cast<DWORD>(i + 1), 2, 3, 4);
            record.m_strReportName.Format("Q%d", i + 1);
            record.m_nEarned = i == 0 ? 5 : 0;
            record.m_bSeen = 1;
            record.m_nEdition = 1;
            record.m_strValue = "typed \"answer\"";
            list.Add(record);
        }
        list.StartTest();
        list.m_strTitle = "Final Test";
        list.m_strFileName = "FINAL.TST";
        list.m_arrFields = {CString(learner)};
    }
    TrackingSettings Settings(int ftpPort)
    {
        TrackingSettings s;
        s.bTrack = TRUE;
        s.bIncludeKey = FALSE;
        s.bExtendedInfo = TRUE;
        s.bSendEmail = TRUE;
        s.strEmailRecipient = "teacher@example.org";
        if (ftpPort > 0) {
            s.bSendFtp = TRUE;
            s.strFtpAddress = CString(("ftp://127.0.0.1:" + std::to_string(ftpPort) + "/up").c_str());
            s.strFtpUser = "tutor";
            s.strFtpPassword = "pw";
            // The loopback server offers no TLS: the course allows plain FTP.
            s.bFtpAllowPlain = TRUE;
        }
        return s;
    }
    // Saves a finished test's results with the settings; the sending
    // dialogs run and one box follows, no other before or after it. The
    // box's text.
    std::string TheOneBox(const std::vector<UINT>& sendingDialogs, const TrackingSettings& settings)
    {
        CScoreList list;
        FillList(list, "Ada");
        std::string told;
        testsupport::ModalScript script;
        for (UINT nDialog : sendingDialogs)
            script.ExpectDialog(nDialog, RunIt);
        script.Expect(platform::ModalKind::MessageBox, [&](platform::ModalStep& step) -> std::optional<int> {
                told = step.text.GetString();
                return IDOK;
            });
        EXPECT_TRUE(CResultsFile::SaveResults(list, settings));
        EXPECT_TRUE(script.Done());
        return told;
    }
    static void ExpectTold(const std::string& told, const std::vector<std::string>& parts,
                           const std::vector<std::string>& notParts)
    {
        for (const std::string& part : parts)
            EXPECT_NE(told.find(part), std::string::npos) << part << " in " << told;
        for (const std::string& part : notParts)
            EXPECT_EQ(told.find(part), std::string::npos) << part << " in " << told;
    }
    std::string Attachment(const std::string& eml)
    {
        return RunPython("import email,sys\n"
                         "m=email.message_from_bytes(open(sys.argv[1],\"rb\").read())\n"
                         "p=[x for x in m.walk() if x.get_filename()][0]\n"
                         "sys.stdout.buffer.write(p.get_payload(decode=True))",
                         {eml});
    }
    testsupport::TempDir m_data;
    bool m_bHadPrivate = false;
    std::string m_private;
};

TEST_F(ResultsSendingTest, FinishedTestIsMailedAndUploaded)
{
    testsupport::TempDir mailDir, ftpRoot;
    std::filesystem::create_directories(ftpRoot.file("up"));
    PeerProcess smtp("smtp_peer.py", {mailDir.path()});
    PeerProcess ftp("ftp_peer.py", {ftpRoot.path(), "tutor", "pw"});
    ASSERT_TRUE(smtp.ok() && ftp.ok());
    platform::WriteProfileInt("Scoring", "SMTPPort", smtp.port());

    CResultsSending sending;
    CScoreList list;
    FillList(list, "Ada");
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_SEND_MAIL_PROGRESS, RunIt).ExpectDialog(IDD_INTERNET_TRANSFER, RunIt);
    ASSERT_TRUE(CResultsFile::SaveResults(list, Settings(ftp.port())));
    EXPECT_TRUE(script.Done());

    const std::string tracking = ReadAll(list.m_strTrackingPath.GetString());
    ASSERT_FALSE(tracking.empty());
    EXPECT_NE(tracking.find("\"typed \"\"answer\"\"\""), std::string::npos) << tracking;
    ASSERT_TRUE(WaitForFile(mailDir.file("1.eml")));
    EXPECT_EQ(Attachment(mailDir.file("1.eml")), tracking);
    const std::string name = std::filesystem::path(list.m_strTrackingPath.GetString()).filename().string();
    EXPECT_EQ(ReadAll(ftpRoot.file("up/" + name)), tracking);
    CMailOutbox outbox;
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    EXPECT_TRUE(outbox.IsEmpty());
}

// Each way a first send fails shows one box, which says what failed (the
// server's reply, or what this program refused) and whether the report
// stays in the outbox; the outbox then holds what the box said.
TEST_F(ResultsSendingTest, AFailedFirstSendIsToldInOneBox)
{
    struct Case {
        const char* name;
        std::vector<Step> steps; // the scripted server; empty: nothing listens
        const char* recipient;
        std::vector<std::string> told;
        std::vector<std::string> notTold;
        bool stays;
    };
    const std::vector<Step> hello = {{"send", "220 ready\r\n"}, {"line"}, {"send", "250-localhost\r\n250 HELP\r\n"}};
    auto plus = [](std::vector<Step> a, const std::vector<Step>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"no server", {}, "teacher@example.org", {"Internal MFC Error (", "stays in the outbox"}, {}, true},
        {"closing at once", {{"send", "421 closing now\r\n"}, {"hang"}}, "teacher@example.org",
         {"Invalid Service (421 closing now)", "stays in the outbox"}, {}, true},
        {"recipient refused by the server",
         plus(hello, {{"line"}, {"send", "250 ok\r\n"}, {"line"}, {"send", "550 no such user\r\n"}, {"hang"}}),
         "gone@example.org", {"The mail server refused", "550 no such user", "does not stay in the outbox"}, {},
         false},
        {"message refused after its text, with a code of no text of its own",
         plus(hello, {{"line"}, {"send", "250 ok\r\n"}, {"line"}, {"send", "250 ok\r\n"}, {"line"},
                      {"send", "354 go\r\n"}, {"until", "\r\n.\r\n"},
                      {"send", "554 5.7.1 Message rejected as spam\r\n"}, {"hang"}}),
         "teacher@example.org",
         {"The mail server refused it: 554 5.7.1 Message rejected as spam", "does not stay in the outbox"},
         {"Unknown Error"}, false},
        {"recipient refused by this program", plus(hello, {{"line"}, {"send", "250 ok\r\n"}, {"hang"}}),
         "teacher@example.org\r\nRCPT TO:<evil@example.org>",
         {"This program refused", "line break", "\"teacher@example.org\")", "does not stay in the outbox"},
         {"mail server", "250", "evil"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(CResultsSending::GetOutboxPath().GetString());
        testsupport::TempDir dir;
        std::unique_ptr<PeerProcess> peer;
        int port = 0;
        if (c.steps.empty()) {
            PeerProcess gone("smtp_peer.py", {dir.path()});
            port = gone.port();
        } else {
            WriteAll(dir.file("script.json"), ScriptJson(c.steps));
            peer = std::make_unique<PeerProcess>("scripted_peer.py",
                                                 std::vector<std::string>{dir.file("script.json"), dir.file("log")});
            ASSERT_TRUE(peer->ok());
            port = peer->port();
        }
        platform::WriteProfileInt("Scoring", "SMTPPort", port);
        CResultsSending sending;
        TrackingSettings settings = Settings(0);
        settings.strEmailRecipient = c.recipient;
        const std::string told = TheOneBox({IDD_SEND_MAIL_PROGRESS}, settings);
        ExpectTold(told, c.told, c.notTold);
        CMailOutbox outbox;
        ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
        ASSERT_EQ(outbox.GetMessages().size(), c.stays ? 1u : 0u);
        if (c.stays)
            EXPECT_NE(told.find(outbox.GetMessages().front().m_strFailure.GetString()), std::string::npos) << told;
    }
}

// A mail server that asks for a login (530 to MAIL FROM) where the course
// gives none: the report stays in the outbox, and one box says why, when
// it is first sent and when the outbox is sent.
TEST_F(ResultsSendingTest, AServerThatAsksForALoginKeepsTheReport)
{
    std::filesystem::remove(CResultsSending::GetOutboxPath().GetString());
    testsupport::TempDir mailDir;
    PeerProcess smtp("smtp_peer.py", {mailDir.path(), "--require-login"});
    ASSERT_TRUE(smtp.ok());
    platform::WriteProfileInt("Scoring", "SMTPPort", smtp.port());
    CResultsSending sending;
    const std::string told = TheOneBox({IDD_SEND_MAIL_PROGRESS}, Settings(0));
    // It says where the login is set: the settings file and its values.
    const std::string settingsFile = platform::ProgramPath(platform::GetProfileFolder() + "/user.reg").GetString();
    ExpectTold(told,
               {"could not be mailed", "stays in the outbox", "asks for a login",
                "the values SMTPUser and SMTPPassword of the key Scoring in the settings file " + settingsFile, "530"},
               {"does not stay", "refused the score report", "Scoring settings"});
    CMailOutbox outbox;
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    ASSERT_EQ(outbox.GetMessages().size(), 1u);
    EXPECT_GE(outbox.GetMessages().front().m_strFailure.Find("asks for a login"), 0)
        << outbox.GetMessages().front().m_strFailure.GetString();

    // Send Results Outbox: the report still waits, and the box says why.
    std::string toldAgain;
    {
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_SEND_PROGRESS, RunIt)
            .Expect(platform::ModalKind::MessageBox, [&](platform::ModalStep& step) -> std::optional<int> {
                toldAgain = step.text.GetString();
                return IDOK;
            });
        EXPECT_FALSE(CResultsSending::SendOutbox());
        EXPECT_TRUE(script.Done());
    }
    ExpectTold(toldAgain, {"stay in the outbox", "asks for a login"}, {"refused for good", "was sent"});
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    EXPECT_EQ(outbox.GetMessages().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(mailDir.file("1.eml")));
}

// Send Results Outbox with a report the server refuses for good: one box
// says it leaves the outbox, and none says the outbox was sent.
TEST_F(ResultsSendingTest, ARefusalInTheOutboxIsToldInOneBox)
{
    std::filesystem::remove(CResultsSending::GetOutboxPath().GetString());
    testsupport::TempDir mailDir;
    {
        PeerProcess gone("smtp_peer.py", {mailDir.path()});
        platform::WriteProfileInt("Scoring", "SMTPPort", gone.port());
    }
    CResultsSending sending;
    TrackingSettings settings = Settings(0);
    settings.strEmailRecipient = "gone@example.org";
    TheOneBox({IDD_SEND_MAIL_PROGRESS}, settings);
    PeerProcess smtp("smtp_peer.py", {mailDir.path(), "--refuse", "gone@example.org"});
    ASSERT_TRUE(smtp.ok());
    platform::WriteProfileInt("Scoring", "SMTPPort", smtp.port());
    std::string told;
    {
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_SEND_PROGRESS, RunIt)
            .Expect(platform::ModalKind::MessageBox, [&](platform::ModalStep& step) -> std::optional<int> {
                told = step.text.GetString();
                return IDOK;
            });
        EXPECT_TRUE(CResultsSending::SendOutbox());
        EXPECT_TRUE(script.Done());
    }
    ExpectTold(told, {"refused for good", "gone@example.org", "550"}, {"was sent"});
    CMailOutbox outbox;
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    EXPECT_TRUE(outbox.IsEmpty());
}

// The same for the upload: each way it fails shows one box, which says
// what failed (the server's reply, or why there was none) and that the
// results file stays in the outbox, which then holds that reason.
TEST_F(ResultsSendingTest, AFailedUploadIsToldInOneBox)
{
    struct Case {
        const char* name;
        // The scripted server's steps; empty: the FTP test server, with the
        // user's password, or no server at all.
        std::vector<Step> steps;
        enum { Script, FtpServer, Nobody } server;
        const char* password;
        bool folder; // the server has the folder "up"
        BOOL allowPlain;
        std::vector<std::string> told;
    };
    const std::vector<Step> noTls = {{"send", "220 plain FTP only\r\n"}, {"line"},
                                     {"send", "500 AUTH not understood\r\n"}, {"line"},
                                     {"send", "500 AUTH not understood\r\n"}, {"hang"}};
    const Case cases[] = {
        {"no server", {}, Case::Nobody, "pw", true, TRUE, {"Couldn't connect to server"}},
        {"closing at once", {{"send", "421 closing now\r\n"}, {"hang"}}, Case::Script, "pw", true, TRUE,
         {"421 closing now"}},
        {"password refused", {}, Case::FtpServer, "wrong", true, TRUE, {"530 Authentication failed"}},
        {"no such folder", {}, Case::FtpServer, "pw", false, TRUE, {"550 No such file or directory"}},
        {"no secure connection", noTls, Case::Script, "pw", true, FALSE,
         {"offers no secure connection (FTPS)", "the password was not sent"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(CResultsSending::GetOutboxPath().GetString());
        testsupport::TempDir dir, root;
        if (c.folder)
            std::filesystem::create_directories(root.file("up"));
        std::unique_ptr<PeerProcess> peer;
        int port = 0;
        if (c.server == Case::Nobody) {
            PeerProcess gone("ftp_peer.py", {root.path(), "tutor", "pw"});
            port = gone.port();
        } else {
            if (c.server == Case::Script) {
                WriteAll(dir.file("script.json"), ScriptJson(c.steps));
                peer = std::make_unique<PeerProcess>(
                    "scripted_peer.py", std::vector<std::string>{dir.file("script.json"), dir.file("log")});
            } else {
                peer = std::make_unique<PeerProcess>("ftp_peer.py",
                                                     std::vector<std::string>{root.path(), "tutor", "pw"});
            }
            ASSERT_TRUE(peer->ok());
            port = peer->port();
        }
        CResultsSending sending;
        TrackingSettings settings = Settings(port);
        settings.bSendEmail = FALSE;
        settings.strFtpPassword = c.password;
        settings.bFtpAllowPlain = c.allowPlain;
        const std::string told = TheOneBox({IDD_INTERNET_TRANSFER}, settings);
        ExpectTold(told, c.told, {});
        ExpectTold(told, {"could not be uploaded", "stays in the outbox"}, {"The file transfer failed"});
        CMailOutbox outbox;
        ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
        ASSERT_EQ(outbox.GetUploads().size(), 1u);
        const std::string reason = outbox.GetUploads().front().strFailure.GetString();
        EXPECT_FALSE(reason.empty());
        EXPECT_NE(told.find(reason), std::string::npos) << told;
    }
}

// A waiting upload that fails again when it is tried with the next results
// is told in the one box of that upload, whether the new one went or not.
TEST_F(ResultsSendingTest, AWaitingUploadThatFailsAgainIsToldInTheNextUploadsBox)
{
    testsupport::TempDir root;
    std::filesystem::create_directories(root.file("up"));
    auto deadPort = [&] {
        PeerProcess gone("ftp_peer.py", {root.path(), "tutor", "pw"});
        return gone.port();
    };
    auto to = [&](int port) {
        TrackingSettings settings = Settings(port);
        settings.bSendEmail = FALSE;
        return settings;
    };
    CResultsSending sending;
    const int first = deadPort();
    const std::string firstUrl = "127.0.0.1:" + std::to_string(first) + "/up/";
    ExpectTold(TheOneBox({IDD_INTERNET_TRANSFER}, to(first)), {"could not be uploaded", "stays in the outbox"}, {});

    // The new results go to a server that answers; the waiting ones fail again.
    PeerProcess live("ftp_peer.py", {root.path(), "tutor", "pw"});
    ASSERT_TRUE(live.ok());
    std::string told = TheOneBox({IDD_INTERNET_TRANSFER, IDD_INTERNET_TRANSFER}, to(live.port()));
    ExpectTold(told, {"Earlier results files could not be uploaded; they stay in the outbox:", firstUrl,
                      "Couldn't connect to server"},
               {"The results file could not be uploaded", "The file transfer failed"});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.file("up")), {}), 1);

    // The new results fail too, at another server: one box tells both.
    const int second = deadPort();
    told = TheOneBox({IDD_INTERNET_TRANSFER, IDD_INTERNET_TRANSFER}, to(second));
    ExpectTold(told, {"The results file could not be uploaded. It stays in the outbox",
                      "Earlier results files could not be uploaded either; they stay in the outbox:", firstUrl},
               {"The file transfer failed", "127.0.0.1:" + std::to_string(second) + "/up/"});
    CMailOutbox outbox;
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    EXPECT_EQ(outbox.GetUploads().size(), 2u);
}

TEST_F(ResultsSendingTest, FailedResultsWaitInTheOutboxAndGoOutNextTime)
{
    testsupport::TempDir mailDir, ftpRoot;
    std::filesystem::create_directories(ftpRoot.file("up"));
    int deadPort = 0;
    {
        PeerProcess gone("smtp_peer.py", {mailDir.path()});
        deadPort = gone.port();
    }
    platform::WriteProfileInt("Scoring", "SMTPPort", deadPort);
    CResultsSending sending;
    CScoreList first;
    FillList(first, "First");
    {
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_SEND_MAIL_PROGRESS, RunIt)
            .ExpectMessageBox("stays in the outbox");
        ASSERT_TRUE(CResultsFile::SaveResults(first, Settings(0)));
        EXPECT_TRUE(script.Done());
    }
    CMailOutbox outbox;
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    ASSERT_EQ(outbox.GetMessages().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(mailDir.file("1.eml")));

    PeerProcess smtp("smtp_peer.py", {mailDir.path()});
    ASSERT_TRUE(smtp.ok());
    platform::WriteProfileInt("Scoring", "SMTPPort", smtp.port());
    CScoreList second;
    FillList(second, "Second");
    {
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_SEND_MAIL_PROGRESS, RunIt).ExpectDialog(IDD_SEND_PROGRESS, RunIt);
        ASSERT_TRUE(CResultsFile::SaveResults(second, Settings(0)));
        EXPECT_TRUE(script.Done());
    }
    ASSERT_TRUE(WaitForFile(mailDir.file("2.eml")));
    std::set<std::string> learners;
    for (const char* f : {"1.eml", "2.eml"}) {
        const std::string attached = Attachment(mailDir.file(f));
        learners.insert(attached.substr(0, attached.find(',')));
    }
    EXPECT_EQ(learners, (std::set<std::string>{"\"First\"", "\"Second\""}));
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    EXPECT_TRUE(outbox.IsEmpty());
}

// A report the mail server refuses for good (550 for its recipient) at the
// head of the outbox does not hold back the ones behind it: they go out,
// the learner is told once about the refused one, and it is not tried again.
TEST_F(ResultsSendingTest, RefusedReportDoesNotHoldBackTheOthers)
{
    testsupport::TempDir mailDir;
    int deadPort = 0;
    {
        PeerProcess gone("smtp_peer.py", {mailDir.path()});
        deadPort = gone.port();
    }
    platform::WriteProfileInt("Scoring", "SMTPPort", deadPort);
    CResultsSending sending;
    for (const char* to : {"gone@example.org", "teacher@example.org"}) {
        CScoreList list;
        FillList(list, to[0] == 'g' ? "Refused" : "Waiting");
        TrackingSettings settings = Settings(0);
        settings.strEmailRecipient = to;
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_SEND_MAIL_PROGRESS, RunIt)
            .ExpectMessageBox("stays in the outbox");
        ASSERT_TRUE(CResultsFile::SaveResults(list, settings));
        EXPECT_TRUE(script.Done());
    }
    CMailOutbox outbox;
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    ASSERT_EQ(outbox.GetMessages().size(), 2u);
    EXPECT_EQ(outbox.GetMessages().front().m_strFailure.Find("Internal MFC Error ("), 0)
        << outbox.GetMessages().front().m_strFailure.GetString();

    PeerProcess smtp("smtp_peer.py", {mailDir.path(), "--refuse", "gone@example.org"});
    ASSERT_TRUE(smtp.ok());
    platform::WriteProfileInt("Scoring", "SMTPPort", smtp.port());
    {
        CScoreList list;
        FillList(list, "Third");
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_SEND_MAIL_PROGRESS, RunIt)
            .ExpectDialog(IDD_SEND_PROGRESS, RunIt)
            .ExpectMessageBox("refused for good");
        ASSERT_TRUE(CResultsFile::SaveResults(list, Settings(0)));
        EXPECT_TRUE(script.Done());
    }
    ASSERT_TRUE(WaitForFile(mailDir.file("2.eml")));
    std::set<std::string> learners;
    for (const char* f : {"1.eml", "2.eml"}) {
        const std::string attached = Attachment(mailDir.file(f));
        learners.insert(attached.substr(0, attached.find(',')));
    }
    EXPECT_EQ(learners, (std::set<std::string>{"\"Third\"", "\"Waiting\""}));
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    EXPECT_TRUE(outbox.IsEmpty());

    // The next results are not told about earlier reports any more.
    CScoreList fourth;
    FillList(fourth, "Fourth");
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_SEND_MAIL_PROGRESS, RunIt);
    ASSERT_TRUE(CResultsFile::SaveResults(fourth, Settings(0)));
    EXPECT_TRUE(script.Done());
    ASSERT_TRUE(WaitForFile(mailDir.file("3.eml")));
}

// A results file that could not be uploaded goes with the next upload,
// whichever server that one is for: its password is kept (protected) for
// it, not in the outbox file.
TEST_F(ResultsSendingTest, WaitingUploadGoesWithTheNextUploadToAnyServer)
{
    testsupport::TempDir mailDir, rootA, rootB;
    PeerProcess smtp("smtp_peer.py", {mailDir.path()});
    PeerProcess a("ftp_peer.py", {rootA.path(), "tutor", "pw"});
    PeerProcess b("ftp_peer.py", {rootB.path(), "anonymous", ""});
    ASSERT_TRUE(smtp.ok() && a.ok() && b.ok());
    platform::WriteProfileInt("Scoring", "SMTPPort", smtp.port());
    CResultsSending sending;
    CScoreList first;
    FillList(first, "First");
    {
        // Server A has no folder "up" yet: the upload fails.
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_SEND_MAIL_PROGRESS, RunIt)
            .ExpectDialog(IDD_INTERNET_TRANSFER, RunIt)
            .ExpectMessageBox("could not be uploaded");
        ASSERT_TRUE(CResultsFile::SaveResults(first, Settings(a.port())));
        EXPECT_TRUE(script.Done());
    }
    CMailOutbox outbox;
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    ASSERT_EQ(outbox.GetUploads().size(), 1u);
    EXPECT_TRUE(outbox.GetUploads()[0].bAllowPlain);
    EXPECT_FALSE(outbox.GetUploads()[0].strFailure.IsEmpty());
    EXPECT_EQ(ReadAll(CResultsSending::GetOutboxPath().GetString()).find("pw\n"), std::string::npos);
    // The password waits in the private settings (hex-coded there), not in the outbox.
    EXPECT_NE(ReadAll(foundation::GetPrivateSettingsPath()).find(" 7077"), std::string::npos);

    std::filesystem::create_directories(rootA.file("up"));
    std::filesystem::create_directories(rootB.file("up"));
    CScoreList second;
    FillList(second, "Second");
    TrackingSettings toB = Settings(b.port());
    toB.strFtpUser.Empty();
    toB.strFtpPassword.Empty();
    {
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_SEND_MAIL_PROGRESS, RunIt)
            .ExpectDialog(IDD_INTERNET_TRANSFER, RunIt)
            .ExpectDialog(IDD_INTERNET_TRANSFER, RunIt);
        ASSERT_TRUE(CResultsFile::SaveResults(second, toB));
        EXPECT_TRUE(script.Done());
    }
    const std::string firstName = std::filesystem::path(first.m_strTrackingPath.GetString()).filename().string();
    EXPECT_EQ(ReadAll(rootA.file("up/" + firstName)), ReadAll(first.m_strTrackingPath.GetString()));
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    EXPECT_TRUE(outbox.IsEmpty());
    // Nothing waits for it any more: the kept password is gone.
    EXPECT_EQ(ReadAll(foundation::GetPrivateSettingsPath()).find(" 7077"), std::string::npos);
}

// An upload queued while the course refused plain FTP (the server offers
// no FTPS) goes once the author allows plain FTP: a waiting upload to the
// course's server and user takes the course's settings as they are when it
// is sent, with the next results or with Send Results Outbox.
TEST_F(ResultsSendingTest, AWaitingUploadGoesWithTheCoursesCurrentSettings)
{
    enum class Road { NextResults, SendOutbox };
    for (const Road road : {Road::NextResults, Road::SendOutbox}) {
        SCOPED_TRACE(road == Road::NextResults ? "with the next results" : "with Send Results Outbox");
        std::filesystem::remove(CResultsSending::GetOutboxPath().GetString());
        testsupport::TempDir root;
        std::filesystem::create_directories(root.file("up"));
        PeerProcess ftp("ftp_peer.py", {root.path(), "tutor", "pw"});
        ASSERT_TRUE(ftp.ok());
        CResultsSending sending;
        TrackingSettings settings = Settings(ftp.port());
        settings.bSendEmail = FALSE;
        settings.bFtpAllowPlain = FALSE;
        CScoreList first;
        FillList(first, "First");
        {
            testsupport::ModalScript script;
            script.ExpectDialog(IDD_INTERNET_TRANSFER, RunIt).ExpectMessageBox("The results file could not be uploaded");
            ASSERT_TRUE(CResultsFile::SaveResults(first, settings));
            EXPECT_TRUE(script.Done());
        }
        CMailOutbox outbox;
        ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
        ASSERT_EQ(outbox.GetUploads().size(), 1u);
        EXPECT_FALSE(outbox.GetUploads()[0].bAllowPlain);

        // The author allows plain FTP for the course.
        settings.bFtpAllowPlain = TRUE;
        if (road == Road::NextResults) {
            CScoreList second;
            FillList(second, "Second");
            testsupport::ModalScript script;
            script.ExpectDialog(IDD_INTERNET_TRANSFER, RunIt).ExpectDialog(IDD_INTERNET_TRANSFER, RunIt);
            ASSERT_TRUE(CResultsFile::SaveResults(second, settings));
            EXPECT_TRUE(script.Done());
            const std::string secondName =
                std::filesystem::path(second.m_strTrackingPath.GetString()).filename().string();
            EXPECT_EQ(ReadAll(root.file("up/" + secondName)), ReadAll(second.m_strTrackingPath.GetString()));
        } else {
            ResultsUpload course;
            course.strUrl = settings.strFtpAddress;
            course.strUserName = settings.strFtpUser;
            course.strPassword = settings.strFtpPassword;
            course.bAllowPlain = settings.bFtpAllowPlain;
            testsupport::ModalScript script;
            script.ExpectDialog(IDD_INTERNET_TRANSFER, RunIt).ExpectMessageBox("The results outbox was sent.");
            EXPECT_TRUE(CResultsSending::SendOutbox(&course));
            EXPECT_TRUE(script.Done());
        }
        const std::string firstName = std::filesystem::path(first.m_strTrackingPath.GetString()).filename().string();
        EXPECT_EQ(ReadAll(root.file("up/" + firstName)), ReadAll(first.m_strTrackingPath.GetString()));
        ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
        EXPECT_TRUE(outbox.IsEmpty());
    }
}

// A scripted mail server's conversation up to the answer to DATA.
std::vector<Step> UpToData()
{
    return {{"send", "220 ready\r\n"}, {"line"}, {"send", "250 ok\r\n"}, {"line"}, {"send", "250 ok\r\n"},
            {"line"},                  {"send", "250 ok\r\n"},            {"line"}};
}

std::vector<Step> Then(std::vector<Step> steps, const std::vector<Step>& more)
{
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

// A whole conversation in which the server takes the message.
std::vector<Step> TakesTheMessage()
{
    return Then(UpToData(), {{"send", "354 go on\r\n"},
                             {"until", "\r\n.\r\n"},
                             {"send", "250 taken\r\n"},
                             {"line"},
                             {"send", "221 bye\r\n"}});
}

struct OutboxFault {
    const char* name;
    std::vector<Step> steps;
    // What the server has received when the fault comes.
    const char* reached;
    // A part of the reason the waiting message keeps.
    const char* reason;
};

std::vector<OutboxFault> OutboxFaults()
{
    return {
        {"SilentAtGreeting", {{"hang"}}, "", "sent no reply"},
        {"SilentAfterHello", {{"send", "220 ready\r\n"}, {"line"}, {"hang"}}, "EHLO ", "sent no reply"},
        {"SilentAfterData", Then(UpToData(), {{"hang"}}), "DATA\r\n", "sent no reply"},
        {"SilentAfterTheEndOfTheData", Then(UpToData(), {{"send", "354 go on\r\n"}, {"until", "\r\n.\r\n"}, {"hang"}}),
         "\r\n.\r\n", "sent no reply"},
        {"DropInTheMiddleOfTheData", Then(UpToData(), {{"send", "354 go on\r\n"}, {"bytes", "", 40}, {"close"}}),
         "DATA\r\n", "mail server"},
        {"HundredMegabyteReplyLine",
         Then(UpToData(), {{"send", "354 go on\r\n"}, {"until", "\r\n.\r\n"}, {"send", "250 "}, {"flood", "", 100 << 20}}),
         "\r\n.\r\n", "longer than 64 KiB"},
        {"TryLater", Then(UpToData(), {{"send", "354 go on\r\n"}, {"until", "\r\n.\r\n"}, {"send", "451 try later\r\n"}, {"hang"}}),
         "\r\n.\r\n", "451 try later"},
    };
}

// Whatever goes wrong before the server's yes to the end of the data, the
// waiting report stays in the outbox with the reason, and the learner is
// told what waits (not that the outbox was sent).
TEST_F(ResultsSendingTest, OutboxKeepsAReportTheServerNeverTook)
{
    platform::WriteProfileInt("Scoring", "SMTPTimeout", 1);
    CResultsSending sending;
    for (const OutboxFault& fault : OutboxFaults()) {
        SCOPED_TRACE(fault.name);
        {
            // The report waits: no server at first.
            testsupport::TempDir none;
            int deadPort = 0;
            {
                PeerProcess gone("smtp_peer.py", {none.path()});
                deadPort = gone.port();
            }
            platform::WriteProfileInt("Scoring", "SMTPPort", deadPort);
            CScoreList list;
            FillList(list, "Waiting");
            testsupport::ModalScript script;
            script.ExpectDialog(IDD_SEND_MAIL_PROGRESS, RunIt)
                .ExpectMessageBox("stays in the outbox");
            ASSERT_TRUE(CResultsFile::SaveResults(list, Settings(0)));
            EXPECT_TRUE(script.Done());
        }
        testsupport::TempDir dir;
        WriteAll(dir.file("script.json"), ScriptJson(fault.steps));
        PeerProcess peer("scripted_peer.py", {dir.file("script.json"), dir.file("log")});
        ASSERT_TRUE(peer.ok());
        platform::WriteProfileInt("Scoring", "SMTPPort", peer.port());
        {
            testsupport::ModalScript script;
            script.ExpectDialog(IDD_SEND_PROGRESS, RunIt).ExpectMessageBox("stay in the outbox");
            EXPECT_FALSE(CResultsSending::SendOutbox());
            EXPECT_TRUE(script.Done());
        }
        EXPECT_NE(ReadAll(dir.file("log")).find(fault.reached), std::string::npos);
        CMailOutbox outbox;
        ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
        ASSERT_EQ(outbox.GetMessages().size(), 1u);
        const CString& strWhy = outbox.GetMessages().front().m_strFailure;
        EXPECT_GE(strWhy.Find(fault.reason), 0) << strWhy.GetString();
        EXPECT_EQ(outbox.GetMessages().front().m_strRecipients, "teacher@example.org");
        outbox.Clear();
        ASSERT_TRUE(outbox.Save(CResultsSending::GetOutboxPath()));
    }
}

// Reports that wait behind one the server took: the new results go out,
// the waiting one the server then never answers for stays, and the
// learner hears so.
TEST_F(ResultsSendingTest, WaitingReportAfterASuccessfulOneStaysWhenTheServerFallsSilent)
{
    platform::WriteProfileInt("Scoring", "SMTPTimeout", 1);
    testsupport::TempDir none;
    int deadPort = 0;
    {
        PeerProcess gone("smtp_peer.py", {none.path()});
        deadPort = gone.port();
    }
    platform::WriteProfileInt("Scoring", "SMTPPort", deadPort);
    CResultsSending sending;
    CScoreList first;
    FillList(first, "First");
    {
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_SEND_MAIL_PROGRESS, RunIt)
            .ExpectMessageBox("stays in the outbox");
        ASSERT_TRUE(CResultsFile::SaveResults(first, Settings(0)));
        EXPECT_TRUE(script.Done());
    }
    testsupport::TempDir dir;
    WriteAll(dir.file("script.json"),
             ScriptJson(Then(TakesTheMessage(),
                             Then({{"accept"}}, Then(UpToData(), {{"send", "354 go on\r\n"},
                                                                  {"until", "\r\n.\r\n"},
                                                                  {"hang"}})))));
    PeerProcess peer("scripted_peer.py", {dir.file("script.json"), dir.file("log")});
    ASSERT_TRUE(peer.ok());
    platform::WriteProfileInt("Scoring", "SMTPPort", peer.port());
    CScoreList second;
    FillList(second, "Second");
    {
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_SEND_MAIL_PROGRESS, RunIt)
            .ExpectDialog(IDD_SEND_PROGRESS, RunIt)
            .ExpectMessageBox("Earlier score reports could not be mailed");
        ASSERT_TRUE(CResultsFile::SaveResults(second, Settings(0)));
        EXPECT_TRUE(script.Done());
    }
    const std::string log = ReadAll(dir.file("log"));
    // Both messages reached the end of their data.
    EXPECT_NE(log.find("\r\n.\r\n"), log.rfind("\r\n.\r\n")) << log.size();
    CMailOutbox outbox;
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    ASSERT_EQ(outbox.GetMessages().size(), 1u);
    EXPECT_GE(outbox.GetMessages().front().m_strFailure.Find("sent no reply"), 0)
        << outbox.GetMessages().front().m_strFailure.GetString();
}

// In a batch of waiting reports, one the server took leaves the outbox and
// the next one, which the server never answered for, stays.
TEST_F(ResultsSendingTest, OutboxBatchKeepsTheReportAfterATakenOne)
{
    platform::WriteProfileInt("Scoring", "SMTPTimeout", 1);
    testsupport::TempDir none;
    int deadPort = 0;
    {
        PeerProcess gone("smtp_peer.py", {none.path()});
        deadPort = gone.port();
    }
    platform::WriteProfileInt("Scoring", "SMTPPort", deadPort);
    CResultsSending sending;
    for (const char* learner : {"Taken", "Kept"}) {
        CScoreList list;
        FillList(list, learner);
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_SEND_MAIL_PROGRESS, RunIt)
            .ExpectMessageBox("stays in the outbox");
        ASSERT_TRUE(CResultsFile::SaveResults(list, Settings(0)));
        EXPECT_TRUE(script.Done());
    }
    testsupport::TempDir dir;
    WriteAll(dir.file("script.json"),
             ScriptJson(Then(TakesTheMessage(), Then({{"accept"}}, Then(UpToData(), {{"close"}})))));
    PeerProcess peer("scripted_peer.py", {dir.file("script.json"), dir.file("log")});
    ASSERT_TRUE(peer.ok());
    platform::WriteProfileInt("Scoring", "SMTPPort", peer.port());
    {
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_SEND_PROGRESS, RunIt).ExpectMessageBox("stay in the outbox");
        EXPECT_FALSE(CResultsSending::SendOutbox());
        EXPECT_TRUE(script.Done());
    }
    CMailOutbox outbox;
    ASSERT_TRUE(outbox.Load(CResultsSending::GetOutboxPath()));
    ASSERT_EQ(outbox.GetMessages().size(), 1u);
    EXPECT_GE(outbox.GetMessages().front().m_strBody.Find("Kept"), 0);
    EXPECT_GE(outbox.GetMessages().front().m_strFailure.Find("closed the connection"), 0)
        << outbox.GetMessages().front().m_strFailure.GetString();
}

} // namespace
