// CMatchState: what a matching question keeps between clicks and how it
// scores: the order of questions and answers in the rows, the selected
// row, the pairs made, and the scoring once every question is paired.
#pragma once

#include "questions/MatchQuestionData.h"

class CQuestionScore;

class CMatchState {
public:
    explicit CMatchState(CMatchQuestionData& data);

    // Identity over 24 rows, then the answers of the first count rows drawn
    // anew (and the questions when the data asks for it).
    void Shuffle();
    void Reset();
    // A click on the left item of a row: that row's question is selected and
    // loses its pair.
    void SelectQuestionRow(int nRow);
    // A click on the right item of a row: pairs the selected question with
    // that row's answer; TRUE when this completed the question and it was
    // scored through the record.
    BOOL PairWithAnswerRow(int nRow, CQuestionScore& score);

    int GetQuestionInRow(int nRow) const { return m_nQuestionRow[nRow]; }
    int GetAnswerInRow(int nRow) const { return m_nAnswerRow[nRow]; }
    int GetRowOfAnswer(int nAnswer) const;
    int GetPairedAnswer(int nQuestion) const { return m_nPaired[nQuestion]; }
    BOOL IsAnswered(int nQuestion) const { return m_bAnswered[nQuestion]; }
    int GetSelectedRow() const { return m_nSelectedRow; }
    int CountUnanswered() const;
    // "%c=%c;" per row: the row's question letter and its answer's letter.
    CString GetAnswerValue() const;
    void SetRows(const int* pQuestionRows, const int* pAnswerRows);

private:
    static void DrawPermutation(int* pValues, int n);

    CMatchQuestionData& m_Data;
    int m_nQuestionRow[MATCH_MAX_PAIRS];
    int m_nAnswerRow[MATCH_MAX_PAIRS];
    int m_nPaired[MATCH_MAX_PAIRS];
    BOOL m_bAnswered[MATCH_MAX_PAIRS];
    int m_nSelectedRow = -1;
};
