#include "tests/support/web/WebPageScript.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>

#include <unistd.h>

#include <memory>

namespace testsupport {

namespace {

constexpr int kTimeoutMs = 30000;

class RecordingPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    std::vector<std::string> errors;

protected:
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
};

WebPageScript::WebPageScript()
{
    // The engine's sandbox does not run for the superuser (containers).
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    d = std::make_unique<Impl>();
}

WebPageScript::~WebPageScript() = default;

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

} // namespace testsupport
