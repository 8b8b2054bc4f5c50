// The network module: the program starts without libcurl and Qt Network's
// TLS, the first transfer or secured connection loads them, a copy of the
// program run from elsewhere still finds the module, and a broken module
// gives a clear message instead of a crash.
#include "platform/net/FtpConnection.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/InternetSession.h"
#include "platform/net/NetInternal.h"
#include "platform/net/Socket.h"
#include "tests/support/MappedLibraries.h"
#include "tests/support/ProgramCopy.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Set by the test that runs the first-use test again beside a broken module.
constexpr const char* kExpectBrokenModule = "BREVAL_TEST_NET_MODULE_BROKEN";
constexpr const char* kModuleName = "libbrevalincoursia_net.so";

// A local TCP port: bound and not listening (connections are refused), or
// listening (connections complete in its backlog and are never answered).
class LocalPort {
public:
    explicit LocalPort(bool listening)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            (listening && ::listen(m_fd, 4) != 0) ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
    }
    ~LocalPort() { Close(); }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    unsigned port() const { return m_port; }

private:
    int m_fd = -1;
    unsigned m_port = 0;
};

// The text of the exception a step throws, empty when it throws none.
template <class Step>
std::string FailureOf(Step step)
{
    try {
        step();
    } catch (CInternetException* e) {
        const std::string text = e->m_strText.str();
        e->Delete();
        return text;
    }
    return std::string();
}

// One test for the whole road: the module loads once per process.
TEST(NetModuleTest, TheFirstConnectionLoadsTheNetworkOrSaysWhyNot)
{
    const bool broken = std::getenv(kExpectBrokenModule) != nullptr;
    if (platform::net::NetLoaded())
        GTEST_SKIP() << "an earlier test of this process used the network; the copies below run it alone";
    EXPECT_FALSE(testsupport::LibraryMapped("libcurl"));
    EXPECT_FALSE(testsupport::LibraryMapped("libbrevalincoursia_net"));

    // Making a session and reading URLs load nothing.
    CInternetSession session("test");
    session.SetTimeout(2000);
    DWORD service = 0;
    CString server, object;
    INTERNET_PORT port = 0;
    EXPECT_TRUE(AfxParseURL("ftp://127.0.0.1:21/a.txt", service, server, object, port));
    EXPECT_FALSE(testsupport::LibraryMapped("libcurl"));

    LocalPort refusing(false);
    ASSERT_NE(refusing.port(), 0u);
    const std::string ftpFailure = FailureOf([&] {
        std::unique_ptr<CFtpConnection>(
            session.GetFtpConnection("127.0.0.1", "user", "pw", static_cast<INTERNET_PORT>(refusing.port())));
    });
    const std::string httpFailure = FailureOf([&] {
        std::unique_ptr<CHttpConnection> http(
            session.GetHttpConnection("127.0.0.1", static_cast<INTERNET_PORT>(refusing.port()), "", ""));
        DWORD status = 0;
        http->Get("/a.txt", [](DWORD, LONGLONG, const CString&) { return TRUE; },
                  [](const char*, int) { return TRUE; }, status);
    });
    // A secured connection: the peer is gone before it answers.
    CSocket socket;
    socket.SetTimeout(2000);
    LocalPort listening(true);
    ASSERT_TRUE(socket.Connect("127.0.0.1", listening.port()));
    listening.Close();
    CString tlsFailure;
    EXPECT_FALSE(socket.StartClientTls("localhost", "", tlsFailure));
    std::printf("ftp: %s\nhttp: %s\ntls: %s\n", ftpFailure.c_str(), httpFailure.c_str(), tlsFailure.GetString());

    if (broken) {
        EXPECT_FALSE(platform::net::NetLoaded());
        for (const std::string& failure : {ftpFailure, httpFailure, tlsFailure.str()}) {
            EXPECT_NE(failure.find(kModuleName), std::string::npos) << failure;
            EXPECT_NE(failure.find("could not be loaded"), std::string::npos) << failure;
        }
        return;
    }
    EXPECT_TRUE(platform::net::NetLoaded());
    EXPECT_TRUE(testsupport::LibraryMapped("libcurl"));
    EXPECT_TRUE(testsupport::LibraryMapped("libQt6Network"));
    // The library's own reasons: nothing listens there.
    EXPECT_NE(ftpFailure.find("connect"), std::string::npos) << ftpFailure;
    EXPECT_NE(httpFailure.find("connect"), std::string::npos) << httpFailure;
    EXPECT_FALSE(tlsFailure.IsEmpty());
    EXPECT_EQ(tlsFailure.Find(kModuleName), -1) << tlsFailure.GetString();
}

TEST(NetModuleTest, ACopyOfTheProgramElsewhereFindsTheModuleWhereTheBuildPutIt)
{
    testsupport::TempDir dir;
    const testsupport::ProgramCopyRun run =
        testsupport::RunTestInProgramCopy(dir.path(), "NetModuleTest.TheFirstConnectionLoadsTheNetworkOrSaysWhyNot");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

TEST(NetModuleTest, ABrokenModuleBesideTheProgramFailsTheTransfersWithItsName)
{
    testsupport::TempDir dir;
    testsupport::ScopedEnv expectBroken(kExpectBrokenModule, "1");
    const testsupport::ProgramCopyRun run =
        testsupport::RunTestInProgramCopy(dir.path(), "NetModuleTest.TheFirstConnectionLoadsTheNetworkOrSaysWhyNot",
                                          {{kModuleName, "not a library"}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ftp: The network module (" + std::string(kModuleName) + ") could not be loaded"),
              std::string::npos)
        << run.output;
}

} // namespace
