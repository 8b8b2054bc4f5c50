/*
 * Checks the list of question records: adding, finding and removing them, counting the missed ones
 * of a page, and starting a timed test run. Questions belong to the same page when they were added
 * with the same page GUID.
 */
#include "store/model/ScoreList.h"

#include <gtest/gtest.h>

namespace {

// Equal numbers give equal GUIDs, which is how the tests put several questions on one page.
CGuidValue Guid(DWORD n)
{
    CGuidValue g;
    g.SetDWords(n, n + 1, 0, 0);
    return g;
}

TEST(ScoreList, AddFindRemove)
{
    CScoreList list;
    EXPECT_EQ(1, list.AddQuestion(4, Guid(10), 1000, Guid(100), "Q1", 1, 0));
    EXPECT_EQ(2, list.AddQuestion(4, Guid(10), 1001, Guid(101), "Q2", 1, 2));
    EXPECT_EQ(3, list.AddQuestion(4, Guid(20), 1000, Guid(102), "Q3", 0, 0));
    // A copy, so it can still be searched for after Remove has taken the record out.
    CQuestionScore second = list.GetAt(1);
    EXPECT_EQ(4, second.GetBookId());
    EXPECT_EQ(1001, second.m_nKind);
    EXPECT_STREQ("Q2", second.GetReportName());
    EXPECT_EQ(2, second.m_nCategory);
    EXPECT_EQ(1, second.m_nTriesAllowed);

    EXPECT_EQ(1, list.Find(second));
    EXPECT_TRUE(list.Remove(second));
    EXPECT_EQ(-1, list.Find(second));
    EXPECT_FALSE(list.Remove(second));
    EXPECT_EQ(2, list.GetSize());

    list.SetBookIdAll(9);
    EXPECT_EQ(9, list.GetAt(0).GetBookId());
    EXPECT_EQ(9, list.GetAt(1).GetBookId());
}

TEST(ScoreList, CountMissedOnPage)
{
    CScoreList list;
    list.AddQuestion(1, Guid(10), 1000, Guid(1), "", 1, 0);
    list.AddQuestion(1, Guid(10), 1000, Guid(2), "", 1, 0);
    list.AddQuestion(1, Guid(20), 1000, Guid(3), "", 1, 0);
    // With points earned, the first question no longer counts as missed, which leaves one of two
    // on page 10.
    list.ElementAt(0).m_nEarned = 5;
    EXPECT_EQ(1, list.CountMissedOnPage(Guid(10)));
    EXPECT_EQ(1, list.CountMissedOnPage(Guid(20)));
    EXPECT_EQ(0, list.CountMissedOnPage(Guid(30)));
}

TEST(ScoreList, StartTestCountsRecordsOfTheRun)
{
    CScoreList list;
    for (int i = 0; i < 5; ++i)
        list.AddQuestion(1, Guid(i), 1000, Guid(50 + i), "", 1, 0);
    list.m_bResultsSaved = 1;
    list.StartTest();
    list.AddQuestion(1, Guid(9), 1000, Guid(99), "", 1, 0);
    // The sixth record was added after StartTest and is not in the total.
    EXPECT_EQ(5u, list.m_nTotal);
    EXPECT_EQ(0, list.m_bResultsSaved);
    // No time limit is set yet.
    EXPECT_EQ(-1, list.GetTimeLeft());
    list.m_TimeLimit = 3600;
    EXPECT_GT(list.GetTimeLeft(), 0);
}

TEST(ScoreList, EachListHasItsOwnRunGuid)
{
    CScoreList a, b;
    EXPECT_FALSE(a.m_ScoreGuid.IsNull());
    EXPECT_FALSE(a.m_ScoreGuid == b.m_ScoreGuid);
}

} // namespace
