// CTime: a point in time as seconds since 1970 (UTC), shown in local time.
// -1 is a legal value (some callers use it for "no time").
#pragma once

#include "platform/core/String.h"
#include "platform/core/TimeSpan.h"

#include <ctime>

class CTime {
public:
    CTime() = default;
    CTime(time_t time) : m_time(time) {}
    // Local time; nDST < 0 lets the C library decide whether summer time
    // applies. Out-of-range fields are normalised as mktime does.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    CTime(const SYSTEMTIME& st, int nDST = -1);
    // FILETIME: 100-ns intervals since 1601 (UTC).
    CTime(const FILETIME& ft, int nDST = -1);
    // MS-DOS date and time words (local time).
    CTime(WORD wDosDate, WORD wDosTime, int nDST = -1);

    static CTime GetCurrentTime();

    time_t GetTime() const { return m_time; }
    int GetYear() const;
    int GetMonth() const;     // 1-12
    int GetDay() const;       // 1-31
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday ... 7 = Saturday

    struct tm* GetLocalTm(struct tm* ptm) const;
    struct tm* GetGmtTm(struct tm* ptm) const;
    BOOL GetAsSystemTime(SYSTEMTIME& st) const;

    // strftime formats over local time / UTC. As on the original platform,
    // "%#" removes leading zeros (%#d -> 7) and %#c / %#x give the long
    // date; %c is "%x %X". Text comes back in Windows-1252.
    CString Format(LPCTSTR pFormat) const;
    CString FormatGmt(LPCTSTR pFormat) const;
    CString Format(UINT nFormatID) const;
    CString FormatGmt(UINT nFormatID) const;

    CTimeSpan operator-(CTime time) const { return CTimeSpan(m_time - time.m_time); }
    CTime operator-(CTimeSpan ts) const { return CTime(m_time - ts.GetTimeSpan()); }
    CTime operator+(CTimeSpan ts) const { return CTime(m_time + ts.GetTimeSpan()); }
    CTime& operator+=(CTimeSpan ts) { m_time += ts.GetTimeSpan(); return *this; }
    CTime& operator-=(CTimeSpan ts) { m_time -= ts.GetTimeSpan(); return *this; }
    bool operator==(CTime t) const { return m_time == t.m_time; }
    bool operator!=(CTime t) const { return m_time != t.m_time; }
    bool operator<(CTime t) const { return m_time < t.m_time; }
    bool operator>(CTime t) const { return m_time > t.m_time; }
    bool operator<=(CTime t) const { return m_time <= t.m_time; }
    bool operator>=(CTime t) const { return m_time >= t.m_time; }

private:
    time_t m_time = 0;
};
