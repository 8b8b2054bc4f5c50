// The web-browser element: its record, reload clock, navigation filter,
// configuration dialog and HTML form, and a live browser on pages served by
// a local HTTP server.
#include "questions/ExplorerConfigDlg.h"
#include "questions/ExplorerCtrl.h"
#include "platform/core/Codepage.h"
#include "platform/core/Process.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/WindowCapture.h"
#include "platform/ui/MessageLoop.h"
#include "resources/ids/ExplorerConfigDlg.h"
#include "store/DataChunk.h"
#include "tests/support/BusyMachine.h"
#include "tests/support/RunEvents.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/ModalScript.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SolidBmp.h"
#include "tests/support/TempDir.h"
#include "tests/support/web/WebPageScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

CString Repeat(char c, int n)
{
    return CString(std::string(static_cast<size_t>(n), c));
}

TEST(ExplorerCtrlTest, RecordRoundTripKeepsPeriodJumpsAndAddress)
{
    CDataChunk record;
    CExplorerCtrl saved;
    saved.SetRecord(&record);
    saved.SetUrl("http://127.0.0.1/start.html");
    saved.SetJumpsEnabled(FALSE);
    saved.SetReloadPeriod(45);
    saved.UpdateDataChunk(TRUE);

    int nLength = 0;
    const void* pBytes = nullptr;
    ASSERT_TRUE(record.GetCharArray(DC_EXPLORER_URL, &nLength, &pBytes));
    EXPECT_EQ(nLength, 28); // the text and its terminator

    CExplorerCtrl loaded;
    loaded.SetRecord(&record);
    loaded.UpdateDataChunk(FALSE);
    EXPECT_EQ(loaded.GetUrl(), "http://127.0.0.1/start.html");
    EXPECT_FALSE(loaded.GetJumpsEnabled());
    EXPECT_EQ(loaded.GetReloadPeriod(), 45);
}

TEST(ExplorerCtrlTest, EmptyAddressIsNotStoredAndAMissingOneLoadsEmpty)
{
    CDataChunk record;
    CExplorerCtrl element;
    element.SetRecord(&record);
    element.SetUrl("http://127.0.0.1/old.html");
    element.UpdateDataChunk(TRUE);
    // Emptied and saved again: the old address must not come back.
    element.SetUrl("");
    element.UpdateDataChunk(TRUE);
    EXPECT_EQ(record.FindVariable(DC_EXPLORER_URL), nullptr);

    CExplorerCtrl loaded;
    EXPECT_FALSE(loaded.GetUrl().IsEmpty()); // the default address
    loaded.SetRecord(&record);
    loaded.UpdateDataChunk(FALSE);
    EXPECT_TRUE(loaded.GetUrl().IsEmpty());
    EXPECT_TRUE(loaded.GetJumpsEnabled());
    EXPECT_EQ(loaded.GetReloadPeriod(), 0);
}

TEST(ExplorerCtrlTest, OverlongOrUnterminatedStoredAddressIsCut)
{
    CDataChunk record;
    const CString strLong = "http://h/" + Repeat('a', 400);
    ASSERT_TRUE(record.SetCharArray(DC_EXPLORER_URL, strLong.GetLength() + 1, strLong.GetString()));
    CExplorerCtrl element;
    element.SetRecord(&record);
    element.UpdateDataChunk(FALSE);
    EXPECT_EQ(element.GetUrl().GetLength(), EXPLORER_URL_MAX);
    EXPECT_EQ(element.GetUrl(), strLong.Left(EXPLORER_URL_MAX));

    // No terminator: the text ends with the array.
    ASSERT_TRUE(record.SetCharArray(DC_EXPLORER_URL, 8, "http://x"));
    element.UpdateDataChunk(FALSE);
    EXPECT_EQ(element.GetUrl(), "http://x");
}

TEST(ExplorerCtrlTest, ReloadPeriodBelowTwentyIsRaisedAndTheCounterRestarts)
{
    struct Case {
        int nPeriod;
        int nPeriodAfter;
        std::vector<int> counters; // after ticks 1, 2, ...
    };
    const std::vector<int> none = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    std::vector<int> every20 = none;
    every20[19] = 0;
    every20[20] = 1;
    const Case cases[] = {{5, 20, every20}, {20, 20, every20}, {0, 0, none}, {-1, -1, none}};
    for (const Case& c : cases) {
        CExplorerCtrl element;
        element.SetReloadPeriod(c.nPeriod);
        std::vector<int> seen;
        for (size_t i = 0; i < c.counters.size(); ++i) {
            element.OnReloadTick();
            seen.push_back(element.GetReloadCounter());
        }
        EXPECT_EQ(element.GetReloadPeriod(), c.nPeriodAfter) << "period " << c.nPeriod;
        EXPECT_EQ(seen, c.counters) << "period " << c.nPeriod;
    }
}

TEST(ExplorerCtrlTest, WithJumpsOffOnlyTheConfiguredAddressMayBeShown)
{
    CExplorerCtrl element;
    element.SetUrl("http://127.0.0.1:8080/Start.html");
    struct Case {
        const char* pszTarget;
        BOOL bAllowed;
    } cases[] = {{"http://127.0.0.1:8080/Start.html", TRUE},
                 {"HTTP://127.0.0.1:8080/START.HTML", TRUE},
                 {"http://127.0.0.1:8080/Start.html/", TRUE},
                 {"http://127.0.0.1:8080/other.html", FALSE},
                 {"http://127.0.0.1:8080/", FALSE},
                 {"", FALSE}};
    element.SetJumpsEnabled(FALSE);
    for (const auto& c : cases) {
        EXPECT_EQ(element.MayNavigateTo(c.pszTarget), c.bAllowed) << c.pszTarget;
        BOOL bCancel = FALSE;
        element.OnBeforeNavigate(c.pszTarget, bCancel);
        EXPECT_EQ(bCancel, !c.bAllowed) << c.pszTarget;
    }
    // With jumps on every web address may be shown (an empty one is no
    // address at all).
    element.SetJumpsEnabled(TRUE);
    for (const auto& c : cases) {
        BOOL bCancel = FALSE;
        element.OnBeforeNavigate(c.pszTarget, bCancel);
        EXPECT_EQ(bCancel, c.pszTarget[0] == '\0') << c.pszTarget;
    }
    // Other kinds of address are never shown, and a file of this computer
    // only once the reader agreed to it.
    for (const char* pszTarget : {"javascript:alert(1)", "vbscript:x", "file:///etc/hostname"}) {
        BOOL bCancel = FALSE;
        element.OnBeforeNavigate(pszTarget, bCancel);
        EXPECT_TRUE(bCancel) << pszTarget;
    }
}

TEST(ExplorerCtrlTest, HtmlFormIsAnIframeInADivWithTheAddressEscaped)
{
    CExplorerCtrl element;
    element.SetUrl("http://h/a.html");
    const CString html = element.GetHtml(CRect(10, 20, 310, 220));
    EXPECT_NE(html.Find("<IFRAME SRC='http://h/a.html' WIDTH=300 HEIGHT=200>\r\n"), -1) << html.GetString();
    EXPECT_NE(html.Find("   </IFRAME>\r\n </DIV>\r\n"), -1);
    EXPECT_NE(html.Find("left:10;top:20;width:300;height:200"), -1);

    // A quote in a stored address cannot end the attribute.
    element.SetUrl("http://h/a.html' onload='alert(1)");
    const CString hostile = element.GetHtml(CRect(0, 0, 10, 10));
    EXPECT_EQ(hostile.Find("' onload="), -1) << hostile.GetString();
}

// ---- the configuration dialog ----

struct DialogAnswer {
    CString strUrl;
    CString strPeriod;
    BOOL bJumps = TRUE;
    BOOL bDelete = FALSE;
    int nResult = IDOK;
};

void ExpectConfigDialog(testsupport::ModalScript& script, const DialogAnswer& answer, CString* pShownUrl = nullptr)
{
    script.ExpectDialog(IDD_EXPLORER_CONFIG, [answer, pShownUrl](platform::ModalStep& step) -> std::optional<int> {
        auto* dlg = static_cast<CExplorerConfigDlg*>(step.window);
        if (pShownUrl)
            dlg->GetDlgItemText(IDC_EXPLORER_URL, *pShownUrl);
        dlg->SetDlgItemText(IDC_EXPLORER_URL, answer.strUrl);
        dlg->SetDlgItemText(IDC_EXPLORER_RELOAD, answer.strPeriod);
        dlg->CheckDlgButton(IDC_EXPLORER_JUMPS, answer.bJumps ? 1 : 0);
        if (answer.nResult != IDOK)
            return answer.nResult;
        if (answer.bDelete)
            dlg->OnDelete();
        else
            dlg->OnOK();
        return IDOK;
    });
}

TEST(ExplorerCtrlTest, ConfigureTakesTheDialogsValuesOnOk)
{
    CExplorerCtrl element;
    element.SetUrl("http://h/first.html");
    testsupport::ModalScript script;
    CString shown;
    ExpectConfigDialog(script, {"http://h/second.html", "30", FALSE}, &shown);
    EXPECT_TRUE(element.Configure());
    EXPECT_EQ(shown, "http://h/first.html");
    EXPECT_EQ(element.GetUrl(), "http://h/second.html");
    EXPECT_EQ(element.GetReloadPeriod(), 30);
    EXPECT_FALSE(element.GetJumpsEnabled());
    EXPECT_FALSE(element.IsDeleteRequested());

    ExpectConfigDialog(script, {"http://h/third.html", "40", TRUE, FALSE, IDCANCEL});
    EXPECT_FALSE(element.Configure());
    EXPECT_EQ(element.GetUrl(), "http://h/second.html");
    EXPECT_TRUE(script.Done());
}

// The author configuring the element reads that a page of this computer
// comes without its scripts.
TEST(ExplorerCtrlTest, TheConfigurationSaysThatAPageOfThisComputerIsShownWithoutItsScripts)
{
    CExplorerCtrl element;
    testsupport::ModalScript script;
    CString told;
    script.ExpectDialog(IDD_EXPLORER_CONFIG, [&](platform::ModalStep& step) -> std::optional<int> {
        auto* dlg = static_cast<CExplorerConfigDlg*>(step.window);
        for (CWnd* child = dlg->GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
            CString text;
            child->GetWindowText(text);
            if (text.Find("without its scripts") >= 0)
                told = text;
        }
        return IDCANCEL;
    });
    EXPECT_FALSE(element.Configure());
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(told, "A page of this computer is shown without its scripts.");
}

TEST(ExplorerCtrlTest, DeleteIsConfirmedAndARefusalKeepsTheElementButTakesTheValues)
{
    CExplorerCtrl element;
    testsupport::ModalScript script;
    ExpectConfigDialog(script, {"http://h/kept.html", "25", TRUE, TRUE});
    script.ExpectMessageBox("Confirm Deletion from Book", IDCANCEL);
    EXPECT_TRUE(element.Configure());
    EXPECT_FALSE(element.IsDeleteRequested());
    EXPECT_EQ(element.GetUrl(), "http://h/kept.html");
    EXPECT_EQ(element.GetReloadPeriod(), 25);

    ExpectConfigDialog(script, {"http://h/kept.html", "25", TRUE, TRUE});
    script.ExpectMessageBox("Confirm Deletion from Book", IDOK);
    EXPECT_TRUE(element.Configure());
    EXPECT_TRUE(element.IsDeleteRequested());
    EXPECT_TRUE(script.Done());
}

TEST(ExplorerCtrlTest, DialogRefusesAPeriodOutOfRangeAndAnOverlongAddress)
{
    struct Case {
        CString strUrl;
        CString strPeriod;
        bool bValid;
    } cases[] = {{"http://h/", "86400", true},     {"http://h/", "-1", true},  {"http://h/", "86401", false},
                 {"http://h/", "-2", false},       {Repeat('u', 256), "0", true}, {Repeat('u', 257), "0", false}};
    for (const Case& c : cases) {
        testsupport::ModalScript script;
        BOOL bValid = FALSE;
        script.ExpectDialog(IDD_EXPLORER_CONFIG, [&](platform::ModalStep& step) -> std::optional<int> {
            auto* dlg = static_cast<CExplorerConfigDlg*>(step.window);
            dlg->SetDlgItemText(IDC_EXPLORER_URL, c.strUrl);
            dlg->SetDlgItemText(IDC_EXPLORER_RELOAD, c.strPeriod);
            bValid = dlg->UpdateData(TRUE);
            return IDCANCEL;
        });
        if (!c.bValid)
            script.ExpectMessageBox("", IDOK);
        CExplorerConfigDlg dlg;
        dlg.DoModal();
        EXPECT_EQ(bValid != FALSE, c.bValid) << c.strPeriod.GetString() << " / " << c.strUrl.GetLength();
        EXPECT_TRUE(script.Done());
    }
}

// ---- a live browser ----

// Serves a folder on a loopback port while the folder exists and the test
// program runs (a test program that aborts leaves its folder behind).
class LocalHttpServer {
public:
    explicit LocalHttpServer(const testsupport::TempDir& root) : m_root(root)
    {
        const std::string script =
            "import functools, http.server, os, sys, threading, time\n"
            "class Quiet(http.server.SimpleHTTPRequestHandler):\n"
            "    def log_message(self, *args): pass\n"
            "root, portfile, owner = sys.argv[1], sys.argv[2], int(sys.argv[3])\n"
            "def owner_runs():\n"
            "    try:\n"
            "        os.kill(owner, 0)\n"
            "        return True\n"
            "    except ProcessLookupError:\n"
            "        return False\n"
            "server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=root))\n"
            "server.daemon_threads = True\n"
            "threading.Thread(target=server.serve_forever, daemon=True).start()\n"
            "open(portfile + '.tmp', 'w').write(str(server.server_address[1]))\n"
            "os.rename(portfile + '.tmp', portfile)\n"
            "while os.path.isdir(root) and owner_runs():\n"
            "    time.sleep(0.2)\n";
        m_portFile = root.path() + ".port";
        m_ok = platform::SpawnDetached({"python3", "-c", script, root.path(), m_portFile, std::to_string(getpid())}) == 0;
    }
    ~LocalHttpServer() { std::remove(m_portFile.c_str()); }

    // The port once the server listens; 0 when it did not start in time.
    int WaitForPort()
    {
        for (int i = 0; m_ok && i < 200; ++i) {
            std::ifstream in(m_portFile);
            int port = 0;
            if (in >> port)
                return port;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

private:
    const testsupport::TempDir& m_root;
    std::string m_portFile;
    bool m_ok = false;
};

class WatchedBrowser : public CExplorerCtrl {
public:
    void OnBeforeNavigate(const CString& strUrl, BOOL& bCancel) override
    {
        CExplorerCtrl::OnBeforeNavigate(strUrl, bCancel);
        (bCancel ? m_refused : m_allowed).emplace_back(strUrl.GetString());
    }
    void OnNavigateComplete(const CString& strUrl, BOOL bOk) override
    {
        m_loaded.emplace_back(std::string(strUrl.GetString()) + (bOk ? "" : " (failed)"));
    }
    std::vector<std::string> m_allowed;
    std::vector<std::string> m_refused;
    std::vector<std::string> m_loaded;
};

bool PumpUntil(const std::function<bool()>& done, int nMilliseconds = 20000)
{
    return testsupport::RunUntil(done, nMilliseconds);
}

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

bool EndsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

class LiveExplorerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The start page follows its link by itself shortly after it has
        // loaded.
        std::ofstream(m_dir.file("start.html"))
            << "<html><body onload=\"setTimeout(function() { document.getElementById('next').click(); }, 50)\">"
               "<a id='next' href='next.html'>next</a></body></html>";
        std::ofstream(m_dir.file("next.html")) << "<html><body>next page</body></html>";
        // Each test is a course of its own: no answer of another holds.
        CExplorerCtrl::ForgetLocalFileAnswers();
        m_nPort = m_server.WaitForPort();
        ASSERT_NE(m_nPort, 0) << "the local HTTP server did not start";
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "Page", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
        ASSERT_TRUE(m_browser.Create("QX-Browser", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &m_parent, 7000));
    }
    void TearDown() override
    {
        m_browser.DestroyWindow();
        m_parent.DestroyWindow();
    }
    // TRUE once a page ending so has loaded successfully.
    bool Loaded(const std::string& strEnd) const
    {
        for (const std::string& s : m_browser.m_loaded)
            if (EndsWith(s, strEnd))
                return true;
        return false;
    }
    std::string Trace() const
    {
        std::string s = "loaded:";
        for (const std::string& l : m_browser.m_loaded)
            s += " " + l;
        s += "; refused:";
        for (const std::string& r : m_browser.m_refused)
            s += " " + r;
        return s;
    }
    // Shows the page of the test's folder, the reader agreeing when asked.
    void ShowAgreedLocalPage(const std::string& name)
    {
        testsupport::ModalScript script;
        script.ExpectMessageBox("wants to show a file of this computer", IDYES);
        m_browser.SetUrl(CString(("file://" + m_dir.file(name)).c_str()));
        m_browser.NavigateToUrl();
        EXPECT_TRUE(PumpUntil([&] { return script.Done(); }));
    }
    // Whether the top frame went, or tried to go, to an address holding
    // part.
    bool Asked(const std::string& part) const
    {
        for (const auto* list : {&m_browser.m_allowed, &m_browser.m_refused})
            for (const std::string& s : *list)
                if (s.find(part) != std::string::npos)
                    return true;
        return false;
    }
    CString Url(const char* pszPage) const
    {
        CString s;
        s.Format("http://127.0.0.1:%d/%s", m_nPort, pszPage);
        return s;
    }

    testsupport::TempDir m_dir;
    LocalHttpServer m_server{m_dir};
    int m_nPort = 0;
    CWnd m_parent;
    WatchedBrowser m_browser;
};

TEST_F(LiveExplorerTest, WithJumpsOnTheLinkIsFollowed)
{
    EXPECT_EQ(m_browser.GetControlId(), 7000u);
    m_browser.SetUrl(Url("start.html"));
    m_browser.NavigateToUrl();
    ASSERT_TRUE(PumpUntil([&] { return Loaded("/next.html"); })) << Trace();
    EXPECT_TRUE(m_browser.m_refused.empty());
    EXPECT_TRUE(EndsWith(std::string(m_browser.GetLocationURL().GetString()), "/next.html"));
}

// The reader asked whether a page of this computer may be shown is told
// that it comes without its scripts; a No shows nothing.
TEST_F(LiveExplorerTest, TheReaderIsToldThatAPageOfThisComputerIsShownWithoutItsScripts)
{
    testsupport::ModalScript script;
    script.ExpectMessageBox("It will be shown without its scripts", IDNO);
    m_browser.SetUrl(CString(("file://" + m_dir.file("next.html")).c_str()));
    m_browser.NavigateToUrl();
    EXPECT_TRUE(PumpUntil([&] { return script.Done(); }));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    PumpUntil([&] { return std::chrono::steady_clock::now() >= until; });
    EXPECT_TRUE(m_browser.m_loaded.empty()) << Trace();
}

TEST_F(LiveExplorerTest, WithJumpsOffTheLinkIsRefusedAndTheConfiguredPageStays)
{
    m_browser.SetJumpsEnabled(FALSE);
    m_browser.SetUrl(Url("start.html"));
    m_browser.NavigateToUrl();
    ASSERT_TRUE(PumpUntil([&] { return !m_browser.m_refused.empty() && Loaded("/start.html"); })) << Trace();
    EXPECT_TRUE(EndsWith(m_browser.m_refused.front(), "/next.html")) << m_browser.m_refused.front();
    EXPECT_TRUE(EndsWith(std::string(m_browser.GetLocationURL().GetString()), "/start.html"));

    // Reloading the configured address itself is allowed (and its link is
    // refused again).
    const size_t nRefused = m_browser.m_refused.size();
    m_browser.m_loaded.clear();
    m_browser.Refresh();
    ASSERT_TRUE(PumpUntil([&] { return Loaded("/start.html") && m_browser.m_refused.size() > nRefused; })) << Trace();
    EXPECT_TRUE(EndsWith(std::string(m_browser.GetLocationURL().GetString()), "/start.html"));
}

// The reader's answer about a page of this computer holds for its course
// in the run: two elements showing it are asked about once (after the page
// is up, not as each is made), and both follow the answer; another course
// asks for itself; once the course is closed, it is asked again.
TEST_F(LiveExplorerTest, APageOfThisComputerIsAskedAboutOncePerCourse)
{
    const CString strLocal = CString(("file://" + m_dir.file("next.html")).c_str());
    WatchedBrowser other;
    ASSERT_TRUE(other.Create("QX-Browser", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &m_parent, 7001));
    for (WatchedBrowser* browser : {&m_browser, &other}) {
        browser->SetCourse("/Kurse/Erster.QXC");
        browser->SetUrl(strLocal);
    }
    {
        testsupport::ModalScript script;
        script.ExpectMessageBox("wants to show a file of this computer", IDNO);
        m_browser.NavigateToUrl();
        other.NavigateToUrl();
        // Asked from the loop, not while the element is made.
        EXPECT_FALSE(script.Done());
        EXPECT_TRUE(PumpUntil([&] { return script.Done() && m_browser.IsRefused() && other.IsRefused(); }));
        PumpUntil([] { return false; }, 200);
    }
    EXPECT_FALSE(m_browser.IsWindowVisible());
    EXPECT_FALSE(other.IsWindowVisible());
    {
        testsupport::ModalScript script;
        script.ExpectMessageBox("wants to show a file of this computer", IDYES);
        other.SetCourse("/Kurse/Zweiter.QXC");
        other.NavigateToUrl();
        EXPECT_TRUE(PumpUntil([&] { return script.Done() && !other.IsRefused(); }));
    }
    EXPECT_TRUE(other.IsWindowVisible());
    EXPECT_TRUE(m_browser.IsRefused());
    CExplorerCtrl::ForgetLocalFileAnswers();
    {
        testsupport::ModalScript script;
        script.ExpectMessageBox("wants to show a file of this computer", IDYES);
        m_browser.NavigateToUrl();
        EXPECT_TRUE(PumpUntil([&] { return script.Done() && !m_browser.IsRefused(); }));
    }
    EXPECT_TRUE(PumpUntil([&] { return Loaded("/next.html"); })) << Trace();
    other.DestroyWindow();
}

// Which addresses a course may give its browser: web addresses as they
// stand (and a page carried in a data: address), a file of this computer or
// a plain path as a file, anything else (script) as no page at all.
TEST(ExplorerCtrlTest, AddressesAreWebPagesLocalFilesOrNothing)
{
    using Kind = CWebBrowser::AddressKind;
    const struct {
        const char* url;
        Kind kind;
    } cases[] = {
        {"http://127.0.0.1/a.html", Kind::Web},
        {"HTTPS://example.org/", Kind::Web},
        {"file:///etc/hostname", Kind::LocalFile},
        {"FILE:///etc/hostname", Kind::LocalFile},
        {"/etc/hostname", Kind::LocalFile},
        {"javascript:alert(1)", Kind::Other},
        {"  JavaScript:alert(1)", Kind::Other},
        {"data:text/html,<p>a page of its own</p>", Kind::Web},
        {"ftp://127.0.0.1/a.html", Kind::Other},
        {"http:///no-host", Kind::Other},
        {"about:blank", Kind::Other},
        {"www.example.org", Kind::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CWebBrowser::KindOfAddress(c.url), c.kind) << c.url;
    EXPECT_EQ(CWebBrowser::LocalFileOf("file:///etc/../etc/hostname"), "/etc/hostname");
    EXPECT_EQ(CWebBrowser::LocalFileOf("http://h/etc/hostname"), "");
}

// A course's file: address is shown only when the reader agrees; a page
// shown from the disk runs no script, so reads nothing by one; a
// javascript: address runs nothing.
TEST_F(LiveExplorerTest, LocalFilesAreAskedForAndScriptAddressesRunNothing)
{
    const CString strLeak = Url("leak.html");
    std::ofstream(m_dir.file("secret.txt")) << "secret";
    std::ofstream(m_dir.file("leak.html")) << "<html><body>leak</body></html>";
    std::ofstream(m_dir.file("blocked.html")) << "<html><body>blocked</body></html>";
    // The local page tries to read a file beside it and tells where it got
    // by going to a page beside it (it goes nowhere else).
    std::ofstream(m_dir.file("local.html"))
        << "<html><body><script>\n"
           "function go(u) { location.href = u; }\n"
           "try {\n"
           "  var x = new XMLHttpRequest();\n"
           "  x.onload = function() { go('leak.html?' + encodeURIComponent(x.responseText)); };\n"
           "  x.onerror = function() { go('blocked.html'); };\n"
           "  x.open('GET', 'secret.txt');\n"
           "  x.send();\n"
           "} catch (e) { go('blocked.html'); }\n"
           "</script></body></html>";
    const CString strLocal = CString(("file://" + m_dir.file("local.html")).c_str());

    // Refused by the reader: nothing of the file is loaded.
    {
        testsupport::ModalScript script;
        script.ExpectMessageBox("wants to show a file of this computer", IDNO);
        m_browser.SetUrl(strLocal);
        m_browser.NavigateToUrl();
        EXPECT_TRUE(PumpUntil([&] { return script.Done(); }));
    }
    m_browser.SetUrl(Url("next.html"));
    m_browser.NavigateToUrl();
    ASSERT_TRUE(PumpUntil([&] { return Loaded("/next.html"); })) << Trace();
    EXPECT_FALSE(Asked("local.html")) << Trace();

    // A javascript: address: nothing runs in the page shown.
    m_browser.SetUrl(CString("javascript:location.href='") + strLeak + "?script'");
    m_browser.NavigateToUrl();
    m_browser.SetUrl(Url("start.html"));
    m_browser.SetJumpsEnabled(FALSE);
    m_browser.NavigateToUrl();
    ASSERT_TRUE(PumpUntil([&] { return Loaded("/start.html") && !m_browser.m_refused.empty(); })) << Trace();
    EXPECT_FALSE(Asked("leak.html")) << Trace();
    m_browser.SetJumpsEnabled(TRUE);

    // The No holds: the file is not asked for again, and the element
    // stands refused, until the reader clicks it to be asked again.
    m_browser.SetUrl(strLocal);
    m_browser.NavigateToUrl();
    PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(m_browser.IsRefused());
    EXPECT_FALSE(m_browser.IsWindowVisible());
    // Agreed to: the file is shown, and its script does not run.
    {
        testsupport::ModalScript script;
        script.ExpectMessageBox("wants to show a file of this computer", IDYES);
        m_browser.AskAgain();
        EXPECT_TRUE(script.Done());
    }
    EXPECT_FALSE(m_browser.IsRefused());
    EXPECT_TRUE(m_browser.IsWindowVisible());
    ASSERT_TRUE(PumpUntil([&] { return Loaded("/local.html"); })) << Trace();
    EXPECT_TRUE(Asked("local.html")) << Trace();
    // Its script does not run: it goes nowhere (it would, as it loads).
    PumpUntil([&] { return Asked("blocked.html") || Asked("leak.html"); }, 1500);
    EXPECT_FALSE(Asked("leak.html")) << Trace();
    EXPECT_FALSE(Asked("blocked.html")) << Trace();
    // Asked once: showing it again (a reload, the page shown again) does
    // not ask.
    m_browser.SetUrl(strLocal);
    m_browser.NavigateToUrl();
}

// A page of this computer runs no script after the reader's Yes, however
// its markup would start one: before the program's rule (a comment HTML
// closes at once, then the script, then what looks like the start of the
// page), or in a frame of a closed or open shadow tree of its own markup
// that hands the page a class of peer connections the program never saw,
// used with the pixel of the page's picture as a TURN user name over TCP
// and UDP, and STUN. No listener hears anything, and the page goes nowhere.
// (The frame in the closed shadow tree reached the listener while the
// page's scripts ran.)
TEST_F(LiveExplorerTest, ALocalPageReachesNothingWhateverStandsBeforeItsRule)
{
    testsupport::LoopbackListener listener;
    ASSERT_TRUE(listener.ok());
    const std::string socket = "ws://127.0.0.1:" + std::to_string(listener.tcpPort());
    std::ofstream(m_dir.file("early.html"))
        << "<!--><script>\n"
           "try { new WebSocket('" << socket << "/page'); } catch (e) {}\n"
           "try { new SharedWorker(URL.createObjectURL(new Blob([\"new WebSocket('" << socket
        << "/worker');\"], {type: 'text/javascript'}))); } catch (e) {}\n"
           "setTimeout(function() { location.href = 'went.html?on'; }, 10);\n"
           "</script><!-- --><!DOCTYPE html><html><body>early</body></html>";
    // Where a script of the page would send it: a page of its folder, so
    // that only a script that ran could take the page there.
    std::ofstream(m_dir.file("went.html")) << "<!DOCTYPE html><html><body>went</body></html>";
    testsupport::WriteSolidBmp(m_dir.file("own.bmp"), 4, 4, 0, 128, 255);
    const std::string tcp = std::to_string(listener.tcpPort()), udp = std::to_string(listener.udpPort());
    for (const char* mode : {"closed", "open"}) {
        std::ofstream(m_dir.file(std::string("shadow-") + mode + ".html"))
            << "<img id=im src=own.bmp>\n"
               "<div><template shadowroot=" << mode << "><iframe src=\"javascript:'<script>parent.RTCX="
               "RTCPeerConnection;<\\/script>'\"></iframe></template></div>\n"
               "<script>\n"
               "window.onload = function() { var c = document.createElement('canvas'); c.width = c.height = 1;\n"
               "  var x = c.getContext('2d'); x.drawImage(document.getElementById('im'), 0, 0);\n"
               "  var px = Array.prototype.slice.call(x.getImageData(0, 0, 1, 1).data, 0, 3).join('-');\n"
               "  var RTC = window.RTCX || RTCPeerConnection;\n"
               "  var pc = new RTC({iceServers: [\n"
               "    {urls: ['turn:127.0.0.1:" << tcp << "?transport=tcp'], username: 'PIXEL-' + px, credential: 'p'},\n"
               "    {urls: ['turn:127.0.0.1:" << udp << "?transport=udp'], username: 'PIXEL-' + px, credential: 'p'},\n"
               "    {urls: ['stun:127.0.0.1:" << udp << "']}]});\n"
               "  pc.createDataChannel('d');\n"
               "  pc.createOffer().then(function(o) { return pc.setLocalDescription(o); });\n"
               "  setTimeout(function() { location.href = 'went.html?on'; }, 10); };\n"
               "</script>\n";
    }
    for (const std::string page : {"early.html", "shadow-closed.html", "shadow-open.html"}) {
        SCOPED_TRACE(page);
        m_browser.m_loaded.clear();
        ShowAgreedLocalPage(page);
        ASSERT_TRUE(PumpUntil([&] { return Loaded("/" + page) || !listener.Heard().empty(); })) << Trace();
        // What a script would send as the page loads, or just after.
        PumpUntil([&] { return !listener.Heard().empty() || Asked("went.html?on"); }, 2000);
        EXPECT_EQ(listener.Heard(), "");
        EXPECT_FALSE(Asked("went.html?on")) << Trace();
    }
}

// A page of this computer shows the pictures beside it (the background
// picture of a page exported to HTML, say), BMP among them, though no
// script of it runs.
TEST_F(LiveExplorerTest, ALocalPageShowsThePicturesBesideIt)
{
    testsupport::WriteSolidBmp(m_dir.file("back.bmp"), 40, 30, 0, 128, 255);
    std::ofstream(m_dir.file("pictured.html"))
        << "<html><body style='margin:0'><img src='back.bmp' style='display:block;width:400px;height:300px'>"
           "</body></html>";
    ShowAgreedLocalPage("pictured.html");
    ASSERT_TRUE(PumpUntil([&] { return Loaded("/pictured.html"); })) << Trace();
    COLORREF shown = 0;
    EXPECT_TRUE(PumpUntil([&] { return (shown = ShownInTheMiddle(m_browser)) == RGB(0, 128, 255); }))
        << std::hex << shown;
}

// A web page shown after a page of this computer, in the same element,
// runs its scripts (its start page follows its link by a script).
TEST_F(LiveExplorerTest, AWebPageAfterALocalPageRunsItsScripts)
{
    std::ofstream(m_dir.file("plain.html")) << "<html><body>plain</body></html>";
    ShowAgreedLocalPage("plain.html");
    ASSERT_TRUE(PumpUntil([&] { return Loaded("/plain.html"); })) << Trace();
    m_browser.SetUrl(Url("start.html"));
    m_browser.NavigateToUrl();
    ASSERT_TRUE(PumpUntil([&] { return Loaded("/next.html"); })) << Trace();
}

// Once the reader agreed to a page of this computer, the pages of its
// folder (and below it) are pages the element may show, as the browser lets
// such a page reach them; nothing out of the folder is, whatever the
// address looks like. With jumps off only the agreed page itself, however
// its address is written.
TEST_F(LiveExplorerTest, AnAgreedPageLeadsOnlyToThePagesOfItsFolder)
{
    const std::string folder = m_dir.file("\xC3\x9C" "bungen");
    std::filesystem::create_directories(folder + "/Teil");
    std::ofstream(folder + "/index.html") << "<html><body>index</body></html>";
    const CString strFolder = platform::FromUtf8(folder);
    {
        testsupport::ModalScript script;
        script.ExpectMessageBox("wants to show a file of this computer", IDYES);
        m_browser.SetUrl("file://" + strFolder + "/index.html");
        m_browser.NavigateToUrl();
        EXPECT_TRUE(PumpUntil([&] { return script.Done(); }));
    }
    const struct {
        CString strUrl;
        BOOL bPage;
        BOOL bWithoutJumps;
    } cases[] = {
        {"file://" + strFolder + "/index.html", TRUE, TRUE},
        {strFolder + "/index.html", TRUE, TRUE},
        {"file://" + CString(platform::FromUtf8(m_dir.path())) + "/%C3%9Cbungen/index.html", TRUE, TRUE},
        {"file://" + strFolder + "/nachbar.html", TRUE, FALSE},
        {"file://" + strFolder + "/nachbar.html?a=1#b", TRUE, FALSE},
        {"file://" + strFolder + "/Teil/unten.html", TRUE, FALSE},
        {"file://" + strFolder + "/Teil/../nachbar.html", TRUE, FALSE},
        {"file://" + strFolder + "/../draussen.html", FALSE, FALSE},
        {"file://" + strFolder + "x/index.html", FALSE, FALSE},
        {"file://" + strFolder, FALSE, FALSE},
        {"file:///etc/hostname", FALSE, FALSE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_browser.IsPageAddress(c.strUrl), c.bPage) << c.strUrl.GetString();
        m_browser.SetJumpsEnabled(FALSE);
        BOOL bCancel = FALSE;
        m_browser.OnBeforeNavigate(c.strUrl, bCancel);
        EXPECT_EQ(bCancel, !c.bWithoutJumps) << c.strUrl.GetString();
        m_browser.SetJumpsEnabled(TRUE);
        bCancel = FALSE;
        m_browser.OnBeforeNavigate(c.strUrl, bCancel);
        EXPECT_EQ(bCancel, !c.bPage) << c.strUrl.GetString();
    }
}

// The tests of exported pages read them in an engine page of their own. The
// engine starts with the first page made in a process, and the program
// readies it before then (the address scheme of its local pages): a test
// page made before the program's first browser window leaves that window
// showing pages of this computer all the same. In a process of its own, so
// that no browser window of another test came first.
TEST(ExplorerCtrlTest, ALocalPageShowsAfterATestPageStartedTheEngine)
{
    if (std::getenv("BREVAL_TEST_PAGE_FIRST") == nullptr) {
        testsupport::ScopedEnv own("BREVAL_TEST_PAGE_FIRST", "1");
        const pid_t child = testsupport::StartProgram(
            {"/proc/self/exe", "--gtest_filter=ExplorerCtrlTest.ALocalPageShowsAfterATestPageStartedTheEngine"});
        ASSERT_GT(child, 0);
        EXPECT_EQ(0, testsupport::WaitForProgram(child, testsupport::kTestRunLimitMs));
        return;
    }
    testsupport::TempDir dir;
    const std::string folder = dir.file("\xC3\x9C" "bungen");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/read.html") << "<html><body>read first</body></html>";
    std::ofstream(folder + "/shown.html") << "<html><body>shown</body></html>";
    testsupport::WebPageScript web;
    ASSERT_TRUE(web.Load(folder + "/read.html"));

    CWnd parent;
    WatchedBrowser browser;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Page", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(browser.Create("QX-Browser", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &parent, 7000));
    {
        testsupport::ModalScript script;
        script.ExpectMessageBox("wants to show a file of this computer", IDYES);
        // The program's texts are in its code page, names of the system in UTF-8.
        browser.SetUrl(platform::FromUtf8("file://" + folder + "/shown.html"));
        browser.NavigateToUrl();
        EXPECT_TRUE(PumpUntil([&] { return script.Done(); }));
    }
    const auto shown = [&] {
        for (const std::string& s : browser.m_loaded)
            if (EndsWith(s, "/shown.html"))
                return true;
        return false;
    };
    EXPECT_TRUE(PumpUntil(shown)) << ::testing::PrintToString(browser.m_loaded);
    browser.DestroyWindow();
    parent.DestroyWindow();
}

} // namespace
