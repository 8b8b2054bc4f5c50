/*
 * Checks how clicks on answer buttons turn into a result and a score for the multiple choice,
 * ordered and multiple-multiple styles. The state maps buttons to answers, and a shuffle changes
 * that map, so tests that call ResetAnswers look the button up before they click. Tries and points
 * build up in the score, which is passed to each click and must agree with the question's retry
 * settings.
 */
#include "questions/McAnswerState.h"

#include "store/model/QuestionScore.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class McAnswerStateTest : public ::testing::Test {
protected:
    // Brings question and score into step. The style defaults go first so that the retry count
    // given here has the last word, and 0 retries still allow one try.
    void Make(int nStyle, int nRetries)
    {
        data.ApplyStyleDefaults(nStyle);
        data.m_Header.m_nRetries = nRetries;
        score.m_nTriesAllowed = nRetries + 1;
        score.m_nRetryFormula = data.m_Header.m_nRetryFormula;
    }
    // The button that shows an answer.
    int ButtonOf(const CMcAnswerState& state, int nAnswer) { return state.FindButtonOfAnswer(nAnswer); }

    CMcQuestionData data;
    CQuestionScore score;
};

TEST_F(McAnswerStateTest, RandomizedOrdersArePermutationsOfTheShownAnswers)
{
    Make(MC_STYLE_MULTIPLE_CHOICE, 0);
    CMcAnswerState state(data);
    // Orders are random, so one round could pass by luck; twenty make a faulty shuffle likely to
    // show.
    for (int round = 0; round < 20; ++round) {
        state.ResetAnswers(FALSE);
        int seen[4] = {0, 0, 0, 0};
        for (int b = 0; b < 4; ++b) {
            const int a = state.GetAnswerOnButton(b);
            // The range is asserted before the answer is used as an index into seen.
            ASSERT_GE(a, 0);
            ASSERT_LT(a, 4);
            ++seen[a];
        }
        EXPECT_TRUE(std::all_of(seen, seen + 4, [](int n) { return n == 1; }));
        for (int b = 4; b < MC_MAX_ANSWERS; ++b)
            EXPECT_EQ(state.GetAnswerOnButton(b), b);
    }
    // Set after the state was built, so the state must read the question live. The call must also
    // put the stored order back, not just skip the shuffle after the random rounds above.
    data.m_bRandomized = 0;
    state.ShuffleAnswers(4, FALSE);
    for (int b = 0; b < MC_MAX_ANSWERS; ++b)
        EXPECT_EQ(state.GetAnswerOnButton(b), b);
    data.m_bRandomized = 1;
    state.ShuffleAnswers(4, TRUE); // Writer mode keeps the stored order
    for (int b = 0; b < MC_MAX_ANSWERS; ++b)
        EXPECT_EQ(state.GetAnswerOnButton(b), b);
}

TEST_F(McAnswerStateTest, OneTryEndsTheQuestionOnAWrongClick)
{
    Make(MC_STYLE_MULTIPLE_CHOICE, 0);
    CMcAnswerState state(data);
    // Without a reset the buttons keep the stored order, so button 2 shows answer 2.
    const McClickResult r = state.OnAnswerClicked(2, FALSE, score);
    EXPECT_FALSE(r.bRetryMessage);
    EXPECT_TRUE(r.bLock);
    EXPECT_TRUE(r.bStore);
    EXPECT_EQ(state.GetLastAnswer(), 2);
    EXPECT_TRUE(score.IsAnswered());
    EXPECT_EQ(score.m_strValue, data.m_Answers[2].GetText());
}

TEST_F(McAnswerStateTest, ARetryOnlyWarnsAndTheRightAnswerEarnsByTheFormula)
{
    Make(MC_STYLE_MULTIPLE_CHOICE, 1);
    data.m_Header.m_nRetryFormula = RETRY_POINTS_FULL;
    // Make has already copied the formula into the score, so a later change has to be made in both
    // places.
    score.m_nRetryFormula = RETRY_POINTS_FULL;
    data.m_Answers[0].m_nPoints = 4;
    CMcAnswerState state(data);
    McClickResult r = state.OnAnswerClicked(1, FALSE, score);
    EXPECT_TRUE(r.bRetryMessage);
    EXPECT_FALSE(r.bLock);
    // A click that only warns selects no answer.
    EXPECT_EQ(state.GetLastAnswer(), -1);
    r = state.OnAnswerClicked(0, FALSE, score);
    EXPECT_TRUE(r.bLock);
    EXPECT_EQ(score.m_nEarned, 4);
    EXPECT_EQ(state.GetLastAnswer(), 0);
}

TEST_F(McAnswerStateTest, SurveyAndTryAgainAnswers)
{
    Make(MC_STYLE_MULTIPLE_CHOICE, 3);
    data.m_Answers[1].m_nType = ANSWER_TRY_AND_CONTINUE;
    data.m_Answers[2].m_nType = ANSWER_SURVEY;
    CMcAnswerState state(data);
    McClickResult r = state.OnAnswerClicked(1, FALSE, score);
    EXPECT_FALSE(r.bLock);
    EXPECT_FALSE(r.bRetryMessage);
    EXPECT_EQ(state.GetLastAnswer(), 1); // its actions run
    // The click uses one of the four tries but leaves the question open.
    EXPECT_EQ(score.m_nTriesUsed, 1);
    EXPECT_FALSE(score.IsAnswered());
    r = state.OnAnswerClicked(2, FALSE, score);
    // A survey answer closes the question with no points, and the choice is still recorded.
    EXPECT_TRUE(r.bLock);
    EXPECT_EQ(score.m_nEarned, 0);
    EXPECT_EQ(score.m_nChosenAnswer, 2);
}

TEST_F(McAnswerStateTest, OrderedAnswersInTheirStoredOrderEarnTheirSum)
{
    Make(MC_STYLE_ORDERED, 2);
    for (int i = 0; i < 4; ++i)
        data.m_Answers[i].m_nPoints = i + 1;
    CMcAnswerState state(data);
    state.ResetAnswers(FALSE);
    // The reset may have shuffled the buttons, so each click goes to the button that shows the
    // wanted answer.
    state.OnAnswerClicked(ButtonOf(state, 0), TRUE, score);
    state.OnAnswerClicked(ButtonOf(state, 1), TRUE, score);
    EXPECT_FALSE(state.IsButtonEnabled(ButtonOf(state, 1)));
    // A wrong click with tries left starts the order over.
    McClickResult r = state.OnAnswerClicked(ButtonOf(state, 3), TRUE, score);
    EXPECT_TRUE(r.bRestartMessage);
    // Answers 0 and 1 were picked, so 2 was due when 3 was clicked.
    EXPECT_EQ(state.GetLastAnswer(), 2); // the answer that was due
    EXPECT_EQ(state.GetPicks(), 0);
    EXPECT_TRUE(state.IsButtonEnabled(ButtonOf(state, 1)));
    // The restart cleared the picks, so the whole order is clicked again from answer 0.
    for (int a = 0; a < 4; ++a)
        r = state.OnAnswerClicked(ButtonOf(state, a), TRUE, score);
    EXPECT_TRUE(r.bStore);
    EXPECT_TRUE(score.IsAnswered());
    EXPECT_EQ(state.GetLastAnswer(), 3);
    // Right on the second try: formula 0 gives nothing.
    EXPECT_EQ(score.m_nEarned, 0);

    // A new state and score, so the wrong click above can't reduce the points.
    CQuestionScore firstTry;
    firstTry.m_nTriesAllowed = 3;
    CMcAnswerState clean(data);
    for (int a = 0; a < 4; ++a)
        clean.OnAnswerClicked(a, FALSE, firstTry);
    // 1 + 2 + 3 + 4, the points set in the first loop.
    EXPECT_EQ(firstTry.m_nEarned, 10);
}

TEST_F(McAnswerStateTest, MultipleMultipleCompletesWhenEveryRightAnswerIsFound)
{
    Make(MC_STYLE_MULTIPLE_MULTIPLE, 2);
    data.m_Answers[0].m_nType = ANSWER_CORRECT;
    data.m_Answers[0].m_nPoints = 2;
    data.m_Answers[1].m_nType = ANSWER_INCORRECT;
    data.m_Answers[2].m_nType = ANSWER_CORRECT;
    data.m_Answers[2].m_nPoints = 3;
    data.m_Answers[3].m_nType = ANSWER_INCORRECT;
    CMcAnswerState state(data);
    McClickResult r = state.OnAnswerClicked(2, FALSE, score);
    // Answer 0 is still to be found, so the question stays open, but the button just used is
    // switched off.
    EXPECT_FALSE(r.bLock);
    EXPECT_FALSE(state.IsButtonEnabled(2));
    r = state.OnAnswerClicked(1, FALSE, score);
    // A wrong pick takes one of three tries and doesn't end the question.
    EXPECT_FALSE(r.bLock);
    r = state.OnAnswerClicked(0, FALSE, score);
    EXPECT_TRUE(r.bLock);
    EXPECT_TRUE(score.IsAnswered());
    // 2 for answer 0 plus 3 for answer 2.
    EXPECT_EQ(score.m_nEarned, 5); // full credit after a wrong pick (formula 1)
}

} // namespace
