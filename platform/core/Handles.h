// Kernel-object handles (events, mutexes, threads), the per-thread last
// error and the few platform structures shared by the calls that create
// such objects, files and directories.
//
// A HANDLE made here is a number looked up in a process-wide table, not a
// pointer: a handle that was closed, or one that never came from here, makes
// the call fail with ERROR_INVALID_HANDLE instead of touching freed memory.
#pragma once

#include "platform/core/Types.h"

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
};
union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    };
    ULONGLONG QuadPart;
};

// Further result codes that only the calls of this layer give.
constexpr LONG ERROR_INVALID_FUNCTION = 1;
constexpr LONG ERROR_INVALID_DRIVE = 15;
constexpr LONG ERROR_NOT_SAME_DEVICE = 17;
constexpr LONG ERROR_HANDLE_DISK_FULL = 39;
constexpr LONG ERROR_BAD_NETPATH = 53;
constexpr LONG ERROR_BUFFER_OVERFLOW = 111;
constexpr LONG ERROR_NOT_LOCKED = 158;
constexpr LONG ERROR_BAD_PATHNAME = 161;
constexpr LONG ERROR_BUSY = 170;
constexpr LONG ERROR_NOT_OWNER = 288;
constexpr LONG ERROR_TIMEOUT = 1460;

namespace platform::oserr {
// Codes the file classes declare at global scope (FileException.h) and
// these calls give as well. Kept apart so that both headers can be included
// together; the values are the same.
constexpr LONG ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr LONG ERROR_NO_MORE_FILES = 18;
constexpr LONG ERROR_WRITE_PROTECT = 19;
constexpr LONG ERROR_SHARING_VIOLATION = 32;
constexpr LONG ERROR_LOCK_VIOLATION = 33;
constexpr LONG ERROR_HANDLE_EOF = 38;
constexpr LONG ERROR_FILE_EXISTS = 80;
constexpr LONG ERROR_CANNOT_MAKE = 82;
constexpr LONG ERROR_DISK_FULL = 112;
constexpr LONG ERROR_INVALID_NAME = 123;
constexpr LONG ERROR_DIR_NOT_EMPTY = 145;
constexpr LONG ERROR_ALREADY_EXISTS = 183;
constexpr LONG ERROR_FILENAME_EXCED_RANGE = 206;
constexpr LONG ERROR_DIRECTORY = 267;
} // namespace platform::oserr

// The calling thread's last error, as the platform keeps it. Every call of
// platform/core that fails sets it.
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

// Closes a handle made by CreateEvent, CreateMutex or a thread start. The
// object lives on while another handle or owner still refers to it.
BOOL CloseHandle(HANDLE hObject);

// Pseudo-handle of the calling thread (never needs closing).
HANDLE GetCurrentThread();

namespace platform {

// errno -> the platform's error code (ENOENT -> ERROR_FILE_NOT_FOUND, ...).
DWORD ErrorFromErrno(int err);

} // namespace platform
