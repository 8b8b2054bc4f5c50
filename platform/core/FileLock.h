// Byte-range locks on an open file that hold between processes (and between
// two opens of the same file in one process): open-file-description locks.
// The lock belongs to the descriptor's open file, not to the process, so a
// second CFile on the same path is refused like another program would be,
// and closing the file releases its locks.
//
// Ranges are as on the platform: offset and length in bytes, a length of 0
// locks nothing (refused), and a range may reach past the end of the file
// (the cache locks 0 to 0xFFFFFFFF). Locks are exclusive unless asked shared.
#pragma once

#include "platform/core/Handles.h"

namespace platform {

// dwTimeout 0: try once (the platform's LockFile); INFINITE: wait as long as
// it takes; otherwise wait up to that many milliseconds. FALSE sets the last
// error: ERROR_LOCK_VIOLATION when another holder has an overlapping range,
// ERROR_INVALID_PARAMETER for a zero length, ERROR_INVALID_HANDLE for a bad
// descriptor.
BOOL LockFileRange(int fd, ULONGLONG offset, ULONGLONG length, DWORD dwTimeout = 0, bool shared = false);
// Releases the range. Releasing a range this descriptor does not hold
// succeeds: the kernel's locks do not tell the difference.
BOOL UnlockFileRange(int fd, ULONGLONG offset, ULONGLONG length);

} // namespace platform

// The platform's calls, on a descriptor passed as the handle's value.
BOOL LockFile(int fd, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToLockLow,
              DWORD nNumberOfBytesToLockHigh);
BOOL UnlockFile(int fd, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToUnlockLow,
                DWORD nNumberOfBytesToUnlockHigh);
