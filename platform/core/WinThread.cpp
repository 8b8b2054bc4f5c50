/*
 * Runs worker threads on detached pthreads and gives them handles that can be waited on.
 * AfxBeginThread makes a CWinThread for the caller and a ThreadObject shared by the handle and the
 * new thread, then waits until ThreadStart::Run has published the thread id. Run holds a suspended
 * thread back, calls the function, records the exit code and deletes the CWinThread if that is
 * asked for. The start, suspend, finish and owner fields are guarded by WaitLock(), and changes
 * that a waiter may need are announced through WaitCondition().
 */
#include "platform/core/WinThread.h"
#include "platform/core/KernelObject.h"

#include <atomic>
#include <climits>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {
namespace {

// The state behind a thread handle. It is held by shared_ptr, so it can outlive both the
// CWinThread and the running thread.
struct ThreadObject : KernelObject {
    ThreadObject() : KernelObject(Kind::Thread) {}
    // True from the end of the thread on and changed by no wait, so any number of waits can
    // succeed.
    bool CanTake(DWORD, unsigned long long) const override { return finished; }

    // Under WaitLock():
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    CWinThread* owner = nullptr; // cleared when the CWinThread goes first
    // A flag and not a count: one ResumeThread is enough.
    bool suspended = false;
    bool started = false; // tid known
    // Any thread:
    std::atomic<DWORD> tid{0};
    // Atomic because the priority functions read and write it without WaitLock().
    std::atomic<int> priority{THREAD_PRIORITY_NORMAL};
};

// Set only in threads begun by AfxBeginThread, null in others. The raw pointer stays valid because
// Run holds a shared_ptr for as long as it is set.
thread_local ThreadObject* t_self = nullptr;
// Remembers the priority of a thread that has no ThreadObject, such as the main thread.
thread_local int t_priority = THREAD_PRIORITY_NORMAL;

// Carries the exit code from AfxEndThread up to Run. A catch (...) in the thread function that
// does not rethrow would stop it on the way.
struct EndThreadRequest {
    UINT exitCode;
};

// THREAD_PRIORITY_* -> nice value. Best effort: raising needs privileges.
int NiceFor(int priority)
{
    if (priority <= THREAD_PRIORITY_IDLE)
        return 19;
    if (priority >= THREAD_PRIORITY_TIME_CRITICAL)
        return -20;
    switch (priority) {
    case THREAD_PRIORITY_LOWEST: return 10;
    case THREAD_PRIORITY_BELOW_NORMAL: return 5;
    case THREAD_PRIORITY_ABOVE_NORMAL: return -5;
    case THREAD_PRIORITY_HIGHEST: return -10;
    default: return 0;
    }
}

// Accepts -15, 15 and -2 to 2; a value between, such as 3, is refused.
bool ValidPriority(int p)
{
    return p == THREAD_PRIORITY_IDLE || p == THREAD_PRIORITY_TIME_CRITICAL || (p >= -2 && p <= 2);
}

void ApplyNice(DWORD tid, int priority)
{
    // Id 0 would mean the caller itself to setpriority, so a thread whose id is not known yet must
    // be skipped.
    if (tid != 0)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceFor(priority));
}

bool IsCurrentThreadPseudo(HANDLE h)
{
    return h == GetCurrentThread();
}

// Returns a shared_ptr, so the object stays usable even if the handle is closed meanwhile. Null
// means that the handle gave no object or one of another kind.
std::shared_ptr<ThreadObject> ThreadFromHandle(HANDLE h)
{
    auto object = ObjectFromHandle(h);
    if (!object)
        return nullptr;
    // The static cast below is valid only after this check.
    if (object->kind != KernelObject::Kind::Thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return std::static_pointer_cast<ThreadObject>(object);
}

} // namespace

// What the new thread needs to begin. Run owns it once pthread_create succeeds; until then
// AfxBeginThread does.
struct ThreadStart {
    CWinThread* thread;
    std::shared_ptr<ThreadObject> object;
    AFX_THREADPROC proc;
    LPVOID param;

    static void* Run(void* arg)
    {
        std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(arg));
        // A copy of its own keeps the ThreadObject alive to the end of Run, whatever happens to
        // the handle.
        auto object = start->object;
        t_self = object.get();
        const DWORD tid = CurrentThreadId();
        object->tid = tid;
        // Applies the priority chosen before the thread had an id.
        ApplyNice(tid, object->priority);
        {
            std::unique_lock<std::mutex> lock(WaitLock());
            // Set here: an auto-deleted object may be gone by the time the
            // starting thread would read the id.
            if (object->owner)
                object->owner->m_nThreadID = tid;
            object->started = true;
            // Wakes AfxBeginThread, which waits for started. It comes before the suspend loop, or
            // starting a suspended thread would never return.
            WaitCondition().notify_all();
            // The condition is shared by all waits, so each wake-up has to test the flag again.
            while (object->suspended)
                WaitCondition().wait(lock);
        }

        UINT exitCode = 0;
        // Only EndThreadRequest is caught; any other exception that leaves the thread function
        // ends the program.
        try {
            exitCode = start->proc(start->param);
        } catch (const EndThreadRequest& request) {
            exitCode = request.exitCode;
        }

        // The owner is picked under the lock but deleted after it is released. With m_bAutoDelete
        // FALSE, a waiter may delete the CWinThread as soon as the lock is free, so owner is not
        // touched after this block.
        CWinThread* toDelete = nullptr;
        {
            std::lock_guard<std::mutex> guard(WaitLock());
            // Stored together with finished under the lock, so a reader that sees finished also
            // sees the final code.
            object->exitCode = exitCode;
            object->finished = true;
            if (object->owner && object->owner->m_bAutoDelete)
                toDelete = object->owner;
            WaitCondition().notify_all();
        }
        if (toDelete) {
            // The handle stays open (and signalled) for the rest of the run,
            // so a wait through a copy of m_hThread still ends properly.
            toDelete->m_hThread = nullptr;
            delete toDelete;
        }
        t_self = nullptr;
        return nullptr;
    }
};

} // namespace platform

using namespace platform;

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam)
{
}

CWinThread::~CWinThread()
{
    // Null after a normal auto-delete, where Run cleared it so that the handle is not closed here.
    if (m_hThread) {
        if (auto object = ThreadFromHandle(m_hThread)) {
            // Clears the link so that a thread still running neither writes to nor deletes this
            // freed object; the thread itself goes on.
            std::lock_guard<std::mutex> guard(WaitLock());
            if (object->owner == this)
                object->owner = nullptr;
        }
        ::CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
}

int CWinThread::GetThreadPriority()
{
    return ::GetThreadPriority(m_hThread);
}

BOOL CWinThread::SetThreadPriority(int nPriority)
{
    return ::SetThreadPriority(m_hThread, nPriority);
}

DWORD CWinThread::ResumeThread()
{
    auto object = ThreadFromHandle(m_hThread);
    if (!object)
        return static_cast<DWORD>(-1);
    std::lock_guard<std::mutex> guard(WaitLock());
    // The second of two calls in a row ends here with 0, the first having returned 1.
    if (!object->suspended)
        return 0;
    object->suspended = false;
    WaitCondition().notify_all();
    return 1;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES)
{
    if (!pfnThreadProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* thread = new CWinThread(pfnThreadProc, pParam);
    auto object = std::make_shared<ThreadObject>();
    object->owner = thread;
    object->suspended = (dwCreateFlags & CREATE_SUSPENDED) != 0;
    // A priority that is not valid does not fail the start; the thread gets the normal one.
    object->priority = ValidPriority(nPriority) ? nPriority : THREAD_PRIORITY_NORMAL;
    thread->m_hThread = NewHandle(object);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Nobody joins these threads; their end is learned from the ThreadObject.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (nStackSize > 0) {
        size_t size = nStackSize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : nStackSize;
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        // Rounds up to whole pages: with 4096-byte pages, 20000 gives 24095 / 4096 = 5 pages, so
        // 20480 bytes.
        size = (size + page - 1) / page * page;
        pthread_attr_setstacksize(&attr, size);
    }
    auto* start = new ThreadStart{thread, object, pfnThreadProc, pParam};
    pthread_t handle;
    const int rc = pthread_create(&handle, &attr, &ThreadStart::Run, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // No thread took over start, so it is freed here. Deleting the CWinThread also closes its
        // handle, and the error is set last so that this cleanup cannot replace it.
        delete start;
        delete thread;
        SetLastError(ErrorFromErrno(rc));
        return nullptr;
    }
    // The id is known once the thread runs; callers read m_nThreadID at once.
    std::unique_lock<std::mutex> lock(WaitLock());
    while (!object->started)
        WaitCondition().wait(lock);
    // With auto-delete on and no CREATE_SUSPENDED, the object may be deleted at any moment from
    // here on.
    return thread;
}

void AfxEndThread(UINT nExitCode, BOOL)
{
    // Only Run catches this, so the call is valid only in a thread begun by AfxBeginThread.
    throw EndThreadRequest{nExitCode};
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    auto object = ThreadFromHandle(hThread);
    // A bad handle keeps the error set by the lookup; only a null lpExitCode sets its own.
    if (!object || !lpExitCode) {
        if (object)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(WaitLock());
    *lpExitCode = object->finished ? object->exitCode : STILL_ACTIVE;
    return TRUE;
}

HANDLE GetCurrentThread()
{
    // A fixed value that means whichever thread uses it, so it must be tested before any handle
    // lookup.
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
}

int GetThreadPriority(HANDLE hThread)
{
    if (IsCurrentThreadPseudo(hThread))
        return t_self ? t_self->priority.load() : t_priority;
    auto object = ThreadFromHandle(hThread);
    if (!object)
        return THREAD_PRIORITY_ERROR_RETURN;
    return object->priority;
}

// The priority is remembered first and then applied as a nice value, whose failure is not
// reported.
BOOL SetThreadPriority(HANDLE hThread, int nPriority)
{
    if (!ValidPriority(nPriority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (IsCurrentThreadPseudo(hThread)) {
        if (t_self)
            t_self->priority = nPriority;
        else
            t_priority = nPriority;
        ApplyNice(CurrentThreadId(), nPriority);
        return TRUE;
    }
    auto object = ThreadFromHandle(hThread);
    if (!object)
        return FALSE;
    object->priority = nPriority;
    bool running;
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        // A thread not started yet applies the stored priority itself in Run. A finished one is
        // skipped because the system may have given its id to another thread.
        running = object->started && !object->finished;
    }
    if (running)
        ApplyNice(object->tid, nPriority);
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    // The same id that Run stores in m_nThreadID.
    return CurrentThreadId();
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}
