/*
 * Loads the media engine module at most once and hands the same engine pointer to callers from
 * then on. PrepareMediaEngine starts that load ahead of need on a thread of its own, which raises
 * a flag when it is through. A timer on the application's thread watches the flag and then sets up
 * the outputs there. A path for testing counts only when it is set before the first load.
 */
#include "platform/media/MediaEngineInternal.h"

#include "platform/core/ModuleLoader.h"
#include "platform/media/AudioOut.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <thread>

namespace platform::media {

namespace {

MediaEngine* g_engine = nullptr;
std::string g_testPath;

MediaEngine* Load()
{
    const std::string path = !g_testPath.empty()
                                 ? g_testPath
                                 : ProgramModulePath(BREVAL_MEDIA_ENGINE_MODULE_NAME, BREVAL_MEDIA_ENGINE_MODULE_PATH);
    std::string error;
    void* entry = LoadProgramModule(path, "BrevalMediaEngine", error);
    if (entry == nullptr) {
        qWarning("Sounds, music and films cannot be played: the media module is missing or damaged (%s)",
                 error.c_str());
        return nullptr;
    }
    using EntryPoint = MediaEngine* (*)();
    return reinterpret_cast<EntryPoint>(entry)();
}

// The engine's preparation ahead of the first film: its thread, joined
// when the program ends (it only loads libraries).
struct Preparation {
    std::thread thread;
    std::atomic<bool> librariesLoaded{false};
    // Destroying a std::thread that is still joinable ends the program, so the join has to come
    // first.
    ~Preparation()
    {
        if (thread.joinable())
            thread.join();
    }
};

Preparation& ThePreparation()
{
    static Preparation preparation;
    return preparation;
}

} // namespace

MediaEngine* LoadMediaEngine()
{
    // Qt Multimedia wants the application made first.
    if (QCoreApplication::instance() == nullptr)
        return nullptr;
    static std::once_flag once;
    // A failed load is kept too: later calls return null without trying or warning again. The
    // check for the application stands before this, so a call made too early does not use up the
    // one attempt.
    std::call_once(once, [] { g_engine = Load(); });
    return g_engine;
}

bool MediaEngineLoaded()
{
    return g_engine != nullptr;
}

void PrepareMediaEngine()
{
    QCoreApplication* app = QCoreApplication::instance();
    Preparation& preparation = ThePreparation();
    // The thread is joined only at destruction and so stays joinable after its work, which makes a
    // second call return here.
    if (app == nullptr || preparation.thread.joinable())
        return;
    preparation.thread = std::thread([&preparation] {
        if (MediaEngine* engine = LoadMediaEngine())
            engine->PrepareLibraries();
        // Set even when the engine is null, otherwise the timer would go on polling.
        preparation.librariesLoaded = true;
    });
    // The application's part, once the libraries are in: a timer of the
    // application's, so that it goes with it.
    auto* poll = new QTimer(app);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &preparation] {
        if (!preparation.librariesLoaded)
            return;
        poll->stop();
        poll->deleteLater();
        if (MediaEngine* engine = LoadMediaEngine()) {
            AudioDeviceAvailable();
            engine->PrepareOutputs();
        }
    });
    poll->start();
}

void UseMediaModuleForTesting(const std::string& path)
{
    g_testPath = path;
}

} // namespace platform::media
