// The browser window's engine is loaded with the first browser window, in a
// program that starts without it: before, none of its libraries is mapped;
// after, the window shows a page, the filter sees the top frame's address
// and a refused address is not loaded. The same run is made again on an X
// server of the test's own, with and without OpenGL.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/WindowCapture.h"
#include "platform/web/WebBrowser.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MappedLibraries.h"
#include "tests/support/RunEvents.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>


#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The engine starts helper processes: on a busy machine its first page
// can take a while.
constexpr int kWait = 60000;

bool EndsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

class WatchedBrowser : public CWebBrowser {
public:
    void OnBeforeNavigate(const CString& strUrl, BOOL& bCancel) override
    {
        m_asked.emplace_back(strUrl.GetString());
        bCancel = EndsWith(m_asked.back(), m_refuse) ? TRUE : FALSE;
    }
    void OnNavigateComplete(const CString& strUrl, BOOL bOk) override
    {
        m_loaded.emplace_back(std::string(strUrl.GetString()) + (bOk ? "" : " (failed)"));
    }
    std::string m_refuse = "never";
    std::vector<std::string> m_asked;
    std::vector<std::string> m_loaded;
};

// The colour in the middle of the window, as it draws itself now.
COLORREF ShownInTheMiddle(CWnd& wnd)
{
    CRect rc;
    wnd.GetClientRect(&rc);
    CClientDC screen(&wnd);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap picture;
    picture.CreateCompatibleBitmap(&screen, rc.Width(), rc.Height());
    CBitmap* pOld = memory.SelectObject(&picture);
    RenderWindowInto(&wnd, &memory, 0, 0);
    const COLORREF cr = memory.GetPixel(rc.Width() / 2, rc.Height() / 2) & 0xFFFFFF;
    memory.SelectObject(pOld);
    return cr;
}

constexpr COLORREF kPageColour = RGB(0, 160, 0);

// One test: the engine loads once per process, and the first browser is
// the one that must load it.
TEST(WebBrowserTest, TheFirstBrowserWindowLoadsTheEngineAndShowsPages)
{
    EXPECT_FALSE(CWebBrowser::IsEngineLoaded());
    EXPECT_FALSE(testsupport::LibraryMapped("libQt6WebEngine"));
    EXPECT_FALSE(testsupport::LibraryMapped("libQt6Quick"));

    testsupport::TempDir dir;
    std::ofstream(dir.file("one.html")) << "<html><body style='background:#00a000'>one</body></html>";
    std::ofstream(dir.file("two.html")) << "<html><body>two</body></html>";
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Page", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    WatchedBrowser browser;
    ASSERT_TRUE(browser.Create("Browser", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &parent, 7000));
    EXPECT_TRUE(CWebBrowser::IsEngineLoaded());
    EXPECT_TRUE(testsupport::LibraryMapped("libQt6WebEngineCore"));

    browser.Navigate(CString(dir.file("one.html")));
    ASSERT_TRUE(testsupport::RunUntil([&] { return !browser.m_loaded.empty(); }, kWait));
    EXPECT_TRUE(EndsWith(browser.m_loaded.front(), "/one.html")) << browser.m_loaded.front();
    EXPECT_TRUE(EndsWith(browser.GetLocationURL().GetString(), "/one.html"));
    ASSERT_FALSE(browser.m_asked.empty());
    EXPECT_TRUE(EndsWith(browser.m_asked.front(), "/one.html"));
    // The page is drawn, not only loaded.
    EXPECT_TRUE(testsupport::RunUntil([&] { return ShownInTheMiddle(browser) == kPageColour; }, kWait))
        << std::hex << ShownInTheMiddle(browser);

    // Refused: the second page is not loaded.
    browser.m_refuse = "/two.html";
    const size_t nAsked = browser.m_asked.size();
    browser.Navigate(CString(dir.file("two.html")));
    ASSERT_TRUE(testsupport::RunUntil([&] { return browser.m_asked.size() > nAsked; }, kWait));
    EXPECT_TRUE(EndsWith(browser.m_asked.back(), "/two.html"));
    ASSERT_TRUE(testsupport::RunUntil([&] { return !browser.IsBusy(); }, kWait));
    for (const std::string& loaded : browser.m_loaded)
        EXPECT_FALSE(EndsWith(loaded, "/two.html")) << loaded;

    browser.DestroyWindow();
    parent.DestroyWindow();
}

// On X without OpenGL (a remote session, a machine without drivers) the
// browser must show its pages as it does with it, and above all not take
// the program down. Each run is a fresh process: the engine is loaded once
// per process.
TEST(WebBrowserTest, OnXWithAndWithoutOpenGLTheBrowserShowsItsPage)
{
    if (!testsupport::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    testsupport::XServer server;
    ASSERT_FALSE(server.display().empty());
    struct Case {
        const char* glIntegration; // empty: Qt's own choice
        const char* what;
    };
    const Case cases[] = {
        {"", "OpenGL where the server offers it"},
        {"none", "no OpenGL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedEnv display("DISPLAY", server.display());
        testsupport::ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
        testsupport::ScopedEnv gl("QT_XCB_GL_INTEGRATION", c.glIntegration);
        const pid_t child = testsupport::StartProgram(
            {"/proc/self/exe", "--gtest_filter=WebBrowserTest.TheFirstBrowserWindowLoadsTheEngineAndShowsPages"});
        ASSERT_GT(child, 0);
        EXPECT_EQ(testsupport::WaitForProgram(child, testsupport::kTestRunLimitMs), 0);
    }
}

} // namespace
