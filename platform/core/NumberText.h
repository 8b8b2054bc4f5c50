// Numbers in files: written and read with the C locale's decimal point,
// whatever locale the user runs the program under (the user interface may
// follow the user's locale; files must read back on every machine).
#pragma once

#include "platform/core/String.h"

// printf formatting in the C locale.
CString FormatInCLocale(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

// strtod in the C locale: the number at the start of the text (leading
// blanks skipped), 0 when there is none; *ppEnd, when given, points past it.
double ParseDoubleInCLocale(const char* pszText, const char** ppEnd = nullptr);
