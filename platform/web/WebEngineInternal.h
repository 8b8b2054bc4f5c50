// The browser engine behind CWebBrowser. The engine (its libraries, Qt
// Quick and OpenGL) is large, and most courses show no browser: it lives in
// a module of its own (WebEngineModule.cpp) that is loaded when the first
// browser window is made, so the program starts without it, and its
// windows draw as they would without it (a browser on a screen draws in a
// native window of its own, see WebEngineModule.cpp).
#pragma once

class QPoint;
class QUrl;
class QWidget;

namespace platform::web {

// What the engine's views tell the window that holds them. view is the
// engine's widget.
struct EngineEvents {
    // Before the top frame goes to url: false keeps it where it is.
    bool (*beforeNavigate)(QWidget* view, const QUrl& url);
    // After the top frame's page has loaded (ok false: it failed).
    void (*navigateComplete)(QWidget* view, bool ok);
    // The right button was pressed at pos (in the view).
    void (*contextMenu)(QWidget* view, const QPoint& pos);
};

// The engine's functions, all on the widget createView made.
struct EngineApi {
    QWidget* (*createView)(const EngineEvents& events);
    void (*setUrl)(QWidget* view, const QUrl& url);
    void (*reload)(QWidget* view);
    QUrl (*url)(const QWidget* view);
    bool (*isLoading)(const QWidget* view);
};

// The property by which a browser's view, drawn in a window of its own held
// inside the program's window, names the widget that holds it there (what
// the browser window holds): pictures of a window draw such views too.
inline constexpr const char* kBrowserHostProperty = "breval_browser_host";

// The engine, loaded on the first call; null when it cannot be loaded.
const EngineApi* LoadEngine();
// True once the engine is loaded in this process.
bool EngineLoaded();

} // namespace platform::web

// The module's entry point.
extern "C" const platform::web::EngineApi* BrevalWebEngineApi();
