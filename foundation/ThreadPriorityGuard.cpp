/*
 * Runs the calling thread below normal priority until Restore or the destructor, whichever comes
 * first; both must run on that same thread.
 */
#include "foundation/ThreadPriorityGuard.h"

#include "platform/core/WinThread.h"

CThreadPriorityGuard::CThreadPriorityGuard()
    : m_nSavedPriority(GetThreadPriority(GetCurrentThread())), m_bRestore(FALSE)
{
    // Without a readable priority, nothing is changed.
    if (m_nSavedPriority != THREAD_PRIORITY_ERROR_RETURN) {
        m_bRestore = TRUE;
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    }
}

CThreadPriorityGuard::~CThreadPriorityGuard()
{
    Restore();
}

void CThreadPriorityGuard::Restore()
{
    if (m_bRestore) {
        m_bRestore = FALSE;
        SetThreadPriority(GetCurrentThread(), m_nSavedPriority);
    }
}
