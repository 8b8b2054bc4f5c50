/*
 * Provides the shared handle cleanup and default wait for synchronisation objects; releasing is
 * left to derived classes.
 */
#include "platform/core/SyncObject.h"

CSyncObject::CSyncObject(LPCTSTR)
{
}

CSyncObject::~CSyncObject()
{
    if (m_hObject) {
        ::CloseHandle(m_hObject);
        m_hObject = nullptr;
    }
}

BOOL CSyncObject::Lock(DWORD dwTimeout)
{
    const DWORD result = ::WaitForSingleObject(m_hObject, dwTimeout);
    // A wait that ends as abandoned still gives the caller the mutex, so it counts as locked.
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}
