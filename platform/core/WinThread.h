// CWinThread and AfxBeginThread: worker threads started with a function and
// a pointer argument, their priority, and the thread helpers around them.
//
// A started thread's object deletes itself when the function returns
// (m_bAutoDelete, TRUE by default). Its handle then stays open and signalled
// for the rest of the run, so a wait through a copy of m_hThread taken
// before the thread ended returns WAIT_OBJECT_0 (reading m_hThread from the
// deleted object is still an error). The safe way to wait: start with
// CREATE_SUSPENDED, set m_bAutoDelete to FALSE, call ResumeThread, wait on
// m_hThread, then delete the object (which closes the handle). A closed
// handle makes a wait fail (WAIT_FAILED); it never reaches freed memory.
//
// Priorities are remembered per thread, so GetThreadPriority returns what
// SetThreadPriority set. They also become nice values as a best effort
// (lowering works; raising above normal usually needs privileges and is then
// silently not applied).
#pragma once

#include "platform/core/SyncObject.h"

typedef UINT (*AFX_THREADPROC)(LPVOID);

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

constexpr DWORD CREATE_SUSPENDED = 0x00000004u;

class CWinThread {
public:
    virtual ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    operator HANDLE() const { return m_hThread; }

    int GetThreadPriority();
    BOOL SetThreadPriority(int nPriority);
    // Starts a thread made with CREATE_SUSPENDED; returns the previous
    // suspend count (1), or 0 when it was already running.
    DWORD ResumeThread();

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;

protected:
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    friend CWinThread* AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);

    AFX_THREADPROC m_pfnThreadProc;
    LPVOID m_pThreadParams;
};

// Starts pfnThreadProc(pParam) on a new thread. nStackSize 0 takes the
// default. NULL when the thread cannot be created.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Ends the calling thread (started by AfxBeginThread) with the exit code;
// the stack is unwound, so destructors run.
[[noreturn]] void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);

// STILL_ACTIVE while the thread runs, then the value its function returned.
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
// hThread: a thread's handle or GetCurrentThread().
int GetThreadPriority(HANDLE hThread);
BOOL SetThreadPriority(HANDLE hThread, int nPriority);
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
