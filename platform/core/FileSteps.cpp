#include "platform/core/FileSteps.h"

#include <mutex>
#include <utility>

namespace platform {

namespace {

std::mutex& WatcherLock()
{
    static std::mutex lock;
    return lock;
}

FileStepWatcher& Watcher()
{
    static FileStepWatcher watcher;
    return watcher;
}

} // namespace

FileStepWatcher WatchFileSteps(FileStepWatcher watcher)
{
    std::lock_guard<std::mutex> guard(WatcherLock());
    std::swap(Watcher(), watcher);
    return watcher;
}

void TellFileStep(FileStep step, const std::string& nativePath)
{
    FileStepWatcher watcher;
    {
        std::lock_guard<std::mutex> guard(WatcherLock());
        watcher = Watcher();
    }
    if (watcher)
        watcher(step, nativePath);
}

} // namespace platform
