// A web browser element shows its page on every page a reader comes to, the
// first page of a run included, as a reader sees it: the program on an X
// server of its own under a window manager (openbox), a course in a folder
// named beyond ASCII whose first and third pages hold a browser. The reader
// starts on the first page, turns two pages on and comes back. Each time the
// screen where the browser stands must show the page's own colour, read back
// from the X server, not the engine's word that it loaded. Two runs, each in
// a program of its own (the engine is loaded once a process, by the first
// browser): a web page served on 127.0.0.1, and a page of this computer with
// its picture, style sheet and script beside it, shown after the reader's
// Yes each time the page comes. (The first page of a run used to show the
// holder's grey "could not load the program's web browser module" instead,
// and a page of this computer stayed grey on that page even when it came
// again.) The same way the reader clicks the links of a page: a web page's
// with jumps on and off, and a page of this computer's to a neighbour in its
// folder and out of it; the screen must show the link's target, or the page
// kept, never the grey beneath.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/core/Codepage.h"
#include "platform/core/MemFile.h"
#include "platform/core/Path.h"
#include "platform/ui/SimulatedInput.h"
#include "images/Image.h"
#include "images/ImageElement.h"
#include "media/TransitionSettings.h"
#include "questions/ExplorerCtrl.h"
#include "shell/PlacementTracker.h"
#include "text/ActionPopupText.h"
#include "text/FunctionButton.h"
#include "text/MemoryBuffer.h"
#include "text/Ter.h"
#include "resources/ids/MainFrame.h"
#include "resources/ids/ViewCommands.h"
#include "shell/ProgramSetup.h"
#include "store/DataChunk.h"
#include "tests/support/ChildProcess.h"
#include "tools/samplecourse/SampleText.h"
#include "tests/support/SolidBmp.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/XDesktop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <X11/keysym.h>

namespace {

using namespace shelltest;

// The colours of the pages' bodies; what the browser stands on (the holder's
// placeholder) is grey.
constexpr unsigned char kWebColour[3] = {0x20, 0x40, 0xC0};
constexpr unsigned char kLocalColour[3] = {0x20, 0xC0, 0x40};
// The colour of the pages links lead to, and of a page whose link was
// clicked (its own script colours it before the browser goes anywhere).
constexpr unsigned char kTargetColour[3] = {0xE0, 0x80, 0x20};
constexpr unsigned char kClickedColour[3] = {0xC0, 0x20, 0xC0};

// The engine starts helper processes: on a busy machine a page takes a
// while to come.
constexpr int kPageWait = 30000;
// How long a page kept after a refused link is watched.
constexpr int kStayTime = 2500;

std::string Hex(const unsigned char rgb[3])
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return text;
}

// A page of one colour below a picture and a line of text.
std::string PageHtml(const unsigned char rgb[3], const std::string& head)
{
    return "<!DOCTYPE html><html><head><meta charset='utf-8'>" + head + "</head><body style='margin:0;background:" +
           Hex(rgb) + "'><p id='line'>Seite</p><img src='bild.bmp' width='60' height='40'></body></html>";
}

// A page of one colour that two links fill, drawing nothing of their own:
// the upper half leads to one address, the lower half to another.
std::string LinkPage(const unsigned char rgb[3], const std::string& upper, const std::string& lower,
                     const std::string& head)
{
    const std::string block = "display:block;height:50vh;text-decoration:none;color:" + Hex(rgb);
    return "<!DOCTYPE html><html><head><meta charset='utf-8'>" + head + "</head><body style='margin:0;background:" +
           Hex(rgb) + "'><a href='" + upper + "' style='" + block + "'>.</a><a href='" + lower + "' style='" + block +
           "'>.</a></body></html>";
}

// What the link page's script does when it is clicked.
std::string ColourOnClick()
{
    return "document.addEventListener('click', function() { document.body.style.background = '" +
           Hex(kClickedColour) + "'; }, true);\n";
}

// A web server on 127.0.0.1 for as long as it lives: the page and its
// picture, each request answered on its own connection.
class PageServer {
public:
    explicit PageServer(std::map<std::string, std::pair<std::string, std::string>> files) : m_files(std::move(files))
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_fd, 16) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~PageServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int port() const { return m_port; }
    // The paths asked for so far.
    std::vector<std::string> asked()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }

private:
    void Serve()
    {
        while (!m_stop) {
            pollfd ready = {m_fd, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd in = {client, POLLIN, 0};
                if (::poll(&in, 1, 5000) <= 0)
                    break;
                const ssize_t got = ::read(client, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(got));
            }
            std::istringstream line(request);
            std::string method, target;
            line >> method >> target;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_asked.push_back(target);
            }
            const auto it = m_files.find(target);
            std::string answer;
            if (it == m_files.end())
                answer = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            else
                answer = "HTTP/1.0 200 OK\r\nContent-Type: " + it->second.first +
                         "\r\nCache-Control: no-store\r\nContent-Length: " + std::to_string(it->second.second.size()) +
                         "\r\nConnection: close\r\n\r\n" + it->second.second;
            for (size_t sent = 0; sent < answer.size();) {
                const ssize_t put = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (put <= 0)
                    break;
                sent += static_cast<size_t>(put);
            }
            ::close(client);
        }
    }

    std::map<std::string, std::pair<std::string, std::string>> m_files;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_asked;
};

// A browser element over most of a page, showing the address.
CDataChunk BrowserRecord(const std::string& url, bool jumps)
{
    CDataChunk r;
    r.SetName("EXPLORER");
    r.SetInt(0, 40);
    r.SetInt(1, 60);
    r.SetInt(2, 400);
    r.SetInt(3, 300);
    r.SetInt(302, 0);
    r.SetInt(13001, 0);
    r.SetInt(DC_EXPLORER_RELOAD, 0);
    r.SetInt(DC_EXPLORER_JUMPS, jumps ? 1 : 0);
    // The address as the author typed it in the element's dialog.
    const CString text = platform::FromUtf8(url);
    r.SetCharArray(DC_EXPLORER_URL, text.GetLength() + 1, text.GetString());
    return r;
}

// A picture over the whole page, beneath everything else on it; with a
// wipe of a second and a half when the page is to come in through one.
CDataChunk BackgroundRecord(const std::string& file, bool bWipe = false)
{
    CDataChunk r;
    r.SetName("BKGIMG");
    r.SetInt(2, 800);
    r.SetInt(3, 600);
    r.SetInt(IMAGE_VAR_STRETCH_TO_FIT, 1);
    r.SetString(IMAGE_VAR_FILE, file.c_str());
    if (bWipe) {
        r.SetInt(DC_TRANSITION_EFFECT, 2);
        r.SetInt(DC_TRANSITION_DIRECTION, 0);
        r.SetDouble(DC_TRANSITION_DURATION, 1.5);
        r.SetInt(DC_TRANSITION_RANDOM, 0);
    }
    return r;
}

void AddRecord(samplecourse::PageSpec& page, CDataChunk r)
{
    r.UpdateCRC(TRUE);
    CMemFile bytes;
    r.WriteToFile(bytes);
    const BYTE* p = bytes.GetBufferPtr();
    page.records.insert(page.records.end(), p, p + bytes.GetLength());
}

// Four pages; the first and the third hold a browser showing the address,
// over the picture of the background when one is named (a file beside the
// course's media). The first page holds the other records given after its
// browser, and the course the media files given.
samplecourse::CourseSpec CourseShowing(const std::string& url, bool jumps, const std::string& background = "",
                                       bool bWipes = false, const std::vector<CDataChunk>& onFirstPage = {},
                                       const std::vector<std::string>& media = {}, const std::string& thirdUrl = "")
{
    samplecourse::CourseSpec spec;
    if (!background.empty())
        spec.mediaFiles = {background};
    spec.mediaFiles.insert(spec.mediaFiles.end(), media.begin(), media.end());
    spec.title = "Web-Seiten";
    samplecourse::BookSpec book{"Seiten", 1, {}};
    const char* names[] = {"Erste", "Zweite", "Dritte", "Vierte"};
    for (int i = 0; i < 4; ++i) {
        samplecourse::PageSpec page;
        page.name = names[i];
        page.colour = 0xFFFFFF;
        if (i == 0 || i == 2) {
            if (!background.empty())
                AddRecord(page, BackgroundRecord(std::filesystem::path(background).filename().string(), bWipes));
            AddRecord(page, BrowserRecord(i == 2 && !thirdUrl.empty() ? thirdUrl : url, jumps));
            if (i == 0)
                for (const CDataChunk& r : onFirstPage)
                    AddRecord(page, r);
        } else if (bWipes && !background.empty()) {
            AddRecord(page, BackgroundRecord(std::filesystem::path(background).filename().string(), true));
        }
        book.pages.push_back(page);
    }
    spec.books.push_back(book);
    return spec;
}

// The browser element's window among the view's windows, or nullptr.
CExplorerCtrl* FindBrowser(CWnd* parent)
{
    for (CWnd* child = parent->GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
        if (auto* browser = dynamic_cast<CExplorerCtrl*>(child))
            return browser;
        if (CExplorerCtrl* inside = FindBrowser(child))
            return inside;
    }
    return nullptr;
}

// What the X server shows in a rectangle of the screen: how many of a grid
// of points there are the colour, within a few steps; the points' colours
// go to *seen.
struct ScreenCheck {
    int matching = 0;
    int points = 0;
    std::string seen;
};

ScreenCheck LookAt(xcb_connection_t* conn, const CRect& rc, const unsigned char rgb[3])
{
    ScreenCheck out;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(conn,
                            xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(rc.left),
                                          static_cast<int16_t>(rc.top), static_cast<uint16_t>(rc.Width()),
                                          static_cast<uint16_t>(rc.Height()), ~0u),
                            nullptr),
        &std::free);
    if (!image || image->depth < 24)
        return out;
    const uint8_t* data = xcb_get_image_data(image.get());
    const int length = xcb_get_image_data_length(image.get());
    const int stride = length / rc.Height();
    for (int gy = 1; gy <= 4; ++gy)
        for (int gx = 1; gx <= 4; ++gx) {
            const int x = rc.Width() * gx / 5;
            const int y = rc.Height() / 2 + (rc.Height() / 2 - 4) * gy / 5;
            const uint8_t* px = data + y * stride + x * 4; // B, G, R, unused
            ++out.points;
            const bool same =
                std::abs(px[2] - rgb[0]) <= 6 && std::abs(px[1] - rgb[1]) <= 6 && std::abs(px[0] - rgb[2]) <= 6;
            out.matching += same ? 1 : 0;
            char text[16];
            std::snprintf(text, sizeof text, " %02x%02x%02x", px[2], px[1], px[0]);
            out.seen += text;
        }
    return out;
}

class WebPageShownOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::OnAnXServer())
            GTEST_SKIP() << "runs on an X server, from the WebPageShown tests";
        conn = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(conn), 0);
        folder = user.file("Übungen");
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        running.reset();
        mode.reset();
        if (conn != nullptr)
            xcb_disconnect(conn);
    }

    void Start(const std::string& url, bool jumps = true, const std::string& background = "", BOOL bWriter = FALSE,
               bool bWipes = false)
    {
        const std::string course = folder + "/Kürs.QXC";
        std::string problem;
        ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(course).str(),
                                             CourseShowing(url, jumps, background, bWipes, onFirstPage, media,
                                                           thirdUrl),
                                             &problem))
            << problem;
        mode = std::make_unique<ScopedMode>(bWriter);
        running = std::make_unique<RunningApp>(std::vector<std::string>{course});
        ASSERT_TRUE(running->started);
        ASSERT_TRUE(running->WaitForFirstPage(20000));
        v = running->view();
    }

    // The reader presses a key in the page.
    void Press(UINT vk)
    {
        platform::SimulateKey(v->m_hWnd, vk, true);
        platform::SimulateKey(v->m_hWnd, vk, false);
        AfxPumpPendingMessages();
    }

    // Waits until the page shown is the one asked for and the screen shows
    // its browser's page in its colour; the failure says what was seen.
    void ExpectShown(int nPage, const unsigned char rgb[3], const char* what)
    {
        SCOPED_TRACE(what);
        m_shownColour = rgb;
        ASSERT_TRUE(PumpUntil([&] { return v->GetShownPageIndex() == nPage; }, 20000)) << v->GetShownPageIndex();
        CExplorerCtrl* browser = nullptr;
        ASSERT_TRUE(PumpUntil([&] { return (browser = FindBrowser(v)) != nullptr; }, 5000));
        ScreenCheck last;
        bool black = false;
        const bool shown = PumpUntil(
            [&] {
                black = black || WindowIsBlack();
                CExplorerCtrl* now = FindBrowser(v);
                if (now == nullptr)
                    return false;
                CRect rc;
                now->GetWindowRect(&rc);
                last = LookAt(conn, rc, rgb);
                return last.points > 0 && last.matching == last.points;
            },
            kPageWait);
        EXPECT_TRUE(shown) << "the screen under the browser showed" << last.seen << ", not " << Hex(rgb);
        EXPECT_FALSE(black) << "the window went black while the browser came";
    }

    // Whether the screen shows black where the window shows the page's
    // surroundings (its top left corner), as it did while Qt made the
    // window again for the first browser.
    bool WindowIsBlack()
    {
        static constexpr unsigned char kBlack[3] = {0, 0, 0};
        CRect rc;
        v->GetWindowRect(&rc);
        const ScreenCheck corner = LookAt(conn, CRect(rc.left, rc.top, rc.left + 20, rc.top + 20), kBlack);
        return corner.points > 0 && corner.matching == corner.points;
    }

    // The screen under the browser keeps showing the colour for a while: a
    // refused link left the page where it was, and nothing came in its
    // place.
    void ExpectStays(const unsigned char rgb[3], const char* what)
    {
        SCOPED_TRACE(what);
        ScreenCheck last;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStayTime);
        while (std::chrono::steady_clock::now() < end) {
            PumpFor(100);
            CExplorerCtrl* now = FindBrowser(v);
            ASSERT_NE(now, nullptr);
            CRect rc;
            now->GetWindowRect(&rc);
            last = LookAt(conn, rc, rgb);
            ASSERT_EQ(last.matching, last.points) << "the screen under the browser showed" << last.seen << ", not "
                                                  << Hex(rgb);
        }
    }

    // The reader clicks the browser's page at a share of its width and
    // height, through the X server.
    void ClickBrowser(double x, double y)
    {
        CExplorerCtrl* browser = FindBrowser(v);
        ASSERT_NE(browser, nullptr);
        CRect rc;
        browser->GetWindowRect(&rc);
        testsupport::XDesktop desktop;
        desktop.Click(rc.left + static_cast<int>(rc.Width() * x), rc.top + static_cast<int>(rc.Height() * y));
        AfxPumpPendingMessages();
    }

    // The reader clicks the page at a share of its height, and the screen
    // shows what the click led to.
    void ClickAndExpect(double y, int nPage, const unsigned char rgb[3], const char* what)
    {
        ClickBrowser(0.5, y);
        ExpectShown(nPage, rgb, what);
    }

    // Two pages on, or back.
    void Turn(UINT vk, int nPage)
    {
        Press(vk);
        ASSERT_TRUE(PumpUntil([&] { return v->GetShownPageIndex() == (vk == VK_NEXT ? nPage - 1 : nPage + 1); },
                              20000));
        Press(vk);
        ASSERT_TRUE(PumpUntil([&] { return v->GetShownPageIndex() == nPage; }, 20000));
    }

    // The reader gives the command; the dialog it opens is put on the
    // screen, over the browser, and closed (as with Escape) once the X
    // server shows it there.
    void OpenAndClose(UINT nCommand, const char* what)
    {
        SCOPED_TRACE(what);
        CExplorerCtrl* browser = FindBrowser(v);
        ASSERT_NE(browser, nullptr);
        CRect rcBrowser;
        browser->GetWindowRect(&rcBrowser);
        bool opened = false;
        script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            auto* dialog = static_cast<CWnd*>(step.window);
            // Over the browser, whatever its own place.
            CRect rc;
            dialog->GetWindowRect(&rc);
            dialog->SetWindowPos(nullptr, rcBrowser.left + 20, rcBrowser.top + 20, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            dialog->ShowWindow(SW_SHOW);
            opened = PumpUntil(
                [&] {
                    // The screen no longer shows the page where the dialog
                    // stands.
                    CRect shown;
                    dialog->GetWindowRect(&shown);
                    const CRect over = shown & rcBrowser;
                    return !over.IsRectEmpty() && LookAt(conn, over, m_shownColour).matching == 0;
                },
                10000);
            return IDCANCEL;
        };
        if (nCommand == ID_EDIT_COURSE_PROPERTIES)
            running->frame()->SendMessage(WM_COMMAND, nCommand, 0);
        else
            v->SendMessage(WM_COMMAND, nCommand, 0);
        script.onDialog = nullptr;
        EXPECT_TRUE(opened) << "the dialog did not come over the browser";
    }

    // How often the reader was asked whether a page of this computer may
    // be shown.
    int AskedToShow() const
    {
        int n = 0;
        for (const std::string& m : script.messages)
            n += m.find("wants to show a file of this computer") != std::string::npos ? 1 : 0;
        return n;
    }

    // The colour the browser's page shows (set by ExpectShown).
    const unsigned char* m_shownColour = kWebColour;
    // What Start puts on the first page beside its browser, and into the
    // course's media.
    std::vector<CDataChunk> onFirstPage;
    std::vector<std::string> media;
    // The address of the third page's browser, when not the first's.
    std::string thirdUrl;

    CProgramSetup program; // as the program sets itself up (its element kinds...)
    IsolatedUser user;
    ModalScript script;
    std::string folder;
    std::unique_ptr<ScopedMode> mode;
    std::unique_ptr<RunningApp> running;
    CMentoraView* v = nullptr;
    xcb_connection_t* conn = nullptr;
};

TEST_F(WebPageShownOnX, AWebPage)
{
    const std::string bmp = user.file("bild.bmp");
    testsupport::WriteSolidBmp(bmp, 60, 40, 200, 30, 30);
    PageServer server({{"/page.html", {"text/html; charset=utf-8", PageHtml(kWebColour, "")}},
                       {"/bild.bmp", {"image/bmp", WholeFile(bmp)}}});
    ASSERT_GT(server.port(), 0);
    Start("http://127.0.0.1:" + std::to_string(server.port()) + "/page.html");
    ExpectShown(0, kWebColour, "the first page of the run");
    Press(VK_NEXT);
    ASSERT_TRUE(PumpUntil([&] { return v->GetShownPageIndex() == 1; }, 20000));
    Press(VK_NEXT);
    ExpectShown(2, kWebColour, "a later page");
    Press(VK_PRIOR);
    ASSERT_TRUE(PumpUntil([&] { return v->GetShownPageIndex() == 1; }, 20000));
    Press(VK_PRIOR);
    ExpectShown(0, kWebColour, "the first page again");
    // The page came from the server, picture and all.
    const std::vector<std::string> asked = server.asked();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "/bild.bmp"), asked.end()) << ::testing::PrintToString(asked);
    // Nothing was said to the reader.
    EXPECT_TRUE(script.messages.empty()) << ::testing::PrintToString(script.messages);
}

TEST_F(WebPageShownOnX, APageOfThisComputer)
{
    // The page, its style sheet, script and picture in a folder of their own.
    const std::string pages = folder + "/Kürs";
    std::filesystem::create_directories(pages);
    std::ofstream(pages + "/index.html")
        << PageHtml(kLocalColour, "<link rel='stylesheet' href='stil.css'><script src='skript.js'></script>");
    std::ofstream(pages + "/stil.css") << "p { font: 16px sans-serif; color: #fff }\n";
    std::ofstream(pages + "/skript.js")
        << "addEventListener('DOMContentLoaded', function() { document.getElementById('line').textContent = 'Skript'; });\n";
    testsupport::WriteSolidBmp(pages + "/bild.bmp", 60, 40, 200, 30, 30);
    // The reader says Yes; the page asks once in the run.
    script.messageAnswers = {IDYES, IDYES, IDYES};
    Start("file://" + pages + "/index.html");
    EXPECT_TRUE(PumpUntil([&] { return AskedToShow() == 1; }, 20000)) << ::testing::PrintToString(script.messages);
    ExpectShown(0, kLocalColour, "the first page of the run");
    Press(VK_NEXT);
    ASSERT_TRUE(PumpUntil([&] { return v->GetShownPageIndex() == 1; }, 20000));
    Press(VK_NEXT);
    ExpectShown(2, kLocalColour, "a later page");
    Press(VK_PRIOR);
    ASSERT_TRUE(PumpUntil([&] { return v->GetShownPageIndex() == 1; }, 20000));
    Press(VK_PRIOR);
    ExpectShown(0, kLocalColour, "the first page again");
    EXPECT_EQ(AskedToShow(), 1) << ::testing::PrintToString(script.messages);
}

// A link clicked in a web page shows its target, on the first page of a
// run and on a later one; the page the author gave comes again when the
// reader comes back. (The target left a grey element on the first page.)
TEST_F(WebPageShownOnX, ALinkOfAWebPageWithJumps)
{
    const std::string bmp = user.file("bild.bmp");
    testsupport::WriteSolidBmp(bmp, 60, 40, 200, 30, 30);
    PageServer server(
        {{"/first.html", {"text/html; charset=utf-8", LinkPage(kWebColour, "second.html", "second.html", "")}},
         {"/second.html", {"text/html; charset=utf-8", PageHtml(kTargetColour, "")}},
         {"/bild.bmp", {"image/bmp", WholeFile(bmp)}}});
    ASSERT_GT(server.port(), 0);
    Start("http://127.0.0.1:" + std::to_string(server.port()) + "/first.html");
    ExpectShown(0, kWebColour, "the first page of the run");
    ClickAndExpect(0.75, 0, kTargetColour, "the link's target on the first page of the run");
    Turn(VK_NEXT, 2);
    ExpectShown(2, kWebColour, "the author's page on a later page");
    ClickAndExpect(0.75, 2, kTargetColour, "the link's target on a later page");
    Turn(VK_PRIOR, 0);
    ExpectShown(0, kWebColour, "the author's page when the reader came back");
    const std::vector<std::string> asked = server.asked();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "/second.html"), asked.end()) << ::testing::PrintToString(asked);
    EXPECT_TRUE(script.messages.empty()) << ::testing::PrintToString(script.messages);
}

// With jumps off a link goes nowhere and the page stays as it is, clicked
// colour and all. (It left a grey element.)
TEST_F(WebPageShownOnX, ALinkOfAWebPageWithoutJumps)
{
    PageServer server(
        {{"/first.html",
          {"text/html; charset=utf-8",
           LinkPage(kWebColour, "second.html", "second.html", "<script>" + ColourOnClick() + "</script>")}},
         {"/second.html", {"text/html; charset=utf-8", PageHtml(kTargetColour, "")}}});
    ASSERT_GT(server.port(), 0);
    Start("http://127.0.0.1:" + std::to_string(server.port()) + "/first.html", false);
    ExpectShown(0, kWebColour, "the first page of the run");
    ClickAndExpect(0.75, 0, kClickedColour, "the page clicked on the first page of the run");
    ExpectStays(kClickedColour, "the page kept on the first page of the run");
    Turn(VK_NEXT, 2);
    ExpectShown(2, kWebColour, "a later page");
    ClickAndExpect(0.75, 2, kClickedColour, "the page clicked on a later page");
    ExpectStays(kClickedColour, "the page kept on a later page");
    const std::vector<std::string> asked = server.asked();
    EXPECT_EQ(std::find(asked.begin(), asked.end(), "/second.html"), asked.end()) << ::testing::PrintToString(asked);
}

// A page of this computer, after the reader's Yes, shows a page of its own
// folder that it links to, and stays where it is when its link leads out
// of the folder (its own script, which would colour it when clicked, does
// not run: it keeps its colour). (Both left a grey element, every time.)
TEST_F(WebPageShownOnX, ALinkOfAPageOfThisComputer)
{
    const std::string pages = folder + "/Kürs";
    std::filesystem::create_directories(pages);
    std::ofstream(pages + "/index.html")
        << LinkPage(kLocalColour, "file://" + folder + "/draussen.html", "nachbar.html",
                    "<script src='klick.js'></script>");
    std::ofstream(pages + "/klick.js") << ColourOnClick();
    std::ofstream(pages + "/nachbar.html") << PageHtml(kTargetColour, "");
    testsupport::WriteSolidBmp(pages + "/bild.bmp", 60, 40, 200, 30, 30);
    std::ofstream(folder + "/draussen.html") << PageHtml(kWebColour, "");
    script.messageAnswers = {IDYES, IDYES, IDYES};
    Start("file://" + pages + "/index.html");
    ExpectShown(0, kLocalColour, "the first page of the run");
    ClickAndExpect(0.75, 0, kTargetColour, "the neighbour on the first page of the run");
    Turn(VK_NEXT, 2);
    ExpectShown(2, kLocalColour, "a later page");
    ClickAndExpect(0.25, 2, kLocalColour, "the page clicked towards a page out of its folder");
    ExpectStays(kLocalColour, "the page kept after a link out of its folder");
    ClickAndExpect(0.75, 2, kTargetColour, "the neighbour on a later page");
    Turn(VK_PRIOR, 0);
    ExpectShown(0, kLocalColour, "the author's page when the reader came back");
    // The reader was asked once in the run, and told nothing else.
    EXPECT_EQ(script.messages.size(), 1u) << ::testing::PrintToString(script.messages);
    for (const std::string& m : script.messages)
        EXPECT_NE(m.find("wants to show a file of this computer"), std::string::npos) << m;
}

// A page whose background is a picture over the whole page, as an author
// makes one (a colour of its own, not the browser's nor the grey).
std::string BackgroundPicture(const IsolatedUser& user)
{
    const std::string bmp = user.file("Hintergrund.bmp");
    testsupport::WriteSolidBmp(bmp, 80, 60, 30, 90, 90);
    return bmp;
}

// The dialogs the reader opens over a web page on a page with a background
// picture, and closes: the page is drawn again where each stood. (It was
// left grey, the browser's holder, until the reader left the page.)
TEST_F(WebPageShownOnX, DialogsClosedOverAPageWithABackgroundPicture)
{
    PageServer server({{"/page.html", {"text/html; charset=utf-8", PageHtml(kWebColour, "")}},
                       {"/bild.bmp", {"image/bmp", std::string()}}});
    ASSERT_GT(server.port(), 0);
    Start("http://127.0.0.1:" + std::to_string(server.port()) + "/page.html", true, BackgroundPicture(user));
    ExpectShown(0, kWebColour, "the first page of the run");
    const struct {
        UINT command;
        const char* what;
    } dialogs[] = {
        {ID_EDIT_TOC, "the Table of Contents"},
        {ID_BOOKMARKS, "the Bookmarks"},
    };
    for (const auto& d : dialogs) {
        OpenAndClose(d.command, d.what);
        ExpectShown(0, kWebColour, d.what);
        ExpectStays(kWebColour, d.what);
    }
    Turn(VK_NEXT, 2);
    ExpectShown(2, kWebColour, "a later page");
    OpenAndClose(ID_EDIT_TOC, "the Table of Contents on a later page");
    ExpectStays(kWebColour, "the Table of Contents on a later page");
}

// The same in Writer mode, where the author opens the course's properties
// and cancels them.
TEST_F(WebPageShownOnX, CoursePropertiesCancelledOverAPageWithABackgroundPicture)
{
    PageServer server({{"/page.html", {"text/html; charset=utf-8", PageHtml(kWebColour, "")}},
                       {"/bild.bmp", {"image/bmp", std::string()}}});
    ASSERT_GT(server.port(), 0);
    Start("http://127.0.0.1:" + std::to_string(server.port()) + "/page.html", true, BackgroundPicture(user), TRUE);
    ExpectShown(0, kWebColour, "the first page, in Writer mode");
    OpenAndClose(ID_EDIT_COURSE_PROPERTIES, "Course Properties");
    ExpectShown(0, kWebColour, "Course Properties cancelled");
    ExpectStays(kWebColour, "Course Properties cancelled");
    OpenAndClose(ID_EDIT_TOC, "the Table of Contents");
    ExpectShown(0, kWebColour, "the Table of Contents, in Writer mode");
    ExpectStays(kWebColour, "the Table of Contents, in Writer mode");
}

// A web page's link to a file of this computer is refused, and the page
// stays drawn on a page with a background picture. (It turned grey.)
TEST_F(WebPageShownOnX, AFileLinkOfAWebPageRefusedOverABackgroundPicture)
{
    std::ofstream(folder + "/datei.html") << PageHtml(kTargetColour, "");
    PageServer server({{"/first.html",
                        {"text/html; charset=utf-8",
                         LinkPage(kWebColour, "file://" + folder + "/datei.html", "file://" + folder + "/datei.html",
                                  "")}}});
    ASSERT_GT(server.port(), 0);
    Start("http://127.0.0.1:" + std::to_string(server.port()) + "/first.html", true, BackgroundPicture(user));
    ExpectShown(0, kWebColour, "the first page of the run");
    ClickBrowser(0.5, 0.25);
    ExpectStays(kWebColour, "the page kept after a link to a file");
    ClickBrowser(0.5, 0.75);
    ExpectStays(kWebColour, "the page kept after a second link to a file");
}

// A page of this computer whose links lead out of its folder: by an
// absolute address, by a relative one ("../"), and through a symbolic link
// in the folder to a page outside it. Each is refused and the page stays,
// drawn, on a page with a background picture: not the engine's page of a
// file that could not be reached (the relative link and the symbolic link
// showed it), and not grey (the absolute link left it so).
TEST_F(WebPageShownOnX, LinksOutOfTheFolderOfAPageOfThisComputerKeepThePage)
{
    const std::string pages = folder + "/Kürs";
    std::filesystem::create_directories(pages);
    std::ofstream(folder + "/draussen.html") << PageHtml(kTargetColour, "");
    std::filesystem::create_symlink(folder + "/draussen.html", pages + "/verweis.html");
    const std::string block = "display:block;height:25vh;text-decoration:none;color:" + Hex(kLocalColour);
    std::ofstream(pages + "/index.html")
        << "<!DOCTYPE html><html><head><meta charset='utf-8'></head><body style='margin:0;background:" +
               Hex(kLocalColour) + "'>" + "<a href='file://" + folder + "/draussen.html' style='" + block +
               "'>.</a><a href='../draussen.html' style='" + block + "'>.</a><a href='verweis.html' style='" +
               block + "'>.</a><a href='nachbar.html' style='" + block + "'>.</a></body></html>";
    std::ofstream(pages + "/nachbar.html") << PageHtml(kTargetColour, "");
    script.messageAnswers = {IDYES, IDYES, IDYES};
    Start("file://" + pages + "/index.html", true, BackgroundPicture(user));
    ExpectShown(0, kLocalColour, "the first page of the run");
    const struct {
        double y;
        const char* what;
    } links[] = {
        {0.125, "an absolute link out of the folder"},
        {0.375, "a relative link out of the folder"},
        {0.625, "a symbolic link in the folder to a page outside it"},
    };
    for (const auto& link : links) {
        ClickBrowser(0.5, link.y);
        ExpectStays(kLocalColour, link.what);
    }
    // A link within the folder still goes where it leads.
    ClickAndExpect(0.875, 0, kTargetColour, "the neighbour in the folder");
}

// A served page with a form: two answer boxes at its top and a button
// that sends them to the server as /answer?a=...&b=...; the page's colour
// below them.
std::string FormPage()
{
    const std::string box = "display:block;box-sizing:border-box;width:100%;height:50px;margin:0;font-size:20px";
    return "<!DOCTYPE html><html><head><meta charset='utf-8'></head><body style='margin:0;background:" +
           Hex(kWebColour) + "'><form action='answer' method='get' style='margin:0'><input name='a' style='" + box +
           "'><input name='b' style='" + box + "'><input type='submit' value='OK'></form></body></html>";
}

// Whether the server heard the answer.
bool Heard(PageServer& server, const std::string& path)
{
    const std::vector<std::string> asked = server.asked();
    return std::find(asked.begin(), asked.end(), path) != asked.end();
}

// The keys a reader types into the form's first box after clicking it:
// "hel", the caret moved about with the arrows, Page Down, Home and End,
// "lo", Tab to the second box, "tüb" (a letter beyond ASCII, from a key of
// the keyboard's layout), and Return, which sends the form. None of them
// is the course's: the course stays on its page.
void TypeIntoTheForm(testsupport::XDesktop& hand)
{
    hand.Type("hel");
    for (uint32_t key : {XK_Left, XK_Right, XK_Next, XK_Prior, XK_Down, XK_Up, XK_Home, XK_End})
        hand.Key(key);
    hand.Type("lo");
    hand.Key(XK_Tab);
    hand.Type("t");
    hand.Key(XK_udiaeresis);
    hand.Type("b");
    hand.Key(XK_Return);
}

// What the server hears when the form is sent (UTF-8, as the page is).
constexpr const char* kAnswerHeard = "/answer?a=hello&b=t%C3%BCb";

class WebPageKeysOnX : public WebPageShownOnX {
protected:
    // Out of the page with the browser and back, through the background
    // pictures' wipes, watching the screen where the browser stands.
    void WatchTransitions(BOOL bWriter);
    // Tab and Shift+Tab through a served form, typing.
    void TabThroughTheForm(BOOL bWriter);

    // Clicks the form's first box and waits until the browser has the
    // keyboard.
    void ClickFirstBox()
    {
        ClickBrowser(0.5, 25.0 / 300.0);
        CExplorerCtrl* browser = FindBrowser(v);
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return CWnd::GetFocus() == browser; }, 10000))
            << "the click did not give the page the keyboard";
    }

    // Types into the form; the server hears the answers while the course
    // stays on its first page.
    void TypeAndExpectHeard(PageServer& server)
    {
        testsupport::XDesktop hand;
        TypeIntoTheForm(hand);
        const bool heard = PumpUntil([&] { return Heard(server, kAnswerHeard); }, kPageWait);
        EXPECT_TRUE(heard) << ::testing::PrintToString(server.asked());
        PumpFor(300);
        EXPECT_EQ(v->GetShownPageIndex(), 0) << "a key typed in the page turned the course's page";
    }
};

// A reader clicks a served form's box and types: the letters, Tab and
// Return go to the page, and the arrows, Page Up and Down, Home and End
// move in it without turning the course's page. The program's shortcuts
// still work meanwhile (Ctrl+O asks for a course), and a click on the
// course's page outside the browser gives the page keys back to the
// course. (The page's box showed its caret and took no letter; Page Down
// and the arrows turned the course's page.)
TEST_F(WebPageKeysOnX, KeysTypedInAServedPageGoToThePage)
{
    PageServer server({{"/form.html", {"text/html; charset=utf-8", FormPage()}}});
    ASSERT_GT(server.port(), 0);
    Start("http://127.0.0.1:" + std::to_string(server.port()) + "/form.html");
    ExpectShown(0, kWebColour, "the form");
    ClickFirstBox();
    TypeAndExpectHeard(server);

    // Ctrl+O is the program's, with the page holding the keyboard.
    ClickFirstBox();
    std::atomic<int> asked{0};
    {
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind != platform::ModalKind::FileDialog)
                return std::nullopt;
            ++asked;
            return IDCANCEL;
        });
        testsupport::XDesktop hand;
        hand.Chord(XK_Control_L, XK_o);
        EXPECT_TRUE(PumpUntil([&] { return asked.load() > 0; }, 10000)) << "Ctrl+O asked for no course";
    }

    // A click on the course's page beside the browser: Page Down is the
    // course's again.
    CRect rcView;
    v->GetWindowRect(&rcView);
    testsupport::XDesktop hand;
    hand.Click(rcView.left + 600, rcView.top + 500);
    ASSERT_TRUE(PumpUntil([&] { return CWnd::GetFocus() != FindBrowser(v); }, 10000));
    hand.Key(XK_Next);
    EXPECT_TRUE(PumpUntil([&] { return v->GetShownPageIndex() == 1; }, 20000))
        << "Page Down on the course's page did not turn it";
}

// The same in Writer mode: what the author types into a web page's form
// goes to the page and changes nothing of the course. (The letters went
// into the course's own text and marked the course changed.)
TEST_F(WebPageKeysOnX, KeysTypedInAServedPageLeaveTheCourseUnchangedInWriterMode)
{
    PageServer server({{"/form.html", {"text/html; charset=utf-8", FormPage()}}});
    ASSERT_GT(server.port(), 0);
    Start("http://127.0.0.1:" + std::to_string(server.port()) + "/form.html", true, "", TRUE);
    ExpectShown(0, kWebColour, "the form, in Writer mode");
    ASSERT_FALSE(running->doc()->IsModified());
    ClickFirstBox();
    TypeAndExpectHeard(server);
    // Delete, Backspace and the editing keys as well.
    ClickFirstBox();
    testsupport::XDesktop hand;
    for (uint32_t key : {XK_Delete, XK_BackSpace})
        hand.Key(key);
    for (uint32_t key : {XK_a, XK_c, XK_x, XK_v, XK_z})
        hand.Chord(XK_Control_L, key);
    PumpFor(500);
    EXPECT_FALSE(running->doc()->IsModified()) << "typing in the web page changed the course";
    EXPECT_EQ(v->GetShownPageIndex(), 0);
}

// How many of a rectangle's grid points show the colour.
int Matching(xcb_connection_t* conn, const CRect& rc, const unsigned char rgb[3])
{
    return LookAt(conn, rc, rgb).matching;
}

// A popup text opened over the browser is drawn over its page, and a click
// in the browser closes it, as a click elsewhere on the page does. (The
// browser's window cut the popup, and a click in it left the popup open.)
TEST_F(WebPageKeysOnX, APopupTextOverTheBrowserIsDrawnOverItsPage)
{
    PageServer server({{"/page.html", {"text/html; charset=utf-8", PageHtml(kWebColour, "")}},
                       {"/bild.bmp", {"image/bmp", std::string()}}});
    ASSERT_GT(server.port(), 0);
    Start("http://127.0.0.1:" + std::to_string(server.port()) + "/page.html");
    ExpectShown(0, kWebColour, "the page");
    const std::string rtf = "{\\rtf1\\ansi Hinweis}";
    CMemoryBuffer text;
    text.Set(rtf.data(), static_cast<DWORD>(rtf.size()));
    CActionPopupText popup;
    ASSERT_TRUE(popup.Open(v, text, nullptr));
    // Where the popup stands over the browser, on the screen.
    CRect rcPopup;
    popup.GetWindow()->GetWindowRect(&rcPopup);
    CRect rcBrowser;
    FindBrowser(v)->GetWindowRect(&rcBrowser);
    const CRect over = rcPopup & rcBrowser;
    ASSERT_FALSE(over.IsRectEmpty());
    EXPECT_TRUE(PumpUntil([&] { return Matching(conn, over, kWebColour) == 0; }, 10000))
        << "the browser's page showed through the popup:" << LookAt(conn, over, kWebColour).seen;
    PumpFor(1000);
    EXPECT_EQ(Matching(conn, over, kWebColour), 0) << LookAt(conn, over, kWebColour).seen;
    // A click in the browser beside the popup closes it; the page is seen
    // where it stood.
    ClickBrowser(0.05, 0.95);
    EXPECT_TRUE(PumpUntil([&] { return popup.GetWindow() == nullptr; }, 10000)) << "the popup stayed open";
    EXPECT_TRUE(PumpUntil([&] { return Matching(conn, over, kWebColour) == LookAt(conn, over, kWebColour).points; },
                          10000))
        << LookAt(conn, over, kWebColour).seen;
}

// The author's placement rectangle moved over the browser is drawn over
// its page, hatched on white. (It vanished over the browser's window.)
TEST_F(WebPageKeysOnX, ThePlacementTrackerIsDrawnOverTheBrowser)
{
    PageServer server({{"/page.html", {"text/html; charset=utf-8", PageHtml(kWebColour, "")}},
                       {"/bild.bmp", {"image/bmp", std::string()}}});
    ASSERT_GT(server.port(), 0);
    Start("http://127.0.0.1:" + std::to_string(server.port()) + "/page.html", true, "", TRUE);
    ExpectShown(0, kWebColour, "the page, in Writer mode");
    CRect rcBrowser;
    FindBrowser(v)->GetWindowRect(&rcBrowser);
    // The rectangle, 200 x 150, centred on the browser's middle.
    const CPoint centre = rcBrowser.CenterPoint();
    const CRect rcTracked(centre.x - 90, centre.y - 65, centre.x + 90, centre.y + 65);
    static constexpr unsigned char kWhite[3] = {0xFF, 0xFF, 0xFF};
    std::atomic<bool> seen{false};
    std::atomic<bool> done{false};
    std::string shown;
    std::thread user([&] {
        testsupport::XDesktop hand;
        xcb_connection_t* eyes = xcb_connect(nullptr, nullptr);
        ::usleep(300000);
        hand.MovePointer(centre.x, centre.y);
        const int ms = testsupport::RoomForABusyMachine(15000);
        for (int waited = 0; waited < ms && !seen; waited += 20) {
            const ScreenCheck page = LookAt(eyes, rcTracked, kWebColour);
            const ScreenCheck white = LookAt(eyes, rcTracked, kWhite);
            shown = page.seen;
            // Hatched on white: most points white, none the page's.
            seen = page.points > 0 && page.matching == 0 && white.matching * 2 > white.points;
            if (!seen) {
                hand.MovePointer(centre.x + (waited / 20) % 2, centre.y);
                ::usleep(20000);
            }
        }
        xcb_disconnect(eyes);
        hand.Key(XK_Escape);
        done = true;
    });
    CPlacementTracker tracker(200, 150);
    tracker.Track(v);
    PumpUntil([&] { return done.load(); }, 30000);
    user.join();
    EXPECT_TRUE(seen) << "the screen under the rectangle showed" << shown;
    EXPECT_FALSE(running->doc()->IsModified());
}

// A page of one colour and nothing else.
std::string SolidPage(const unsigned char rgb[3])
{
    return "<!DOCTYPE html><html><body style='margin:0;background:" + Hex(rgb) + "'></body></html>";
}

// A function button of the page: its action (a function code, -1 none;
// the rich text of a popup text action) and its place.
CDataChunk ButtonRecord(int code, const char* face, const CRect& rc, const std::string& rtf = "")
{
    CDataChunk r;
    r.SetName("FCNBT");
    r.SetTypeId(100);
    r.SetInt(14000, code);
    for (int id : {14001, 14002, 14003, 14004})
        r.SetInt(id, -1);
    r.SetInt(14009, 0);
    for (int id : {25, 14008, 14010, 14011, 14012})
        r.SetString(id, CString());
    for (int id : {14005, 14006, 14013, 14014, 14015, 14016, 14017, 14018})
        r.SetInt(id, 0);
    if (!rtf.empty())
        r.SetCharArray(1401, static_cast<int>(rtf.size()), rtf.data());
    r.SetInt(0, rc.left);
    r.SetInt(1, rc.top);
    r.SetInt(2, rc.Width());
    r.SetInt(3, rc.Height());
    r.SetInt(113, 1);
    r.SetString(26, CString());
    r.SetString(27, CString());
    r.SetString(116, CString(face));
    r.SetInt(115, 0);
    return r;
}

// A picture of the course's media on the page.
CDataChunk PictureRecord(const std::string& file, const CRect& rc)
{
    CDataChunk r;
    r.SetName("IMAGE");
    r.SetTypeId(10000);
    r.SetInt(200001, 0);
    r.SetInt(200002, 0);
    r.SetDouble(200003, 0.7);
    r.SetInt(200004, 0);
    const int animation[7] = {-1, -1, -1, 0, 0, 5, 50};
    for (int i = 0; i < 7; ++i)
        r.SetInt(205001 + i, animation[i]);
    const int ints[][2] = {{0, rc.left}, {1, rc.top}, {2, rc.Width()}, {3, rc.Height()}, {4, 5},
                           {10002, 0},   {10003, 0},  {10004, 1},      {10005, 1},       {10006, 1},
                           {10007, 0},   {10008, 1},  {10009, 0},      {10010, 0}};
    for (const auto& v : ints)
        r.SetInt(v[0], v[1]);
    r.SetString(25, file.c_str());
    return r;
}

// The first window of a kind among the view's windows, or nullptr.
template <class T>
T* FindElement(CWnd* parent)
{
    for (CWnd* child = parent->GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT))
        if (auto* found = dynamic_cast<T*>(child))
            return found;
    return nullptr;
}

// What the X server shows of a rectangle of the screen, pixel by pixel.
class ScreenPicture {
public:
    ScreenPicture(xcb_connection_t* conn, const CRect& rc) : m_rc(rc)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
        m_image.reset(xcb_get_image_reply(
            conn,
            xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(rc.left),
                          static_cast<int16_t>(rc.top), static_cast<uint16_t>(rc.Width()),
                          static_cast<uint16_t>(rc.Height()), ~0u),
            nullptr));
        if (m_image && m_image->depth >= 24 && rc.Height() > 0)
            m_stride = xcb_get_image_data_length(m_image.get()) / rc.Height();
    }
    bool Taken() const { return m_stride > 0; }
    // The pixel at a point of the screen (R, G, B); black outside.
    std::array<int, 3> At(int x, int y) const
    {
        if (!Taken() || !m_rc.PtInRect(CPoint(x, y)))
            return {0, 0, 0};
        const uint8_t* px = xcb_get_image_data(m_image.get()) + (y - m_rc.top) * m_stride + (x - m_rc.left) * 4;
        return {px[2], px[1], px[0]};
    }
    bool Is(int x, int y, const unsigned char rgb[3]) const
    {
        const std::array<int, 3> px = At(x, y);
        return std::abs(px[0] - rgb[0]) <= 6 && std::abs(px[1] - rgb[1]) <= 6 && std::abs(px[2] - rgb[2]) <= 6;
    }
    // Black or white: what the frame of a drag is drawn with.
    bool IsFrame(int x, int y) const
    {
        const std::array<int, 3> px = At(x, y);
        const bool black = px[0] <= 0x30 && px[1] <= 0x30 && px[2] <= 0x30;
        const bool white = px[0] >= 0xD0 && px[1] >= 0xD0 && px[2] >= 0xD0;
        return black || white;
    }

private:
    CRect m_rc;
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> m_image{nullptr, &std::free};
    int m_stride = 0;
};

// How far a drag's frame may stand from where it is looked for: the grid
// the dragged edges snap to.
constexpr int kSnap = 6;

// What the screen shows round a rectangle where an element is to land:
// whether a frame runs along all four of its edges (each within kSnap of
// where it is looked for, along the middle of each edge), drawn over the
// page whose colour is seen inside it; and whether anything of a frame
// (black or white) is seen there at all.
struct FrameCheck {
    bool framed = false;
    bool anyFramePixel = false;
    std::string seen;
};

FrameCheck LookForFrame(xcb_connection_t* conn, const CRect& rc, const unsigned char page[3])
{
    FrameCheck out;
    CRect around = rc;
    around.InflateRect(kSnap + 2, kSnap + 2);
    const ScreenPicture picture(conn, around);
    if (!picture.Taken())
        return out;
    for (int y = around.top; y < around.bottom && !out.anyFramePixel; ++y)
        for (int x = around.left; x < around.right; ++x)
            if (picture.IsFrame(x, y)) {
                out.anyFramePixel = true;
                break;
            }
    // Along each edge, the points of its middle half: a frame pixel within
    // kSnap across the edge.
    int framedPoints = 0, points = 0;
    const auto across = [&](int x, int y, bool horizontal) {
        ++points;
        for (int d = -kSnap; d <= kSnap; ++d)
            if (horizontal ? picture.IsFrame(x, y + d) : picture.IsFrame(x + d, y)) {
                ++framedPoints;
                return;
            }
    };
    for (int x = rc.left + rc.Width() / 4; x < rc.right - rc.Width() / 4; x += 2) {
        across(x, rc.top, true);
        across(x, rc.bottom - 1, true);
    }
    for (int y = rc.top + rc.Height() / 4; y < rc.bottom - rc.Height() / 4; y += 2) {
        across(rc.left, y, false);
        across(rc.right - 1, y, false);
    }
    const CPoint middle = rc.CenterPoint();
    const bool pageInside = picture.Is(middle.x, middle.y, page);
    out.framed = points > 0 && framedPoints * 10 >= points * 9 && pageInside;
    char text[96];
    std::snprintf(text, sizeof text, " %d of %d points along the edges framed; inside %s", framedPoints, points,
                  pageInside ? "the page" : "not the page");
    out.seen = text;
    return out;
}

// The author drags an element of the page from beside the browser to the
// browser's middle with the mouse: while the mouse moves, a frame shows
// where the element will land, drawn over the browser's page, which is seen
// inside it. Escape ends the drag with the element where it was and the
// frame gone; the drag let go puts the element where the frame stood. A
// button (which moves itself) and a picture (moved by the element tracker
// that the other elements share). (Nothing was drawn while an element was
// dragged, over the browser or anywhere else.)
TEST_F(WebPageKeysOnX, TheFrameOfADraggedElementIsDrawnOverTheBrowser)
{
    PageServer server({{"/page.html", {"text/html; charset=utf-8", SolidPage(kWebColour)}}});
    ASSERT_GT(server.port(), 0);
    const std::string picture = user.file("Bild.bmp");
    testsupport::WriteSolidBmp(picture, 120, 80, kTargetColour[0], kTargetColour[1], kTargetColour[2]);
    media = {picture};
    onFirstPage = {ButtonRecord(-1, "Knopf", CRect(CPoint(520, 80), CSize(90, 30))),
                   PictureRecord("Bild.bmp", CRect(CPoint(520, 220), CSize(120, 80)))};
    Start("http://127.0.0.1:" + std::to_string(server.port()) + "/page.html", true, "", TRUE);
    ExpectShown(0, kWebColour, "the page, in Writer mode");
    ASSERT_FALSE(running->doc()->IsModified());
    CRect rcBrowser;
    FindBrowser(v)->GetWindowRect(&rcBrowser);

    // Each lands in a part of the browser of its own: its middle at a
    // share of the browser's height. A picture is selected by a first
    // click; the next press drags it.
    const struct {
        const char* what;
        std::function<CWnd*()> find;
        double y;
        bool bSelectFirst;
    } elements[] = {
        {"a button", [&]() -> CWnd* { return FindElement<CFunctionButton>(v); }, 0.25, false},
        {"a picture", [&]() -> CWnd* { return FindElement<CImage>(v); }, 0.7, true},
    };
    for (const auto& element : elements) {
        SCOPED_TRACE(element.what);
        CWnd* pElement = element.find();
        ASSERT_NE(pElement, nullptr);
        if (element.bSelectFirst) {
            CRect rc;
            pElement->GetWindowRect(&rc);
            testsupport::XDesktop().Click(rc.CenterPoint().x, rc.CenterPoint().y);
            PumpFor(300);
        }
        const BOOL bWasModified = running->doc()->IsModified();
        for (const bool bLetGo : {false, true}) {
            SCOPED_TRACE(bLetGo ? "let go" : "Escape");
            CRect rcBefore;
            pElement->GetWindowRect(&rcBefore);
            // Pressed a little inside its top left corner (clear of the
            // handles), dragged until its middle is where it is to land.
            const CPoint from = rcBefore.TopLeft() + CSize(12, 12);
            const CPoint target(rcBrowser.CenterPoint().x,
                                rcBrowser.top + static_cast<int>(rcBrowser.Height() * element.y));
            const CSize by = target - rcBefore.CenterPoint();
            const CRect rcLanding = rcBefore + CPoint(by.cx, by.cy);
            ASSERT_TRUE((rcLanding & rcBrowser) == rcLanding);
            ASSERT_FALSE(LookForFrame(conn, rcLanding, kWebColour).anyFramePixel)
                << "the browser's page shows something where the element is to land";
            std::atomic<bool> framed{false};
            std::atomic<bool> done{false};
            std::string seen;
            std::thread hand([&] {
                testsupport::XDesktop mouse;
                xcb_connection_t* eyes = xcb_connect(nullptr, nullptr);
                mouse.PressAt(from.x, from.y);
                for (int step = 1; step <= 10; ++step) {
                    mouse.MovePointer(from.x + by.cx * step / 10, from.y + by.cy * step / 10);
                    ::usleep(20000);
                }
                const CPoint to = from + by;
                const int ms = testsupport::RoomForABusyMachine(15000);
                for (int waited = 0; waited < ms && !framed; waited += 20) {
                    const FrameCheck check = LookForFrame(eyes, rcLanding, kWebColour);
                    seen = check.seen;
                    framed = check.framed;
                    if (!framed) {
                        // The frame follows the mouse as it moves.
                        mouse.MovePointer(to.x + (waited / 20) % 2, to.y);
                        ::usleep(20000);
                    }
                }
                if (!bLetGo)
                    mouse.Key(XK_Escape);
                mouse.MovePointer(to.x, to.y);
                mouse.ReleaseButton();
                xcb_disconnect(eyes);
                done = true;
            });
            PumpUntil([&] { return done.load(); }, 60000);
            hand.join();
            EXPECT_TRUE(framed) << "no frame where the element was to land:" << seen;
            CRect rcAfter;
            pElement->GetWindowRect(&rcAfter);
            if (bLetGo) {
                EXPECT_TRUE(PumpUntil(
                    [&] {
                        pElement->GetWindowRect(&rcAfter);
                        return std::abs(rcAfter.left - rcLanding.left) <= kSnap &&
                               std::abs(rcAfter.top - rcLanding.top) <= kSnap;
                    },
                    10000))
                    << "the element is at " << rcAfter.left << "," << rcAfter.top << ", not near " << rcLanding.left
                    << "," << rcLanding.top;
                EXPECT_EQ(rcAfter.Size(), rcBefore.Size());
                EXPECT_TRUE(running->doc()->IsModified());
            } else {
                EXPECT_EQ(rcAfter, rcBefore) << "Escape moved the element";
                EXPECT_EQ(running->doc()->IsModified(), bWasModified);
                FrameCheck left;
                EXPECT_TRUE(PumpUntil(
                    [&] {
                        left = LookForFrame(conn, rcLanding, kWebColour);
                        return !left.anyFramePixel;
                    },
                    10000))
                    << "the frame stayed after Escape:" << left.seen;
                PumpFor(300);
                EXPECT_FALSE(LookForFrame(conn, rcLanding, kWebColour).anyFramePixel) << "the frame came back";
            }
        }
    }
}

// The reader's Tip: a button beside the browser whose popup text opens
// where the browser stands. Clicked through the X server, the Tip is drawn
// over the browser's page; a click in the browser closes it as a click
// elsewhere on the page does, and the page is seen again where it stood;
// the button clicked twice opens and closes it. (The browser's window cut
// the Tip, and a click in it left the Tip open.)
TEST_F(WebPageKeysOnX, ATipOpenedOverTheBrowserIsDrawnOverItsPage)
{
    PageServer server({{"/page.html", {"text/html; charset=utf-8", SolidPage(kWebColour)}}});
    ASSERT_GT(server.port(), 0);
    onFirstPage = {ButtonRecord(2, "&Tip", CRect(CPoint(520, 400), CSize(90, 30)),
                                "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Sans;}}\\f0\\fs20 {\\b Tip:} Hinweis\\par}")};
    Start("http://127.0.0.1:" + std::to_string(server.port()) + "/page.html");
    ExpectShown(0, kWebColour, "the page");
    CWnd* tip = FindElement<CFunctionButton>(v);
    ASSERT_NE(tip, nullptr);
    CRect rcTip;
    tip->GetWindowRect(&rcTip);
    CRect rcBrowser;
    FindBrowser(v)->GetWindowRect(&rcBrowser);
    // Where the Tip opens on the view, over the browser, on the screen.
    CRect rcOpens(CPoint(POPUP_TEXT_LEFT, POPUP_TEXT_TOP), CSize(POPUP_TEXT_WIDTH, POPUP_TEXT_HEIGHT));
    v->ClientToScreen(&rcOpens);
    const CRect over = rcOpens & rcBrowser;
    ASSERT_FALSE(over.IsRectEmpty());
    ASSERT_EQ(Matching(conn, over, kWebColour), LookAt(conn, over, kWebColour).points);
    const auto pageSeen = [&] { return Matching(conn, over, kWebColour) == LookAt(conn, over, kWebColour).points; };
    const auto tipSeen = [&] { return Matching(conn, over, kWebColour) == 0; };
    testsupport::XDesktop hand;

    hand.Click(rcTip.CenterPoint().x, rcTip.CenterPoint().y);
    EXPECT_TRUE(PumpUntil(tipSeen, 10000)) << "the page showed through the Tip:" << LookAt(conn, over, kWebColour).seen;
    PumpFor(1000);
    EXPECT_TRUE(tipSeen()) << LookAt(conn, over, kWebColour).seen;
    // A click in the browser beside the Tip closes it.
    ClickBrowser(0.05, 0.95);
    EXPECT_TRUE(PumpUntil(pageSeen, 10000)) << "the Tip stayed:" << LookAt(conn, over, kWebColour).seen;

    // The button clicked again opens it, and once more closes it.
    hand.Click(rcTip.CenterPoint().x, rcTip.CenterPoint().y);
    EXPECT_TRUE(PumpUntil(tipSeen, 10000)) << LookAt(conn, over, kWebColour).seen;
    PumpFor(500);
    hand.Click(rcTip.CenterPoint().x, rcTip.CenterPoint().y);
    EXPECT_TRUE(PumpUntil(pageSeen, 10000)) << "the Tip stayed:" << LookAt(conn, over, kWebColour).seen;
    EXPECT_EQ(v->GetShownPageIndex(), 0);
}

// The pages come in through a wipe of their background pictures: out of
// the page with the browser and back into it, in both modes. Every frame
// the screen shows meanwhile where the browser stands is watched: none of
// them is the grey of the browser's holder (leaving the page showed it
// for the length of the wipe; coming back, the old page's live window
// stood over the wipe).
void WebPageKeysOnX::WatchTransitions(BOOL bWriter)
{
    {
        PageServer server({{"/page.html", {"text/html; charset=utf-8", PageHtml(kWebColour, "")}},
                           {"/bild.bmp", {"image/bmp", std::string()}}});
        ASSERT_GT(server.port(), 0);
        Start("http://127.0.0.1:" + std::to_string(server.port()) + "/page.html", true, BackgroundPicture(user),
              bWriter, true);
        ExpectShown(0, kWebColour, "the first page");
        CRect rcBrowser;
        FindBrowser(v)->GetWindowRect(&rcBrowser);
        static constexpr unsigned char kGrey[3] = {0x80, 0x80, 0x80};
        for (const UINT vk : {VK_NEXT, VK_PRIOR}) {
            SCOPED_TRACE(vk == VK_NEXT ? "leaving the page" : "coming back to it");
            std::atomic<bool> watching{true};
            int frames = 0;
            int greyFrames = 0;
            int whiteFrames = 0;
            std::string greySeen;
            std::string whiteSeen;
            std::thread eyes([&] {
                xcb_connection_t* own = xcb_connect(nullptr, nullptr);
                static constexpr unsigned char kWhite[3] = {0xFF, 0xFF, 0xFF};
                while (watching) {
                    const ScreenCheck grey = LookAt(own, rcBrowser, kGrey);
                    const ScreenCheck white = LookAt(own, rcBrowser, kWhite);
                    ++frames;
                    if (grey.matching * 4 >= grey.points && grey.points > 0) {
                        ++greyFrames;
                        greySeen = grey.seen;
                    }
                    if (white.matching * 4 >= white.points && white.points > 0) {
                        ++whiteFrames;
                        whiteSeen = white.seen;
                    }
                    ::usleep(5000);
                }
                xcb_disconnect(own);
            });
            // Writer mode turns pages by command, as the toolbar does.
            const int nTarget = vk == VK_NEXT ? 1 : 0;
            if (bWriter)
                v->SendMessage(WM_COMMAND, vk == VK_NEXT ? ID_NEXT_PAGE_CMD : ID_PREV_PAGE_CMD, 0);
            else
                Press(vk);
            const bool turned = PumpUntil([&] { return v->GetShownPageIndex() == nTarget; }, 20000);
            if (nTarget == 0)
                ExpectShown(0, kWebColour, "the page with the browser again");
            else
                PumpFor(500);
            watching = false;
            eyes.join();
            EXPECT_TRUE(turned);
            EXPECT_GT(frames, 3);
            EXPECT_EQ(greyFrames, 0) << "of " << frames << " frames; last grey one:" << greySeen;
            EXPECT_EQ(whiteFrames, 0) << "of " << frames << " frames; last white one:" << whiteSeen;
        }
    }
}

TEST_F(WebPageKeysOnX, TransitionsOverTheBrowserAreNeverGrey)
{
    WatchTransitions(FALSE);
}

TEST_F(WebPageKeysOnX, TransitionsOverTheBrowserAreNeverGreyInWriterMode)
{
    WatchTransitions(TRUE);
}

// A page of this computer whose links lead to a picture and to an SVG of
// its own folder: each is shown (the SVG's script, which would colour it
// otherwise, does not run). (The element was left white: the link was let
// through and the file then refused as the page.)
TEST_F(WebPageShownOnX, LinksToPicturesOfTheFolderOfAPageOfThisComputerShowThem)
{
    const std::string pages = folder + "/Kürs";
    std::filesystem::create_directories(pages);
    std::ofstream(pages + "/index.html") << LinkPage(kLocalColour, "gro%C3%9F.bmp", "bild.svg", "");
    testsupport::WriteSolidBmp(pages + "/groß.bmp", 400, 300, kTargetColour[0], kTargetColour[1], kTargetColour[2]);
    std::ofstream(pages + "/bild.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='300'><rect id='r' width='400' height='300' "
           "fill='" + Hex(kTargetColour) + "'/><script>document.getElementById('r').setAttribute('fill', '" +
               Hex(kClickedColour) + "');</script></svg>";
    script.messageAnswers = {IDYES, IDYES, IDYES};
    Start("file://" + pages + "/index.html");
    ExpectShown(0, kLocalColour, "the first page of the run");
    ClickAndExpect(0.25, 0, kTargetColour, "the folder's picture");
    ExpectStays(kTargetColour, "the folder's picture");
    Turn(VK_NEXT, 2);
    ExpectShown(2, kLocalColour, "a later page");
    ClickAndExpect(0.75, 2, kTargetColour, "the folder's SVG");
    ExpectStays(kTargetColour, "the folder's SVG");
    // Asked once in the run.
    EXPECT_EQ(script.messages.size(), 1u) << ::testing::PrintToString(script.messages);
}

// The keyboard stays in a served form until the person moves it: Shift+Tab
// before its first box goes to its last field (the button), Tab after its
// last to its first, as in a browser whose own bar is not in the turn, and
// what is typed meanwhile goes to the form. In Writer mode the course's own
// text beside the browser, the course and the caption stay as they were;
// in either mode the course stays on its page. (Shift+Tab handed the
// keyboard to the course's text, where "qq" was typed, the caption showed
// the course changed, and in Reader mode Page Down then turned the page.)
void WebPageKeysOnX::TabThroughTheForm(BOOL bWriter)
{
    PageServer server({{"/form.html", {"text/html; charset=utf-8", FormPage()}}});
    ASSERT_GT(server.port(), 0);
    onFirstPage = {samplecourse::TextLine("Kurs-Text", 460, 60, 300)};
    Start("http://127.0.0.1:" + std::to_string(server.port()) + "/form.html", true, "", bWriter);
    ExpectShown(0, kWebColour, "the form");
    ASSERT_FALSE(running->doc()->IsModified());
    CString before;
    running->frame()->GetWindowText(before);
    ClickFirstBox();
    testsupport::XDesktop hand;
    hand.Type("x");
    // Before the first box: the form's button; letters do nothing there.
    hand.Chord(XK_Shift_L, XK_Tab);
    hand.Type("qq");
    hand.Key(XK_Next);
    // Back to the second box.
    hand.Chord(XK_Shift_L, XK_Tab);
    hand.Type("yo");
    // The button, and past it the first box again, its text chosen.
    hand.Key(XK_Tab);
    hand.Key(XK_Tab);
    hand.Type("hi");
    hand.Key(XK_Return);
    const bool heard = PumpUntil([&] { return Heard(server, "/answer?a=hi&b=yo"); }, kPageWait);
    EXPECT_TRUE(heard) << ::testing::PrintToString(server.asked());
    PumpFor(500);
    EXPECT_EQ(v->GetShownPageIndex(), 0) << "a key typed in the page turned the course's page";
    EXPECT_FALSE(running->doc()->IsModified()) << "typing in the web page changed the course";
    CString after;
    running->frame()->GetWindowText(after);
    EXPECT_EQ(after.Find('*'), -1) << after.GetString();
    EXPECT_EQ(after, before);
    EXPECT_EQ(CWnd::GetFocus(), FindBrowser(v)) << "the keyboard left the page";
}

TEST_F(WebPageKeysOnX, TabAndShiftTabStayInTheFormInWriterMode)
{
    TabThroughTheForm(TRUE);
}

TEST_F(WebPageKeysOnX, TabAndShiftTabStayInTheFormInReaderMode)
{
    TabThroughTheForm(FALSE);
}

// A page with nothing to take the keys (no field, no link) gives them back
// to the course at Tab: Page Down then turns the course's page.
TEST_F(WebPageKeysOnX, TabInAPageWithNothingToTakeGivesTheKeysBack)
{
    PageServer server({{"/page.html", {"text/html; charset=utf-8", SolidPage(kWebColour)}}});
    ASSERT_GT(server.port(), 0);
    Start("http://127.0.0.1:" + std::to_string(server.port()) + "/page.html");
    ExpectShown(0, kWebColour, "the page");
    ClickBrowser(0.5, 0.5);
    ASSERT_TRUE(PumpUntil([&] { return CWnd::GetFocus() == FindBrowser(v); }, 10000));
    testsupport::XDesktop hand;
    hand.Key(XK_Tab);
    EXPECT_TRUE(PumpUntil([&] { return CWnd::GetFocus() != FindBrowser(v); }, 10000))
        << "Tab in a page with nothing to take the keys kept them";
    hand.Key(XK_Next);
    EXPECT_TRUE(PumpUntil([&] { return v->GetShownPageIndex() == 1; }, 20000));
}

// A page with a list to choose from at its top.
std::string SelectPage()
{
    std::string options;
    for (const char* name : {"eins", "zwei", "drei", "vier", "fünf", "sechs"})
        options += std::string("<option>") + name + "</option>";
    return "<!DOCTYPE html><html><head><meta charset='utf-8'></head><body style='margin:0;background:" +
           Hex(kWebColour) + "'><select style='margin:4px;font-size:18px;width:150px'>" + options +
           "</select></body></html>";
}

// A list opened in a page by the mouse is closed by Escape, which the page
// takes while the list is open; the next Escape is the program's and gives
// the keyboard back to the course. Judged by the screen beneath the list's
// box. (The program took Escape, and the list stayed open.)
TEST_F(WebPageKeysOnX, EscapeClosesTheListOfASelect)
{
    PageServer server({{"/select.html", {"text/html; charset=utf-8", SelectPage()}}});
    ASSERT_GT(server.port(), 0);
    Start("http://127.0.0.1:" + std::to_string(server.port()) + "/select.html");
    ExpectShown(0, kWebColour, "the page with its list");
    CExplorerCtrl* browser = FindBrowser(v);
    ASSERT_NE(browser, nullptr);
    CRect rc;
    browser->GetWindowRect(&rc);
    // Where the open list stands: below the box, which is 150 pixels wide.
    const CRect rcList(rc.left + 10, rc.top + 45, rc.left + 140, rc.top + 120);
    ASSERT_EQ(Matching(conn, rcList, kWebColour), LookAt(conn, rcList, kWebColour).points);
    testsupport::XDesktop hand;
    hand.Click(rc.left + 60, rc.top + 18);
    ASSERT_TRUE(PumpUntil([&] { return Matching(conn, rcList, kWebColour) == 0; }, 10000))
        << "the list did not open:" << LookAt(conn, rcList, kWebColour).seen;
    hand.Key(XK_Escape);
    EXPECT_TRUE(
        PumpUntil([&] { return Matching(conn, rcList, kWebColour) == LookAt(conn, rcList, kWebColour).points; }, 10000))
        << "the list stayed open:" << LookAt(conn, rcList, kWebColour).seen;
    EXPECT_EQ(CWnd::GetFocus(), browser) << "the Escape that closed the list took the keyboard from the page";
    // Nothing is open now: Escape gives the keyboard back to the course.
    hand.Key(XK_Escape);
    EXPECT_TRUE(PumpUntil([&] { return CWnd::GetFocus() != FindBrowser(v); }, 10000));
    hand.Key(XK_Next);
    EXPECT_TRUE(PumpUntil([&] { return v->GetShownPageIndex() == 1; }, 20000))
        << "Page Down after the page gave the keyboard back did not turn the course's page";
}

// A page with a browser comes in through a wipe with its element drawn:
// the first time, where no picture of its page is yet, the course's page
// shows where it stands; the engine is asked for the page before the wipe
// has ended; and coming back, the picture of the page from this run stands
// there. No frame shows a white box where the browser stands (its page and
// the course's page are not white), nor the grey of its frame. (The element
// stood white over the old
// page for the length of the wipe and more, and the page was asked for as
// the wipe ended.)
TEST_F(WebPageKeysOnX, APageWithABrowserComesInWithoutAWhiteBox)
{
    const std::string first = SolidPage(kWebColour);
    const std::string third = SolidPage(kTargetColour);
    PageServer server({{"/first.html", {"text/html; charset=utf-8", first}},
                       {"/third.html", {"text/html; charset=utf-8", third}}});
    ASSERT_GT(server.port(), 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    thirdUrl = base + "/third.html";
    Start(base + "/first.html", true, BackgroundPicture(user), FALSE, true);
    ExpectShown(0, kWebColour, "the first page");
    CRect rcBrowser;
    FindBrowser(v)->GetWindowRect(&rcBrowser);
    Press(VK_NEXT);
    ASSERT_TRUE(PumpUntil([&] { return v->GetShownPageIndex() == 1; }, 20000));
    PumpFor(500);
    static constexpr unsigned char kWhite[3] = {0xFF, 0xFF, 0xFF};
    struct Way {
        UINT vk;
        int nPage;
        const unsigned char* colour;
        const char* what;
        bool firstTime;
    };
    for (const Way& way : {Way{VK_NEXT, 2, kTargetColour, "into a page never shown", true},
                           Way{VK_PRIOR, 1, nullptr, "out of it", false},
                           Way{VK_NEXT, 2, kTargetColour, "into it again", false}}) {
        SCOPED_TRACE(way.what);
        std::atomic<bool> watching{true};
        std::atomic<int> frames{0};
        std::atomic<int> whiteFrames{0};
        std::atomic<int> greyFrames{0};
        std::string whiteSeen;
        std::string greySeen;
        std::thread eyes([&] {
            xcb_connection_t* own = xcb_connect(nullptr, nullptr);
            static constexpr unsigned char kGrey[3] = {0x80, 0x80, 0x80};
            while (watching) {
                const ScreenCheck white = LookAt(own, rcBrowser, kWhite);
                const ScreenCheck grey = LookAt(own, rcBrowser, kGrey);
                ++frames;
                if (white.points > 0 && white.matching * 4 >= white.points) {
                    ++whiteFrames;
                    whiteSeen = white.seen;
                }
                if (grey.points > 0 && grey.matching * 4 >= grey.points) {
                    ++greyFrames;
                    greySeen = grey.seen;
                }
                ::usleep(5000);
            }
            xcb_disconnect(own);
        });
        const size_t nAskedBefore = server.asked().size();
        // The wipe runs while the key is handled.
        platform::SimulateKey(v->m_hWnd, way.vk, true);
        platform::SimulateKey(v->m_hWnd, way.vk, false);
        const bool askedDuringTheWipe = server.asked().size() > nAskedBefore;
        AfxPumpPendingMessages();
        const bool turned = PumpUntil([&] { return v->GetShownPageIndex() == way.nPage; }, 20000);
        if (way.colour != nullptr)
            ExpectShown(way.nPage, way.colour, way.what);
        else
            PumpFor(800);
        watching = false;
        eyes.join();
        EXPECT_TRUE(turned);
        EXPECT_GT(frames.load(), 3);
        EXPECT_EQ(whiteFrames.load(), 0) << "of " << frames.load() << " frames; last white one:" << whiteSeen;
        EXPECT_EQ(greyFrames.load(), 0) << "of " << frames.load() << " frames; last grey one:" << greySeen;
        if (way.firstTime)
            EXPECT_TRUE(askedDuringTheWipe) << ::testing::PrintToString(server.asked());
    }
}

// A page of this computer is asked about once in a run of its course: not
// again after two switches of mode, nor when the reader comes back to it.
TEST_F(WebPageShownOnX, APageOfThisComputerIsAskedAboutOnceOverModesAndVisits)
{
    const std::string pages = folder + "/Kürs";
    std::filesystem::create_directories(pages);
    std::ofstream(pages + "/index.html") << SolidPage(kLocalColour);
    script.messageAnswers = {IDYES, IDYES, IDYES, IDYES};
    Start("file://" + pages + "/index.html");
    ASSERT_TRUE(PumpUntil([&] { return AskedToShow() == 1; }, 20000)) << ::testing::PrintToString(script.messages);
    ExpectShown(0, kLocalColour, "Reader mode");
    for (const char* what : {"Writer mode", "Reader mode again"}) {
        running->frame()->SendMessage(WM_COMMAND, ID_READER_MODE, 0);
        AfxPumpPendingMessages();
        ExpectShown(0, kLocalColour, what);
    }
    Turn(VK_NEXT, 2);
    ExpectShown(2, kLocalColour, "another page showing it");
    Turn(VK_PRIOR, 0);
    ExpectShown(0, kLocalColour, "the first page again");
    EXPECT_EQ(AskedToShow(), 1) << ::testing::PrintToString(script.messages);
}

// The reader's No holds as well: the element shows, in the page's place, a
// plain note that the page was not shown and that a click asks again; a
// click there asks, and after Yes the page is shown. (Each showing asked
// again, and after No the element was a white box without a word.)
TEST_F(WebPageShownOnX, ANoToAPageOfThisComputerHoldsUntilAClickAsksAgain)
{
    const std::string pages = folder + "/Kürs";
    std::filesystem::create_directories(pages);
    std::ofstream(pages + "/index.html") << SolidPage(kLocalColour);
    script.messageAnswers = {IDNO, IDYES};
    Start("file://" + pages + "/index.html");
    ASSERT_TRUE(PumpUntil([&] { return AskedToShow() == 1; }, 20000)) << ::testing::PrintToString(script.messages);
    CExplorerCtrl* browser = FindBrowser(v);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return browser->IsRefused() && !browser->IsWindowVisible(); }, 5000));
    // The note stands on the holder's grey where the page would be.
    static constexpr unsigned char kGrey[3] = {0x80, 0x80, 0x80};
    CRect rc;
    browser->GetWindowRect(&rc);
    EXPECT_TRUE(PumpUntil([&] { return Matching(conn, rc, kGrey) * 2 > LookAt(conn, rc, kGrey).points; }, 10000))
        << LookAt(conn, rc, kGrey).seen;
    Turn(VK_NEXT, 2);
    Turn(VK_PRIOR, 0);
    PumpFor(500);
    EXPECT_EQ(AskedToShow(), 1) << ::testing::PrintToString(script.messages);
    browser = FindBrowser(v);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->IsRefused());
    // A click on the note asks again.
    testsupport::XDesktop hand;
    hand.Click(rc.CenterPoint().x, rc.CenterPoint().y);
    EXPECT_TRUE(PumpUntil([&] { return AskedToShow() == 2; }, 10000)) << ::testing::PrintToString(script.messages);
    ExpectShown(0, kLocalColour, "after the Yes");
}

// Runs the cases of the fixture, each in a program of its own on an X
// server of the test's own under openbox.
void RunOnADesktop(std::initializer_list<const char*> names, const std::string& fixture = "WebPageShownOnX.")
{
    if (!testsupport::OnPath("Xvfb") || !testsupport::OnPath("openbox"))
        GTEST_SKIP() << "Xvfb or openbox is not installed";
    testsupport::TestDesktop desktop(true);
    ASSERT_TRUE(desktop.Ready());
    // The keyboard has a key for ü, as a German one has: the keys typed in
    // a page include it. (A key given a symbol only while it is typed, as
    // xdotool does, races the program reading the keyboard's layout anew.)
    ASSERT_TRUE(testsupport::XDesktop().HoldKeysym(XK_udiaeresis, XK_Udiaeresis));
    // A program of its own for each: the first browser of a process loads
    // the engine.
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const pid_t child =
            testsupport::StartProgram({"/proc/self/exe", "--gtest_filter=" + fixture + name});
        ASSERT_GT(child, 0);
        EXPECT_EQ(testsupport::WaitForProgram(child, 2 * testsupport::kTestRunLimitMs), 0);
    }
}

TEST(WebPageShown, OnEveryPageUnderAWindowManager)
{
    RunOnADesktop({"AWebPage", "APageOfThisComputer"});
}

TEST(WebPageShown, LinksFollowedUnderAWindowManager)
{
    RunOnADesktop({"ALinkOfAWebPageWithJumps", "ALinkOfAWebPageWithoutJumps", "ALinkOfAPageOfThisComputer"});
}

TEST(WebPageShown, DrawnUnderDialogsAndRefusedLinksUnderAWindowManager)
{
    RunOnADesktop({"DialogsClosedOverAPageWithABackgroundPicture",
                   "CoursePropertiesCancelledOverAPageWithABackgroundPicture",
                   "AFileLinkOfAWebPageRefusedOverABackgroundPicture"});
}

TEST(WebPageShown, KeysAndWhatStandsOverItUnderAWindowManager)
{
    RunOnADesktop({"KeysTypedInAServedPageGoToThePage", "KeysTypedInAServedPageLeaveTheCourseUnchangedInWriterMode",
                   "APopupTextOverTheBrowserIsDrawnOverItsPage", "ATipOpenedOverTheBrowserIsDrawnOverItsPage",
                   "ThePlacementTrackerIsDrawnOverTheBrowser", "TheFrameOfADraggedElementIsDrawnOverTheBrowser",
                   "TransitionsOverTheBrowserAreNeverGrey", "TransitionsOverTheBrowserAreNeverGreyInWriterMode"},
                  "WebPageKeysOnX.");
}

TEST(WebPageShown, TabEscapeAndTransitionsUnderAWindowManager)
{
    RunOnADesktop({"TabAndShiftTabStayInTheFormInWriterMode", "TabAndShiftTabStayInTheFormInReaderMode",
                   "TabInAPageWithNothingToTakeGivesTheKeysBack", "EscapeClosesTheListOfASelect",
                   "APageWithABrowserComesInWithoutAWhiteBox"},
                  "WebPageKeysOnX.");
}

TEST(WebPageShown, APageOfThisComputerAskedOnceUnderAWindowManager)
{
    RunOnADesktop({"APageOfThisComputerIsAskedAboutOnceOverModesAndVisits",
                   "ANoToAPageOfThisComputerHoldsUntilAClickAsksAgain"});
}

TEST(WebPageShown, LinksOutOfAFolderRefusedUnderAWindowManager)
{
    RunOnADesktop({"LinksOutOfTheFolderOfAPageOfThisComputerKeepThePage",
                   "LinksToPicturesOfTheFolderOfAPageOfThisComputerShowThem"});
}

} // namespace
