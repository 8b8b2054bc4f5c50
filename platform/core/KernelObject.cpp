/*
 * Implements events and mutexes as shared objects behind numeric handles, with waits on one or
 * several of them. A call looks its handle up under the table's lock, then reads or changes the
 * object's state under WaitLock(). A change that may let a waiter go on notifies the one condition
 * variable, and the threads in WaitOn test their own objects again. The table holds shared
 * pointers, so an object lives while a handle or a running call refers to it.
 */
#include "platform/core/KernelObject.h"
#include "platform/core/SyncObject.h"
#include "platform/core/ErrorCodes.h"

#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// lock guards the other members. objects keeps its entries alive; named holds weak pointers, so a
// name alone does not keep an object in being.
struct HandleTable {
    std::mutex lock;
    std::map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Handle values go up by 4 and closing does not give them back, so a stale handle is not
    // mistaken for a newer object.
    uintptr_t next = 0x1000;
    std::map<std::string, std::weak_ptr<KernelObject>> named;
};

HandleTable& Table()
{
    static HandleTable* table = new HandleTable; // never destroyed: threads may outlive static destruction
    return *table;
}

thread_local DWORD t_lastError = 0;

// Mutexes the calling thread owns, so that ending the thread marks them
// abandoned instead of leaving them owned for ever.
struct OwnedMutexes {
    // Weak, so that this list does not keep a mutex alive after its last handle is closed.
    std::vector<std::weak_ptr<MutexObject>> list;
    // Runs when the thread ends. ReleaseMutex leaves its entry in the list, so the owner test is
    // needed to pass over mutexes that were released or that another thread has since taken.
    ~OwnedMutexes()
    {
        if (list.empty())
            return;
        const DWORD tid = CurrentThreadId();
        std::lock_guard<std::mutex> guard(WaitLock());
        for (auto& weak : list) {
            if (auto m = weak.lock(); m && m->owner == tid) {
                m->owner = 0;
                m->count = 0;
                m->abandoned = true;
            }
        }
        WaitCondition().notify_all();
    }
};
thread_local OwnedMutexes t_ownedMutexes;

} // namespace

// Never destroyed, like the handle table: a thread that ends during static destruction may still
// need it in ~OwnedMutexes.
std::mutex& WaitLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::condition_variable& WaitCondition()
{
    static std::condition_variable* cv = new std::condition_variable;
    return *cv;
}

// Runs under WaitLock() after CanTake agreed, so owner is 0 or tid here. It must run on thread tid
// itself, because the mutex is entered in the calling thread's list. A repeated take by the owner
// only raises count. The abandoned mark is cleared as it is returned, so just one taker learns of
// it.
bool MutexObject::Take(DWORD tid)
{
    if (owner == tid) {
        ++count;
        return false;
    }
    owner = tid;
    count = 1;
    auto& owned = t_ownedMutexes.list;
    std::erase_if(owned, [](const std::weak_ptr<MutexObject>& w) { return w.expired(); });
    owned.push_back(weak_from_this());
    const bool wasAbandoned = abandoned;
    abandoned = false;
    return wasAbandoned;
}

// Gives a separate handle on each call, even for an object that already has one; each has to be
// closed.
HANDLE NewHandle(std::shared_ptr<KernelObject> object)
{
    auto& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    const uintptr_t id = table.next;
    table.next += 4;
    table.objects.emplace(id, std::move(object));
    return reinterpret_cast<HANDLE>(id);
}

// The shared pointer is copied under the lock, so the object stays alive for the caller even if
// another thread closes the handle meanwhile.
std::shared_ptr<KernelObject> ObjectFromHandle(HANDLE h)
{
    auto& table = Table();
    {
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.objects.find(reinterpret_cast<uintptr_t>(h));
        if (it != table.objects.end())
            return it->second;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

std::shared_ptr<KernelObject> FindNamed(const std::string& name)
{
    auto& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.named.find(name);
    if (it == table.named.end())
        return nullptr;
    auto object = it->second.lock();
    // The last owner is gone, so the stale name is dropped.
    if (!object)
        table.named.erase(it);
    return object;
}

void RegisterNamed(const std::string& name, const std::shared_ptr<KernelObject>& object)
{
    auto& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.named[name] = object;
}

DWORD CurrentThreadId()
{
    static thread_local DWORD tid = static_cast<DWORD>(::gettid());
    return tid;
}

// Several errno values share one code, so the mapping cannot be reversed: EACCES, EPERM and EISDIR
// all give ERROR_ACCESS_DENIED. An unlisted value gives ERROR_INVALID_FUNCTION, so an unknown
// error never looks like success.
DWORD ErrorFromErrno(int err)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EROFS: return oserr::ERROR_WRITE_PROTECT;
    case EEXIST: return oserr::ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return oserr::ERROR_DIR_NOT_EMPTY;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT: return oserr::ERROR_DISK_FULL;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case EMFILE:
    case ENFILE: return oserr::ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG: return oserr::ERROR_FILENAME_EXCED_RANGE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBUSY: return ERROR_BUSY;
    case EAGAIN: return oserr::ERROR_LOCK_VIOLATION;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ENOSYS:
    // On Linux ENOTSUP has the same value, so a case of its own would not compile.
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    default: return ERROR_INVALID_FUNCTION;
    }
}

} // namespace platform

using namespace platform;

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD dwErrCode)
{
    t_lastError = dwErrCode;
}

// Removes only the table entry. An owned mutex is not released by this, and a wait in progress
// keeps its own reference and goes on.
BOOL CloseHandle(HANDLE hObject)
{
    std::shared_ptr<KernelObject> doomed; // released outside the table lock
    auto& table = Table();
    {
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.objects.find(reinterpret_cast<uintptr_t>(hObject));
        if (it == table.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        doomed = std::move(it->second);
        table.objects.erase(it);
    }
    return TRUE;
}

namespace {

// Tests, takes and sleeps in a loop under WaitLock(). The lock is held from a successful test
// through the take, so no other thread can get in between; only the condition variable's wait lets
// go of it.
DWORD WaitOn(DWORD nCount, const HANDLE* handles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::shared_ptr<KernelObject> objects[MAXIMUM_WAIT_OBJECTS];
    unsigned long long pulseSeen[MAXIMUM_WAIT_OBJECTS];
    for (DWORD i = 0; i < nCount; ++i) {
        // Looked up before WaitLock() is taken, so the two locks are not held together here. One
        // bad handle fails the whole wait before anything is taken.
        objects[i] = ObjectFromHandle(handles[i]);
        if (!objects[i])
            return WAIT_FAILED;
    }
    const DWORD tid = CurrentThreadId();
    // A fixed deadline, so wake-ups meant for other objects do not lengthen the wait. INFINITE
    // does not use it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);

    std::unique_lock<std::mutex> lock(WaitLock());
    for (DWORD i = 0; i < nCount; ++i) {
        // Lets a manual-reset pulse reach this wait although signaled is false again: with 5
        // recorded here and the event now at 6, CanTake sees 5 < 6.
        pulseSeen[i] = objects[i]->PulseGeneration();
        ++objects[i]->waiters;
    }
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        // Takes nothing until all objects are free in the same look, so this wait never holds some
        // of them while sleeping for the rest.
        if (bWaitAll) {
            bool all = true;
            for (DWORD i = 0; i < nCount && all; ++i)
                all = objects[i]->CanTake(tid, pulseSeen[i]);
            if (all) {
                bool abandoned = false;
                // Take stands left of || so that it runs for each object; the other way round, the
                // objects after an abandoned mutex would not be taken.
                for (DWORD i = 0; i < nCount; ++i)
                    abandoned = objects[i]->Take(tid) || abandoned;
                result = abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
                break;
            }
        } else {
            bool found = false;
            // The lowest ready index wins and only that object is taken: if the first ready one is
            // at index 2, the result is WAIT_OBJECT_0 + 2.
            for (DWORD i = 0; i < nCount; ++i) {
                if (objects[i]->CanTake(tid, pulseSeen[i])) {
                    result = (objects[i]->Take(tid) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
        // Zero comes from a caller who only polls, or from the deadline branch below. Both have
        // tested the objects once more before giving up.
        if (dwMilliseconds == 0)
            break;
        if (dwMilliseconds == INFINITE)
            WaitCondition().wait(lock);
        else if (WaitCondition().wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last look: the object may have been signalled just now.
            if (std::chrono::steady_clock::now() >= deadline)
                dwMilliseconds = 0;
        }
    }
    // Both outcomes leave the loop through here with the lock held, which balances the increments
    // that PulseEvent relies on.
    for (DWORD i = 0; i < nCount; ++i)
        --objects[i]->waiters;
    return result;
}

// Calls make only when a new object is needed, so the settings passed for an existing name have no
// effect. The last error is set on success too: ERROR_ALREADY_EXISTS tells the caller that the
// object was there before.
HANDLE CreateNamedOrNew(KernelObject::Kind kind, LPCTSTR lpName, const std::function<std::shared_ptr<KernelObject>()>& make)
{
    if (lpName && *lpName) {
        // Look up and register under one lock so two creators of one name
        // cannot both make a new object.
        static std::mutex createLock;
        std::lock_guard<std::mutex> guard(createLock);
        if (auto existing = FindNamed(lpName)) {
            if (existing->kind != kind) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            HANDLE h = NewHandle(existing);
            SetLastError(oserr::ERROR_ALREADY_EXISTS);
            return h;
        }
        auto object = make();
        RegisterNamed(lpName, object);
        HANDLE h = NewHandle(object);
        SetLastError(ERROR_SUCCESS);
        return h;
    }
    HANDLE h = NewHandle(make());
    SetLastError(ERROR_SUCCESS);
    return h;
}

// Never creates. A name held by another kind of object is reported as not found, unlike in
// CreateNamedOrNew.
HANDLE OpenNamed(KernelObject::Kind kind, LPCTSTR lpName)
{
    if (!lpName || !*lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto existing = FindNamed(lpName);
    if (!existing || existing->kind != kind) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return NewHandle(existing);
}

// The kind check is what makes the static cast valid, so T must be the class that belongs to kind.
template <class T>
std::shared_ptr<T> Typed(HANDLE h, KernelObject::Kind kind)
{
    auto object = ObjectFromHandle(h);
    if (!object)
        return nullptr;
    if (object->kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return std::static_pointer_cast<T>(object);
}

} // namespace

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    return WaitOn(1, &hHandle, FALSE, dwMilliseconds);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    return WaitOn(nCount, lpHandles, bWaitAll, dwMilliseconds);
}

// Ignores the security attributes. Any nonzero BOOL counts as true.
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCTSTR lpName)
{
    return CreateNamedOrNew(KernelObject::Kind::Event, lpName, [&] {
        return std::make_shared<EventObject>(bManualReset != FALSE, bInitialState != FALSE);
    });
}

HANDLE OpenEvent(DWORD, BOOL, LPCTSTR lpName)
{
    return OpenNamed(KernelObject::Kind::Event, lpName);
}

// Wakes all waiters because they share one condition variable, and a single wake-up could go to a
// thread waiting for something else. An auto-reset event still releases one wait: its Take clears
// signaled before the next thread can test it.
BOOL SetEvent(HANDLE hEvent)
{
    auto event = Typed<EventObject>(hEvent, KernelObject::Kind::Event);
    if (!event)
        return FALSE;
    std::lock_guard<std::mutex> guard(WaitLock());
    event->signaled = true;
    WaitCondition().notify_all();
    return TRUE;
}

// Wakes nobody, since clearing an event cannot satisfy a wait.
BOOL ResetEvent(HANDLE hEvent)
{
    auto event = Typed<EventObject>(hEvent, KernelObject::Kind::Event);
    if (!event)
        return FALSE;
    std::lock_guard<std::mutex> guard(WaitLock());
    event->signaled = false;
    return TRUE;
}

BOOL PulseEvent(HANDLE hEvent)
{
    auto event = Typed<EventObject>(hEvent, KernelObject::Kind::Event);
    if (!event)
        return FALSE;
    std::lock_guard<std::mutex> guard(WaitLock());
    if (event->manualReset) {
        // Every wait that began before the pulse sees it; later ones do not.
        ++event->pulseGeneration;
        event->signaled = false;
    } else {
        // One present waiter takes it; with nobody waiting nothing happens.
        event->signaled = event->waiters > 0;
    }
    WaitCondition().notify_all();
    return TRUE;
}

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCTSTR lpName)
{
    HANDLE h = CreateNamedOrNew(KernelObject::Kind::Mutex, lpName, [] { return std::make_shared<MutexObject>(); });
    if (h && bInitialOwner) {
        // Kept across the wait so that the caller still sees whether the name already existed.
        const DWORD err = GetLastError();
        WaitForSingleObject(h, INFINITE);
        SetLastError(err);
    }
    return h;
}

HANDLE OpenMutex(DWORD, BOOL, LPCTSTR lpName)
{
    return OpenNamed(KernelObject::Kind::Mutex, lpName);
}

// Undoes one take, and only for the owning thread. After two takes count is 2: the first release
// leaves 1 and the mutex stays owned, the second reaches 0 and wakes the waiters.
BOOL ReleaseMutex(HANDLE hMutex)
{
    auto mutex = Typed<MutexObject>(hMutex, KernelObject::Kind::Mutex);
    if (!mutex)
        return FALSE;
    std::lock_guard<std::mutex> guard(WaitLock());
    if (mutex->owner != CurrentThreadId() || mutex->count == 0) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--mutex->count == 0) {
        mutex->owner = 0;
        WaitCondition().notify_all();
    }
    return TRUE;
}
