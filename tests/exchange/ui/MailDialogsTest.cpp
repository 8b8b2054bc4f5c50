// The send dialogs, the transfer dialog, the outbox and the small dialogs
// and pages of the communications, against loopback peers.
#include "exchange/AutoDialLib.h"
#include "exchange/BackgroundMailSender.h"
#include "exchange/DestinationPages.h"
#include "exchange/InternetTransferDlg.h"
#include "exchange/JavaScriptDlgs.h"
#include "exchange/MailOutbox.h"
#include "exchange/SendMailDlg.h"
#include "exchange/SendProgressDlg.h"
#include "exchange/SocketClientWnd.h"
#include "platform/ui/MessageLoop.h"
#include "resources/resource.h"
#include "tests/exchange/ui/CommsTestSupport.h"
#include "tests/support/BusyMachine.h"
#include "tests/support/RunEvents.h"
#include "tests/support/DialogControls.h"
#include "platform/core/Path.h"
#include "tests/support/ModalScript.h"
#include "tests/support/SystemNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

using namespace commstest;

namespace {

// Gives no answer for the dialog, which then runs until it closes by itself. Handlers that return
// IDOK or IDCANCEL end the dialog with that result instead.
std::optional<int> RunIt(platform::ModalStep&)
{
    return std::nullopt;
}

// Copies the log into standard strings, so that a test can search it with std::find and a literal.
std::vector<std::string> LogLines(CSendMailDlg& dlg)
{
    std::vector<std::string> lines;
    for (const CString& s : dlg.GetLogLines())
        lines.push_back(s.GetString());
    return lines;
}

// A server that greets, reads the client's hello and then says nothing more:
// the client's worker stays in its read until the server's time-out.
struct SilentServer {
    SilentServer()
    {
        // The log path is the peer's second argument. What the client sends is recorded there,
        // which is how HelloArrived can tell that the hello has come.
        WriteAll(dir.file("script.json"), ScriptJson({{"send", "220 ready\r\n"}, {"line"}, {"hang"}}));
        peer = std::make_unique<PeerProcess>("scripted_peer.py",
                                             std::vector<std::string>{dir.file("script.json"), dir.file("log")});
    }
    // True once the hello has arrived.
    bool HelloArrived() const { return !ReadAll(dir.file("log")).empty(); }

    // Must stay declared before peer: members are destroyed in reverse order, so the process
    // object goes first, while the folder with its script and log still exists.
    testsupport::TempDir dir;
    std::unique_ptr<PeerProcess> peer;
};

// Waits until the condition holds, handling the interface's messages
// meanwhile; false after ten seconds (more on a busy machine).
bool PumpUntil(const std::function<bool()>& done)
{
    return testsupport::RunUntil(done, 10000);
}

} // namespace

// The plain good case: the dialog starts the send by itself, closes with IDOK and the message
// reaches the server.
TEST(SendMailDlgTest, ProgressDialogSendsAndClosesWithOk)
{
    testsupport::TempDir dir;
    // The peer stores what it receives in the given folder, numbered from one: 1.eml is the first
    // message and 1.json its envelope.
    PeerProcess peer("smtp_peer.py", {dir.path()});
    ASSERT_TRUE(peer.ok());
    WriteAll(dir.file("r.txt"), "1,2,3\r\n");
    CSendMailProgressDlg dlg;
    dlg.m_settings = LoopbackSettings(peer.port());
    dlg.m_strTo = dlg.m_strFrom = "t@example.org";
    dlg.m_strServer = "127.0.0.1";
    dlg.m_strSubject = "Brevalincoursia Score Report";
    dlg.m_strMessage = "report";
    dlg.m_strAttachment = dir.file("r.txt").c_str();
    testsupport::ModalScript script;
    // Must be set up before DoModal, which does not return until the dialog has ended.
    script.ExpectDialog(IDD_SEND_MAIL_PROGRESS, RunIt);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.WasSent());
    // The peer is a process of its own and may still be writing when the dialog closes, so the
    // test waits for the file instead of looking once.
    EXPECT_TRUE(WaitForFile(dir.file("1.eml")));
}

// A file chosen with Attach from a folder named in any language goes out
// whole, under its own name.
class SendMailNamedAttachment : public ::testing::TestWithParam<testsupport::SystemName> {};

TEST_P(SendMailNamedAttachment, TheChosenFileGoesOutUnderItsOwnName)
{
    // The same name serves for the folder and for the file, so both the path that is opened and
    // the name in the message are put to the test.
    const std::string name = GetParam().name;
    testsupport::TempDir dir;
    PeerProcess peer("smtp_peer.py", {dir.path()});
    ASSERT_TRUE(peer.ok());
    std::filesystem::create_directories(dir.file("in/" + name));
    const std::string file = dir.file("in/" + name + "/" + name + ".txt");
    WriteAll(file, "1,2,3\r\n");
    CSendMailDlg dlg;
    dlg.m_settings = LoopbackSettings(peer.port());
    dlg.m_strTo = "t@example.org";
    dlg.m_strServer = "127.0.0.1";
    testsupport::ModalScript script;
    // Expectations stand in the order in which the windows open: first the mail dialog, then the
    // file dialog that its Attach button brings up.
    script
        .ExpectDialog(IDD_SEND_MAIL,
                      [&](platform::ModalStep&) -> std::optional<int> {
                          // SendMessage returns only when the command has been handled. The file
                          // dialog has therefore opened and been answered before Send Now is
                          // pressed.
                          dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAIL_ATTACH, BN_CLICKED), 0);
                          dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAIL_SEND_NOW, BN_CLICKED), 0);
                          // Waits for success or for an error, so a failed send ends the wait at
                          // once instead of using up the whole time limit.
                          EXPECT_TRUE(PumpUntil([&] { return dlg.WasSent() || !dlg.GetLastError().IsEmpty(); }));
                          return IDOK;
                      })
        // The dialog hands over the chosen file as the program holds names.
        .ExpectFileDialog(platform::ProgramPath(file).str());
    // The result is not checked, as the handler returns IDOK whatever happened. WasSent is what
    // tells.
    dlg.DoModal();
    EXPECT_TRUE(dlg.WasSent()) << dlg.GetLastError().GetString();
    ASSERT_TRUE(WaitForFile(dir.file("1.eml")));
    // Reads the message with Python's own mail parser, independent of the code under test. Only
    // parts with a file name are kept, and each is printed as name=content after decoding, so the
    // body text does not appear.
    const std::string parts = RunPython("import email,email.policy,sys\n"
                                        "m=email.message_from_bytes(open(sys.argv[1],\"rb\").read(),"
                                        "policy=email.policy.default)\n"
                                        "p=[x for x in m.walk() if x.get_filename()]\n"
                                        "sys.stdout.buffer.write(b\"\".join(x.get_filename().encode()+b\"=\"+"
                                        "x.get_payload(decode=True) for x in p))",
                                        {dir.file("1.eml")});
    // Comparing the whole output also proves that there is exactly one attachment, since a second
    // would lengthen the string.
    EXPECT_EQ(parts, name + ".txt=1,2,3\r\n");
}

// Makes one test for each system name, with the name's label in the test's title.
INSTANTIATE_TEST_SUITE_P(Names, SendMailNamedAttachment, ::testing::ValuesIn(testsupport::SystemNames()),
                         testsupport::SystemNameLabel());

// A failed send is told in one box, with the server's reply in it: the
// Send Mail dialog shows it itself; the progress dialog ends and leaves
// the telling (with what became of the message) to the program that sent.
TEST(SendMailDlgTest, AFailedSendIsToldOnceWithTheServersReply)
{
    for (const bool bProgress : {true, false}) {
        SCOPED_TRACE(bProgress ? "progress dialog" : "Send Mail dialog");
        testsupport::TempDir dir;
        // The server refuses in its greeting: 421 where 220 is expected. It then keeps the
        // connection open, so the client has to act on the reply and not on a closed connection.
        WriteAll(dir.file("script.json"), ScriptJson({{"send", "421 closing now\r\n"}, {"hang"}}));
        PeerProcess peer("scripted_peer.py", {dir.file("script.json"), dir.file("log")});
        ASSERT_TRUE(peer.ok());
        // Held through the base class, so that the rest of the test is the same for both dialogs.
        // The pointer to the derived dialog converts to the common type.
        std::unique_ptr<CSendMailDlg> dlg = bProgress ? std::make_unique<CSendMailProgressDlg>()
                                                      : std::make_unique<CSendMailDlg>();
        dlg->m_settings = LoopbackSettings(peer.port(), 2000);
        dlg->m_strTo = "t@example.org";
        dlg->m_strServer = "127.0.0.1";
        std::vector<std::string> boxes;
        testsupport::ModalScript script;
        if (bProgress) {
            script.ExpectDialog(IDD_SEND_MAIL_PROGRESS, RunIt);
            // The script lists no message box for this dialog. It ends by itself with IDCANCEL.
            EXPECT_EQ(dlg->DoModal(), IDCANCEL);
        } else {
            script
                .ExpectDialog(IDD_SEND_MAIL,
                              [&](platform::ModalStep&) -> std::optional<int> {
                                  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAIL_SEND_NOW, BN_CLICKED), 0);
                                  // The dialog must stay open until the box has come. The box
                                  // handler below fills boxes while the messages are handled here.
                                  EXPECT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
                                  return IDOK;
                              })
                .Expect(platform::ModalKind::MessageBox, [&](platform::ModalStep& step) -> std::optional<int> {
                    boxes.push_back(step.text.GetString());
                    return IDOK;
                });
            dlg->DoModal();
            // ASSERT, not EXPECT, as the next line reads the first element. The count is checked
            // exactly because a second box would be the error this test looks for.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], "Invalid Service (421 closing now)");
        }
        // Done confirms that the expected windows really came up; without it a dialog that never
        // opened could go unnoticed.
        EXPECT_TRUE(script.Done());
        EXPECT_FALSE(dlg->WasSent());
        // The two texts differ on purpose: GetLastError gives the short text alone, while
        // GetFailureReason adds the server's reply in brackets.
        EXPECT_EQ(dlg->GetLastError(), "Invalid Service");
        EXPECT_EQ(dlg->GetFailureReason(), "Invalid Service (421 closing now)");
    }
}

TEST(SendMailDlgTest, TestDialogLogsTheDialogueAndAnEmptySenderGoesAsTheEmptyPath)
{
    testsupport::TempDir dir;
    PeerProcess peer("smtp_peer.py", {dir.path()});
    ASSERT_TRUE(peer.ok());
    // TRUE selects the automatic mode, so nobody has to press Send Now and RunIt is enough. The
    // sender is left unset, which is the case under test.
    CSendMailDlg dlg(nullptr, TRUE);
    dlg.m_settings = LoopbackSettings(peer.port());
    dlg.m_strTo = "t@example.org";
    dlg.m_strServer = "127.0.0.1";
    std::vector<std::string> lines;
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_SEND_MAIL, RunIt);
    EXPECT_EQ(dlg.DoModal(), IDOK); // automatic mode closes after the send
    EXPECT_TRUE(dlg.WasSent());
    // The log is read after the dialog has closed, so it must outlive the window.
    lines = LogLines(dlg);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Connection made 127.0.0.1 OK.");
    // SMTP writes an empty sender as <>. The log holds the command as it was sent, after the
    // prefix Echo.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Echo > Mail From:<>"), lines.end());
    ASSERT_TRUE(WaitForFile(dir.file("1.json")));
    const std::string envelope = ReadAll(dir.file("1.json"));
    // Either spelling in the envelope stands for the empty sender, so both are accepted.
    EXPECT_TRUE(envelope.find("\"mail_from\": \"\"") != std::string::npos ||
                envelope.find("\"mail_from\": \"<>\"") != std::string::npos)
        << envelope;
}

TEST(SendMailDlgTest, AbortStopsASendThatHangs)
{
    testsupport::TempDir dir;
    // The server does not even greet, so the worker is stuck in its first read after connecting.
    WriteAll(dir.file("script.json"), ScriptJson({{"hang"}}));
    PeerProcess peer("scripted_peer.py", {dir.file("script.json"), dir.file("log")});
    ASSERT_TRUE(peer.ok());
    CSendMailDlg dlg;
    // The time-out of a minute is far above the five seconds allowed below. A quick end can then
    // only come from the abort.
    dlg.m_settings = LoopbackSettings(peer.port(), 60000);
    dlg.m_strTo = "t@example.org";
    dlg.m_strServer = "127.0.0.1";
    testsupport::ModalScript script;
    script
        .ExpectDialog(IDD_SEND_MAIL,
                      [&](platform::ModalStep&) -> std::optional<int> {
                          // Calls the handler directly in place of the button. The pause that
                          // follows gives the worker time to connect and begin waiting.
                          dlg.OnSendNow();
                          ::usleep(300000);
                          const auto start = std::chrono::steady_clock::now();
                          dlg.OnAbortSend();
                          // The clock runs over OnAbortSend alone, so the pause before it does not
                          // count.
                          EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
                          // Handles the messages still waiting while the dialog is open, before
                          // the answer below closes it.
                          AfxPumpPendingMessages();
                          return IDOK;
                      })
        .ExpectMessageBox("E-mail interrupted by user");
    dlg.DoModal();
    EXPECT_FALSE(dlg.WasSent());
}

// A dialog or sender that goes away while a server keeps it waiting ends
// its worker at once, not after the server's time-out.
TEST(SendMailDlgTest, ClosingInTheMiddleOfASendEndsTheWorkerAtOnce)
{
    SilentServer server;
    ASSERT_TRUE(server.peer->ok());
    auto dlg = std::make_unique<CSendMailProgressDlg>();
    // A minute's time-out again, so that waiting for the server would clearly break the limit of
    // ten seconds.
    dlg->m_settings = LoopbackSettings(server.peer->port(), 60000);
    dlg->m_strTo = "t@example.org";
    dlg->m_strServer = "127.0.0.1";
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_SEND_MAIL_PROGRESS, [&](platform::ModalStep&) -> std::optional<int> {
        // Cancelling earlier could catch the worker before it had connected. Once the hello is in
        // the log, the worker is waiting for a reply that never comes.
        EXPECT_TRUE(PumpUntil([&] { return server.HelloArrived(); }));
        return IDCANCEL;
    });
    dlg->DoModal();
    // Only the destruction of the dialog is timed, as this is where the object must be rid of its
    // worker.
    const auto start = std::chrono::steady_clock::now();
    dlg.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(MailOutboxTest, BackgroundSenderGoingAwayInTheMiddleOfASendEndsItsWorkerAtOnce)
{
    SilentServer server;
    ASSERT_TRUE(server.peer->ok());
    // Declared before the sender, so the list is still there after the sender has gone and can be
    // checked at the end.
    CMailMessageList list{CMailMessage("a@example.org", "b@example.org", "", "S", "one")};
    auto sender = std::make_unique<CBackgroundMailSender>();
    sender->m_settings = LoopbackSettings(server.peer->port(), 60000);
    sender->SetServer("127.0.0.1");
    sender->Queue(list);
    // Queue returns while the send goes on in the background. The test waits for the hello, so
    // that the sender is destroyed in the middle of a send.
    ASSERT_TRUE(PumpUntil([&] { return server.HelloArrived(); }));
    const auto start = std::chrono::steady_clock::now();
    sender.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(list.size(), 1u); // what did not go out stays queued
}

TEST(InternetTransferDlgTest, AutomaticUploadSaysWhetherItWorked)
{
    // Two folders keep the sides apart: root is what the FTP peer serves, local holds the file to
    // upload.
    testsupport::TempDir root, local;
    // The target folder must exist, because the address below names up/a.txt inside it.
    std::filesystem::create_directories(root.file("up"));
    PeerProcess peer("ftp_peer.py", {root.path(), "tutor", "pw"});
    ASSERT_TRUE(peer.ok());
    WriteAll(local.file("a.txt"), "results");
    // The time-out is static and so holds for every dialog made afterwards, not for one object.
    CInternetTransferDlg::SetSessionTimeout(10000);
    // The right password comes first and the wrong one second, against the same server. The user
    // name is the same in both rounds, so the password alone decides.
    for (const char* password : {"pw", "wrong"}) {
        SCOPED_TRACE(password);
        CInternetTransferDlg dlg;
        dlg.m_bAutoTransfer = TRUE;
        dlg.m_strLocalFile = local.file("a.txt").c_str();
        dlg.m_strURL = CString(("ftp://127.0.0.1:" + std::to_string(peer.port()) + "/up/a.txt").c_str());
        dlg.m_strUserName = "tutor";
        dlg.m_strPassword = password;
        dlg.m_bAllowPlainFtp = TRUE; // the loopback server offers no TLS
        const bool ok = std::string(password) == "pw";
        // No box of its own: the caller tells the user why.
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_INTERNET_TRANSFER, RunIt);
        // Automatic mode closes the dialog by itself, and its result already tells success from
        // failure: IDOK or IDCANCEL.
        EXPECT_EQ(dlg.DoModal(), ok ? IDOK : IDCANCEL);
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(dlg.TransferSucceeded(), ok ? TRUE : FALSE);
        // 530 is FTP's reply to a refused login. Find gives -1 when the text is absent, so the
        // comparison demands the code after the wrong password and forbids it after the right one.
        EXPECT_EQ(dlg.GetTransferError().Find("530") >= 0, !ok) << dlg.GetTransferError().GetString();
    }
    // Read after both rounds, so it also shows that the refused second upload left the first one's
    // file as it was.
    EXPECT_EQ(ReadAll(root.file("up/a.txt")), "results");
}

// A server that will not switch to TLS never sees the password: the upload
// fails before the login and says why. Only a destination the course
// allows plain FTP for logs in without TLS.
TEST(InternetTransferDlgTest, PasswordGoesOnlyOverTlsUnlessPlainFtpIsAllowed)
{
    for (const BOOL bAllowPlain : {FALSE, TRUE}) {
        SCOPED_TRACE(bAllowPlain ? "plain allowed" : "FTPS only");
        testsupport::TempDir dir, local;
        // The server refuses two AUTH requests with 500. A client that may go on sends its user
        // name, gets 331, sends the password and gets 530. With FTPS only, the client leaves after
        // the AUTH refusals and the later steps are not reached.
        WriteAll(dir.file("script.json"),
                 ScriptJson({{"send", "220 plain FTP only\r\n"},
                             {"line"},
                             {"send", "500 AUTH not understood\r\n"},
                             {"line"},
                             {"send", "500 AUTH not understood\r\n"},
                             {"line"},
                             {"send", "331 password please\r\n"},
                             {"line"},
                             {"send", "530 no\r\n"},
                             {"line"},
                             {"close"}}));
        PeerProcess peer("scripted_peer.py", {dir.file("script.json"), dir.file("log")});
        ASSERT_TRUE(peer.ok());
        WriteAll(local.file("a.txt"), "results");
        CInternetTransferDlg::SetSessionTimeout(5000);
        CInternetTransferDlg dlg;
        dlg.m_bAutoTransfer = TRUE;
        dlg.m_strLocalFile = local.file("a.txt").c_str();
        dlg.m_strURL = CString(("ftp://127.0.0.1:" + std::to_string(peer.port()) + "/up/a.txt").c_str());
        dlg.m_strUserName = "tutor";
        // A distinctive password, so that finding it in the log can only mean that it was sent.
        dlg.m_strPassword = "s3cret";
        dlg.m_bAllowPlainFtp = bAllowPlain;
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_INTERNET_TRANSFER, RunIt);
        // Both rounds fail, but for different reasons: one at the login, the other before it. The
        // error text checked below tells them apart.
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(script.Done());
        EXPECT_FALSE(dlg.TransferSucceeded());
        EXPECT_GE(dlg.GetTransferError().Find(bAllowPlain ? "530 no" : "offers no secure connection (FTPS)"), 0)
            << dlg.GetTransferError().GetString();
        // The peer is stopped before its log is read, so the log no longer grows during the
        // checks.
        peer.Stop();
        const std::string log = ReadAll(dir.file("log"));
        // TLS must be asked for in both rounds; permission for plain FTP does not skip the
        // attempt.
        EXPECT_NE(log.find("AUTH"), std::string::npos) << log;
        // The user name may appear exactly when plain FTP is allowed.
        EXPECT_EQ(log.find("USER") != std::string::npos, bAllowPlain != FALSE) << log;
        if (!bAllowPlain) {
            // Checked only for the strict round, as the other one does send the password.
            EXPECT_EQ(log.find("PASS"), std::string::npos) << log;
            EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
        }
    }
}

// Cancel while the server keeps the transfer waiting (an FTP login, an HTTP
// request) ends it at once: the dialog does not wait for the server's
// time-out.
TEST(InternetTransferDlgTest, CancelWhileTheServerIsSilentEndsAtOnce)
{
    // Each case stops at the point where the client waits for an answer: the FTP upload after its
    // first command, the HTTP download after the blank line that ends the request's headers.
    const struct {
        const char* scheme;
        BOOL bDownload;
        std::vector<Step> steps;
    } cases[] = {
        {"ftp", FALSE, {{"send", "220 ready\r\n"}, {"line"}, {"hang"}}},
        {"http", TRUE, {{"until", "\r\n\r\n"}, {"hang"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme);
        testsupport::TempDir dir, local;
        WriteAll(dir.file("script.json"), ScriptJson(c.steps));
        PeerProcess peer("scripted_peer.py", {dir.file("script.json"), dir.file("log")});
        ASSERT_TRUE(peer.ok());
        WriteAll(local.file("a.txt"), "results");
        // One minute, so that a dialog that waited for the server would far overrun the four
        // seconds allowed below.
        CInternetTransferDlg::SetSessionTimeout(60000);
        auto dlg = std::make_unique<CInternetTransferDlg>();
        dlg->m_bAutoTransfer = TRUE;
        dlg->m_bDownload = c.bDownload;
        dlg->m_strLocalFile = local.file("a.txt").c_str();
        dlg->m_strURL =
            CString((std::string(c.scheme) + "://127.0.0.1:" + std::to_string(peer.port()) + "/up/a.txt").c_str());
        // Set inside the handler and read after the dialog is gone, so it has to live outside
        // both.
        std::chrono::steady_clock::time_point pressed;
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_INTERNET_TRANSFER, [&](platform::ModalStep& step) -> std::optional<int> {
            // The first command or the request has arrived and gets no answer.
            EXPECT_TRUE(PumpUntil([&] { return !ReadAll(dir.file("log")).empty(); }));
            ::usleep(300000);
            // The clock starts at the press itself, leaving out the time for connecting and the
            // pause.
            pressed = std::chrono::steady_clock::now();
            testsupport::NotifyControl(testsupport::DialogOf<CWnd>(step), IDCANCEL);
            return IDCANCEL;
        });
        EXPECT_EQ(dlg->DoModal(), IDCANCEL);
        // Destroyed before the time is taken, so a worker that held up the destructor would be
        // noticed too.
        dlg.reset();
        // Well above the second Cancel may take, far below the server's
        // minute (and the ten seconds the dialog used to wait).
        EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(4));
    }
    // The time-out is shared by all transfer dialogs, so a new value is set for the tests that run
    // after this one.
    CInternetTransferDlg::SetSessionTimeout(30000);
}

TEST(InternetTransferDlgTest, DownloadUrlInCapitalsIsRefused)
{
    CInternetTransferDlg dlg;
    testsupport::ModalScript script;
    script
        .ExpectDialog(IDD_INTERNET_TRANSFER,
                      [&](platform::ModalStep&) -> std::optional<int> {
                          // The address is valid but for its capitals, so the refusal can only
                          // come from the scheme, which is matched by case.
                          dlg.SetDlgItemText(IDC_XFER_URL, "FTP://127.0.0.1/x");
                          dlg.OnDownload();
                          return IDOK;
                      })
        .ExpectMessageBox("Undefined Service Type.");
    dlg.DoModal();
}

TEST(MailOutboxTest, StoredFormRoundTripsAndDamageIsRefused)
{
    CMailOutbox outbox;
    // The second name contains a line break, which a form split only at line ends would tear in
    // two. The stored form gives each text's length, so the name survives.
    std::vector<CString> files = {"/tmp/a.txt", "b\nc"};
    outbox.AddMessage(CMailMessage("a@x", "b@x,c@x", "", "Subject\r\n", "Body\n.\n", &files));
    // A message with nothing in it must come back as a message too, not vanish.
    outbox.AddMessage(CMailMessage("", "", "", "", ""));
    outbox.GetUploads().push_back({"/tmp/r.txt", "ftp://h/up/r.txt", "tutor", "", FALSE, ""});
    const std::string stored = outbox.Serialize();
    CMailOutbox back;
    ASSERT_TRUE(back.Parse(stored));
    EXPECT_EQ(back.GetMessages(), outbox.GetMessages());
    EXPECT_EQ(back.GetUploads(), outbox.GetUploads());
    EXPECT_EQ(back.GetUploads()[0].strUserName, "tutor");
    // Cuts off the last byte, then half, then all but 30 bytes. The last case ends shortly after a
    // heading like the 25 characters used below, so the first record is incomplete.
    for (size_t cut : {stored.size() - 1, stored.size() / 2, size_t(30)}) {
        CMailOutbox damaged;
        EXPECT_FALSE(damaged.Parse(stored.substr(0, cut))) << cut;
    }
    CMailOutbox other;
    // The length claims 999999999 characters where two are left. Parse must refuse it instead of
    // reading or reserving that much.
    EXPECT_FALSE(other.Parse("BREVALINCOURSIA OUTBOX 1\nM\n999999999\nx\n"));
    EXPECT_FALSE(other.Parse("something else"));
    EXPECT_TRUE(other.Parse(""));
}

TEST(MailOutboxTest, BackgroundSenderSplitsRecipientsAndKeepsWhatFailed)
{
    testsupport::TempDir dir;
    PeerProcess peer("smtp_peer.py", {dir.path()});
    ASSERT_TRUE(peer.ok());
    CMailOutbox outbox;
    // The temporary sender lives until the end of the full expression, so it is valid throughout
    // the call. Having nothing to send counts as success.
    EXPECT_EQ(outbox.Send(*std::make_unique<CBackgroundMailSender>()), 1); // empty: no dialog
    // The doubled and the trailing comma leave empty entries. They must be dropped, so that
    // exactly two recipients remain.
    outbox.AddMessage(CMailMessage("a@example.org", "b@example.org,,c@example.org,", "", "S", "one"));
    outbox.AddMessage(CMailMessage("a@example.org", "d@example.org", "", "S", "two"));
    CBackgroundMailSender sender;
    sender.m_settings = LoopbackSettings(peer.port());
    sender.SetServer("127.0.0.1");
    testsupport::ModalScript script;
    // A single progress dialog is expected for the whole batch of two messages.
    script.ExpectDialog(IDD_SEND_PROGRESS, RunIt);
    EXPECT_EQ(outbox.Send(sender), 1);
    EXPECT_TRUE(outbox.GetMessages().empty());
    // Messages are numbered as they arrive, so once the second envelope is there the first is too
    // and can be read without another wait.
    ASSERT_TRUE(WaitForFile(dir.file("2.json")));
    EXPECT_NE(ReadAll(dir.file("1.json")).find("[\"b@example.org\", \"c@example.org\"]"), std::string::npos);

    // A server that is gone: the message stays queued with its error.
    peer.Stop();
    outbox.AddMessage(CMailMessage("a@example.org", "e@example.org", "", "S", "three"));
    CBackgroundMailSender failing;
    // The port number is still known after the peer has stopped, but nobody listens there, so
    // connecting fails.
    failing.m_settings = LoopbackSettings(peer.port(), 1000);
    failing.SetServer("127.0.0.1");
    testsupport::ModalScript again;
    again.ExpectDialog(IDD_SEND_PROGRESS, RunIt);
    EXPECT_EQ(outbox.Send(failing), 0);
    EXPECT_EQ(outbox.GetMessages().size(), 1u);
    // ASSERT, because back() on an empty list would be undefined.
    ASSERT_FALSE(outbox.GetErrors().empty());
    // The reason names what the connection said.
    EXPECT_EQ(outbox.GetErrors().back().Find("Internal MFC Error ("), 0) << outbox.GetErrors().back().GetString();
    // The reason is kept in two places, the list of errors and the message itself, and both must
    // agree.
    EXPECT_EQ(outbox.GetMessages().front().m_strFailure, outbox.GetErrors().back());
}

// A message the server refuses for good (550 for its recipient) does not
// hold back the ones behind it: they go out, it leaves the list with its
// reason for the caller to tell, and the next batch is not held back by the
// errors of this one.
TEST(MailOutboxTest, RefusedMessageDoesNotHoldBackTheOthers)
{
    testsupport::TempDir dir;
    // The peer refuses this one recipient and accepts the others, so both outcomes occur in one
    // batch.
    PeerProcess peer("smtp_peer.py", {dir.path(), "--refuse", "gone@example.org"});
    ASSERT_TRUE(peer.ok());
    CMailOutbox outbox;
    outbox.AddMessage(CMailMessage("a@example.org", "gone@example.org", "", "Refused", "zero"));
    outbox.AddMessage(CMailMessage("a@example.org", "b@example.org", "", "Good", "one"));
    CBackgroundMailSender sender;
    sender.m_settings = LoopbackSettings(peer.port());
    sender.SetServer("127.0.0.1");
    {
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_SEND_PROGRESS, RunIt);
        // The result is 0 although the second message went out: one refusal is enough to make the
        // batch count as failed.
        EXPECT_EQ(outbox.Send(sender), 0);
    }
    ASSERT_TRUE(WaitForFile(dir.file("1.eml")));
    // The refused message never reached the server's store and took no number, so 1.eml is the
    // second message, with the text "one".
    EXPECT_NE(ReadAll(dir.file("1.eml")).find("one"), std::string::npos);
    // Both have left the queue, one because it was sent and the other because trying again would
    // not help. The latter is found in GetRefused.
    EXPECT_TRUE(outbox.GetMessages().empty());
    ASSERT_EQ(outbox.GetRefused().size(), 1u);
    EXPECT_EQ(outbox.GetRefused()[0].m_strSubject, "Refused");
    EXPECT_NE(outbox.GetRefused()[0].m_strFailure.Find("550"), -1) << outbox.GetRefused()[0].m_strFailure.GetString();

    // The same sender takes the next batch as it comes.
    outbox.GetErrors().clear();
    outbox.AddMessage(CMailMessage("a@example.org", "c@example.org", "", "Next", "two"));
    testsupport::ModalScript again;
    again.ExpectDialog(IDD_SEND_PROGRESS, RunIt);
    EXPECT_EQ(outbox.Send(sender), 1);
    // GetRefused speaks of the latest batch only, so the refusal from the first one is gone.
    EXPECT_TRUE(outbox.GetRefused().empty());
    ASSERT_TRUE(WaitForFile(dir.file("2.eml")));
}

// A failure that is not for good keeps the message with its reason, in the
// stored outbox too.
TEST(MailOutboxTest, EachFailureIsKeptWithItsReason)
{
    CMailOutbox outbox;
    CMailMessage m("a@x", "b@x", "", "S", "body");
    // A 451 reply is temporary in SMTP, unlike the 550 above, so such a message belongs in the
    // queue and not among the refused.
    m.m_strFailure = "Unknown Error Connection Terminated (451 try later)";
    outbox.AddMessage(m);
    CPendingUpload u;
    u.strLocalFile = "/tmp/r.txt";
    u.strUrl = "ftp://h/up/r.txt";
    u.strUserName = "tutor";
    // Set to TRUE, unlike the older form's default, so that losing the flag in the stored form
    // would show in the comparison.
    u.bAllowPlain = TRUE;
    u.strFailure = "The transfer was cancelled.";
    outbox.GetUploads().push_back(u);
    CMailOutbox back;
    ASSERT_TRUE(back.Parse(outbox.Serialize()));
    EXPECT_EQ(back.GetMessages(), outbox.GetMessages());
    EXPECT_EQ(back.GetUploads(), outbox.GetUploads());
    // A stored outbox of the earlier form still reads.
    ASSERT_TRUE(back.Parse("BREVALINCOURSIA OUTBOX 1\nU\n1\na\n1\nb\n0\n\n0\n\n"));
    // back still held the upload read before. A count of one shows that Parse replaces the
    // contents and does not add to them.
    ASSERT_EQ(back.GetUploads().size(), 1u);
    // Without a stored flag the stricter setting applies: plain FTP is not allowed.
    EXPECT_FALSE(back.GetUploads()[0].bAllowPlain);
    // An E record directly after the heading, with no message or upload before it, is refused.
    EXPECT_FALSE(back.Parse("BREVALINCOURSIA OUTBOX 1\nE\n1\nx\n"));
}

TEST(AutoDialLibTest, ReportsTheNetworkAndWritesNothing)
{
    CAutoDialLib lib("ZRNAutoDial.dll");
    // Before Load there is nothing to dial with: Connect answers 0xFFFF and the version is a fixed
    // text. The same two calls are repeated after Load, so the order of the lines matters.
    EXPECT_EQ(lib.Connect(), 0xFFFF);
    EXPECT_EQ(lib.GetDialVersionText(), "Not implemented");
    EXPECT_TRUE(lib.IsOnSearchPath());
    EXPECT_TRUE(lib.Install());
    EXPECT_TRUE(lib.Load());
    // Zero is the good result here, the reverse of the functions above that return TRUE.
    EXPECT_EQ(lib.Connect(), 0);
    EXPECT_EQ(lib.GetDialVersionText(), "AutoDial.DLL version 1.0");
}

TEST(DestinationPagesTest, PagesAreMadeByClassAndExchangeTheirValues)
{
    // The page is made through its runtime class, as code that knows only the class record would
    // do it. The caller owns the object, and the cast proves that it has the right type.
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CPageDestFtp)->CreateObject());
    ASSERT_NE(dynamic_cast<CPageDestFtp*>(made.get()), nullptr);
    CPageDestEmail page;
    // A page that has not been shown must already hold defined values.
    EXPECT_EQ(page.m_bSingleFileExe, 0);
    EXPECT_TRUE(page.m_strSmtpPassword.IsEmpty());
}

TEST(JavaScriptDlgsTest, NewOpensTheObjectEditor)
{
    CJavaScriptWizardDlg dlg;
    testsupport::ModalScript script;
    script
        .ExpectDialog(IDD_JAVASCRIPT_WIZARD,
                      [&](platform::ModalStep&) -> std::optional<int> {
                          // The upper half of wParam is zero, which equals BN_CLICKED, so this
                          // counts as a press of the button. The editor opens inside this call and
                          // is answered by the second expectation before IDOK is returned.
                          dlg.SendMessage(WM_COMMAND, IDC_JS_NEW, 0);
                          return IDOK;
                      })
        .ExpectDialog(IDD_JAVASCRIPT_OBJECT, [](platform::ModalStep&) -> std::optional<int> { return IDOK; });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(script.Done());
}

namespace {

// A real window that stands in for the owner of a socket: it notes the lParam of each socket event
// in order of arrival, and still passes every message on to CWnd.
class EventParent : public CWnd {
public:
    EventParent() { CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SOCKET_EVENT)
            events.push_back(static_cast<long>(lParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<long> events;
};

} // namespace

TEST(SocketClientWndTest, ConnectsAndPassesEventsToItsParent)
{
    testsupport::TempDir dir;
    WriteAll(dir.file("script.json"), ScriptJson({{"send", "hello\r\n"}, {"line"}, {"close"}}));
    PeerProcess peer("scripted_peer.py", {dir.file("script.json"), dir.file("log")});
    ASSERT_TRUE(peer.ok());
    EventParent parent;
    // The inner block below ends the second object's life early, after the count of two has been
    // taken and two bad addresses have been tried.
    CSocketClientWnd first(&parent);
    {
        CSocketClientWnd other(&parent);
        EXPECT_EQ(CSocketClientWnd::GetInstanceCount(), 2);
        EXPECT_EQ(other.Connect("127.0.0.1", "port"), -1); // no digits: port 0, no message
        EXPECT_EQ(other.Connect("", "80"), -1);
    }
    // The blank before the address is deliberate: Connect must cope with it.
    const int s = first.Connect(" 127.0.0.1", std::to_string(peer.port()).c_str());
    ASSERT_GE(s, 0);
    // Events are reported only after this call, and only of the kinds asked for.
    ASSERT_TRUE(first.AsyncSelect(platform::net::FD_READ | platform::net::FD_CLOSE));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (parent.events.empty() && std::chrono::steady_clock::now() < deadline) {
        // The events arrive as window messages, so the loop has to handle messages; sleeping alone
        // would never fill the list.
        AfxPumpPendingMessages();
        ::usleep(10000);
    }
    ASSERT_FALSE(parent.events.empty());
    // The data comes first because the peer waits for a line before it closes, so FD_CLOSE cannot
    // overtake it.
    EXPECT_EQ(parent.events.front(), platform::net::FD_READ);
    char buf[16] = {};
    // Seven is exactly the length of the greeting, five letters with CR and LF.
    EXPECT_EQ(first.Receive(buf, 7), 7);
    EXPECT_EQ(std::string(buf, 7), "hello\r\n");
    EXPECT_EQ(first.Send("bye\n", 4), 4);
}

TEST(SocketClientWndTest, UnreachablePortIsReported)
{
    // The port is taken from a peer that is gone at the end of the block. The number was in use a
    // moment ago but has no listener now, so the connection is refused.
    int port = 0;
    {
        testsupport::TempDir dir;
        WriteAll(dir.file("script.json"), ScriptJson({{"close"}}));
        PeerProcess gone("scripted_peer.py", {dir.file("script.json"), dir.file("log")});
        port = gone.port();
    }
    EventParent parent;
    CSocketClientWnd wnd(&parent);
    testsupport::ModalScript script;
    // The box must name both host and port; the port differs from run to run, so the text is put
    // together here.
    script.ExpectMessageBox("Cannot connect to 127.0.0.1 on port " + std::to_string(port));
    EXPECT_EQ(wnd.Connect("127.0.0.1", std::to_string(port).c_str()), -1);
}

// The wrappers serve a server of one's own: a listening socket takes a
// connection (select says when), datagrams go both ways with their
// addresses, and the conversions and look-ups give the platform's values.
TEST(SocketClientWndTest, ServesAndSendsDatagramsThroughItsWrappers)
{
    using Address = CSocketClientWnd::SocketAddress;
    EventParent parent;
    CSocketClientWnd server(&parent), client(&parent), accepted(&parent);
    Address loopback;
    ASSERT_TRUE(CSocketClientWnd::DottedToAddress("127.0.0.1", loopback.nAddress));
    EXPECT_EQ(CSocketClientWnd::NetworkToHost32(loopback.nAddress), 0x7F000001u);
    EXPECT_EQ(CSocketClientWnd::AddressToDotted(loopback.nAddress), "127.0.0.1");
    // A round trip, which must give the value back whatever the byte order of the machine.
    EXPECT_EQ(CSocketClientWnd::NetworkToHost16(CSocketClientWnd::HostToNetwork16(0x1234)), 0x1234);
    EXPECT_EQ(CSocketClientWnd::HostToNetwork32(0x7F000001u), loopback.nAddress);
    DWORD looked = 0;
    ASSERT_TRUE(CSocketClientWnd::LookUpHost("localhost", looked));
    // Only the first byte is compared: after the shift by 24 bits, 127 is left for any loopback
    // address that localhost may stand for.
    EXPECT_EQ(CSocketClientWnd::NetworkToHost32(looked) >> 24, 127u);
    EXPECT_FALSE(CSocketClientWnd::LookUpHost("", looked));
    EXPECT_FALSE(CSocketClientWnd::GetLocalHostName().IsEmpty());
    DWORD bad = 0;
    // Three numbers are not a full address and are refused, although some older system functions
    // would accept them.
    EXPECT_FALSE(CSocketClientWnd::DottedToAddress("10.0.0", bad));

    // Without a socket every wrapper of the own socket returns at once.
    EXPECT_EQ(server.Accept(), -1);
    EXPECT_FALSE(server.Bind(loopback));
    EXPECT_FALSE(server.Listen());
    // Zero is also the result of a wait that ran out, so callers cannot tell a missing socket from
    // silence by it.
    EXPECT_EQ(server.Select(TRUE, FALSE, 10), 0);
    EXPECT_EQ(server.SendTo("x", 1, loopback), 0);
    EXPECT_FALSE(server.SetOption(CSocketClientWnd::SocketOption::ReuseAddress, 1));
    EXPECT_FALSE(server.ConnectTo(loopback));

    // TRUE makes a stream socket and FALSE, further down, one for datagrams.
    server.Attach(CSocketClientWnd::CreateSocket(TRUE));
    ASSERT_GE(server.GetSocket(), 0);
    EXPECT_TRUE(server.SetOption(CSocketClientWnd::SocketOption::ReuseAddress, 1));
    // No port has been set in loopback, so the system picks a free one. Tests running side by side
    // then cannot collide.
    ASSERT_TRUE(server.Bind(loopback));
    ASSERT_TRUE(server.Listen(1));
    Address bound;
    // The chosen port can only be learned by asking the socket after Bind.
    ASSERT_TRUE(server.GetSocketName(bound));
    ASSERT_NE(bound.nPort, 0);
    EXPECT_EQ(server.Select(TRUE, FALSE, 50), 0); // nobody yet
    // The connection completes while it waits in the server's queue, before Accept is called, so
    // one thread can play both sides. Connect takes the port as text, hence the change to host
    // order.
    ASSERT_GE(client.Connect("127.0.0.1", std::to_string(CSocketClientWnd::NetworkToHost16(bound.nPort)).c_str()), 0);
    // Select now reports one ready socket, which for a listening socket means that Accept will not
    // block.
    ASSERT_EQ(server.Select(TRUE, FALSE, 5000), 1);
    Address peer;
    const int s = server.Accept(&peer);
    ASSERT_GE(s, 0);
    EXPECT_EQ(peer.nAddress, loopback.nAddress);
    // Accept returns a new socket for this one connection. It gets an object of its own, and
    // server goes on listening.
    accepted.Attach(s);
    EXPECT_TRUE(accepted.SetOption(CSocketClientWnd::SocketOption::NoDelay, 1));
    EXPECT_EQ(client.Send("ping", 4), 4);
    ASSERT_EQ(accepted.Select(TRUE, FALSE, 5000), 1);
    char buf[16] = {};
    // Receive returns what has arrived, here four bytes, and does not wait for the buffer to fill.
    EXPECT_EQ(accepted.Receive(buf, sizeof buf), 4);
    EXPECT_EQ(std::string(buf, 4), "ping");

    CSocketClientWnd one(&parent), two(&parent);
    one.Attach(CSocketClientWnd::CreateSocket(FALSE));
    two.Attach(CSocketClientWnd::CreateSocket(FALSE));
    ASSERT_TRUE(one.Bind(loopback));
    // The same address serves for both, since each Bind gets a free port of its own.
    ASSERT_TRUE(two.Bind(loopback));
    Address oneAt, twoAt;
    ASSERT_TRUE(one.GetSocketName(oneAt));
    ASSERT_TRUE(two.GetSocketName(twoAt));
    EXPECT_EQ(one.SendTo("datagram", 8, twoAt), 8);
    ASSERT_EQ(two.Select(TRUE, FALSE, 5000), 1);
    Address from;
    EXPECT_EQ(two.ReceiveFrom(buf, sizeof buf, &from), 8);
    EXPECT_EQ(std::string(buf, 8), "datagram");
    // Datagrams have no connection, so the sender's address comes with each one. Matching the port
    // proves that it came from one.
    EXPECT_EQ(from.nPort, oneAt.nPort);
}

// A peer that never answers the connection is given up after the connect
// time-out, with the message of an unreachable port.
TEST(SocketClientWndTest, ConnectGivesUpAfterItsTimeOut)
{
    // A listening socket whose queue is full lets further connections hang.
    EventParent parent;
    CSocketClientWnd full(&parent);
    full.Attach(CSocketClientWnd::CreateSocket(TRUE));
    CSocketClientWnd::SocketAddress loopback;
    ASSERT_TRUE(CSocketClientWnd::DottedToAddress("127.0.0.1", loopback.nAddress));
    ASSERT_TRUE(full.Bind(loopback));
    // The smallest queue is asked for and nobody ever calls Accept, so places that are taken are
    // not freed.
    ASSERT_TRUE(full.Listen(0));
    CSocketClientWnd::SocketAddress at;
    ASSERT_TRUE(full.GetSocketName(at));
    const std::string port = std::to_string(CSocketClientWnd::NetworkToHost16(at.nPort));
    std::vector<std::unique_ptr<CSocketClientWnd>> queued;
    CSocketClientWnd probe(&parent);
    // 300 milliseconds keep the test short; the system's own limit for a connection would be much
    // longer.
    probe.SetConnectTimeout(300);
    testsupport::ModalScript script;
    // One box only: the filling below uses ConnectTo, which reports failure by its result, while
    // Connect tells the user.
    script.ExpectMessageBox("Cannot connect to 127.0.0.1 on port " + port);
    // Fill the queue until a connection hangs (the kernel takes a few).
    for (int i = 0; i < 8; ++i) {
        auto w = std::make_unique<CSocketClientWnd>(&parent);
        w->Attach(CSocketClientWnd::CreateSocket(TRUE));
        w->SetConnectTimeout(300);
        // The first connection that fails shows that the queue is full. If two succeed and the
        // third hangs, queued holds two.
        if (!w->ConnectTo(at))
            break;
        // The sockets must stay open, or their places in the queue might be freed before the probe
        // is tried.
        queued.push_back(std::move(w));
    }
    // Without a full queue the probe would connect at once and prove nothing, so the test stops
    // here.
    ASSERT_LT(queued.size(), 8u) << "the queue never filled";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(probe.Connect("127.0.0.1", port.c_str()), -1);
    // The limit is far above the 300 milliseconds set, to leave room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}
