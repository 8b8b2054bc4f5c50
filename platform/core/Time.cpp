/*
 * Converts between calendar fields and the single count of UTC seconds that CTime holds, and turns
 * that count into text. Constructors taking local fields go through FromLocal and mktime; the
 * getters go back through localtime_r at each call, so nothing but the count is stored. The Format
 * methods break the count down as local time or UTC and hand it to FormatTm, which translates the
 * format, runs strftime and converts the result to the program's encoding.
 */
#include "platform/core/Time.h"

#include "platform/core/Codepage.h"

#include <cstring>
#include <langinfo.h>
#include <string>

namespace {

time_t FromLocal(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    struct tm t = {};
    // struct tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    t.tm_year = nYear - 1900;
    t.tm_mon = nMonth - 1;
    t.tm_mday = nDay;
    t.tm_hour = nHour;
    t.tm_min = nMin;
    t.tm_sec = nSec;
    t.tm_isdst = nDST < 0 ? -1 : (nDST > 0 ? 1 : 0);
    // mktime answers -1 for a time it cannot represent, and that value is kept as the time.
    return mktime(&t);
}

// Turns the original platform's format extensions into strftime's.
std::string TranslateFormat(const char* pFormat)
{
    std::string out;
    for (const char* p = pFormat; *p; ++p) {
        // A percent sign that ends the format has no letter to go with it and is copied as plain
        // text.
        if (*p != '%' || p[1] == '\0') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == '#' && p[1] != '\0') {
            ++p;
            switch (*p) {
            case 'c': out += "%A, %B %-d, %Y %H:%M:%S"; break;
            case 'x': out += "%A, %B %-d, %Y"; break;
            case 'd': case 'H': case 'I': case 'j': case 'm': case 'M':
            case 'S': case 'U': case 'w': case 'W': case 'y': case 'Y':
                // The "-" flag is the C library's extension for dropping the padding: "%#d"
                // becomes "%-d".
                out += "%-";
                out += *p;
                break;
            // Other letters only lose the "#": "%#B" becomes "%B".
            default:
                out += '%';
                out += *p;
                break;
            }
            continue;
        }
        if (*p == 'c') {
            out += "%x %X";
            continue;
        }
        // "%%" also passes here as a pair, so its second sign is not taken for the start of
        // another specifier.
        out += '%';
        out += *p;
    }
    return out;
}

CString FormatTm(const struct tm* ptm, LPCTSTR pFormat)
{
    // ptm is null when the caller's conversion of the time failed; the text is then empty.
    if (pFormat == nullptr || *pFormat == '\0' || ptm == nullptr)
        return CString();
    // The program's text is Windows-1252; strftime works in the locale's
    // encoding, which is UTF-8 when it is not plain ASCII.
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::string fmt = TranslateFormat(pFormat);
    if (utf8)
        fmt = platform::ToUtf8(fmt);
    // strftime returns 0 when the text does not fit, so the buffer grows from 256 through 1024,
    // 4096 and 16384 to 65536 bytes. The upper limit ends the loop for a format whose result
    // really is empty, such as "%p" in some locales.
    std::string buf(256, '\0');
    for (;;) {
        const size_t n = strftime(buf.data(), buf.size(), fmt.c_str(), ptm);
        if (n > 0 || buf.size() >= 65536) {
            buf.resize(n);
            break;
        }
        buf.resize(buf.size() * 4); // 0 is also what an empty result gives
    }
    return utf8 ? platform::FromUtf8(buf) : CString(buf);
}

} // namespace

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
    : m_time(FromLocal(nYear, nMonth, nDay, nHour, nMin, nSec, nDST))
{
}

// The weekday and the milliseconds of st are not used.
CTime::CTime(const SYSTEMTIME& st, int nDST)
    : m_time(FromLocal(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST))
{
}

CTime::CTime(const FILETIME& ft, int)
{
    // 100-ns ticks since 1601-01-01 UTC; 11644473600 s lie between 1601 and 1970.
    const ULONGLONG ticks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // The division drops the fraction of a second. The subtraction is done in signed time_t, so
    // dates before 1970 come out negative: 0 ticks gives -11644473600.
    m_time = static_cast<time_t>(ticks / 10000000ULL) - static_cast<time_t>(11644473600LL);
}

// The date word holds the year since 1980 in 7 bits, the month in 4 and the day in 5: 0x5A21 is
// 45, 1 and 1, so 1 January 2025. The time word counts seconds in steps of two, hence the
// doubling.
CTime::CTime(WORD wDosDate, WORD wDosTime, int nDST)
    : m_time(FromLocal(((wDosDate >> 9) & 0x7F) + 1980, (wDosDate >> 5) & 0x0F, wDosDate & 0x1F,
                       (wDosTime >> 11) & 0x1F, (wDosTime >> 5) & 0x3F, (wDosTime & 0x1F) * 2, nDST))
{
}

CTime CTime::GetCurrentTime()
{
    return CTime(::time(nullptr));
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const
{
    if (ptm == nullptr)
        return nullptr;
    const time_t t = m_time;
    return localtime_r(&t, ptm);
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const
{
    if (ptm == nullptr)
        return nullptr;
    const time_t t = m_time;
    return gmtime_r(&t, ptm);
}

namespace {
struct tm LocalOf(time_t t)
{
    struct tm r = {};
    localtime_r(&t, &r);
    return r;
}
} // namespace

int CTime::GetYear() const { return LocalOf(m_time).tm_year + 1900; }
int CTime::GetMonth() const { return LocalOf(m_time).tm_mon + 1; }
int CTime::GetDay() const { return LocalOf(m_time).tm_mday; }
int CTime::GetHour() const { return LocalOf(m_time).tm_hour; }
int CTime::GetMinute() const { return LocalOf(m_time).tm_min; }
int CTime::GetSecond() const { return LocalOf(m_time).tm_sec; }
// tm_wday starts at 0 for Sunday, while this result starts at 1.
int CTime::GetDayOfWeek() const { return LocalOf(m_time).tm_wday + 1; }

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    struct tm t = {};
    if (GetLocalTm(&t) == nullptr)
        return FALSE;
    st.wYear = static_cast<WORD>(t.tm_year + 1900);
    st.wMonth = static_cast<WORD>(t.tm_mon + 1);
    // Unlike GetDayOfWeek, this field keeps 0 for Sunday.
    st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st.wDay = static_cast<WORD>(t.tm_mday);
    st.wHour = static_cast<WORD>(t.tm_hour);
    st.wMinute = static_cast<WORD>(t.tm_min);
    st.wSecond = static_cast<WORD>(t.tm_sec);
    st.wMilliseconds = 0;
    return TRUE;
}

CString CTime::Format(LPCTSTR pFormat) const
{
    struct tm t = {};
    // GetLocalTm returns null on failure, which FormatTm answers with an empty string.
    return FormatTm(GetLocalTm(&t), pFormat);
}

CString CTime::FormatGmt(LPCTSTR pFormat) const
{
    struct tm t = {};
    return FormatTm(GetGmtTm(&t), pFormat);
}

// The format comes from the string resource nFormatID; when it cannot be loaded the result is
// empty.
CString CTime::Format(UINT nFormatID) const
{
    CString fmt;
    if (!fmt.LoadString(nFormatID))
        return CString();
    return Format(fmt.GetString());
}

CString CTime::FormatGmt(UINT nFormatID) const
{
    CString fmt;
    if (!fmt.LoadString(nFormatID))
        return CString();
    return FormatGmt(fmt.GetString());
}
