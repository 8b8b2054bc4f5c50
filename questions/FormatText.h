// A CString made with printf formatting, for building texts in one
// expression.
#pragma once

#include "platform/core/String.h"

CString FormatText(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
