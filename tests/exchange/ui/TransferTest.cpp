// FTP and HTTP transfers against real loopback servers (pyftpdlib and
// Python's http.server): byte-exact files, the temporary name of uploads,
// and the faults that must lose nothing.
#include "exchange/FtpTransfer.h"
#include "exchange/HttpTransfer.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "platform/core/Path.h"
#include "tests/exchange/ui/CommsTestSupport.h"
#include "tests/support/BusyMachine.h"
#include "tests/support/RunEvents.h"
#include "tests/support/SystemNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace commstest;

namespace {

// Stands in for the program window that a transfer reports to. The done message raises count,
// which ends the wait, and its lParam is kept as the result: the tests expect 0 for success and 1
// for failure. The initial -1 therefore shows that no message has come.
class NotifyWnd : public CWnd {
public:
    NotifyWnd() { CreateEx(0, nullptr, "notify", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TRANSFER_DONE) {
            ++count;
            lastParam = lParam;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool WaitDone(int seconds = 20)
    {
        // RunUntil takes milliseconds, so the default of 20 seconds becomes 20000. As count is
        // never set back, a window that was already notified meets the condition at once; use a
        // new window for each transfer.
        return testsupport::RunUntil([this] { return count > 0; }, seconds * 1000);
    }
    int count = 0;
    LPARAM lastParam = -1;
};

// Gives the same bytes for the same size, so a test can compare the whole file afterwards. Byte 1
// is 7919 & 0xFF = 239 and byte 2 is 222. The i / 256 term shifts each following block of 256 by
// one, so byte 0 is 0 but byte 256 is 1, and neighbouring blocks differ. Every full block holds
// all 256 values, zero, CR and LF among them, so a text conversion on the way would show.
std::string Pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7919 + i / 256) & 0xFF);
    return s;
}

// Holds one running server with the folder it serves and a separate folder for the client's files.
// Members are destroyed in reverse order, so peer goes before the folders that it works on.
struct FtpPeer {
    testsupport::TempDir root;
    testsupport::TempDir local;
    std::unique_ptr<PeerProcess> peer;
    explicit FtpPeer(std::vector<std::string> extra = {})
    {
        // The folder must exist before the uploads to /up, as the fault cases expect an upload
        // into a missing folder to fail.
        std::filesystem::create_directories(root.file("up"));
        // The user and password here must match the defaults of RunFtp, or every case that relies
        // on them fails at login. Extra options follow these fixed arguments.
        std::vector<std::string> args = {root.path(), "tutor", "pw"};
        args.insert(args.end(), extra.begin(), extra.end());
        peer = std::make_unique<PeerProcess>("ftp_peer.py", args);
    }
    CString Url(const std::string& path) const
    {
        return CString(("ftp://127.0.0.1:" + std::to_string(peer->port()) + path).c_str());
    }
};

// What one transfer left behind. When Start refuses, notified and param keep their defaults, so
// param -1 means that no result was delivered.
struct FtpRun {
    int start = -1;
    bool notified = false;
    LPARAM param = -1;
    CString error;
};

// The loopback server offers no TLS, so the password may go plain unless a
// case says otherwise.
FtpRun RunFtp(const CString& url, const std::string& localPath, int download, const char* user = "tutor",
              const char* password = "pw", BOOL bAllowPlain = TRUE)
{
    // The window and the session are declared before the transfer and so outlive it, since the
    // transfer is given the window's handle and the session's address.
    NotifyWnd wnd;
    CInternetSession session("test");
    // The server waits three seconds before it refuses a login.
    session.SetTimeout(10000);
    CFtpTransfer ftp;
    ftp.Init(wnd.GetSafeHwnd(), localPath.c_str(), &session, WM_TRANSFER_DONE, password, user);
    ftp.SetDirection(download);
    ftp.SetAllowPlain(bAllowPlain);
    FtpRun run;
    run.start = ftp.Start(url);
    // Only a start result of 0 promises a message; waiting after a refusal would just use up the
    // whole timeout.
    if (run.start == 0) {
        run.notified = wnd.WaitDone();
        run.param = wnd.lastParam;
        // The status must already be finished when the message is handled, for failed transfers as
        // well as for good ones.
        EXPECT_EQ(ftp.GetStatus(), TS_FINISHED);
    }
    // The error text is read only after the join, when the transfer can no longer change it.
    ftp.Join();
    run.error = ftp.GetErrorText();
    return run;
}

} // namespace

// Only an extension in the last path part is replaced: the dot in /a.b/ and the leading dot of
// .hidden do not count. A name that already ends in .tmp gets a second one, because the temporary
// name must differ from the target.
TEST(TransferTest, TemporaryUploadNameStaysInTheTargetsFolder)
{
    const struct {
        const char* remote;
        const char* temp;
    } cases[] = {
        {"/dir/report.txt", "/dir/report.tmp"},
        {"/a.b/file", "/a.b/file.tmp"},
        {"/dir/noext", "/dir/noext.tmp"},
        {"/dir/x.tmp", "/dir/x.tmp.tmp"},
        {"/dir/.hidden", "/dir/.hidden.tmp"},
        {"top.txt", "top.tmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFtpTransfer::MakeTempName(c.remote), c.temp) << c.remote;
}

TEST(TransferTest, HttpStatusDecisions)
{
    // A go of 1 leaves the message empty. 303 goes on while 301 stops, and 406 counts as usable.
    // Codes without a text of their own fall back on their class and number, as 418 and 502 show.
    const struct {
        DWORD status;
        int go;
        const char* message;
    } cases[] = {
        {200, 1, ""},
        {204, 1, ""},
        {406, 1, ""},
        {303, 1, ""},
        {301, 0, "Http Error: Object permanently moved."},
        {404, 0, "Http Error: Requested URL not found."},
        {418, 0, "Http Request Error: 418"},
        {502, 0, "Http Server Error: 502"},
        {503, 0, "Http Error 503: Server Capacity Reached."},
    };
    for (const auto& c : cases) {
        CString message;
        EXPECT_EQ(CHttpTransfer::CheckHttpStatus(c.status, &message), c.go) << c.status;
        EXPECT_EQ(message, c.message) << c.status;
    }
}

TEST(TransferTest, UrlParsing)
{
    // The accepted rows show the defaults: port 21 for FTP when none is given, "/" when there is
    // no path, and a user and password left out of the server name. The refused rows include a
    // port above 65535 and a line break, which would end an FTP command early and begin another.
    const struct {
        const char* url;
        BOOL ok;
        DWORD service;
        const char* server;
        const char* object;
        INTERNET_PORT port;
    } cases[] = {
        {"ftp://host/dir/f.txt", TRUE, AFX_INET_SERVICE_FTP, "host", "/dir/f.txt", 21},
        {"http://h:8080", TRUE, AFX_INET_SERVICE_HTTP, "h", "/", 8080},
        {"ftp://u:p@h:2121/x", TRUE, AFX_INET_SERVICE_FTP, "h", "/x", 2121},
        {"gopher://h/x", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
        {"ftp://h:99999/x", FALSE, AFX_INET_SERVICE_FTP, "h", "/x", 21},
        {"ftp:///x", FALSE, AFX_INET_SERVICE_FTP, "", "/x", 21},
        {"ftp://h/a\r\nDELE b", FALSE, AFX_INET_SERVICE_FTP, "", "", 21},
    };
    for (const auto& c : cases) {
        // The outputs are reset for each row, so a value left by the row before cannot satisfy the
        // checks.
        DWORD service = 99;
        CString server, object;
        INTERNET_PORT port = 0;
        EXPECT_EQ(AfxParseURL(c.url, service, server, object, port), c.ok) << c.url;
        // For refused addresses only the return value is checked; the other columns of those rows
        // have no effect.
        if (c.ok) {
            EXPECT_EQ(service, c.service) << c.url;
            EXPECT_EQ(server, c.server) << c.url;
            EXPECT_EQ(object, c.object) << c.url;
            EXPECT_EQ(port, c.port) << c.url;
        }
    }
}

TEST(TransferTest, FtpUploadReplacesTheTargetOnlyWhenComplete)
{
    FtpPeer p;
    ASSERT_TRUE(p.peer->ok());
    WriteAll(p.root.file("up/report.txt"), "old content");
    const std::string data = Pattern(300000);
    WriteAll(p.local.file("report.txt"), data);
    const FtpRun run = RunFtp(p.Url("/up/report.txt"), p.local.file("report.txt"), 0);
    ASSERT_EQ(run.start, 0);
    EXPECT_TRUE(run.notified);
    EXPECT_EQ(run.param, 0) << run.error.GetString();
    // Comparing inside EXPECT_TRUE keeps 300000 binary bytes out of the failure message.
    EXPECT_TRUE(ReadAll(p.root.file("up/report.txt")) == data);
    // The upload goes to report.tmp first, so a file still there would mean that the last step,
    // putting it in the target's place, was not completed.
    EXPECT_FALSE(std::filesystem::exists(p.root.file("up/report.tmp")));
}

// A file from a folder named in any language is uploaded whole, and the
// server's copy carries the same name.
class FtpUploadNamedFile : public ::testing::TestWithParam<testsupport::SystemName> {};

TEST_P(FtpUploadNamedFile, TheServerGetsTheFileUnderItsName)
{
    const std::string name = GetParam().name;
    FtpPeer p;
    ASSERT_TRUE(p.peer->ok());
    std::filesystem::create_directories(p.local.file(name));
    // The name serves as both folder and file name, so both parts of the local path are tried.
    const std::string local = p.local.file(name + "/" + name + ".txt");
    const std::string data = Pattern(70000);
    WriteAll(local, data);
    // The address names the server's copy alike (a space has no place in it).
    std::string remote = name + ".txt";
    std::replace(remote.begin(), remote.end(), ' ', '_');
    const CString url = p.Url("/up/") + platform::ProgramPath(remote);
    const FtpRun run = RunFtp(url, platform::ProgramPath(local).str(), 0);
    ASSERT_EQ(run.start, 0) << run.error.GetString();
    EXPECT_EQ(run.param, 0) << run.error.GetString();
    EXPECT_TRUE(ReadAll(p.root.file("up/" + remote)) == data);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(p.root.file("up")))
        names.push_back(e.path().filename().string());
    // Comparing the full listing catches a leftover temporary file as well as a copy stored under
    // a differently encoded name.
    EXPECT_EQ(names, std::vector<std::string>{remote});
}

INSTANTIATE_TEST_SUITE_P(Names, FtpUploadNamedFile, ::testing::ValuesIn(testsupport::SystemNames()),
                         testsupport::SystemNameLabel());

TEST(TransferTest, FtpUploadCutHalfWayKeepsTheOldTarget)
{
    FtpPeer p({"--drop-after", "100000"});
    ASSERT_TRUE(p.peer->ok());
    WriteAll(p.root.file("up/report.txt"), "old content");
    // The file is twenty times the size given to --drop-after, so the upload cannot be complete
    // when the connection is cut.
    WriteAll(p.local.file("report.txt"), Pattern(2000000));
    const FtpRun run = RunFtp(p.Url("/up/report.txt"), p.local.file("report.txt"), 0);
    ASSERT_EQ(run.start, 0);
    EXPECT_TRUE(run.notified);
    EXPECT_EQ(run.param, 1);
    EXPECT_FALSE(run.error.IsEmpty());
    EXPECT_TRUE(ReadAll(p.root.file("up/report.txt")) == "old content");
}

TEST(TransferTest, FtpFaultsEndWithAReasonAndLoseNothing)
{
    FtpPeer p;
    ASSERT_TRUE(p.peer->ok());
    WriteAll(p.local.file("report.txt"), "new");
    WriteAll(p.local.file("keep.txt"), "local old");
    const struct {
        const char* name;
        std::string path;
        std::string local;
        int download;
        const char* password;
        const char* errorPart;
    } cases[] = {
        {"refused login", "/up/a.txt", p.local.file("report.txt"), 0, "wrong", "Login denied"},
        {"missing remote folder", "/nofolder/a.txt", p.local.file("report.txt"), 0, "pw", "error code"},
        {"missing remote file", "/up/none.txt", p.local.file("keep.txt"), 1, "pw", "Can't find file"},
    };
    // All cases share one server, so it must still answer after the refused login.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FtpRun run = RunFtp(p.Url(c.path), c.local, c.download, "tutor", c.password);
        // Even a wrong password gives a start of 0: these faults arise after Start has returned
        // and arrive as param 1 with an error text.
        ASSERT_EQ(run.start, 0);
        EXPECT_TRUE(run.notified);
        EXPECT_EQ(run.param, 1);
        EXPECT_NE(run.error.Find(c.errorPart), -1) << run.error.GetString();
    }
    // The failed download was aimed at this existing file, which must be neither emptied nor
    // removed.
    EXPECT_EQ(ReadAll(p.local.file("keep.txt")), "local old");
    EXPECT_FALSE(std::filesystem::exists(p.root.file("nofolder")));
}

TEST(TransferTest, FtpDownloadReplacesTheLocalFileWhenComplete)
{
    FtpPeer p;
    ASSERT_TRUE(p.peer->ok());
    const std::string data = Pattern(200000);
    WriteAll(p.root.file("up/data.bin"), data);
    WriteAll(p.local.file("data.bin"), "old");
    // The size query's answer is no one's to read: nothing of it reaches
    // the program's standard output.
    std::fflush(stdout);
    // Descriptor 1 itself is redirected, so output that bypasses the C++ streams is caught too.
    // The flush before it sends earlier buffered text to the real output, not to the sink.
    const int saved = ::dup(1);
    const int sink = ::open(p.local.file("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // These checks come before the redirection, because a failing ASSERT returns from the test at
    // once.
    ASSERT_GE(saved, 0);
    ASSERT_GE(sink, 0);
    ::dup2(sink, 1);
    const FtpRun run = RunFtp(p.Url("/up/data.bin"), p.local.file("data.bin"), 1);
    // Text still buffered has to be flushed while descriptor 1 points to the sink, or it would
    // escape to the real output unseen by the checks below.
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    ::close(sink);
    // Asserted only after the output is restored; an earlier return would leave the rest of the
    // test program writing to the sink.
    ASSERT_EQ(run.start, 0);
    EXPECT_EQ(run.param, 0) << run.error.GetString();
    EXPECT_TRUE(ReadAll(p.local.file("data.bin")) == data);
    const std::string printed = ReadAll(p.local.file("stdout.txt"));
    EXPECT_EQ(printed.find("Content-Length"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Accept-ranges"), std::string::npos) << printed;
}

TEST(TransferTest, FtpRefusesOtherServices)
{
    testsupport::TempDir dir;
    WriteAll(dir.file("f"), "x");
    CInternetSession session("test");
    CFtpTransfer ftp;
    // No window is needed, since Start refuses the http address and no message is awaited.
    ftp.Init(nullptr, dir.file("f").c_str(), &session, WM_TRANSFER_DONE, "", "");
    ftp.SetDirection(0);
    EXPECT_EQ(ftp.Start("http://127.0.0.1/f"), 1);
    EXPECT_NE(ftp.GetErrorText().Find("Ftp://"), -1);
}

TEST(TransferTest, HttpDownloadsByteExactAndRefusedStatusKeepsTheFile)
{
    testsupport::TempDir root;
    testsupport::TempDir local;
    const std::string data = Pattern(500000);
    WriteAll(root.file("big.bin"), data);
    PeerProcess peer("http_peer.py", {root.path()});
    ASSERT_TRUE(peer.ok());
    const std::string base = "http://127.0.0.1:" + std::to_string(peer.port());
    // The content column is what the local file must hold afterwards: the response body for
    // accepted statuses, 406 included, and the old text for refused ones.
    const struct {
        std::string path;
        bool ok;
        std::string content;
        const char* error;
    } cases[] = {
        {"/big.bin", true, data, ""},
        {"/status/406", true, "status body\n", ""},
        {"/status/404", false, "local old", "Http Error: Requested URL not found."},
        {"/status/302", false, "local old", "Http Error: Object temporarily moved."},
        {"/status/503", false, "local old", "Http Error 503: Server Capacity Reached."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Written anew for each case, because an accepted download replaces it; without this the
        // 404 case would find the body of the 406 case.
        WriteAll(local.file("out"), "local old");
        NotifyWnd wnd;
        CInternetSession session("test");
        session.SetTimeout(3000);
        CHttpTransfer http;
        http.Init(wnd.GetSafeHwnd(), local.file("out").c_str(), &session, WM_TRANSFER_DONE, "", "");
        // A refused status still starts with 0, as it is known only once the server has answered;
        // the refusal shows in lastParam and the error text.
        ASSERT_EQ(http.Start((base + c.path).c_str()), 0);
        EXPECT_TRUE(wnd.WaitDone());
        http.Join();
        EXPECT_EQ(wnd.lastParam, c.ok ? 0 : 1);
        EXPECT_EQ(http.GetErrorText(), c.error);
        EXPECT_TRUE(ReadAll(local.file("out")) == c.content);
    }
}
