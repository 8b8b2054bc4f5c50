#include "platform/web/WebEngineInternal.h"

#include "platform/core/ModuleLoader.h"

#include <QCoreApplication>
#include <QOpenGLContext>

#include <unistd.h>

#include <mutex>
#include <string>

// Qt's context that every OpenGL context of the process shares with; the
// engine draws in threads of its own and hands its pictures over through it.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace platform::web {

namespace {

const EngineApi* g_api = nullptr;
QOpenGLContext* g_shareContext = nullptr;

void DeleteShareContext()
{
    if (qt_gl_global_share_context() == g_shareContext)
        qt_gl_set_global_share_context(nullptr);
    delete g_shareContext;
    g_shareContext = nullptr;
}

// The engine wants the shared context before its first view (it reads its
// format as it starts). Linked into the program, it makes it as the
// application starts; loaded later, it finds none and fails, so it is made
// here, before the engine is loaded. Only views drawn with OpenGL use it:
// for views drawn in software it is not made on the screen.
void MakeShareContext()
{
    if (qt_gl_global_share_context() != nullptr || g_shareContext != nullptr)
        return;
    g_shareContext = new QOpenGLContext;
    // Without OpenGL (no display) creation fails; the engine then draws
    // without it, as it does when it makes the context itself.
    if (ViewsDrawWithOpenGL())
        g_shareContext->create();
    qt_gl_set_global_share_context(g_shareContext);
    qAddPostRoutine(DeleteShareContext);
}

// The engine's processes refuse to start as root inside their sandbox;
// only then is the sandbox switched off.
void PrepareSandbox()
{
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// Peer-to-peer connections (WebRTC) open their sockets past every request
// guard and content security policy, and the engine offers no switch for
// one profile or page: their UDP (STUN, media) is stopped here, before the
// engine starts, for every page (a web page's go through a proxy or over
// TCP). Their TCP (TURN, ICE over TCP) no switch stops: a page of this
// computer runs no script, so it makes no such connection at all (see
// LocalPageScheme.h).
void PrepareNetworking()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const QByteArray policy = "--force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    if (flags.contains("--force-webrtc-ip-handling-policy"))
        return;
    flags = flags.isEmpty() ? policy : flags + ' ' + policy;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

const EngineApi* Load()
{
    if (QCoreApplication::instance() == nullptr)
        return nullptr;
    PrepareSandbox();
    PrepareNetworking();
    MakeShareContext();
    const std::string path = ProgramModulePath(BREVAL_WEB_ENGINE_MODULE_NAME, BREVAL_WEB_ENGINE_MODULE_PATH);
    std::string error;
    void* entry = LoadProgramModule(path, "BrevalWebEngineApi", error);
    if (entry == nullptr) {
        qWarning("The web browser is not available: %s", error.c_str());
        return nullptr;
    }
    using EntryPoint = const EngineApi* (*)();
    return reinterpret_cast<EntryPoint>(entry)();
}

} // namespace

const EngineApi* LoadEngine()
{
    static std::once_flag once;
    std::call_once(once, [] { g_api = Load(); });
    return g_api;
}

bool EngineLoaded()
{
    return g_api != nullptr;
}

} // namespace platform::web
