// CMcQuestionData: the data of the multiple-choice family (multiple choice,
// true/false, ordered and multiple-multiple choice): the header, the button
// layout, the style and up to 24 answers.
#pragma once

#include "questions/QuestionAnswer.h"
#include "questions/QuestionRecord.h"

class CDataChunk;

constexpr int MC_MAX_ANSWERS = 24;

enum McQuestionStyle {
    MC_STYLE_MULTIPLE_CHOICE = 0,
    MC_STYLE_TRUE_FALSE = 1,
    MC_STYLE_ORDERED = 2,
    MC_STYLE_MULTIPLE_MULTIPLE = 3,
};

class CMcQuestionData {
public:
    CMcQuestionData();
    CMcQuestionData(const CMcQuestionData&) = default;
    CMcQuestionData& operator=(const CMcQuestionData&) = default;

    // The adjustments a new question of a style gets (columns, answer count,
    // texts, types).
    void ApplyStyleDefaults(int nStyle);
    // A stored answer count outside 0 to 24 is brought into that range.
    void LoadSave(BOOL bSave, CDataChunk& chunk);

    CQuestionRecord m_Header;
    int m_nColumns = 4;
    int m_nAnswerCount = MC_MAX_ANSWERS;
    int m_nStyle = MC_STYLE_MULTIPLE_CHOICE;
    int m_bOrdered = 0;
    int m_bRandomized = 1;
    CQuestionAnswer m_Answers[MC_MAX_ANSWERS];
};
