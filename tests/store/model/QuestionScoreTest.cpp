/*
 * Checks the points a question earns after wrong tries, when it counts as answered, and what makes
 * two records the same question or page. The scoring cases set up a record with Fresh, count wrong
 * tries with CountTry and finish with Award. The review flag is shared by all records, so the case
 * that sets it has to clear it again.
 */
#include "store/model/QuestionScore.h"

#include <gtest/gtest.h>

namespace {

CQuestionScore Fresh(int triesAllowed, int formula)
{
    CQuestionScore s;
    s.m_nTriesAllowed = triesAllowed;
    s.SetRetryFormula(formula);
    return s;
}

// Wrong tries before the right one, then the points earned.
struct AwardCase {
    int triesAllowed;
    int formula;
    int points;
    int wrongTries;
    int earned;
};

// Formulas 0, 1 and 7 stand apart from the rule below: in the rows, 0 and 7 earn nothing on a
// retry, and 1 earns full points even at try 3.
TEST(QuestionScore, ScoringRule)
{
    // Formula m takes 1/m of the points off per retry: try k (2 <= k <= m)
    // earns ceil(points * (m - k + 1) / m), nothing after try m.
    const AwardCase cases[] = {
        {1, 0, 10, 0, 10}, {3, 0, 10, 1, 0},  {3, 0, 10, 2, 0},  {3, 1, 10, 2, 10}, {5, 2, 10, 1, 5},
        {5, 2, 10, 2, 0},  {5, 3, 10, 1, 7},  {5, 3, 10, 2, 4},  {5, 3, 10, 3, 0},  {9, 6, 10, 1, 9},
        {9, 6, 10, 5, 2},  {9, 6, 10, 6, 0},  {5, 4, 9, 1, 7},   {5, 4, 9, 3, 3},   {5, 7, 10, 1, 0},
        {5, 5, 10, 4, 2},  {5, 5, 10, 1, 8},  {5, 3, -10, 1, -6}, {5, 2, 0, 1, 0},
    };
    // In {5, 3, 10, 1, 7} the right answer is try 2, so ceil(10 * 2 / 3) = 7. With -10 points the
    // same try gives ceil(-6.67) = -6.
    for (const AwardCase& c : cases) {
        CQuestionScore s = Fresh(c.triesAllowed, c.formula);
        // Each row has fewer wrong tries than allowed tries, so CountTry must still report some
        // left.
        for (int i = 0; i < c.wrongTries; ++i)
            EXPECT_GT(s.CountTry(), 0);
        s.Award(c.points);
        EXPECT_EQ(c.earned, s.m_nEarned) << "allowed " << c.triesAllowed << " formula " << c.formula << " wrong "
                                         << c.wrongTries;
        EXPECT_TRUE(s.IsAnswered());
        // Award counts the right try as well.
        EXPECT_EQ(c.wrongTries + 1, s.m_nTriesUsed);
    }
}

// Holds for positive points only: with -10 points, try 2 gives -6, which is more than try 1.
TEST(QuestionScore, NoLaterTryEarnsMoreThanAnEarlierOne)
{
    for (int formula = 0; formula <= 7; ++formula)
        for (int points : {1, 7, 10, 99})
            for (int k = 2; k <= 9; ++k)
                EXPECT_LE(CQuestionScore::PointsForTry(points, formula, k),
                          CQuestionScore::PointsForTry(points, formula, k - 1))
                    << "formula " << formula << " points " << points << " try " << k;
}

TEST(QuestionScore, OutOfTriesEarnsNothingLater)
{
    CQuestionScore s = Fresh(1, 1);
    EXPECT_EQ(0, s.CountTry());
    EXPECT_TRUE(s.IsAnswered());
    s.Award(10);
    EXPECT_EQ(0, s.m_nEarned);
    EXPECT_EQ(1, s.m_nTriesUsed); // Award on an answered record changes nothing
    // CountTry still counts on an answered record, unlike Award.
    EXPECT_EQ(0, s.CountTry());
    EXPECT_EQ(2, s.m_nTriesUsed);
}

TEST(QuestionScore, RemainingTriesAtLimitMarksAnswered)
{
    CQuestionScore s = Fresh(2, 0);
    s.m_nTriesUsed = 2;
    // Asking for the remaining tries is what sets m_bAnswered here.
    EXPECT_EQ(0, s.GetRemainingTries());
    EXPECT_TRUE(s.m_bAnswered);
    CQuestionScore over = Fresh(2, 0);
    over.m_nTriesUsed = 5; // inconsistent counters count as finished
    EXPECT_EQ(0, over.GetRemainingTries());
    EXPECT_TRUE(over.m_bAnswered);
}

TEST(QuestionScore, ReviewFlagGivesOneTryAndUnanswered)
{
    CQuestionScore done = Fresh(1, 0);
    done.SetAnswered();
    SetTestReviewFlag(TRUE);
    EXPECT_EQ(1, done.GetRemainingTries());
    EXPECT_FALSE(done.IsAnswered());
    CQuestionScore s = Fresh(1, 0);
    s.Award(8);
    EXPECT_EQ(8, s.m_nEarned);
    // The flag only hid the answered state, which shows again once it is cleared.
    SetTestReviewFlag(FALSE);
    EXPECT_TRUE(done.IsAnswered());
}

TEST(QuestionScore, IdentityAndReset)
{
    CQuestionScore a, b;
    a.m_nKind = b.m_nKind = 1000;
    a.SetPageGuid(1, 2, 3, 4);
    b.SetPageGuid(1, 2, 3, 4);
    a.SetQuestionGuid(5, 6, 7, 8);
    b.SetQuestionGuid(5, 6, 7, 8);
    a.m_nBookId = 1;
    b.m_nBookId = 2;
    // The book ids differ, so they play no part in the comparison.
    EXPECT_TRUE(a.IsSameQuestion(b));
    b.m_nKind = 1001;
    EXPECT_FALSE(a.IsSameQuestion(b));
    EXPECT_TRUE(a.IsSamePage(b));
    EXPECT_EQ(1u, a.GetPageGuidPart1());
    EXPECT_EQ(2u, a.GetPageGuidPart2());

    a.SetChosenAnswer(3);
    a.m_nEarned = 9;
    // Clears the points and the ids but keeps the chosen answer.
    a.Reset();
    EXPECT_EQ(3, a.m_nChosenAnswer);
    EXPECT_EQ(0, a.m_nEarned);
    EXPECT_EQ(-1, a.GetBookId());
    EXPECT_EQ(0xFFFFFFFFu, a.GetPageGuidPart1());
    EXPECT_EQ(1, a.m_nTriesAllowed);
}

} // namespace
