// CFibQuestionData: the data of a fill-in-the-blank question: the header,
// the masked-input flag, how typed answers are compared, and 32 answers
// (answer 0 is the default incorrect answer, 1 to 31 are compared).
#pragma once

#include "questions/QuestionAnswer.h"
#include "questions/QuestionRecord.h"

class CDataChunk;

constexpr int FIB_ANSWER_COUNT = 32;

class CFibQuestionData {
public:
    CFibQuestionData();
    CFibQuestionData(const CFibQuestionData&) = default;
    CFibQuestionData& operator=(const CFibQuestionData&) = default;

    // Answers are written up to and including the first with an empty text
    // (of which only text, type, date and random id); reading stops at the
    // first missing or empty text.
    void LoadSave(BOOL bSave, CDataChunk& chunk);

    CQuestionRecord m_Header;
    int m_bMasked = 0;
    int m_nParsing = 0;
    CQuestionAnswer m_Answers[FIB_ANSWER_COUNT];
};
