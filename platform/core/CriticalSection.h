// CCriticalSection: a recursive lock for the threads of this process. It has
// no handle and cannot be waited on together with other objects.
#pragma once

#include "platform/core/SyncObject.h"

#include <mutex>

class CCriticalSection : public CSyncObject {
public:
    CCriticalSection();
    ~CCriticalSection() override;

    BOOL Lock() { return Lock(INFINITE); }
    // Unlike the platform's, a finite time-out is honoured.
    BOOL Lock(DWORD dwTimeout) override;
    BOOL Unlock() override;

private:
    std::recursive_timed_mutex m_sect;
};

// The plain-structure form of the same lock.
struct CRITICAL_SECTION {
    std::recursive_mutex m;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
