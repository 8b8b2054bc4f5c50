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

std::optional<int> RunIt(platform::ModalStep&)
{
    return std::nullopt;
}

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
        WriteAll(dir.file("script.json"), ScriptJson({{"send", "220 ready\r\n"}, {"line"}, {"hang"}}));
        peer = std::make_unique<PeerProcess>("scripted_peer.py",
                                             std::vector<std::string>{dir.file("script.json"), dir.file("log")});
    }
    // True once the hello has arrived.
    bool HelloArrived() const { return !ReadAll(dir.file("log")).empty(); }

    testsupport::TempDir dir;
    std::unique_ptr<PeerProcess> peer;
};

// Waits until the condition holds, handling the interface's messages
// meanwhile; false after ten seconds.
bool PumpUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        AfxPumpPendingMessages();
        ::usleep(10000);
    }
    return true;
}

} // namespace

TEST(SendMailDlgTest, ProgressDialogSendsAndClosesWithOk)
{
    testsupport::TempDir dir;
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
    script.ExpectDialog(IDD_SEND_MAIL_PROGRESS, RunIt);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.WasSent());
    EXPECT_TRUE(WaitForFile(dir.file("1.eml")));
}

// A file chosen with Attach from a folder named in any language goes out
// whole, under its own name.
class SendMailNamedAttachment : public ::testing::TestWithParam<testsupport::SystemName> {};

TEST_P(SendMailNamedAttachment, TheChosenFileGoesOutUnderItsOwnName)
{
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
    script
        .ExpectDialog(IDD_SEND_MAIL,
                      [&](platform::ModalStep&) -> std::optional<int> {
                          dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAIL_ATTACH, BN_CLICKED), 0);
                          dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAIL_SEND_NOW, BN_CLICKED), 0);
                          EXPECT_TRUE(PumpUntil([&] { return dlg.WasSent() || !dlg.GetLastError().IsEmpty(); }));
                          return IDOK;
                      })
        // The dialog hands over the chosen file as the program holds names.
        .ExpectFileDialog(platform::ProgramPath(file).str());
    dlg.DoModal();
    EXPECT_TRUE(dlg.WasSent()) << dlg.GetLastError().GetString();
    ASSERT_TRUE(WaitForFile(dir.file("1.eml")));
    const std::string parts = RunPython("import email,email.policy,sys\n"
                                        "m=email.message_from_bytes(open(sys.argv[1],\"rb\").read(),"
                                        "policy=email.policy.default)\n"
                                        "p=[x for x in m.walk() if x.get_filename()]\n"
                                        "sys.stdout.buffer.write(b\"\".join(x.get_filename().encode()+b\"=\"+"
                                        "x.get_payload(decode=True) for x in p))",
                                        {dir.file("1.eml")});
    EXPECT_EQ(parts, name + ".txt=1,2,3\r\n");
}

INSTANTIATE_TEST_SUITE_P(Names, SendMailNamedAttachment, ::testing::ValuesIn(testsupport::SystemNames()),
                         testsupport::SystemNameLabel());

TEST(SendMailDlgTest, FailureIsShownAtOnceAndTheDialogEnds)
{
    testsupport::TempDir dir;
    WriteAll(dir.file("script.json"), ScriptJson({{"send", "421 closing\r\n"}, {"hang"}}));
    PeerProcess peer("scripted_peer.py", {dir.file("script.json"), dir.file("log")});
    ASSERT_TRUE(peer.ok());
    CSendMailProgressDlg dlg;
    dlg.m_settings = LoopbackSettings(peer.port(), 2000);
    dlg.m_strTo = "t@example.org";
    dlg.m_strServer = "127.0.0.1";
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_SEND_MAIL_PROGRESS, RunIt).ExpectMessageBox("Invalid Service");
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(dlg.WasSent());
    EXPECT_EQ(dlg.GetLastError(), "Invalid Service");
}

TEST(SendMailDlgTest, TestDialogLogsTheDialogueAndAnEmptySenderGoesAsTheEmptyPath)
{
    testsupport::TempDir dir;
    PeerProcess peer("smtp_peer.py", {dir.path()});
    ASSERT_TRUE(peer.ok());
    CSendMailDlg dlg(nullptr, TRUE);
    dlg.m_settings = LoopbackSettings(peer.port());
    dlg.m_strTo = "t@example.org";
    dlg.m_strServer = "127.0.0.1";
    std::vector<std::string> lines;
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_SEND_MAIL, RunIt);
    EXPECT_EQ(dlg.DoModal(), IDOK); // automatic mode closes after the send
    EXPECT_TRUE(dlg.WasSent());
    lines = LogLines(dlg);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Connection made 127.0.0.1 OK.");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Echo > Mail From:<>"), lines.end());
    ASSERT_TRUE(WaitForFile(dir.file("1.json")));
    const std::string envelope = ReadAll(dir.file("1.json"));
    EXPECT_TRUE(envelope.find("\"mail_from\": \"\"") != std::string::npos ||
                envelope.find("\"mail_from\": \"<>\"") != std::string::npos)
        << envelope;
}

TEST(SendMailDlgTest, AbortStopsASendThatHangs)
{
    testsupport::TempDir dir;
    WriteAll(dir.file("script.json"), ScriptJson({{"hang"}}));
    PeerProcess peer("scripted_peer.py", {dir.file("script.json"), dir.file("log")});
    ASSERT_TRUE(peer.ok());
    CSendMailDlg dlg;
    dlg.m_settings = LoopbackSettings(peer.port(), 60000);
    dlg.m_strTo = "t@example.org";
    dlg.m_strServer = "127.0.0.1";
    testsupport::ModalScript script;
    script
        .ExpectDialog(IDD_SEND_MAIL,
                      [&](platform::ModalStep&) -> std::optional<int> {
                          dlg.OnSendNow();
                          ::usleep(300000);
                          const auto start = std::chrono::steady_clock::now();
                          dlg.OnAbortSend();
                          EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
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
    dlg->m_settings = LoopbackSettings(server.peer->port(), 60000);
    dlg->m_strTo = "t@example.org";
    dlg->m_strServer = "127.0.0.1";
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_SEND_MAIL_PROGRESS, [&](platform::ModalStep&) -> std::optional<int> {
        EXPECT_TRUE(PumpUntil([&] { return server.HelloArrived(); }));
        return IDCANCEL;
    });
    dlg->DoModal();
    const auto start = std::chrono::steady_clock::now();
    dlg.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(MailOutboxTest, BackgroundSenderGoingAwayInTheMiddleOfASendEndsItsWorkerAtOnce)
{
    SilentServer server;
    ASSERT_TRUE(server.peer->ok());
    CMailMessageList list{CMailMessage("a@example.org", "b@example.org", "", "S", "one")};
    auto sender = std::make_unique<CBackgroundMailSender>();
    sender->m_settings = LoopbackSettings(server.peer->port(), 60000);
    sender->SetServer("127.0.0.1");
    sender->Queue(list);
    ASSERT_TRUE(PumpUntil([&] { return server.HelloArrived(); }));
    const auto start = std::chrono::steady_clock::now();
    sender.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(list.size(), 1u); // what did not go out stays queued
}

TEST(InternetTransferDlgTest, AutomaticUploadSaysWhetherItWorked)
{
    testsupport::TempDir root, local;
    std::filesystem::create_directories(root.file("up"));
    PeerProcess peer("ftp_peer.py", {root.path(), "tutor", "pw"});
    ASSERT_TRUE(peer.ok());
    WriteAll(local.file("a.txt"), "results");
    CInternetTransferDlg::SetSessionTimeout(10000);
    for (const char* password : {"pw", "wrong"}) {
        SCOPED_TRACE(password);
        CInternetTransferDlg dlg;
        dlg.m_bAutoTransfer = TRUE;
        dlg.m_strLocalFile = local.file("a.txt").c_str();
        dlg.m_strURL = CString(("ftp://127.0.0.1:" + std::to_string(peer.port()) + "/up/a.txt").c_str());
        dlg.m_strUserName = "tutor";
        dlg.m_strPassword = password;
        const bool ok = std::string(password) == "pw";
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_INTERNET_TRANSFER, RunIt);
        if (!ok)
            script.ExpectMessageBox("The file transfer failed");
        EXPECT_EQ(dlg.DoModal(), ok ? IDOK : IDCANCEL);
        EXPECT_EQ(dlg.TransferSucceeded(), ok ? TRUE : FALSE);
    }
    EXPECT_EQ(ReadAll(root.file("up/a.txt")), "results");
}

TEST(InternetTransferDlgTest, DownloadUrlInCapitalsIsRefused)
{
    CInternetTransferDlg dlg;
    testsupport::ModalScript script;
    script
        .ExpectDialog(IDD_INTERNET_TRANSFER,
                      [&](platform::ModalStep&) -> std::optional<int> {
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
    std::vector<CString> files = {"/tmp/a.txt", "b\nc"};
    outbox.AddMessage(CMailMessage("a@x", "b@x,c@x", "", "Subject\r\n", "Body\n.\n", &files));
    outbox.AddMessage(CMailMessage("", "", "", "", ""));
    outbox.GetUploads().push_back({"/tmp/r.txt", "ftp://h/up/r.txt", "tutor", ""});
    const std::string stored = outbox.Serialize();
    CMailOutbox back;
    ASSERT_TRUE(back.Parse(stored));
    EXPECT_EQ(back.GetMessages(), outbox.GetMessages());
    EXPECT_EQ(back.GetUploads(), outbox.GetUploads());
    EXPECT_EQ(back.GetUploads()[0].strUserName, "tutor");
    for (size_t cut : {stored.size() - 1, stored.size() / 2, size_t(30)}) {
        CMailOutbox damaged;
        EXPECT_FALSE(damaged.Parse(stored.substr(0, cut))) << cut;
    }
    CMailOutbox other;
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
    EXPECT_EQ(outbox.Send(*std::make_unique<CBackgroundMailSender>()), 1); // empty: no dialog
    outbox.AddMessage(CMailMessage("a@example.org", "b@example.org,,c@example.org,", "", "S", "one"));
    outbox.AddMessage(CMailMessage("a@example.org", "d@example.org", "", "S", "two"));
    CBackgroundMailSender sender;
    sender.m_settings = LoopbackSettings(peer.port());
    sender.SetServer("127.0.0.1");
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_SEND_PROGRESS, RunIt);
    EXPECT_EQ(outbox.Send(sender), 1);
    EXPECT_TRUE(outbox.GetMessages().empty());
    ASSERT_TRUE(WaitForFile(dir.file("2.json")));
    EXPECT_NE(ReadAll(dir.file("1.json")).find("[\"b@example.org\", \"c@example.org\"]"), std::string::npos);

    // A server that is gone: the message stays queued with its error.
    peer.Stop();
    outbox.AddMessage(CMailMessage("a@example.org", "e@example.org", "", "S", "three"));
    CBackgroundMailSender failing;
    failing.m_settings = LoopbackSettings(peer.port(), 1000);
    failing.SetServer("127.0.0.1");
    testsupport::ModalScript again;
    again.ExpectDialog(IDD_SEND_PROGRESS, RunIt);
    EXPECT_EQ(outbox.Send(failing), 0);
    EXPECT_EQ(outbox.GetMessages().size(), 1u);
    ASSERT_FALSE(outbox.GetErrors().empty());
    EXPECT_EQ(outbox.GetErrors().back(), "Internal MFC Error");
}

TEST(AutoDialLibTest, ReportsTheNetworkAndWritesNothing)
{
    CAutoDialLib lib("ZRNAutoDial.dll");
    EXPECT_EQ(lib.Connect(), 0xFFFF);
    EXPECT_EQ(lib.GetDialVersionText(), "Not implemented");
    EXPECT_TRUE(lib.IsOnSearchPath());
    EXPECT_TRUE(lib.Install());
    EXPECT_TRUE(lib.Load());
    EXPECT_EQ(lib.Connect(), 0);
    EXPECT_EQ(lib.GetDialVersionText(), "AutoDial.DLL version 1.0");
}

TEST(DestinationPagesTest, PagesAreMadeByClassAndExchangeTheirValues)
{
    std::unique_ptr<CObject> made(RUNTIME_CLASS(CPageDestFtp)->CreateObject());
    ASSERT_NE(dynamic_cast<CPageDestFtp*>(made.get()), nullptr);
    CPageDestEmail page;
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
                          dlg.SendMessage(WM_COMMAND, IDC_JS_NEW, 0);
                          return IDOK;
                      })
        .ExpectDialog(IDD_JAVASCRIPT_OBJECT, [](platform::ModalStep&) -> std::optional<int> { return IDOK; });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(script.Done());
}

namespace {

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
    CSocketClientWnd first(&parent);
    {
        CSocketClientWnd other(&parent);
        EXPECT_EQ(CSocketClientWnd::GetInstanceCount(), 2);
        EXPECT_EQ(other.Connect("127.0.0.1", "port"), -1); // no digits: port 0, no message
        EXPECT_EQ(other.Connect("", "80"), -1);
    }
    const int s = first.Connect(" 127.0.0.1", std::to_string(peer.port()).c_str());
    ASSERT_GE(s, 0);
    ASSERT_TRUE(first.AsyncSelect(platform::net::FD_READ | platform::net::FD_CLOSE));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (parent.events.empty() && std::chrono::steady_clock::now() < deadline) {
        AfxPumpPendingMessages();
        ::usleep(10000);
    }
    ASSERT_FALSE(parent.events.empty());
    EXPECT_EQ(parent.events.front(), platform::net::FD_READ);
    char buf[16] = {};
    EXPECT_EQ(first.Receive(buf, 7), 7);
    EXPECT_EQ(std::string(buf, 7), "hello\r\n");
    EXPECT_EQ(first.Send("bye\n", 4), 4);
}

TEST(SocketClientWndTest, UnreachablePortIsReported)
{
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
    script.ExpectMessageBox("Cannot connect to 127.0.0.1 on port " + std::to_string(port));
    EXPECT_EQ(wnd.Connect("127.0.0.1", std::to_string(port).c_str()), -1);
}
