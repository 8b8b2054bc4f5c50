// Lowers the current thread to below-normal priority for a scope and puts
// the saved priority back once.
#pragma once

#include "platform/core/Types.h"

class CThreadPriorityGuard {
public:
    CThreadPriorityGuard();
    ~CThreadPriorityGuard();
    CThreadPriorityGuard(const CThreadPriorityGuard&) = delete;
    CThreadPriorityGuard& operator=(const CThreadPriorityGuard&) = delete;

    void Restore();

private:
    int m_nSavedPriority;
    BOOL m_bRestore;
};
