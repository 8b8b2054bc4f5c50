/*
 * Checks a matching question in two parts: its stored data, including damaged records, and the
 * play state that pairs question rows with answer rows. A pair takes two steps, selecting a
 * question row and then naming an answer row, and the score is settled once the last question has
 * its pair.
 */
#include "questions/MatchState.h"

#include "store/DataChunk.h"
#include "store/model/QuestionScore.h"

#include <gtest/gtest.h>

namespace {

TEST(MatchQuestionDataTest, ReadsAtMost24PairsAndMarksMissingTexts)
{
    CMatchQuestionData data;
    EXPECT_EQ(data.m_Header.m_nKind, 1003);
    EXPECT_EQ(data.m_Questions[0].GetText(), CString("Question One"));
    CDataChunk chunk;
    data.m_nCount = 3;
    data.m_Answers[1].m_nPoints = 4;
    data.LoadSave(TRUE, chunk);
    CMatchQuestionData loaded;
    loaded.LoadSave(FALSE, chunk);
    EXPECT_EQ(loaded.m_nCount, 3);
    EXPECT_EQ(loaded.m_Answers[1].m_nPoints, 4);

    // The count 30 is cut to 24. Index 2 loses its text here, and index 23 had none, since the
    // chunk was saved with three pairs.
    chunk.SetInt(DC_MATCH_COUNT, 30);
    chunk.DeleteVariable(DC_MATCH_ANSWER0 + 2);
    CMatchQuestionData damaged;
    damaged.LoadSave(FALSE, chunk);
    EXPECT_EQ(damaged.m_nCount, 24);
    EXPECT_EQ(damaged.m_Answers[1].GetText(), CString("Answer Two"));
    EXPECT_EQ(damaged.m_Answers[2].GetText(), CString("?"));
    EXPECT_EQ(damaged.m_Answers[23].GetText(), CString("?"));
}

TEST(MatchStateTest, PairsScoreOnceEveryQuestionHasAnAnswer)
{
    CMatchQuestionData data;
    data.m_nCount = 3;
    data.m_Answers[0].m_nPoints = 2;
    data.m_Answers[2].m_nPoints = 5;
    CMatchState state(data);
    // Rows as drawn: answers C, A, B in rows 0, 1, 2.
    const int questions[24] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    int answers[24];
    std::copy(questions, questions + 24, answers);
    answers[0] = 2;
    answers[1] = 0;
    answers[2] = 1;
    state.SetRows(questions, answers);
    CQuestionScore score;
    EXPECT_FALSE(state.PairWithAnswerRow(0, score)); // no question selected
    state.SelectQuestionRow(0);
    // Row 1 shows answer A, so the pair is right, but the return value tells whether all questions
    // are paired, not whether this pair is correct.
    EXPECT_FALSE(state.PairWithAnswerRow(1, score)); // A with A
    state.SelectQuestionRow(1);
    EXPECT_FALSE(state.PairWithAnswerRow(1, score)); // B with A: wrong
    // The expected count is still 3 with two questions paired, and 0 after the third.
    EXPECT_EQ(state.CountUnanswered(), 3);
    state.SelectQuestionRow(1); // re-selecting takes the pair back
    EXPECT_EQ(state.GetPairedAnswer(1), -1);
    state.SelectQuestionRow(1);
    // Answer A is already taken by question A; one answer may serve two questions.
    state.PairWithAnswerRow(1, score); // B with A again
    state.SelectQuestionRow(2);
    EXPECT_TRUE(state.PairWithAnswerRow(0, score)); // C with C
    EXPECT_EQ(state.CountUnanswered(), 0);
    // 2 for A plus 5 for C; the wrong pair B adds nothing.
    EXPECT_EQ(score.m_nEarned, 7);
    EXPECT_TRUE(score.IsAnswered());
    EXPECT_EQ(score.m_strValue, CString("A=A;B=A;C=C;"));
    EXPECT_EQ(data.m_bCorrect[1], 0);
}

TEST(MatchStateTest, OnlyTheAnswersAreShuffledUnlessAsked)
{
    CMatchQuestionData data;
    data.m_nCount = 5;
    CMatchState state(data);
    state.Shuffle();
    for (int r = 0; r < 24; ++r)
        EXPECT_EQ(state.GetQuestionInRow(r), r);
    int seen = 0;
    for (int r = 0; r < 5; ++r)
        seen |= 1 << state.GetAnswerInRow(r);
    // Five rows set five bits, and 0x1F has bits 0 to 4 set, so each answer appears exactly once.
    EXPECT_EQ(seen, 0x1F);
    CMatchQuestionData single;
    single.m_nCount = 1;
    CMatchState one(single);
    CQuestionScore score;
    one.SelectQuestionRow(0);
    EXPECT_TRUE(one.PairWithAnswerRow(0, score));
    // No points were set, so this is the default of 1.
    EXPECT_EQ(score.m_nEarned, 1);
}

} // namespace
