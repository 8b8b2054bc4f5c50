// The browser window's engine is loaded with the first browser window, in a
// program that starts without it: before, none of its libraries is mapped;
// after, the window shows a page, the filter sees the top frame's address
// and a refused address is not loaded.
#include "platform/web/WebBrowser.h"
#include "tests/support/MappedLibraries.h"
#include "tests/support/RunEvents.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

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

// One test: the engine loads once per process, and the first browser is
// the one that must load it.
TEST(WebBrowserTest, TheFirstBrowserWindowLoadsTheEngineAndShowsPages)
{
    EXPECT_FALSE(CWebBrowser::IsEngineLoaded());
    EXPECT_FALSE(testsupport::LibraryMapped("libQt6WebEngine"));
    EXPECT_FALSE(testsupport::LibraryMapped("libQt6Quick"));

    testsupport::TempDir dir;
    std::ofstream(dir.file("one.html")) << "<html><body>one</body></html>";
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

} // namespace
