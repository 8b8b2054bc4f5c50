// Further result codes of the platform's file calls (GetLastError,
// CFileException::m_lOsError).
#pragma once

#include "platform/core/Types.h"

// A write past the largest file the system lets this process make (EFBIG).
constexpr LONG ERROR_FILE_TOO_LARGE = 223;
// The user stopped the operation.
constexpr LONG ERROR_CANCELLED = 1223;

namespace platform {

// The error code of the last write to a file that failed on this thread
// (CFile::Write and the writes below it), 0 when none failed since the last
// call; the call clears it. For callers whose writes go through layers that
// report a failure without its cause.
LONG TakeLastWriteError();
void NoteWriteError(LONG lOsError);

} // namespace platform
