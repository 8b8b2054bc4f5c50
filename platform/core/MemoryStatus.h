// The machine's memory: its size and what programs can still have (the
// system's own estimate, which counts the caches it would give up).
#pragma once

#include "platform/core/Types.h"

struct MEMORYSTATUSEX {
    DWORD dwLength;
    DWORD dwMemoryLoad; // percent in use
    ULONGLONG ullTotalPhys;
    ULONGLONG ullAvailPhys;
};
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* lpBuffer);
