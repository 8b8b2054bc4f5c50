/*
 * Reports total memory as page size times page count, takes the available part from /proc/meminfo
 * or else from sysconf, and derives the load from the two.
 */
#include "platform/core/MemoryStatus.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* lpBuffer)
{
    if (!lpBuffer)
        return FALSE;
    const long page = ::sysconf(_SC_PAGESIZE);
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    if (page <= 0 || pages <= 0)
        return FALSE;
    lpBuffer->ullTotalPhys = static_cast<ULONGLONG>(page) * static_cast<ULONGLONG>(pages);
    // MemAvailable counts the caches the kernel would give up; without it,
    // the free pages.
    ULONGLONG available = 0;
    if (FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kb = 0;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
                available = static_cast<ULONGLONG>(kb) * 1024u;
                break;
            }
        std::fclose(f);
    }
    // Zero covers both a file that could not be opened and one without the field.
    if (available == 0) {
        const long avail = ::sysconf(_SC_AVPHYS_PAGES);
        available = avail > 0 ? static_cast<ULONGLONG>(page) * static_cast<ULONGLONG>(avail) : 0;
    }
    // The cap keeps the load's unsigned subtraction from going below zero.
    lpBuffer->ullAvailPhys = std::min(available, lpBuffer->ullTotalPhys);
    // The division rounds down, so the load rounds up: 6 of 16 GB available gives 100 - 37 = 63.
    lpBuffer->dwMemoryLoad =
        lpBuffer->ullTotalPhys ? static_cast<DWORD>(100 - lpBuffer->ullAvailPhys * 100 / lpBuffer->ullTotalPhys) : 0;
    return TRUE;
}
