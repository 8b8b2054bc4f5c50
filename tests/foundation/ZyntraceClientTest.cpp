/*
 * Tests the trace client by playing the monitor it talks to. The fixture opens a listener named
 * Zyntrace in a temporary folder, a CZyntraceClient formats and sends lines, and the test reads
 * them back one at a time. Listen has to come before a client's first line, because the client
 * looks for a monitor just once. Channel bookkeeping is tested without a monitor, and the last
 * test binds its own socket to check which folders are accepted.
 */
#include "foundation/ZyntraceClient.h"

#include "platform/core/LocalMonitor.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Points the monitor's runtime folder at a fresh folder for one test.
class TraceFixture : public ::testing::Test {
protected:
    void SetUp() override { platform::SetLocalMonitorFolder(m_dir.path().c_str()); }
    void TearDown() override
    {
        // The listener stays at -1 in tests that never called Listen, and there is nothing to
        // close then.
        if (m_listener >= 0)
            platform::CloseLocalMonitorListener(m_listener, "Zyntrace");
        platform::SetLocalMonitorFolder("");
    }
    void Listen()
    {
        m_listener = platform::ListenLocalMonitor("Zyntrace");
        // A fatal assertion leaves only this helper, not the test that called it.
        ASSERT_GE(m_listener, 0);
    }
    bool Receive(DWORD& dwData, std::string& data)
    {
        return platform::ReceiveLocalMonitor(m_listener, dwData, data, 1000);
    }

    testsupport::TempDir m_dir;
    int m_listener = -1;
};

TEST_F(TraceFixture, WithoutMonitorLooksOnceAndStaysSilent)
{
    CZyntraceClient client;
    // Printf returns 0 when the line went nowhere and 1 when it was sent.
    EXPECT_EQ(0, client.Printf("a %d", 1));
    EXPECT_TRUE(client.IsMonitorMissing());
    EXPECT_EQ(1, client.GetLookupCount());
    Listen(); // a monitor that starts later is not found
    EXPECT_EQ(0, client.Printf("b"));
    EXPECT_EQ(1, client.GetLookupCount());
    DWORD dw;
    std::string data;
    // The listener exists by now, so an empty queue proves that the second line was really
    // dropped.
    EXPECT_FALSE(platform::ReceiveLocalMonitor(m_listener, dw, data, 50));
}

TEST_F(TraceFixture, DisabledChannelNeverLooks)
{
    CZyntraceClient client;
    // A new client has channel 2 switched off. That is checked before the lookup, so the count
    // stays 0 and the monitor is not marked as missing.
    EXPECT_EQ(0, client.ChannelPrintf(2, "-[ CDataChunk::ExpandBuffer"));
    EXPECT_EQ(0, client.GetLookupCount());
    EXPECT_FALSE(client.IsMonitorMissing());
}

TEST_F(TraceFixture, LinesReachListeningMonitorWithTheirNul)
{
    Listen();
    CZyntraceClient client;
    EXPECT_EQ(1, client.Printf("%s", ""));
    // Set to something other than 0, so that the check below shows the value really came with the
    // message.
    DWORD dw = 7;
    std::string data;
    ASSERT_TRUE(Receive(dw, data));
    EXPECT_EQ(0u, dw);
    // Even an empty line is sent, as its closing NUL alone.
    EXPECT_EQ(std::string(1, '\0'), data);

    // The longest line that fits whole: 259 characters and the NUL make 260 bytes.
    std::string line(259, 'L');
    EXPECT_EQ(1, client.Printf("%s", line.c_str()));
    ASSERT_TRUE(Receive(dw, data));
    EXPECT_EQ(260u, data.size());
    EXPECT_EQ(line, data.substr(0, 259));

    // A longer line is cut to what the buffer holds.
    client.Printf("%s", std::string(400, 'M').c_str());
    ASSERT_TRUE(Receive(dw, data));
    EXPECT_EQ(260u, data.size());

    client.EnableChannel(2);
    // The kind of call that a disabled channel swallows now goes through, since channel 2 was
    // enabled on this client.
    EXPECT_EQ(1, client.ChannelPrintf(2, "]- %s", "CDataChunk::SetCharArray"));
    ASSERT_TRUE(Receive(dw, data));
    EXPECT_STREQ("]- CDataChunk::SetCharArray", data.c_str());
}

TEST_F(TraceFixture, TraceScopeSendsEnteredAndExited)
{
    Listen();
    {
        // The inner block ends the scope's life, and its destructor sends the second line. Both
        // lines are therefore waiting before the first one is read.
        CTraceScope scope("CPage::LoadEditorsOnly()");
    }
    DWORD dw;
    std::string data;
    ASSERT_TRUE(Receive(dw, data));
    EXPECT_STREQ("CPage::LoadEditorsOnly(): Entered", data.c_str());
    ASSERT_TRUE(Receive(dw, data));
    EXPECT_STREQ("CPage::LoadEditorsOnly(): Exited", data.c_str());
}

TEST_F(TraceFixture, TypedFormattersAndMessageNames)
{
    Listen();
    CZyntraceClient client;
    DWORD dw;
    std::string data;
    // A known message number is sent as its name. An unknown one such as 0x7FFF is sent as WM_?
    // with the number in hexadecimal.
    struct Case {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { client.Int(5); }, "int(5)"},
        {[&] { client.Rect(RECT {1, 2, 3, 4}); }, "CRect(1,2,3,4)"},
        {[&] { client.Point("at", POINT {7, 8}); }, "CPoint(at 7,8)"},
        {[&] { client.MessageName(0x004A); }, "char[](WM_COPYDATA)"},
        {[&] { client.MessageName(0x0234); }, "char[](WM_MDIREFRESHMENU)"},
        {[&] { client.MessageName(0x7FFF); }, "WM_? 7FFF"},
    };
    for (const Case& c : cases) {
        c.call();
        ASSERT_TRUE(Receive(dw, data)) << c.text;
        EXPECT_STREQ(c.text, data.c_str());
    }
}

TEST(ZyntraceChannels, EnableDisableKeepOrderAndLimit)
{
    CZyntraceClient client;
    EXPECT_TRUE(client.EnableChannel(5));
    // Enabling a channel twice succeeds but keeps one entry.
    EXPECT_TRUE(client.EnableChannel(5));
    EXPECT_EQ(1, client.GetChannelCount());
    for (int i = 0; i < 255; ++i)
        EXPECT_TRUE(client.EnableChannel(100 + i));
    // Channel 5 and the channels 100 to 354 make 256, which is the limit, so the next new channel
    // is refused.
    EXPECT_EQ(256, client.GetChannelCount());
    EXPECT_FALSE(client.EnableChannel(9999));
    client.DisableChannel(100);
    EXPECT_FALSE(client.IsChannelEnabled(100));
    // Removing an entry from the middle must leave those on both sides of it in place.
    EXPECT_TRUE(client.IsChannelEnabled(101));
    EXPECT_TRUE(client.IsChannelEnabled(5));
    client.DisableChannel(42); // not enabled: nothing changes
    EXPECT_EQ(255, client.GetChannelCount());
}

} // namespace

namespace {

// A monitor someone else could have set up is never fed: one in the shared
// temporary folder (when the user has no runtime folder), or in a folder
// others may write in.
TEST(ZyntraceMonitorPlace, OnlyAMonitorInTheUsersOwnRuntimeFolderIsReached)
{
    // The process id keeps test programs running at the same time from using the same socket path
    // in /tmp.
    const std::string name = "Zyntrace-test-" + std::to_string(::getpid());
    testsupport::TempDir open;
    ::chmod(open.path().c_str(), 0777);
    struct Case {
        const char* label;
        std::string folder;  // where the monitor listens
        // An empty string stands for the folder of the case itself, whose path is not written out
        // in the table.
        const char* runtime; // XDG_RUNTIME_DIR, null: unset
    } cases[] = {
        {"shared temporary folder, no runtime folder", "/tmp", nullptr},
        {"a runtime folder open to others", open.path(), ""},
    };
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // The text is copied because the loop changes the variable. Later the old pointer is only
    // compared with null, to tell an unset variable from an empty one.
    const std::string savedValue = saved ? saved : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A socket file left at this path would make bind fail, so it is removed first.
        const std::string path = c.folder + "/" + name;
        ::unlink(path.c_str());
        // Built by hand instead of with ListenLocalMonitor, so that the test decides where the
        // socket lies.
        const int listener = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(listener, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The address starts out zeroed and the last byte is never written, so the path stays
        // terminated.
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
        if (c.runtime)
            ::setenv("XDG_RUNTIME_DIR", *c.runtime ? c.runtime : c.folder.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        // A live listener is waiting under this name, so a negative handle means the place was
        // refused, not that no monitor was running.
        const int handle = platform::ConnectLocalMonitor(name.c_str());
        EXPECT_LT(handle, 0);
        platform::CloseLocalMonitor(handle);
        ::close(listener);
        ::unlink(path.c_str());
    }
    // An unset variable has to be unset again; an empty value would not be the same state.
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
