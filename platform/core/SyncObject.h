// CSyncObject: the base of the program's synchronisation objects (events,
// mutexes, critical sections), and the waits on kernel-object handles.
//
// Events, mutexes and threads are waitable handles: WaitForSingleObject and
// WaitForMultipleObjects accept any mix of them. A signalled auto-reset event
// is reset by the wait that takes it; a mutex is taken by the wait that
// finds it free (or already owned by the caller, which then nests).
#pragma once

#include "platform/core/Handles.h"

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000u;
constexpr DWORD WAIT_ABANDONED = 0x00000080u;
constexpr DWORD WAIT_ABANDONED_0 = WAIT_ABANDONED;
constexpr DWORD WAIT_TIMEOUT = 0x00000102u;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
constexpr DWORD STILL_ACTIVE = 259;

// Waits until the object is signalled or the time-out (milliseconds,
// INFINITE for none) passes: WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_ABANDONED (a
// mutex whose owner thread ended without releasing it) or WAIT_FAILED.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
// bWaitAll FALSE: WAIT_OBJECT_0 + the index of the first signalled object
// (lowest index when several are). TRUE: waits until all are signalled at the
// same moment and takes them together. At most MAXIMUM_WAIT_OBJECTS handles.
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);

// Kernel events and mutexes by handle. A name makes the object shared within
// this process: a second create with the same name returns a new handle to
// the same object and sets the last error to ERROR_ALREADY_EXISTS.
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState, LPCTSTR lpName);
HANDLE OpenEvent(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCTSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);
// Releases the waiters present now (all of them for a manual-reset event,
// one for an auto-reset event) and leaves the event reset.
BOOL PulseEvent(HANDLE hEvent);
HANDLE CreateMutex(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCTSTR lpName);
HANDLE OpenMutex(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCTSTR lpName);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE hMutex);

constexpr DWORD SYNCHRONIZE = 0x00100000u;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002u;
constexpr DWORD EVENT_ALL_ACCESS = 0x001F0003u;
constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001u;

class CSyncObject {
public:
    explicit CSyncObject(LPCTSTR pstrName = nullptr);
    virtual ~CSyncObject();
    CSyncObject(const CSyncObject&) = delete;
    CSyncObject& operator=(const CSyncObject&) = delete;

    operator HANDLE() const { return m_hObject; }

    virtual BOOL Lock(DWORD dwTimeout = INFINITE);
    virtual BOOL Unlock() = 0;
    virtual BOOL Unlock(LONG lCount, LONG* lpPrevCount = nullptr) { return Unlock(); }

    HANDLE m_hObject = nullptr;
};
