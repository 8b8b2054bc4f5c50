// CMatchQuestionData: the data of a matching question: the header, up to 24
// questions (left column) and their answers (right column; answer i belongs
// to question i), and whether the questions are shuffled too.
#pragma once

#include "questions/QuestionAnswer.h"
#include "questions/QuestionRecord.h"

class CDataChunk;

constexpr int MATCH_MAX_PAIRS = 24;

// Record variables of the matching question.
constexpr int DC_MATCH_SHUFFLE = 203001;
constexpr int DC_MATCH_COUNT = 203002;
constexpr int DC_MATCH_QUESTION0 = 203200;
constexpr int DC_MATCH_ANSWER0 = 203300;
constexpr int DC_MATCH_DATE0 = 204000;
constexpr int DC_MATCH_RAND0 = 204100;
constexpr int DC_MATCH_POINTS0 = 204200;

class CMatchQuestionData {
public:
    CMatchQuestionData();

    // Writing stops at the first empty question; reading gives "?" to a
    // missing question or answer and all later ones; a count above 24 reads
    // as 24.
    void LoadSave(BOOL bSave, CDataChunk& chunk);

    CQuestionRecord m_Header;
    CQuestionAnswer m_Questions[MATCH_MAX_PAIRS];
    CQuestionAnswer m_Answers[MATCH_MAX_PAIRS];
    int m_bCorrect[MATCH_MAX_PAIRS] = {};
    int m_nCount = 4;
    int m_bShuffleQuestions = 0;
};
