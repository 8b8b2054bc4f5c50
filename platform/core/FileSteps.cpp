/*
 * Keeps one watcher for file steps and one for file calls behind a shared mutex. The Tell
 * functions copy the watcher under the lock and call it after releasing it, so a watcher may
 * itself install another without deadlock.
 */
#include "platform/core/FileSteps.h"

#include <atomic>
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

FileCallWatcher& CallWatcher()
{
    static FileCallWatcher watcher;
    return watcher;
}

std::atomic<bool> g_bCallsWatched{false};

} // namespace

FileCallWatcher WatchFileCalls(FileCallWatcher watcher)
{
    std::lock_guard<std::mutex> guard(WatcherLock());
    std::swap(CallWatcher(), watcher);
    // Set under the lock so that the flag agrees with the watcher just installed; TellFileCall
    // reads it to skip the mutex.
    g_bCallsWatched = static_cast<bool>(CallWatcher());
    return watcher;
}

void TellFileCall(FileCall call, const char* path)
{
    if (!g_bCallsWatched.load(std::memory_order_relaxed))
        return;
    FileCallWatcher watcher;
    {
        std::lock_guard<std::mutex> guard(WatcherLock());
        watcher = CallWatcher();
    }
    // The watcher may have been removed since the flag was read.
    if (watcher)
        watcher(call, path ? std::string(path) : std::string());
}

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
