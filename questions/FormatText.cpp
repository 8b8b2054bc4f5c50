/*
 * Hands the variadic arguments to CString::FormatV and returns the text by value.
 */
#include "questions/FormatText.h"

#include <cstdarg>

CString FormatText(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    CString s;
    s.FormatV(pszFormat, args);
    va_end(args);
    return s;
}
