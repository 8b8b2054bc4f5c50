/*
 * Writes a time span as text by walking the format once and replacing each known specifier with a
 * part computed by the class.
 */
#include "platform/core/TimeSpan.h"

CString CTimeSpan::Format(LPCTSTR pFormat) const
{
    CString result;
    if (pFormat == nullptr)
        return result;
    for (const char* p = pFormat; *p; ++p) {
        if (*p != '%' || p[1] == '\0') {
            result += *p;
            continue;
        }
        // For 93784 seconds, "%D %H:%M:%S" gives "1 02:03:04".
        switch (*++p) {
        case '%': result += '%'; break;
        case 'D': result.AppendFormat("%lld", static_cast<long long>(GetDays())); break;
        case 'H': result.AppendFormat("%02d", static_cast<int>(GetHours())); break;
        case 'M': result.AppendFormat("%02d", static_cast<int>(GetMinutes())); break;
        case 'S': result.AppendFormat("%02d", static_cast<int>(GetSeconds())); break;
        // An unknown specifier stays in the text unchanged, percent sign included.
        default:
            result += '%';
            result += *p;
            break;
        }
    }
    return result;
}
