/*
 * Both forms pass their calls on to a standard recursive mutex, so a thread may lock again what it
 * holds and must unlock as many times. The initialise and delete functions are empty because the
 * mutex lives and dies with its structure.
 */
#include "platform/core/CriticalSection.h"

#include <chrono>

CCriticalSection::CCriticalSection() = default;

CCriticalSection::~CCriticalSection() = default;

BOOL CCriticalSection::Lock(DWORD dwTimeout)
{
    if (dwTimeout == INFINITE) {
        m_sect.lock();
        return TRUE;
    }
    return m_sect.try_lock_for(std::chrono::milliseconds(dwTimeout)) ? TRUE : FALSE;
}

BOOL CCriticalSection::Unlock()
{
    m_sect.unlock();
    return TRUE;
}

void InitializeCriticalSection(LPCRITICAL_SECTION)
{
}

void DeleteCriticalSection(LPCRITICAL_SECTION)
{
}

void EnterCriticalSection(LPCRITICAL_SECTION cs)
{
    cs->m.lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs)
{
    return cs->m.try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs)
{
    cs->m.unlock();
}
