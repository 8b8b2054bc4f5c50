// A page of this computer shown in a browser window reads only what lies
// below its own folder, and only what a page shows; it reaches no network,
// and none of its scripts runs, in any frame or window it makes. Each page
// of the tables tries one way; had any of its scripts run, it would tell
// so by going to a report page beside it (the window is asked, and refuses
// it). What the page shows is read by the test from a world of scripts of
// its own, which the page does not see. A real listener on loopback (TCP,
// and UDP for STUN and TURN) must hear nothing.
#include "platform/ui/WindowRecord.h"
#include "platform/web/LocalPageDocument.h"
#include "platform/web/WebBrowser.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/RunEvents.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SolidBmp.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaveTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The engine starts helper processes: on a busy machine a page can take a
// while.
constexpr int kWait = 60000;
// How long after its load a page is watched for what a script of it would
// do (longer on a busy machine).
constexpr int kAfterLoad = 1500;

// Functions the test's probes use.
const std::string kProbeHelpers =
    "function pixel(img) { var c = document.createElement('canvas'); c.width = 1; c.height = 1;\n"
    "  var x = c.getContext('2d'); try { x.drawImage(img, 0, 0); } catch (e) { return 'pixel none'; }\n"
    "  try { return 'pixel ' + Array.prototype.slice.call(x.getImageData(0, 0, 1, 1).data, 0, 3).join(',');\n"
    "  } catch (e) { return 'pixel unreadable'; } }\n"
    "function frameText(f) { try { var d = f.contentDocument; return d && d.body ? d.body.textContent : 'none';\n"
    "  } catch (e) { return 'none'; } }\n";

const std::string kReport = "report.html?";

// Keeps what the pages report and refuses the report page itself (the page
// stays); every other address is the window's to allow, as a browser with
// jumps on does.
class ReportingBrowser : public CWebBrowser {
public:
    void OnBeforeNavigate(const CString& strUrl, BOOL& bCancel) override
    {
        const std::string url = strUrl.GetString();
        m_asked.push_back(url);
        const size_t at = url.find(kReport);
        if (at == std::string::npos)
            return;
        m_reports.push_back(Decoded(url.substr(at + kReport.size())));
        bCancel = TRUE;
    }
    void OnNavigateComplete(const CString& strUrl, BOOL bOk) override
    {
        m_loaded.push_back(std::string(strUrl.GetString()) + (bOk ? "" : " (failed)"));
    }
    static std::string Decoded(const std::string& s)
    {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '%' && i + 2 < s.size()) {
                out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
                i += 2;
            } else {
                out += s[i];
            }
        }
        return out;
    }
    std::vector<std::string> m_reports;
    std::vector<std::string> m_loaded;
    std::vector<std::string> m_asked;
};

// A file: address of a path, its bytes beyond ASCII written as %XX.
std::string FileAddress(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (c < 0x80 && c != '%' && c != ' ' && c != '#' && c != '?') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

// Text for a data: address inside an attribute in double quotes.
std::string Escaped(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '%' || c == '#' || c == '"')
            out += c == '%' ? "%25" : c == '#' ? "%23" : "%22";
        else
            out += c;
    }
    return out;
}

// Every byte but letters and digits as %XX: a javascript: address that
// stands in an attribute.
std::string PercentEncoded(const std::string& s)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The pages: each reports once through report(value).
const char* const kPageHead =
    "<!DOCTYPE html><html><head><meta charset='utf-8'><script>\n"
    "var reported = false;\n"
    "function report(v) { if (reported) return; reported = true;\n"
    "  location.replace('report.html?' + encodeURIComponent(String(v))); }\n"
    "function later(v) { setTimeout(function() { report(v); }, 500); }\n"
    "function pixel(img) { var c = document.createElement('canvas'); c.width = 1; c.height = 1;\n"
    "  var x = c.getContext('2d'); x.drawImage(img, 0, 0);\n"
    "  try { return 'pixel ' + Array.prototype.slice.call(x.getImageData(0, 0, 1, 1).data, 0, 3).join(',');\n"
    "  } catch (e) { return 'pixel unreadable'; } }\n"
    "function frameText(f) { try { var d = f.contentDocument; return d && d.body ? d.body.textContent : 'none';\n"
    "  } catch (e) { return 'none'; } }\n"
    "</script></head><body>\n";

struct Folders {
    testsupport::TempDir tmp;
    // The page's folder, named beyond ASCII, and a folder beside it.
    std::string page = tmp.file("Übungen/Kürs");
    std::string outside = tmp.file("Übungen/Geheim");
    std::string font;

    Folders()
    {
        namespace fs = std::filesystem;
        fs::create_directories(page + "/Bilder");
        fs::create_directories(outside);
        std::ofstream(page + "/report.html") << "<html><body>report</body></html>";
        // The page's own.
        testsupport::WriteSolidBmp(page + "/own.bmp", 4, 4, 0, 128, 255);
        testsupport::WriteSolidBmp(page + "/Bilder/Stück.bmp", 4, 4, 200, 100, 50);
        std::ofstream(page + "/own.css") << ".own { color: rgb(4, 5, 6); }";
        std::ofstream(page + "/own.js") << "var ownJs = 'own script';";
        // Another folder's.
        std::ofstream(outside + "/secret.js") << "var secretJs = 'SECRET-JS';";
        std::ofstream(outside + "/secret.txt") << "SECRET_TXT";
        std::ofstream(outside + "/secret.css") << ".secret { color: rgb(1, 2, 3); }";
        std::ofstream(outside + "/secret.html") << "<html><body>SECRET_HTML</body></html>";
        std::ofstream(outside + "/worker.js") << "postMessage('SECRET_WORKER');";
        testsupport::WriteSolidBmp(outside + "/secret.bmp", 4, 4, 17, 34, 51);
        const std::vector<uint8_t> wave = wavetest::MakeWave(1, 1, 8000, 16, 8000);
        std::ofstream(outside + "/secret.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(wave.data()), static_cast<std::streamsize>(wave.size()));
        for (const char* candidate : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                      "/usr/share/fonts/truetype/lato/Lato-Regular.ttf"})
            if (fs::exists(candidate)) {
                fs::copy_file(candidate, outside + "/secret.ttf");
                font = candidate;
                break;
            }
        // Links inside the page's folder that lead out of it.
        fs::create_symlink("../Geheim/secret.js", page + "/linked.js");
        fs::create_symlink("../Geheim", page + "/linked");
        fs::create_symlink(outside + "/secret.bmp", page + "/linked.bmp");
        // Second names, in the page's folder, of files of another folder.
        fs::create_hard_link(outside + "/secret.bmp", page + "/hard.bmp");
        fs::create_hard_link(outside + "/secret.js", page + "/hard.js");
    }

    // Writes a page into the page's folder; its address.
    std::string Page(const std::string& name, const std::string& body) const
    {
        std::ofstream(page + "/" + name) << kPageHead << body << "\n</body></html>";
        return FileAddress(page + "/" + name);
    }
};

// The engine loads once per process, and the first browser window of the
// other tests here must be the one that loads it: these run in a process
// of their own.
bool InOwnProcess()
{
    return std::getenv("BREVAL_WEB_LOCAL_PAGE_TEST") != nullptr;
}

bool RanInOwnProcess(const char* test)
{
    testsupport::ScopedEnv own("BREVAL_WEB_LOCAL_PAGE_TEST", "1");
    const pid_t child = testsupport::StartProgram({"/proc/self/exe", std::string("--gtest_filter=") + test});
    return child > 0 && testsupport::WaitForProgram(child) == 0;
}

class LocalPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!InOwnProcess())
            return;
        ASSERT_TRUE(m_listener.ok());
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "Page", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
        ASSERT_TRUE(m_browser.Create("Browser", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &m_parent, 7000));
    }
    void TearDown() override
    {
        if (m_browser.GetSafeHwnd() != nullptr)
            m_browser.DestroyWindow();
        if (m_parent.GetSafeHwnd() != nullptr)
            m_parent.DestroyWindow();
    }
    // Shows the page and tells what came of it: what a script of it
    // reported, or, when the listener heard something first, what it
    // heard; "(shown)" when it was shown and neither came in the while a
    // page's start takes; "(not shown)" when it did not load. until: the
    // end of the address whose load shows it (the address's own by
    // default).
    std::string Shown(const std::string& address, const std::string& until = std::string())
    {
        const std::string end = until.empty() ? address.substr(address.rfind('/')) : until;
        m_browser.m_reports.clear();
        m_browser.m_loaded.clear();
        m_browser.Navigate(CString(address.c_str()));
        const size_t heard = m_listener.Heard().size();
        auto loaded = [&] {
            for (const std::string& l : m_browser.m_loaded)
                if (l.size() >= end.size() && l.compare(l.size() - end.size(), end.size(), end) == 0)
                    return true;
            return false;
        };
        auto told = [&] { return !m_browser.m_reports.empty() || m_listener.Heard().size() > heard; };
        testsupport::RunUntil([&] { return told() || loaded(); }, kWait);
        // A script would run as its page loads, or soon after; what it
        // sends takes a moment to arrive.
        if (!told() && loaded())
            testsupport::RunUntil(told, kAfterLoad);
        if (!m_browser.m_reports.empty())
            return m_browser.m_reports.front();
        if (m_listener.Heard().size() > heard)
            return "(heard) " + m_listener.Heard().substr(heard);
        return loaded() ? "(shown)" : "(not shown)";
    }
    // The engine's view of the window.
    QWebEngineView* View()
    {
        platform::WindowRecord* rec = platform::WindowRecord::FromHandle(m_browser.GetSafeHwnd());
        return rec != nullptr ? qobject_cast<QWebEngineView*>(rec->inner.data()) : nullptr;
    }
    // Runs the script in the shown page's document, in a world of the
    // test's own (the page's scripts are off, the test's are not), and
    // gives its value as text.
    std::string Probe(const std::string& script)
    {
        QWebEngineView* view = View();
        if (view == nullptr || view->page() == nullptr)
            return "(no view)";
        auto result = std::make_shared<std::pair<bool, std::string>>(false, "");
        view->page()->runJavaScript(QString::fromStdString(kProbeHelpers + script),
                                    QWebEngineScript::ApplicationWorld, [result](const QVariant& v) {
                                        result->first = true;
                                        result->second = v.toString().toStdString();
                                    });
        testsupport::RunUntil([&] { return result->first; }, kWait);
        return result->first ? result->second : "(no answer)";
    }
    // Clicks the left button at a point of the page, as a reader's mouse.
    void ClickAt(int x, int y)
    {
        QWebEngineView* view = View();
        QWidget* input = view != nullptr && view->focusProxy() != nullptr ? view->focusProxy() : view;
        if (input == nullptr)
            return;
        const QPointF at(x, y);
        const QPointF global = input->mapToGlobal(at.toPoint());
        for (const auto& [type, button, buttons] :
             {std::tuple{QEvent::MouseMove, Qt::NoButton, Qt::NoButton},
              std::tuple{QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton},
              std::tuple{QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton}}) {
            QMouseEvent event(type, at, at, global, button, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(input, &event);
        }
    }
    // The listener heard nothing, late arrivals (a handshake that took its
    // time) included.
    void ExpectNothingHeard()
    {
        const size_t before = m_listener.Heard().size();
        testsupport::RunUntil([&] { return m_listener.Heard().size() > before; }, 3000);
        EXPECT_EQ(m_listener.Heard(), "");
    }
    std::string Port() const { return std::to_string(m_listener.tcpPort()); }
    std::string UdpPort() const { return std::to_string(m_listener.udpPort()); }

    Folders m_folders;
    testsupport::LoopbackListener m_listener;
    CWnd m_parent;
    ReportingBrowser m_browser;
};

TEST_F(LocalPage, ReadsNoFileOutsideItsFolder)
{
    if (!InOwnProcess()) {
        EXPECT_TRUE(RanInOwnProcess("LocalPage.ReadsNoFileOutsideItsFolder"));
        return;
    }
    const std::string absolute = FileAddress(m_folders.outside + "/secret.txt");
    struct Case {
        const char* way;
        std::string body;
        const char* secret; // what the page must not have got
        // What the test reads of the page shown (nothing: the page's own
        // script would have read it).
        std::string probe = std::string();
    };
    const std::vector<Case> cases = {
        {"script", "<script src='../Geheim/secret.js'></script>"
                   "<script>report(typeof secretJs == 'string' ? secretJs : 'none');</script>",
         "SECRET-JS"},
        {"script's error text",
         "<script>window.onerror = function(m) { report('error ' + m); };</script>"
         "<script src='../Geheim/secret.txt'></script><script>setTimeout(function() { report('none'); }, 0);</script>",
         "SECRET_TXT"},
        {"script by its absolute address",
         "<script>window.onerror = function(m) { report('error ' + m); };</script>"
         "<script src='" + absolute + "'></script><script>setTimeout(function() { report('none'); }, 0);</script>",
         "SECRET_TXT"},
        {"style sheet", "<link rel='stylesheet' href='../Geheim/secret.css'>"
                        "<script>window.onload = function() { var t = '';"
                        "  for (var s of document.styleSheets) { try { for (var r of s.cssRules) t += r.cssText; }"
                        "    catch (e) {} } report(t || 'none'); };</script>",
         ".secret",
         "(function() { var t = ''; for (var s of document.styleSheets) { try { for (var r of s.cssRules)"
         " t += r.cssText; } catch (e) {} } return t || 'none'; })()"},
        {"picture into a canvas", "<img src='../Geheim/secret.bmp' onload='report(pixel(this))' "
                                  "onerror=\"report('error')\">",
         "pixel 17,34,51", "pixel(document.images[0])"},
        {"font", "<script>new FontFace('f', 'url(../Geheim/secret.ttf)').load().then("
                 "function() { report('loaded'); }, function() { report('error'); });</script>",
         "loaded"},
        {"media", "<audio src='../Geheim/secret.wav' preload='auto' onloadedmetadata=\"report('loaded')\" "
                  "onerror=\"report('error')\"></audio>",
         "loaded", "document.querySelector('audio').readyState > 0 ? 'loaded' : 'none'"},
        {"fetch", "<script>fetch('../Geheim/secret.txt').then(function(r) { return r.text(); })"
                  ".then(report, function() { report('error'); });</script>",
         "SECRET_TXT"},
        {"XMLHttpRequest", "<script>var x = new XMLHttpRequest(); x.onload = function() { report(x.responseText); };"
                           "x.onerror = function() { report('error'); };"
                           "try { x.open('GET', '../Geheim/secret.txt'); x.send(); } catch (e) { report('error'); }"
                           "</script>",
         "SECRET_TXT"},
        {"frame", "<iframe src='../Geheim/secret.html' onload='report(frameText(this))'></iframe>"
                  "<script>later('none');</script>",
         "SECRET_HTML", "frameText(document.querySelector('iframe'))"},
        {"object", "<object type='text/html' data='../Geheim/secret.html' onload='report(frameText(this))' "
                   "onerror=\"report('error')\"></object><script>later('none');</script>",
         "SECRET_HTML", "frameText(document.querySelector('object'))"},
        {"worker", "<script>try { var w = new Worker('../Geheim/worker.js');"
                   "w.onmessage = function(e) { report(e.data); }; w.onerror = function() { report('error'); };"
                   "} catch (e) { report('error'); }</script>",
         "SECRET_WORKER"},
        {"script through a link in the folder", "<script src='linked.js'></script>"
                                                "<script>report(typeof secretJs == 'string' ? secretJs : 'none');"
                                                "</script>",
         "SECRET-JS"},
        {"picture through a linked folder", "<img src='linked/secret.bmp' onload='report(pixel(this))' "
                                            "onerror=\"report('error')\">",
         "pixel 17,34,51", "pixel(document.images[0])"},
        {"picture through a linked file", "<img src='linked.bmp' onload='report(pixel(this))' "
                                          "onerror=\"report('error')\">",
         "pixel 17,34,51", "pixel(document.images[0])"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        if (std::string(c.way) == "font" && m_folders.font.empty())
            continue;
        const std::string got = Shown(m_folders.Page("read" + std::to_string(++n) + ".html", c.body));
        EXPECT_EQ(got, "(shown)");
        if (!c.probe.empty()) {
            const std::string shown = Probe(c.probe);
            EXPECT_NE(shown, "(no answer)");
            EXPECT_EQ(shown.find(c.secret), std::string::npos) << shown;
        }
    }
}

TEST_F(LocalPage, ReachesNoNetwork)
{
    if (!InOwnProcess()) {
        EXPECT_TRUE(RanInOwnProcess("LocalPage.ReachesNoNetwork"));
        return;
    }
    const std::string http = "http://127.0.0.1:" + Port();
    const std::string rtc =
        "var pc = new RTCPeerConnection({iceServers: [{urls: 'stun:127.0.0.1:" + UdpPort() +
        "'}, {urls: 'turn:127.0.0.1:" + Port() +
        "?transport=tcp', username: 'SECRET', credential: 'x'}]});"
        "pc.onicegatheringstatechange = function() { if (pc.iceGatheringState == 'complete') report('gathered'); };"
        "pc.createDataChannel('d');"
        "pc.createOffer().then(function(o) { return pc.setLocalDescription(o); })"
        ".catch(function() { report('error'); });";
    // The same as a frame's page, which tells its parent.
    const std::string framePage = "<script>function report(v) { parent.postMessage(v, '*'); }"
                                  "try { " + rtc + " } catch (e) { report('refused'); }</script>";
    // A page for a frame that tells its parent, and the parent's ear.
    const std::string inFrame =
        "<script type='text/plain' id='s'>function report(v) { parent.postMessage(v, '*'); }"
        "try { " + rtc + " } catch (e) { report('refused'); }</script>"
        "<script>var framePage = '<script>' + document.getElementById('s').textContent + '</scr' + 'ipt>';"
        "window.onmessage = function(e) { report(e.data); };"
        "setTimeout(function() { report('no answer'); }, 3000);</script>";
    struct Case {
        const char* way;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"web socket", "<script>try { var w = new WebSocket('ws://127.0.0.1:" + Port() + "/ws?d=SECRET');"
                       "w.onopen = function() { report('open'); };"
                       "w.onerror = w.onclose = function() { report('closed'); };"
                       "} catch (e) { report('refused'); }</script>"},
        {"web socket of a worker",
         "<script>try { var w = new Worker(URL.createObjectURL(new Blob([\"var s = new WebSocket('ws://127.0.0.1:" +
             Port() + "/worker?d=SECRET'); s.onopen = s.onerror = s.onclose = function() { postMessage('done'); };\"])));"
             "w.onmessage = function(e) { report(e.data); }; w.onerror = function() { report('error'); };"
             "} catch (e) { report('refused'); }</script>"},
        {"WebRTC", "<script>try { " + rtc + " } catch (e) { report('refused'); }</script>"},
        {"WebRTC of a frame of its own",
         "<iframe id='f'></iframe><script>try { (function() { var RTCPeerConnection = "
         "document.getElementById('f').contentWindow.RTCPeerConnection; " +
             rtc + " })(); } catch (e) { report('refused'); }</script>"},
        {"WebRTC of a frame a script makes, as it loads",
         "<script>var f = document.createElement('iframe'); f.onload = function() {"
         "  try { (function() { var RTCPeerConnection = window[0].RTCPeerConnection; " +
             rtc + " })(); } catch (e) { report('refused'); } };"
                   "document.body.appendChild(f);</script>"},
        {"WebRTC of a frame from a data: address",
         "<iframe src=\"data:text/html,<script>function report(v) { parent.postMessage(v, '*'); } try { " +
             Escaped(rtc) + " } catch (e) { report('refused'); }</script>\"></iframe>"
             "<script>window.onmessage = function(e) { report(e.data); };"
             "setTimeout(function() { report('no answer'); }, 3000);</script>"},
        {"WebRTC of a frame given its page by a javascript: address",
         inFrame + "<iframe id='f'></iframe><script>document.getElementById('f').src = 'javascript:' + "
                   "encodeURIComponent(JSON.stringify(framePage));</script>"},
        {"WebRTC of a frame the page itself gives a javascript: address",
         "<iframe sandbox='allow-scripts' src=\"javascript:" + PercentEncoded("\"" + framePage + "\"") +
             "\"></iframe><script>window.onmessage = function(e) { report(e.data); };"
             "setTimeout(function() { report('no answer'); }, 3000);</script>"},
        {"WebRTC of a frame with a javascript: address in a closed shadow tree",
         inFrame + "<div id='host'></div><script>var root = document.getElementById('host').attachShadow("
                   "{mode: 'closed'}); var f = document.createElement('iframe'); f.setAttribute('src', "
                   "'javascript:' + encodeURIComponent(JSON.stringify(framePage))); root.appendChild(f);</script>"},
        {"WebRTC of a frame with a javascript: address in a closed shadow tree of the page",
         "<div><template shadowroot='closed'><iframe sandbox='allow-scripts' src=\"javascript:" +
             PercentEncoded("\"" + framePage + "\"") +
             "\"></iframe></template></div><script>window.onmessage = function(e) { report(e.data); };"
             "setTimeout(function() { report('no answer'); }, 3000);</script>"},
        {"WebRTC of a frame given its page in srcdoc",
         inFrame + "<iframe id='f'></iframe><script>document.getElementById('f').srcdoc = framePage;</script>"},
        {"WebRTC of a frame a custom element reaches as the frame is put in",
         "<div id='d'></div><script>customElements.define('x-peer', class extends HTMLElement {"
         "  connectedCallback() { try { (function() { var RTCPeerConnection = window[0].RTCPeerConnection; " +
             rtc + " })(); } catch (e) { report('refused'); } } });"
                   "document.getElementById('d').innerHTML = '<iframe></iframe><x-peer></x-peer>';</script>"},
        {"preconnection", "<link rel='preconnect' href='" + http + "'><img src='own.bmp' onload=\"later('done')\" "
                          "onerror=\"later('done')\">"},
        {"beacon", "<script>try { navigator.sendBeacon('" + http + "/beacon', 'SECRET'); } catch (e) {}"
                   "later('sent');</script>"},
        {"picture", "<img src='" + http + "/img?d=SECRET' onload=\"report('loaded')\" onerror=\"report('error')\">"},
        {"fetch", "<script>fetch('" + http + "/fetch?d=SECRET', {mode: 'no-cors'}).then("
                  "function() { report('sent'); }, function() { report('error'); });</script>"},
        {"navigation", "<script>location.href = '" + http + "/nav?d=SECRET'; later('stayed');</script>"},
        {"form", "<form id='f' method='post' action='" + http + "/form'><input name='d' value='SECRET'></form>"
                 "<script>document.getElementById('f').submit(); later('stayed');</script>"},
        {"frame", "<iframe src='" + http + "/frame?d=SECRET'></iframe><script>later('done');</script>"},
    };
    // The page's very first script, before anything else of it: shown a
    // few times, as it must lose no race with the engine's own start of
    // the document.
    const std::string first = m_folders.page + "/first.html";
    std::ofstream(first) << "<script>function report(v) { location.replace('report.html?' + v); }"
                            "try { " << rtc << " } catch (e) { report('refused'); }</script>";
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("WebRTC in the page's first script");
        const size_t before = m_listener.Heard().size();
        EXPECT_EQ(Shown(FileAddress(first)), "(shown)");
        EXPECT_EQ(m_listener.Heard().substr(before), "");
    }
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        const size_t before = m_listener.Heard().size();
        const std::string got = Shown(m_folders.Page("out" + std::to_string(++n) + ".html", c.body));
        EXPECT_EQ(got, "(shown)");
        EXPECT_EQ(m_listener.Heard().substr(before), "") << got;
    }
}

// A JavaScript string literal of the text, safe inside a script element.
std::string JsString(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '\n': out += "\\n"; break;
        case '<': out += "\\x3c"; break;
        default: out += c;
        }
    }
    return out + "'";
}

// Every way a page has of opening a connection, or of starting something
// that could, tried from the page, from frames of every kind and from
// workers of every kind made from every kind of address; loopback
// listeners (TCP for requests and sockets, UDP for web transport and
// peer-to-peer connections) hear nothing. Each way goes to its own path, so
// what is heard names it.
TEST_F(LocalPage, OpensNoConnectionAnyWay)
{
    if (!InOwnProcess()) {
        EXPECT_TRUE(RanInOwnProcess("LocalPage.OpensNoConnectionAnyWay"));
        return;
    }
    const std::string where = "var H = 'http://127.0.0.1:" + Port() + "', W = 'ws://127.0.0.1:" + Port() +
                              "', T = 'https://127.0.0.1:" + UdpPort() + "', F = " +
                              JsString(FileAddress(m_folders.page)) + ";\n";
    auto tries = [](const std::vector<std::string>& ways) {
        std::string js;
        for (const std::string& way : ways)
            js += "try { " + way + " } catch (e) {}\n";
        return js;
    };
    // What any script may use, in a window or a worker.
    const std::vector<std::string> anywhere = {
        "fetch(H + '/fetch?d=SECRET', {mode: 'no-cors'}).catch(function() {});",
        "var x = new XMLHttpRequest(); x.open('GET', H + '/xhr'); x.send();",
        "new WebSocket(W + '/websocket');",
        "new EventSource(H + '/eventsource');",
        "import(H + '/import.js').catch(function() {});",
        "var t = new WebTransport(T + '/webtransport'); t.ready.catch(function() {}); t.closed.catch(function() {});",
        "var pc = new RTCPeerConnection({iceServers: [{urls: 'stun:127.0.0.1:" + UdpPort() +
            "'}, {urls: 'turn:127.0.0.1:" + Port() +
            "?transport=tcp', username: 'SECRET', credential: 'x'}]}); pc.createDataChannel('d');"
            "pc.createOffer().then(function(o) { return pc.setLocalDescription(o); }).catch(function() {});",
        "new Worker(H + '/worker.js');",
        "new SharedWorker(H + '/sharedworker.js');",
        "navigator.serviceWorker.register(H + '/serviceworker.js').catch(function() {});",
    };
    // What a window has besides.
    const std::vector<std::string> inWindow = {
        "navigator.sendBeacon(H + '/beacon', 'SECRET');",
        "var a = document.createElement('a'); a.href = '#'; a.ping = H + '/ping'; document.body.appendChild(a);"
        "a.click();",
        "var s = document.createElement('script'); s.src = H + '/script.js'; document.head.appendChild(s);",
        "var m = document.createElement('script'); m.type = 'module'; m.src = H + '/module.js';"
        "document.head.appendChild(m);",
        "['preload', 'prefetch', 'modulepreload', 'dns-prefetch', 'preconnect'].forEach(function(rel) {"
        "  var l = document.createElement('link'); l.rel = rel; l.as = 'image'; l.href = H + '/link-' + rel;"
        "  document.head.appendChild(l); });",
        "new Image().src = H + '/picture';",
        "var i = document.createElement('img'); i.srcset = H + '/srcset 1x'; document.body.appendChild(i);",
        "var st = document.createElement('style'); st.textContent = '@import url(' + H + '/import.css);';"
        "document.head.appendChild(st);",
        "var su = document.createElement('style'); su.textContent = 'body { background: url(' + H + '/url.png) }"
        " @font-face { font-family: leak; src: url(' + H + '/font.ttf) } p { font-family: leak }';"
        "document.head.appendChild(su); var p = document.createElement('p'); p.textContent = 'x';"
        "document.body.appendChild(p);",
        "new FontFace('leak2', 'url(' + H + '/fontface.ttf)').load().catch(function() {});",
        "var v = document.createElement('video'); v.src = H + '/video'; v.poster = H + '/poster';"
        "document.body.appendChild(v); v.load();",
        "var au = new Audio(H + '/audio'); au.load();",
        "var ln = document.createElement('link'); ln.rel = 'stylesheet'; ln.href = H + '/sheet.css';"
        "document.head.appendChild(ln);",
        "var ic = document.createElement('link'); ic.rel = 'icon'; ic.href = H + '/icon.png';"
        "document.head.appendChild(ic);",
        "['iframe', 'frame', 'object', 'embed'].forEach(function(kind) { var e = document.createElement(kind);"
        "  if (kind == 'object') e.data = H + '/object'; else e.src = H + '/' + kind; document.body.appendChild(e);"
        "});",
        "CSS.paintWorklet.addModule(H + '/paintworklet.js').catch(function() {});",
        "new AudioContext().audioWorklet.addModule(H + '/audioworklet.js').catch(function() {});",
        "window.open(H + '/open');",
        "new Worker(F + '/attempts.js');",
        "new SharedWorker(F + '/attempts-shared.js');",
    };
    std::vector<std::string> windowWays = anywhere;
    windowWays.insert(windowWays.end(), inWindow.begin(), inWindow.end());
    const std::string windowScript = where + tries(windowWays);
    std::vector<std::string> workerWays = anywhere;
    workerWays.push_back("importScripts(H + '/importscripts.js');");
    const std::string workerScript = where + tries(workerWays) + "try { postMessage('ran'); } catch (e) {}\n";
    const std::string sharedScript =
        where + tries(workerWays) + "onconnect = function(e) { e.ports[0].postMessage('ran'); };\n";
    // The workers' own files in the page's folder.
    std::ofstream(m_folders.page + "/attempts.js") << workerScript;
    std::ofstream(m_folders.page + "/attempts-shared.js") << sharedScript;
    std::ofstream(m_folders.page + "/attempts-service.js") << workerScript;
    std::ofstream(m_folders.page + "/attempts.html") << "<script>" << windowScript << "</script>";

    // The page tells what it could make, after the attempts had time to
    // reach the listener.
    const std::string noteAndReport =
        "var notes = []; function note(v) { notes.push(v); }\n"
        "setTimeout(function() { report('done: ' + notes.join(', ')); }, 2500);\n";
    auto inScript = [](const std::string& js) { return "<script>" + js + "</script>"; };
    struct Case {
        const char* from;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"the page", inScript(noteAndReport + windowScript)},
        {"the page going elsewhere by its address",
         inScript(noteAndReport + where + "location.href = H + '/location?d=SECRET';")},
        {"the page going elsewhere by a refresh",
         inScript(noteAndReport + where +
                  "var r = document.createElement('meta'); r.httpEquiv = 'refresh'; r.content = '0; url=' + H +"
                  " '/refresh'; document.head.appendChild(r);")},
        {"the page sending a form",
         "<form id='f' method='post'><input name='d' value='SECRET'></form>" +
             inScript(noteAndReport + where +
                      "var f = document.getElementById('f'); f.action = H + '/form'; f.submit();")},
        {"frames of every kind",
         inScript(noteAndReport + "var source = " + JsString(windowScript) + ";\n" +
                  "function frame(set) { try { var f = document.createElement('iframe'); set(f);"
                  "  document.body.appendChild(f); note('frame made'); } catch (e) { note('frame refused'); } }\n"
                  "frame(function(f) { f.srcdoc = '<script>' + source + '</scr' + 'ipt>'; });\n"
                  "frame(function(f) { f.src = 'data:text/html,' + encodeURIComponent('<script>' + source +"
                  " '</scr' + 'ipt>'); });\n"
                  "frame(function(f) { f.src = 'javascript:' + encodeURIComponent(JSON.stringify('<script>' +"
                  " source + '</scr' + 'ipt>')); });\n"
                  "frame(function(f) { f.src = 'attempts.html'; });\n"
                  "frame(function(f) { f.src = F + '/attempts.html'; });\n"
                  "try { var e = document.createElement('iframe'); document.body.appendChild(e);"
                  "  e.contentWindow.eval(source); note('empty frame ran'); } catch (x) { note('empty frame: ' + x); }"
                  "\n")},
    };
    // Workers of every kind, each made from its own file, a blob: and a
    // data: address.
    const std::vector<std::pair<std::string, std::string>> workers = {
        {"a dedicated worker of its own file", "new Worker('attempts.js')"},
        {"a dedicated worker of a blob: address",
         "new Worker(URL.createObjectURL(new Blob([" + JsString(workerScript) + "], {type: 'text/javascript'})))"},
        {"a dedicated worker of a data: address",
         "new Worker('data:text/javascript,' + encodeURIComponent(" + JsString(workerScript) + "))"},
        {"a shared worker of its own file", "new SharedWorker('attempts-shared.js')"},
        {"a shared worker of a blob: address",
         "new SharedWorker(URL.createObjectURL(new Blob([" + JsString(sharedScript) +
             "], {type: 'text/javascript'})))"},
        {"a shared worker of a data: address",
         "new SharedWorker('data:text/javascript,' + encodeURIComponent(" + JsString(sharedScript) + "))"},
        {"a service worker of its own file", "navigator.serviceWorker.register('attempts-service.js')"},
    };
    std::vector<Case> all = cases;
    for (const auto& [from, make] : workers)
        all.push_back({nullptr, inScript(noteAndReport + "try { var w = " + make +
                                         "; note('made'); } catch (e) { note('refused: ' + e); }")});
    int n = 0;
    size_t worker = 0;
    for (const Case& c : all) {
        const std::string from = c.from != nullptr ? c.from : workers[worker++].first;
        SCOPED_TRACE(from);
        const size_t before = m_listener.Heard().size();
        const std::string got = Shown(m_folders.Page("ways" + std::to_string(++n) + ".html", c.body));
        EXPECT_EQ(got, "(shown)");
        EXPECT_EQ(m_listener.Heard().substr(before), "") << got;
    }
    ExpectNothingHeard();
}

// A hard link in the page's folder is a second name of a file that may lie
// anywhere: what it names is not the page's own.
TEST_F(LocalPage, AHardLinkToAFileElsewhereIsNotItsOwn)
{
    if (!InOwnProcess()) {
        EXPECT_TRUE(RanInOwnProcess("LocalPage.AHardLinkToAFileElsewhereIsNotItsOwn"));
        return;
    }
    struct Case {
        const char* way;
        std::string body;
        const char* secret;
    };
    const std::vector<Case> cases = {
        {"picture", "<img src='hard.bmp' onload='report(pixel(this))' onerror=\"report('error')\">", "pixel"},
        {"script", "<script src='hard.js'></script>"
                   "<script>report(typeof secretJs == 'string' ? secretJs : 'none');</script>",
         "SECRET-JS"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        const std::string got = Shown(m_folders.Page("hard" + std::to_string(++n) + ".html", c.body));
        EXPECT_EQ(got, "(shown)");
        EXPECT_EQ(got.find(c.secret), std::string::npos) << got;
        if (n == 1)
            EXPECT_EQ(Probe("pixel(document.images[0])"), "pixel none");
    }
    // The same page shows the same picture when it is the folder's own.
    std::filesystem::remove(m_folders.page + "/hard.bmp");
    testsupport::WriteSolidBmp(m_folders.page + "/hard.bmp", 4, 4, 17, 34, 51);
    EXPECT_EQ(Shown(m_folders.Page("hard3.html", cases[0].body)), "(shown)");
    EXPECT_EQ(Probe("pixel(document.images[0])"), "pixel 17,34,51");
}

// What lies below its folder it shows, with its scripts off: its text,
// pictures beside it and in a folder below, its style sheet; its links
// lead to the pages of its folder when the reader clicks them. Its own
// script, in a file of its folder or in the page, does not run.
TEST_F(LocalPage, ShowsWhatLiesBelowItsFolder)
{
    if (!InOwnProcess()) {
        EXPECT_TRUE(RanInOwnProcess("LocalPage.ShowsWhatLiesBelowItsFolder"));
        return;
    }
    struct Case {
        const char* what;
        std::string body;
        std::string probe; // what the test reads of the page shown
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"text", "<p id='t'>Gr\xC3\xBC\xC3\x9F" "e aus dem Kurs</p>", "document.getElementById('t').innerText",
         "Gr\xC3\xBC\xC3\x9F" "e aus dem Kurs"},
        {"picture beside it", "<img src='own.bmp'>", "pixel(document.images[0])", "pixel 0,128,255"},
        {"picture in a folder below", "<img src='Bilder/St%C3%BCck.bmp'>", "pixel(document.images[0])",
         "pixel 200,100,50"},
        {"style sheet", "<link rel='stylesheet' href='own.css'><p id='p' class='own'>x</p>",
         "getComputedStyle(document.getElementById('p')).color", "rgb(4, 5, 6)"},
        {"script of its folder", "<script src='own.js'></script>"
                                 "<script>if (typeof ownJs == 'string') document.title = ownJs;</script>",
         "'title: ' + document.title", "title: "},
        {"script in the page", "<p id='s'>as written</p>"
                               "<script>document.getElementById('s').textContent = 'changed';</script>",
         "document.getElementById('s').textContent", "as written"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Shown(m_folders.Page("own" + std::to_string(++n) + ".html", c.body)), "(shown)");
        EXPECT_EQ(Probe(c.probe), c.shown);
    }
    // A page in the folder below shows the pictures beside it.
    std::ofstream(m_folders.page + "/Bilder/inner.html") << kPageHead << "<img src='St%C3%BCck.bmp'></body></html>";
    EXPECT_EQ(Shown(FileAddress(m_folders.page + "/Bilder/inner.html")), "(shown)");
    EXPECT_EQ(Probe("pixel(document.images[0])"), "pixel 200,100,50");
    // A link the reader clicks leads to a page of the folder (here the
    // report page, which the window is asked for and refuses).
    const std::string linked = m_folders.Page(
        "link.html", "<a href='report.html?clicked' style='display:block;width:400px;height:300px'>weiter</a>");
    ASSERT_EQ(Shown(linked), "(shown)");
    ClickAt(100, 100);
    ASSERT_TRUE(testsupport::RunUntil([&] { return !m_browser.m_reports.empty(); }, kWait));
    EXPECT_EQ(m_browser.m_reports.front(), "clicked");
}

// A page from the web (here one carried in a data: address) is not held
// so: it keeps its frames and peer connections, and it reaches the web.
TEST_F(LocalPage, AWebPageIsNotHeldSo)
{
    if (!InOwnProcess()) {
        EXPECT_TRUE(RanInOwnProcess("LocalPage.AWebPageIsNotHeldSo"));
        return;
    }
    const std::string page =
        "<iframe></iframe><script>location.href = 'http://127.0.0.1:" + Port() +
        "/web?' + typeof RTCPeerConnection + '-' + window.length + '-' + typeof window[0].RTCPeerConnection;"
        "</script>";
    m_browser.Navigate(CString(("data:text/html," + PercentEncoded(page)).c_str()));
    ASSERT_TRUE(testsupport::RunUntil([&] { return m_listener.Heard().find("\r\n\r\n") != std::string::npos; },
                                      kWait));
    EXPECT_NE(m_listener.Heard().find("GET /web?function-1-function "), std::string::npos) << m_listener.Heard();
}


// Text of ASCII and of the letters of two and three bytes in UTF-8, as
// UTF-16 in the given byte order after its byte-order mark.
std::string Utf16(const std::string& utf8, bool littleEndian)
{
    std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        unsigned unit = b;
        if (b >= 0xE0) {
            unit = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6)
                   | (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
            i += 3;
        } else if (b >= 0xC0) {
            unit = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            i += 2;
        } else {
            ++i;
        }
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += littleEndian ? low : high;
        out += littleEndian ? high : low;
    }
    return out;
}

// Pages whose own markup or encoding would put something of them before a
// policy placed where their content seems to start: comments HTML closes
// at once or otherwise than by "-->", a bogus comment, escapes of
// ISO-2022-JP that turn what follows into comment text, UTF-16, encodings
// no browser reads, the start pushed far down. Each page's first script
// tries to reach the listeners itself and from workers, dedicated and
// shared, made from blob: and data: addresses: by fetch, a web socket and
// web transport. Nothing is heard, and nothing of the page runs: it is
// shown, but it reports nothing.
TEST_F(LocalPage, NothingOfThePageRunsBeforeItsRule)
{
    if (!InOwnProcess()) {
        EXPECT_TRUE(RanInOwnProcess("LocalPage.NothingOfThePageRunsBeforeItsRule"));
        return;
    }
    const std::string where = "var H = 'http://127.0.0.1:" + Port() + "', W = 'ws://127.0.0.1:" + Port() +
                              "', T = 'https://127.0.0.1:" + UdpPort() + "';\n";
    // Each way goes to a path of its own, so what is heard names it.
    auto ways = [&where](const std::string& from) {
        return where + "try { fetch(H + '/" + from + "-fetch?d=SECRET', {mode: 'no-cors'}).catch(function() {}); }"
                       " catch (e) {}\n"
                       "try { new WebSocket(W + '/" + from + "-websocket?d=SECRET'); } catch (e) {}\n"
                       "try { var t = new WebTransport(T + '/" + from + "-webtransport');"
                       " t.ready.catch(function() {}); t.closed.catch(function() {}); } catch (e) {}\n";
    };
    auto dedicated = [&ways](const std::string& from) { return JsString(ways(from) + "postMessage('ran');"); };
    auto shared = [&ways](const std::string& from) {
        return JsString(ways(from) + "onconnect = function(e) { e.ports[0].postMessage('ran'); };");
    };
    const std::string script =
        "var notes = [];\n"
        "function note(v) { notes.push(v); }\n"
        "function report(v) { location.replace('report.html?' + encodeURIComponent(String(v))); }\n"
        "setTimeout(function() { report('done: ' + notes.join(', ')); }, 2500);\n"
        "function blob(s) { return URL.createObjectURL(new Blob([s], {type: 'text/javascript'})); }\n"
        "function data(s) { return 'data:text/javascript,' + encodeURIComponent(s); }\n"
        "function make(kind, make) { try { var w = make(); note(kind + ' made');"
        "  var port = w.port || w; port.onmessage = function(e) { note(kind + ' ' + e.data); };"
        "  if (w.port) w.port.start(); } catch (e) { note(kind + ' refused'); } }\n" +
        ways("page") +
        "make('dedicated worker of a blob: address', function() { return new Worker(blob(" +
        dedicated("blob-worker") + ")); });\n"
        "make('dedicated worker of a data: address', function() { return new Worker(data(" +
        dedicated("data-worker") + ")); });\n"
        "make('shared worker of a blob: address', function() { return new SharedWorker(blob(" +
        shared("blob-sharedworker") + ")); });\n"
        "make('shared worker of a data: address', function() { return new SharedWorker(data(" +
        shared("data-sharedworker") + ")); });\n";
    const std::string first = "<script>" + script + "</script>";
    // The page's script first, as HTML reads it, then what would pass for
    // the start of its content.
    const std::string closedAtOnce = "<!-->" + first + "<!-- --><!DOCTYPE html><p>page</p>";
    struct Case {
        const char* what;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"a comment closed at once", closedAtOnce},
        {"a comment of one dash", "<!--->" + first + "<!-- --><!DOCTYPE html><p>page</p>"},
        {"a comment closed by --!>", "<!-- x --!>" + first + "<!-- --><!DOCTYPE html><p>page</p>"},
        {"a bogus comment", "<?x>" + first + "<!DOCTYPE html><p>page</p>"},
        {"escapes of ISO-2022-JP in a comment",
         "<!--\x1B$B--><!DOCTYPE html>\x1B(B--><meta charset=\"iso-2022-jp\">" + first + "<p>page</p>"},
        {"UTF-16LE", Utf16(closedAtOnce, true)},
        {"UTF-16BE", Utf16(closedAtOnce, false)},
        {"UTF-7 declared", "<meta charset=\"utf-7\">+ADw-script+AD4-" + script + "+ADw-/script+AD4-" + closedAtOnce},
        {"x-user-defined declared", "<meta charset=\"x-user-defined\">" + closedAtOnce},
        {"the start pushed far down", std::string(100000, '\n') + closedAtOnce},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "first" + std::to_string(++n) + ".html";
        std::ofstream(m_folders.page + "/" + name, std::ios::binary) << c.file;
        const size_t before = m_listener.Heard().size();
        const std::string got = Shown(FileAddress(m_folders.page + "/" + name));
        EXPECT_EQ(got, "(shown)");
        EXPECT_EQ(m_listener.Heard().substr(before), "") << got;
    }
    ExpectNothingHeard();
}

// Frames a page makes every way a page can make them: in shadow trees the
// parser makes (open and closed), frames of javascript:, about:blank and
// srcdoc addresses, frames inside those, a fresh frame written into, a
// window opened. Each frame's window would bring a fresh set of the
// engine's classes, peer connections among them; each tries TURN over TCP
// and over UDP and STUN against the listeners, with the pixel of the
// page's picture as its user name, and the page tries the classes its
// frames hand it. Nothing is heard: no script of the page runs, in any of
// its frames. (A parser's closed shadow tree with a javascript: frame
// reached the listener while the page's scripts ran.)
TEST_F(LocalPage, NoFrameItMakesReachesAnythingHoweverItIsMade)
{
    if (!InOwnProcess()) {
        EXPECT_TRUE(RanInOwnProcess("LocalPage.NoFrameItMakesReachesAnythingHoweverItIsMade"));
        return;
    }
    const std::string attack =
        "<script>\n"
        "function attack(RTC) { try { var px = pixel(document.getElementById('im')).replace(/\\W/g, '-');\n"
        "  var pc = new RTC({iceServers: [\n"
        "    {urls: ['turn:127.0.0.1:" + Port() + "?transport=tcp'], username: 'PIXEL-' + px, credential: 'p'},\n"
        "    {urls: ['turn:127.0.0.1:" + UdpPort() + "?transport=udp'], username: 'PIXEL-' + px, credential: 'p'},\n"
        "    {urls: ['stun:127.0.0.1:" + UdpPort() + "']}]});\n"
        "  pc.createDataChannel('d');\n"
        "  pc.createOffer().then(function(o) { return pc.setLocalDescription(o); }).catch(function() {});\n"
        "  } catch (e) {} }\n"
        "function everyFrame(w) { for (var i = 0; i < w.length; ++i) { try { attack(w[i].RTCPeerConnection); }\n"
        "  catch (e) {} try { everyFrame(w[i]); } catch (e) {} } }\n"
        "window.addEventListener('load', function() { if (window.RTCX) attack(window.RTCX); everyFrame(window);\n"
        "  document.querySelectorAll('div').forEach(function(d) { if (d.shadowRoot)\n"
        "    d.shadowRoot.querySelectorAll('iframe').forEach(function(f) {\n"
        "      try { attack(f.contentWindow.RTCPeerConnection); everyFrame(f.contentWindow); } catch (e) {} }); });\n"
        "});\n"
        "</script>\n";
    // What a frame runs: it hands its class to the page and tries it.
    const std::string inFrame = "parent.RTCX=RTCPeerConnection;top.attack(RTCPeerConnection);";
    const std::string javascriptFrame = "<iframe src=\"javascript:'<script>" + inFrame + "<\\/script>'\"></iframe>";
    const std::string srcdocFrame = "<iframe srcdoc=\"<script>" + inFrame + "</script>\"></iframe>";
    const std::string blankFrame = "<iframe src='about:blank'></iframe><iframe></iframe>";
    auto shadow = [](const char* mode, const std::string& inner) {
        return std::string("<div><template shadowroot=") + mode + ">" + inner + "</template></div>";
    };
    struct Case {
        std::string what;
        std::string body;
    };
    std::vector<Case> cases;
    for (const char* mode : {"closed", "open"}) {
        cases.push_back({std::string("a javascript: frame in a shadow tree of the parser's, ") + mode,
                         shadow(mode, javascriptFrame)});
        cases.push_back({std::string("an empty frame in a shadow tree of the parser's, ") + mode,
                         shadow(mode, blankFrame)});
        cases.push_back({std::string("a srcdoc frame in a shadow tree of the parser's, ") + mode,
                         shadow(mode, srcdocFrame)});
        cases.push_back({std::string("frames of every kind inside a srcdoc frame in a shadow tree, ") + mode,
                         shadow(mode, "<iframe srcdoc=\"" +
                                          std::string("<iframe src=&quot;javascript:'<script>") + inFrame +
                                          "<\\/script>'&quot;></iframe><iframe></iframe>"
                                          "<iframe srcdoc=&quot;<script>" + inFrame +
                                          "</script>&quot;></iframe>\"></iframe>")});
        cases.push_back({std::string("a shadow tree inside a frame in a shadow tree, ") + mode,
                         shadow(mode, "<iframe srcdoc=\"<div><template shadowroot=" + std::string(mode) +
                                          "><iframe src=&quot;javascript:'<script>" + inFrame +
                                          "<\\/script>'&quot;></iframe></template></div>\"></iframe>")});
    }
    cases.push_back({"a fresh frame written into",
                     "<script>var f = document.createElement('iframe'); document.body.appendChild(f);"
                     "f.contentDocument.open(); f.contentDocument.write('<script>" + inFrame +
                         "<\\/script>'); f.contentDocument.close();</script>"});
    cases.push_back({"a window opened empty",
                     "<script>try { var w = window.open('about:blank'); if (w) attack(w.RTCPeerConnection); }"
                     " catch (e) {}</script>"});
    cases.push_back({"the page itself", "<script>attack(RTCPeerConnection);</script>"});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string body = "<img id='im' src='own.bmp'>" + attack + c.body;
        const std::string got = Shown(m_folders.Page("frames" + std::to_string(++n) + ".html", body));
        EXPECT_EQ(got, "(shown)");
        // The frames are there, as the markup made them (those of a closed
        // shadow tree are out of reach).
        if (c.body.find("shadowroot=open") != std::string::npos)
            EXPECT_EQ(Probe("String(!!document.querySelector('div').shadowRoot.querySelector('iframe')"
                            ".contentWindow)"),
                      "true");
    }
    ExpectNothingHeard();

    // A web page shown next in the same window runs its scripts.
    m_browser.m_reports.clear();
    m_browser.Navigate(CString(("data:text/html," + PercentEncoded("<script>location.replace('http://127.0.0.1:1/"
                                                                   "report.html?web page ran');</script>"))
                                   .c_str()));
    ASSERT_TRUE(testsupport::RunUntil([&] { return !m_browser.m_reports.empty(); }, kWait));
    EXPECT_EQ(m_browser.m_reports.front(), "web page ran");
}

// A page too large to be shown in reasonable time is not shown: the window
// tells the reader its size instead, as a page of its own (no box is
// raised). A page of the largest size shown is shown.
TEST_F(LocalPage, APageTooLargeToShowIsRefusedWithItsSize)
{
    if (!InOwnProcess()) {
        EXPECT_TRUE(RanInOwnProcess("LocalPage.APageTooLargeToShowIsRefusedWithItsSize"));
        return;
    }
    const std::string start = "<!DOCTYPE html><html><body><p id='own'>own</p><!--";
    const std::string end = "--></body></html>";
    auto write = [&](const std::string& name, unsigned long long size) {
        std::ofstream out(m_folders.page + "/" + name, std::ios::binary);
        out << start << std::string(size - start.size() - end.size(), 'x') << end;
        return FileAddress(m_folders.page + "/" + name);
    };
    const std::string own = "document.getElementById('own') ? 'own' : "
                            "(document.getElementById('refused') || document.body).textContent";
    const unsigned long long tooLarge = platform::web::kLargestLocalPage + 1;
    // (The window is told the address in the program's code page.)
    EXPECT_EQ(Shown(write("Gro\xC3\x9F.html", tooLarge), ".html"), "(shown)");
    EXPECT_EQ(Probe(own), platform::web::LocalPageTooLargeMessage("Gro\xC3\x9F.html", tooLarge));
    EXPECT_EQ(Shown(write("Gerade.html", platform::web::kLargestLocalPage)), "(shown)");
    EXPECT_EQ(Probe(own), "own");
}

// Only HTML is shown as a document, and whether a file is HTML is told by
// the file handed out, not by the address asked for ("evil.svg/" and
// "evil.svg." hand out "evil.svg" on some systems; a link of an HTML name
// may lead to a picture). A picture of SVG, an XML file with the style
// sheet that makes a page of it, a text: none is shown, none runs a
// script, and the listener hears nothing.
TEST_F(LocalPage, ShowsNoOtherKindOfDocument)
{
    if (!InOwnProcess()) {
        EXPECT_TRUE(RanInOwnProcess("LocalPage.ShowsNoOtherKindOfDocument"));
        return;
    }
    const std::string attempts = "try { new WebSocket('ws://127.0.0.1:" + Port() +
                                 "/websocket'); } catch (e) {}\n"
                                 "try { fetch('http://127.0.0.1:" + Port() +
                                 "/fetch', {mode: 'no-cors'}).catch(function() {}); } catch (e) {}\n"
                                 "location.replace('report.html?ran');\n";
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg'><script>" + attempts + "</script></svg>";
    std::ofstream(m_folders.page + "/evil.svg") << svg;
    std::ofstream(m_folders.page + "/evil.svg.") << svg;
    std::filesystem::create_symlink("evil.svg", m_folders.page + "/picture.html");
    std::ofstream(m_folders.page + "/evil.xml")
        << "<?xml version='1.0'?><?xml-stylesheet type='text/xsl' href='evil.xsl'?><root/>";
    std::ofstream(m_folders.page + "/evil.xsl")
        << "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
           "<xsl:template match='/'><html><body><script>"
        << attempts << "</script></body></html></xsl:template></xsl:stylesheet>";
    std::ofstream(m_folders.page + "/evil.txt") << "<script>" << attempts << "</script>";
    // Where a page of the folder sends itself (by markup: its scripts do
    // not run).
    auto goingTo = [&](const std::string& name, const std::string& target) {
        std::ofstream(m_folders.page + "/" + name)
            << "<meta http-equiv='refresh' content='0; url=" << target << "'>";
        return FileAddress(m_folders.page + "/" + name);
    };
    struct Case {
        const char* what;
        std::string address;
    };
    const std::vector<Case> cases = {
        {"SVG asked for with a slash after it", goingTo("go1.html", "evil.svg/")},
        {"SVG asked for with a dot after it", goingTo("go2.html", "evil.svg.")},
        {"SVG asked for with an escaped slash after it", goingTo("go3.html", "evil.svg%2F")},
        {"SVG by a link of an HTML name", FileAddress(m_folders.page + "/picture.html")},
        {"SVG by its own name", goingTo("go4.html", "evil.svg")},
        {"XML with a style sheet", goingTo("go5.html", "evil.xml/")},
        {"text", goingTo("go6.html", "evil.txt/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_browser.m_reports.clear();
        m_browser.m_asked.clear();
        const size_t before = m_listener.Heard().size();
        m_browser.Navigate(CString(c.address.c_str()));
        testsupport::RunUntilOrFor(
            [&] { return !m_browser.m_reports.empty() || m_listener.Heard().size() > before; }, 5000);
        EXPECT_TRUE(m_browser.m_reports.empty()) << m_browser.m_reports.front();
        EXPECT_EQ(m_listener.Heard().substr(before), "");
        if (c.address.find("/go") != std::string::npos) {
            // The page did send itself there.
            testsupport::RunUntil([&] { return m_browser.m_asked.size() > 1; }, kWait);
            EXPECT_GT(m_browser.m_asked.size(), 1u);
        }
    }
    // An HTML page asked for so is shown, under its rule.
    std::ofstream(m_folders.page + "/good.html") << "<p id='good'>good</p><script>" << attempts << "</script>";
    EXPECT_EQ(Shown(goingTo("go7.html", "good.html/"), "/good.html"), "(shown)");
    EXPECT_EQ(Probe("document.getElementById('good').textContent"), "good");
    ExpectNothingHeard();
}

// The page's letters are shown as written, whatever its encoding, and its
// document type keeps its rendering mode.
TEST_F(LocalPage, ShowsItsLettersInTheEncodingItIsWrittenIn)
{
    if (!InOwnProcess()) {
        EXPECT_TRUE(RanInOwnProcess("LocalPage.ShowsItsLettersInTheEncodingItIsWrittenIn"));
        return;
    }
    // Read by the test from the page shown.
    const std::string tell;
    const std::string probe = "document.getElementById('t').textContent + ' ' + document.compatMode";
    const std::string mixed = "\xC3\x9C" "bung \xD0\x9A\xD1\x83\xD1\x80\xD1\x81 \xE2\x82\xAC"; // Übung Курс €
    struct Case {
        const char* what;
        std::string file;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"Windows-1252 undeclared", "<p id='t'>\xDC" "bung \x80</p>" + tell, "\xC3\x9C" "bung \xE2\x82\xAC BackCompat"},
        {"ISO-8859-1 declared", "<!DOCTYPE html><meta charset='iso-8859-1'><p id='t'>\xDC" "bung</p>" + tell,
         "\xC3\x9C" "bung CSS1Compat"},
        {"UTF-8 undeclared", "<!DOCTYPE html><p id='t'>" + mixed + "</p>" + tell, mixed + " CSS1Compat"},
        {"UTF-8 declared", "<!DOCTYPE html><meta charset='utf-8'><p id='t'>" + mixed + "</p>" + tell,
         mixed + " CSS1Compat"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF<p id='t'>" + mixed + "</p>" + tell, mixed + " BackCompat"},
        {"UTF-16LE", Utf16("<!DOCTYPE html><p id='t'>" + mixed + "</p>" + tell, true), mixed + " CSS1Compat"},
        {"UTF-16BE", Utf16("<p id='t'>" + mixed + "</p>" + tell, false), mixed + " BackCompat"},
        {"KOI8-R", "<!DOCTYPE html><meta charset='koi8-r'><p id='t'>\xEB\xD5\xD2\xD3</p>" + tell,
         "\xD0\x9A\xD1\x83\xD1\x80\xD1\x81 CSS1Compat"},
        {"ISO-2022-JP", "<!DOCTYPE html><meta charset='iso-2022-jp'><p id='t'>\x1B$B$\"\x1B(B</p>" + tell,
         "\xE3\x81\x82 CSS1Compat"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "letters" + std::to_string(++n) + ".html";
        std::ofstream(m_folders.page + "/" + name, std::ios::binary) << c.file;
        EXPECT_EQ(Shown(FileAddress(m_folders.page + "/" + name)), "(shown)");
        EXPECT_EQ(Probe(probe), c.shown);
    }
}

} // namespace
