/*
 * Creates the mutex handle kept in m_hObject; each Unlock releases one level of ownership.
 */
#include "platform/core/Mutex.h"

CMutex::CMutex(BOOL bInitiallyOwn, LPCTSTR lpszName, LPSECURITY_ATTRIBUTES lpsaAttribute) : CSyncObject(lpszName)
{
    m_hObject = ::CreateMutex(lpsaAttribute, bInitiallyOwn, lpszName);
}

CMutex::~CMutex() = default;

BOOL CMutex::Unlock()
{
    return ::ReleaseMutex(m_hObject);
}
