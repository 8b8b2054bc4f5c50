/*
 * Takes and releases byte-range locks through fcntl's open-file-description commands. Requests
 * from the 64-bit functions and from the LockFile and UnlockFile wrappers pass through MakeRange,
 * which checks the range and fills the flock structure. An unlimited wait blocks in the kernel,
 * while other time-outs poll.
 */
#include "platform/core/FileLock.h"
#include "platform/core/SyncObject.h"
#include "platform/core/Timing.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>

namespace platform {

namespace {

bool MakeRange(ULONGLONG offset, ULONGLONG length, struct flock& fl)
{
    // fcntl takes a length of 0 as everything from the offset on, so it must not get through. The
    // last test subtracts instead of adding, so offset plus length cannot wrap around before the
    // comparison.
    if (length == 0 || offset > static_cast<ULONGLONG>(LLONG_MAX) || length > static_cast<ULONGLONG>(LLONG_MAX) - offset) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    fl = {};
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0; // required by open-file-description locks
    return true;
}

} // namespace

BOOL LockFileRange(int fd, ULONGLONG offset, ULONGLONG length, DWORD dwTimeout, bool shared)
{
    struct flock fl;
    if (!MakeRange(offset, length, fl))
        return FALSE;
    fl.l_type = shared ? F_RDLCK : F_WRLCK;
    if (dwTimeout == INFINITE) {
        while (::fcntl(fd, F_OFD_SETLKW, &fl) == -1) {
            if (errno != EINTR) {
                SetLastError(errno == EDEADLK ? oserr::ERROR_LOCK_VIOLATION : ErrorFromErrno(errno));
                return FALSE;
            }
        }
        return TRUE;
    }
    // A bounded wait: the kernel's blocking lock has no time-out, so poll.
    const DWORD start = GetTickCount();
    DWORD pause = 1;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
            return TRUE;
        // Saved at once, before the calls below can change errno.
        const int err = errno;
        if (err != EAGAIN && err != EACCES && err != EINTR) {
            SetLastError(ErrorFromErrno(err));
            return FALSE;
        }
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        const DWORD elapsed = GetTickCount() - start;
        if (err != EINTR && elapsed >= dwTimeout) {
            SetLastError(oserr::ERROR_LOCK_VIOLATION);
            return FALSE;
        }
        const DWORD left = dwTimeout - elapsed;
        // Pauses run 1, 2, 4, 8, 16, 32 and then 64 ms, cut to the time left so that a last try
        // comes at the deadline.
        Sleep(pause < left ? pause : left);
        if (pause < 50)
            pause *= 2;
    }
}

BOOL UnlockFileRange(int fd, ULONGLONG offset, ULONGLONG length)
{
    struct flock fl;
    if (!MakeRange(offset, length, fl))
        return FALSE;
    fl.l_type = F_UNLCK;
    if (::fcntl(fd, F_OFD_SETLK, &fl) == -1) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

} // namespace platform

BOOL LockFile(int fd, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToLockLow,
              DWORD nNumberOfBytesToLockHigh)
{
    // The cast precedes the shift because a 32-bit value cannot be shifted by 32; high 1 and low
    // 0x10 give 0x100000010.
    return platform::LockFileRange(fd, static_cast<ULONGLONG>(dwFileOffsetHigh) << 32 | dwFileOffsetLow,
                                   static_cast<ULONGLONG>(nNumberOfBytesToLockHigh) << 32 | nNumberOfBytesToLockLow, 0);
}

BOOL UnlockFile(int fd, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToUnlockLow,
                DWORD nNumberOfBytesToUnlockHigh)
{
    return platform::UnlockFileRange(fd, static_cast<ULONGLONG>(dwFileOffsetHigh) << 32 | dwFileOffsetLow,
                                     static_cast<ULONGLONG>(nNumberOfBytesToUnlockHigh) << 32 | nNumberOfBytesToUnlockLow);
}
