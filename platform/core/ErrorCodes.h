// Further result codes of the platform's file calls (GetLastError,
// CFileException::m_lOsError).
#pragma once

#include "platform/core/Types.h"

// A write past the largest file the system lets this process make (EFBIG).
constexpr LONG ERROR_FILE_TOO_LARGE = 223;
// The user stopped the operation.
constexpr LONG ERROR_CANCELLED = 1223;
