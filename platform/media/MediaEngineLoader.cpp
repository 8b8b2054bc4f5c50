#include "platform/media/MediaEngineInternal.h"

#include "platform/core/ModuleLoader.h"

#include <QCoreApplication>

#include <mutex>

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

} // namespace

MediaEngine* LoadMediaEngine()
{
    // Qt Multimedia wants the application made first.
    if (QCoreApplication::instance() == nullptr)
        return nullptr;
    static std::once_flag once;
    std::call_once(once, [] { g_engine = Load(); });
    return g_engine;
}

bool MediaEngineLoaded()
{
    return g_engine != nullptr;
}

void UseMediaModuleForTesting(const std::string& path)
{
    g_testPath = path;
}

} // namespace platform::media
