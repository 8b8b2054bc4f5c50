// The browser engine behind CWebBrowser. The engine (its libraries and Qt
// Quick) is large, and most courses show no browser: it lives in a module
// of its own (WebEngineModule.cpp) that is loaded when the first browser
// window is made, so the program starts without it, and its windows draw
// as they would without it: a browser's view is a child widget of its
// window like any other, drawn in software (see ViewsDrawWithOpenGL).
#pragma once

#include <cstdlib>
#include <cstring>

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
    // The page gives the keyboard back: Tab or Shift+Tab found nothing in
    // it to take the keys.
    void (*keysLeave)(QWidget* view);
};

// The engine's functions, all on the widget createView made.
struct EngineApi {
    QWidget* (*createView)(const EngineEvents& events);
    void (*setUrl)(QWidget* view, const QUrl& url);
    void (*reload)(QWidget* view);
    QUrl (*url)(const QWidget* view);
    bool (*isLoading)(const QWidget* view);
    // Lets the engine do the work its views wait for (the loads of pages
    // on their way) while the program draws without taking events (a
    // page's transition). Does nothing when no page is on its way.
    void (*work)();
    // Whether a list, menu or dialog of the view's page stands open: it
    // takes the keys the program keeps otherwise (Escape).
    bool (*hasPopup)(const QWidget* view);
};

// How the engine's views draw: in software (Qt Quick's software
// adaptation), unless BREVAL_WEB_DRAWING=opengl asks for OpenGL, which is
// kept for measuring the two against each other (bench/WebElementCost).
// Software costs a fraction of the processor and memory that Mesa's
// OpenGL costs where there is no graphics card, leaves the program's
// window drawn as it is drawn without a browser (no OpenGL composition of
// the whole window, made again black on the screen when the first browser
// comes), and puts the view's picture into the window's own, so that
// pictures of the window (page changes, capture, print) hold it.
inline bool ViewsDrawWithOpenGL()
{
    const char* drawing = std::getenv("BREVAL_WEB_DRAWING");
    return drawing != nullptr && std::strcmp(drawing, "opengl") == 0;
}

// The engine, loaded on the first call; null when it cannot be loaded.
const EngineApi* LoadEngine();
// True once the engine is loaded in this process.
bool EngineLoaded();

} // namespace platform::web

// The module's entry point.
extern "C" const platform::web::EngineApi* BrevalWebEngineApi();
