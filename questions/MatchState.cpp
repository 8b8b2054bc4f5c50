/*
 * Holds the row orders, the selection and the pairs of a matching question and scores them. A left
 * click selects the question of its row, the next right click pairs it, and the click that leaves
 * no question open scores them all together. Pairs are kept by question and answer number, not by
 * row, so shuffling changes only how a row is looked up.
 */
#include "questions/MatchState.h"

#include "foundation/GlobalHelpers.h"
#include "store/model/QuestionScore.h"

#include <algorithm>
#include <cstdio>

CMatchState::CMatchState(CMatchQuestionData& data) : m_Data(data)
{
    Reset();
}

void CMatchState::Reset()
{
    for (int r = 0; r < MATCH_MAX_PAIRS; ++r) {
        m_nQuestionRow[r] = r;
        m_nAnswerRow[r] = r;
        m_nPaired[r] = -1;
        m_bAnswered[r] = FALSE;
    }
    m_nSelectedRow = -1;
}

// Draws again until a number not among the first i turns up, so no value occurs twice: with 0 and
// 2 drawn out of 3, only 1 ends the loop.
void CMatchState::DrawPermutation(int* pValues, int n)
{
    for (int i = 0; i < n; ++i) {
        int r = 0;
        do {
            r = RandomNumber(n);
        } while (std::find(pValues, pValues + i, r) != pValues + i);
        pValues[i] = r;
    }
}

void CMatchState::Shuffle()
{
    const int n = std::clamp(m_Data.m_nCount, 0, MATCH_MAX_PAIRS);
    if (n <= 0)
        return;
    // Starting from identity keeps the rows past the count on their own numbers, since only the
    // first n are drawn anew.
    for (int r = 0; r < MATCH_MAX_PAIRS; ++r) {
        m_nQuestionRow[r] = r;
        m_nAnswerRow[r] = r;
    }
    DrawPermutation(m_nAnswerRow, n);
    if (m_Data.m_bShuffleQuestions == 1)
        DrawPermutation(m_nQuestionRow, n);
}

void CMatchState::SetRows(const int* pQuestionRows, const int* pAnswerRows)
{
    std::copy(pQuestionRows, pQuestionRows + MATCH_MAX_PAIRS, m_nQuestionRow);
    std::copy(pAnswerRows, pAnswerRows + MATCH_MAX_PAIRS, m_nAnswerRow);
}

int CMatchState::GetRowOfAnswer(int nAnswer) const
{
    for (int r = 0; r < MATCH_MAX_PAIRS; ++r)
        if (m_nAnswerRow[r] == nAnswer)
            return r;
    return -1;
}

void CMatchState::SelectQuestionRow(int nRow)
{
    if (nRow < 0 || nRow >= MATCH_MAX_PAIRS)
        return;
    m_nSelectedRow = nRow;
    m_nPaired[m_nQuestionRow[nRow]] = -1;
}

BOOL CMatchState::PairWithAnswerRow(int nRow, CQuestionScore& score)
{
    if (m_nSelectedRow < 0 || m_nSelectedRow >= MATCH_MAX_PAIRS || nRow < 0 || nRow >= MATCH_MAX_PAIRS)
        return FALSE;
    // If the selected row holds question 2 and the clicked row holds answer 2, m_nPaired[2]
    // becomes 2, which is a correct pair below. Two questions may take the same answer.
    m_nPaired[m_nQuestionRow[m_nSelectedRow]] = m_nAnswerRow[nRow];
    m_nSelectedRow = -1;
    const int n = std::clamp(m_Data.m_nCount, 0, MATCH_MAX_PAIRS);
    for (int i = 0; i < n; ++i)
        if (m_nPaired[i] < 0)
            return FALSE;
    int nPoints = 0;
    for (int i = 0; i < n; ++i) {
        m_Data.m_bCorrect[i] = m_nPaired[i] == i ? 1 : 0;
        m_bAnswered[i] = TRUE;
        if (m_Data.m_bCorrect[i])
            nPoints += m_Data.m_Answers[i].m_nPoints;
    }
    score.Award(nPoints);
    score.SetValue(GetAnswerValue());
    return TRUE;
}

// Counts by m_bAnswered, which is set only when the question is scored: with 3 of 4 questions
// paired the result is still 4.
int CMatchState::CountUnanswered() const
{
    int nCount = 0;
    for (int i = 0; i < std::clamp(m_Data.m_nCount, 0, MATCH_MAX_PAIRS); ++i)
        if (!m_bAnswered[i])
            ++nCount;
    return nCount;
}

// With question 1 in the top row paired with answer 0, and question 0 below it unpaired, the text
// is "B=A;A=?;".
CString CMatchState::GetAnswerValue() const
{
    CString strValue;
    for (int r = 0; r < std::clamp(m_Data.m_nCount, 0, MATCH_MAX_PAIRS); ++r) {
        const int q = m_nQuestionRow[r];
        const int a = m_nPaired[q];
        char sz[8];
        snprintf(sz, sizeof sz, "%c=%c;", 'A' + q, a >= 0 ? 'A' + a : '?');
        strValue += sz;
    }
    return strValue;
}
