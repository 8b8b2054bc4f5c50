#include "platform/web/WebEngineInternal.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QString>

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>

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

// The engine wants the shared context before its first view. Linked into
// the program, it makes it as the application starts; loaded later, it
// finds none and fails, so it is made here, before the engine is loaded.
// The program makes no OpenGL context of its own before a browser, so none
// is left out of the sharing.
void MakeShareContext()
{
    if (qt_gl_global_share_context() != nullptr)
        return;
    g_shareContext = new QOpenGLContext;
    // Without OpenGL (no display) creation fails; the engine then draws
    // without it, as it does when it makes the context itself.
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

// The module beside the program, else where the build put it.
QString ModulePath()
{
    const QString name = QStringLiteral(BREVAL_WEB_ENGINE_MODULE_NAME);
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    const QString beside = QFileInfo(program.canonicalFilePath()).absolutePath() + "/" + name;
    if (QFileInfo::exists(beside))
        return beside;
    return QStringLiteral(BREVAL_WEB_ENGINE_MODULE_PATH);
}

const EngineApi* Load()
{
    if (QCoreApplication::instance() == nullptr)
        return nullptr;
    PrepareSandbox();
    MakeShareContext();
    const QByteArray path = ModulePath().toLocal8Bit();
    void* module = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        qWarning("The web browser is not available: %s", ::dlerror());
        return nullptr;
    }
    using EntryPoint = const EngineApi* (*)();
    auto entry = reinterpret_cast<EntryPoint>(::dlsym(module, "BrevalWebEngineApi"));
    return entry != nullptr ? entry() : nullptr;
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
