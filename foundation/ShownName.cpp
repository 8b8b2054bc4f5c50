/*
 * Cuts a long name to 99 characters plus the ellipsis.
 */
#include "foundation/ShownName.h"

CString ShownName(const CString& strName)
{
    if (strName.GetLength() <= kShownNameChars)
        return strName;
    return strName.Left(kShownNameChars - 1) + "\x85";
}
