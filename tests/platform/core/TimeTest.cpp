/*
 * Checks CTime and CTimeSpan: making times from fields, SYSTEMTIME, FILETIME and DOS dates, taking
 * them apart, formatting and arithmetic. The expected numbers hold for UTC, so each test runs in
 * the TimeTest fixture, which sets TZ before the body and restores it afterwards.
 */
#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Runs the test body in a fixed time zone and restores the old one.
class TimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* tz = std::getenv("TZ")) {
            m_saved = tz;
            m_had = true;
        }
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the changed variable; otherwise conversions could go on
        // using the earlier zone.
        tzset();
    }
    void TearDown() override
    {
        // An unset TZ differs from an empty one, so m_had decides between restoring the text and
        // removing the variable.
        if (m_had)
            setenv("TZ", m_saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string m_saved;
    bool m_had = false;
};

} // namespace

TEST_F(TimeTest, FieldsFromLocalTime)
{
    const CTime t(2026, 12, 14, 5, 40, 9);
    EXPECT_EQ(t.GetTime(), 1797226809);
    EXPECT_EQ(t.GetYear(), 2026);
    EXPECT_EQ(t.GetMonth(), 12);
    EXPECT_EQ(t.GetDay(), 14);
    EXPECT_EQ(t.GetHour(), 5);
    EXPECT_EQ(t.GetMinute(), 40);
    EXPECT_EQ(t.GetSecond(), 9);
    EXPECT_EQ(t.GetDayOfWeek(), 2); // Monday
    SYSTEMTIME st;
    ASSERT_TRUE(t.GetAsSystemTime(st));
    EXPECT_EQ(CTime(st), t);
}

TEST_F(TimeTest, FormatCases)
{
    const CTime t(2007, 3, 4, 5, 6, 7);
    struct Case {
        const char* format;
        const char* text;
    };
    const Case cases[] = {
        {"%Y-%m-%d %H:%M:%S", "2007-03-04 05:06:07"},
        {"%#d/%#m/%y", "4/3/07"},
        {"%c", "03/04/07 05:06:07"},
        {"%x", "03/04/07"},
        {"%#x", "Sunday, March 4, 2007"},
        {"%A %B %a %b", "Sunday March Sun Mar"},
        {"100%% at %I %p", "100% at 05 AM"},
        {"caf\xE9 %j", "caf\xE9 063"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.Format(c.format), CString(c.text)) << c.format;
    EXPECT_EQ(t.FormatGmt("%H:%M"), "05:06");
}

TEST_F(TimeTest, ArithmeticAndSpans)
{
    const CTime a(2020, 2, 28, 23, 0, 0);
    // 2020 is a leap year: 26 hours after 28 February 23:00 passes the 29th and ends on 1 March at
    // 01:00.
    const CTime b = a + CTimeSpan(1, 2, 0, 0);
    EXPECT_EQ(b.Format("%Y-%m-%d %H"), "2020-03-01 01");
    const CTimeSpan d = b - a;
    EXPECT_EQ(d.GetTotalSeconds(), 26 * 3600);
    EXPECT_EQ(d.GetDays(), 1);
    EXPECT_EQ(d.GetHours(), 2);
    EXPECT_EQ(d.Format("%D days %H:%M:%S, 100%%"), "1 days 02:00:00, 100%");
    // 90 minutes and 5 seconds are 1:30:05, and %M gives only the minutes within the hour.
    EXPECT_EQ(CTimeSpan(0, 0, 90, 5).Format("%M:%S"), "30:05");
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b - d == a);
    CTime c = a;
    c += CTimeSpan(60);
    EXPECT_EQ(c.GetMinute(), 1);
}

TEST_F(TimeTest, OtherSources)
{
    // 2000-01-01 00:00:00 UTC as FILETIME and DOS date/time.
    FILETIME ft;
    // FILETIME counts units of 100 ns from 1601, which is 11644473600 seconds before 1970.
    const ULONGLONG ticks = (946684800ULL + 11644473600ULL) * 10000000ULL;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    EXPECT_EQ(CTime(ft).GetTime(), 946684800);
    // A DOS date holds the years since 1980 from bit 9 up, the month from bit 5 and the day in the
    // low five bits.
    const WORD dosDate = static_cast<WORD>(((2000 - 1980) << 9) | (1 << 5) | 1);
    EXPECT_EQ(CTime(dosDate, WORD(0)).GetTime(), 946684800);
    EXPECT_EQ(CTime(-1).GetTime(), -1);
    const CTime now = CTime::GetCurrentTime();
    EXPECT_GT(now.GetYear(), 2000);
}
