#include "tests/support/web/WebPageScript.h"

#include "platform/web/WebBrowser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QWidget>

#include <memory>

namespace testsupport {

namespace {

constexpr int kTimeoutMs = 30000;

// Counts, in every document the page shows, the key and button releases it
// has handled, each once everything that release set off (a click, the
// form sent by Enter, their message boxes) has run. It runs in a world of
// its own, which the page's scripts do not see.
constexpr const char* kInputCounter =
    "window.inputHandled = 0;"
    "['keyup', 'mouseup'].forEach(function(type) {"
    "  window.addEventListener(type, function() {"
    "    setTimeout(function() { window.inputHandled++; }, 0); }, true); });";

class RecordingPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    std::vector<std::string> errors;
    std::vector<std::string> alerts;

protected:
    void javaScriptAlert(const QUrl&, const QString& message) override { alerts.push_back(message.toStdString()); }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString&) override
    {
        if (level == ErrorMessageLevel)
            errors.push_back(message.toStdString() + " (line " + std::to_string(line) + ")");
    }
};

// Runs the event loop until done() or the time is up.
template <typename Done>
bool Wait(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < kTimeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

} // namespace

struct WebPageScript::Impl {
    RecordingPage page;
    QWebEngineView view;
    // Loads started so far: input that sends the page elsewhere is not
    // counted by the next document.
    int loadsStarted = 0;
    // The engine's own widget, which takes the input.
    QWidget* Input()
    {
        QWidget* proxy = view.focusProxy();
        return proxy ? proxy : &view;
    }
    void Send(QEvent& event) { QCoreApplication::sendEvent(Input(), &event); }
    // The releases the shown document has handled (-1 when it did not say
    // in time).
    int InputHandled()
    {
        auto handled = std::make_shared<int>(-2);
        page.runJavaScript(QStringLiteral("window.inputHandled"), QWebEngineScript::ApplicationWorld,
                           [handled](const QVariant& value) { *handled = value.isValid() ? value.toInt() : -1; });
        Wait([&] { return *handled != -2; });
        return *handled == -2 ? -1 : *handled;
    }
    // Sends the input and waits until the page has handled all of its
    // releases (or has begun to load another page), however slow the
    // machine.
    template <typename SendInput>
    void Handled(int releases, SendInput send)
    {
        const int before = InputHandled();
        const int loads = loadsStarted;
        send();
        if (before >= 0)
            Wait([&] { return loadsStarted != loads || InputHandled() >= before + releases; });
    }
};

WebPageScript::WebPageScript()
{
    // The engine starts with the first page made in the process, and what
    // the program registers with it (its scheme for pages of this computer)
    // must come before: the program's own engine is readied first, as its
    // first browser window does, so that a browser the program shows later
    // in this process works as it does in the program.
    CWebBrowser::LoadEngine();
    d = std::make_unique<Impl>();
    QWebEngineScript counter;
    counter.setName(QStringLiteral("inputHandled"));
    counter.setSourceCode(QString::fromLatin1(kInputCounter));
    counter.setInjectionPoint(QWebEngineScript::DocumentCreation);
    counter.setWorldId(QWebEngineScript::ApplicationWorld);
    counter.setRunsOnSubFrames(false);
    d->page.scripts().insert(counter);
    QObject::connect(&d->page, &QWebEnginePage::loadStarted, &d->page, [this] { ++d->loadsStarted; });
    d->view.setPage(&d->page);
    d->view.resize(1024, 768);
    d->view.show();
}

WebPageScript::~WebPageScript()
{
    // The view lets go of the page before either goes.
    d->view.setPage(nullptr);
}

bool WebPageScript::Load(const std::string& path)
{
    bool finished = false, ok = false;
    QObject::connect(&d->page, &QWebEnginePage::loadFinished, &d->page, [&](bool success) {
        finished = true;
        ok = success;
    });
    d->page.load(QUrl::fromLocalFile(QString::fromStdString(path)));
    Wait([&] { return finished; });
    QObject::disconnect(&d->page, &QWebEnginePage::loadFinished, nullptr, nullptr);
    // Input reaches the page once the engine's widget is there.
    Wait([&] { return d->view.focusProxy() != nullptr; });
    return finished && ok;
}

std::string WebPageScript::Run(const std::string& script)
{
    // Shared with the callback, which may come after a timeout.
    struct Outcome {
        bool done = false;
        std::string text;
    };
    auto outcome = std::make_shared<Outcome>();
    d->page.runJavaScript(QString::fromStdString(script), [outcome](const QVariant& value) {
        outcome->text = value.toString().toStdString();
        outcome->done = true;
    });
    Wait([&] { return outcome->done; });
    return outcome->done ? outcome->text : std::string();
}

std::vector<std::string> WebPageScript::Errors() const
{
    return d->page.errors;
}

void WebPageScript::ClickAt(int x, int y)
{
    const QPointF at(x, y);
    const QPointF global = d->Input()->mapToGlobal(at.toPoint());
    d->Handled(1, [&] {
        QMouseEvent move(QEvent::MouseMove, at, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        d->Send(move);
        QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        d->Send(press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        d->Send(release);
    });
    Pump(100);
}

bool WebPageScript::Click(const std::string& selector)
{
    // Where the element stands now, from the page itself; the click itself
    // goes through the engine as a mouse's would.
    std::string quoted;
    for (char c : selector) {
        if (c == '\\' || c == '\'')
            quoted += '\\';
        quoted += c;
    }
    const std::string place = Run("(function() { var e = document.querySelector('" + quoted +
                                  "'); if(!e) { return ''; }; var r = e.getBoundingClientRect();"
                                  " if(r.width < 1 || r.height < 1) { return ''; };"
                                  " return Math.round(r.left + r.width / 2) + ',' +"
                                  " Math.round(r.top + r.height / 2); })()");
    const size_t comma = place.find(',');
    if (comma == std::string::npos)
        return false;
    ClickAt(std::stoi(place.substr(0, comma)), std::stoi(place.substr(comma + 1)));
    return true;
}

void WebPageScript::Type(const std::string& text)
{
    d->Handled(static_cast<int>(text.size()), [&] {
        for (char c : text) {
            const QString typed = c == '\b' ? QString() : QString(QChar::fromLatin1(c));
            const int key = c == '\b'             ? int(Qt::Key_Backspace)
                            : c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a')
                                                   : int(QChar::fromLatin1(c).toUpper().unicode());
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
            d->Send(press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
            d->Send(release);
        }
    });
    Pump(100);
}

void WebPageScript::PressEnter()
{
    d->Handled(1, [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        d->Send(press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        d->Send(release);
    });
    Pump(100);
}

std::vector<std::string> WebPageScript::Alerts() const
{
    return d->page.alerts;
}

std::string WebPageScript::Url() const
{
    return d->page.url().toString().toStdString();
}

bool WebPageScript::WaitForUrl(const std::string& end)
{
    const auto arrived = [&] {
        const std::string url = d->page.url().toString(QUrl::FullyDecoded).toStdString();
        return url.size() >= end.size() && url.compare(url.size() - end.size(), end.size(), end) == 0;
    };
    if (!Wait(arrived))
        return false;
    // Loaded once its script answers.
    return Wait([&] { return Run("document.readyState") == "complete"; });
}

void WebPageScript::Pump(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

bool WebPageScript::Grab(const std::string& path)
{
    Pump(200);
    return d->view.grab().save(QString::fromStdString(path), "PNG");
}

} // namespace testsupport
