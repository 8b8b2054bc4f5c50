// The browser engine behind CWebBrowser. The engine (its libraries, Qt
// Quick and OpenGL) is large, and most courses show no browser: it lives in
// a module of its own (WebEngineModule.cpp) that is loaded when the first
// browser window is made, so the program starts without it.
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

// Readies a top-level window that may come to hold browsers, before its
// window on the screen is made. A browser draws through OpenGL, and the
// window that holds one composes its drawing with OpenGL too: a window
// drawn otherwise is made again on the screen when the first browser comes
// into it, and shows nothing (black) until the new one is drawn, which the
// engine's start keeps back for seconds. Such a window composes with OpenGL
// from the start, where OpenGL can be had on a real screen.
void PrepareWindowForBrowsers(QWidget* top);

// The engine, loaded on the first call; null when it cannot be loaded.
const EngineApi* LoadEngine();
// True once the engine is loaded in this process.
bool EngineLoaded();

} // namespace platform::web

// The module's entry point.
extern "C" const platform::web::EngineApi* BrevalWebEngineApi();
