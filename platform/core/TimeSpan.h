// CTimeSpan: a signed number of seconds between two CTime values.
#pragma once

#include "platform/core/String.h"

#include <ctime>

// Only the total in seconds is stored; days, hours, minutes and seconds are worked out from it on
// request.
class CTimeSpan {
public:
    CTimeSpan() = default;
    CTimeSpan(time_t time) : m_timeSpan(time) {}
    // The sum is nested and done in time_t, so large day counts do not overflow an int. 1 day, 2
    // hours, 3 minutes and 4 seconds give 93784. Parts need not be in range: 90 minutes simply
    // count as 5400 seconds.
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
        : m_timeSpan(static_cast<time_t>(nSecs) + 60 * (static_cast<time_t>(nMins) + 60 * (static_cast<time_t>(nHours) + 24 * static_cast<time_t>(lDays))))
    {
    }

    // Integer division rounds toward zero, so a negative span has negative parts: -90000 seconds
    // is -1 day and -1 hour.
    LONGLONG GetDays() const { return m_timeSpan / (24 * 3600); }
    LONGLONG GetTotalHours() const { return m_timeSpan / 3600; }
    // The hours left after whole days: 93784 seconds is 26 total hours, less 24 leaves 2.
    LONG GetHours() const { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const { return m_timeSpan / 60; }
    // By the same method, 1563 total minutes less 26 * 60 leaves 3.
    LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const { return m_timeSpan; }
    // Here 93784 less 1563 * 60 leaves 4.
    LONG GetSeconds() const { return static_cast<LONG>(GetTotalSeconds() - GetTotalMinutes() * 60); }
    time_t GetTimeSpan() const { return m_timeSpan; }

    // %D total days, %H hours (00-23), %M minutes (00-59), %S seconds
    // (00-59), %% a percent sign; other characters are copied.
    CString Format(LPCTSTR pFormat) const;

    CTimeSpan operator-(CTimeSpan ts) const { return CTimeSpan(m_timeSpan - ts.m_timeSpan); }
    CTimeSpan operator+(CTimeSpan ts) const { return CTimeSpan(m_timeSpan + ts.m_timeSpan); }
    CTimeSpan& operator+=(CTimeSpan ts) { m_timeSpan += ts.m_timeSpan; return *this; }
    CTimeSpan& operator-=(CTimeSpan ts) { m_timeSpan -= ts.m_timeSpan; return *this; }
    bool operator==(CTimeSpan ts) const { return m_timeSpan == ts.m_timeSpan; }
    bool operator!=(CTimeSpan ts) const { return m_timeSpan != ts.m_timeSpan; }
    bool operator<(CTimeSpan ts) const { return m_timeSpan < ts.m_timeSpan; }
    bool operator>(CTimeSpan ts) const { return m_timeSpan > ts.m_timeSpan; }
    bool operator<=(CTimeSpan ts) const { return m_timeSpan <= ts.m_timeSpan; }
    bool operator>=(CTimeSpan ts) const { return m_timeSpan >= ts.m_timeSpan; }

private:
    time_t m_timeSpan = 0;
};
