// CQuestionAnswer: one answer of a question (or one item of a matching
// column): its type, points, identity (creation time and a random number),
// text and the three actions that run after it is chosen: the jump, the
// first and the second feedback.
#pragma once

#include "platform/core/String.h"
#include "text/FunctionAction.h"

class CDataChunk;

enum AnswerType {
    ANSWER_INCORRECT = 0,
    ANSWER_CORRECT = 1,
    ANSWER_SURVEY = 2,
    ANSWER_TRY_AND_CONTINUE = 3,
};

// The display name of an answer type ("Incorrect", "Correct", "Survey
// Choice", else "?: %i") into a buffer of nSize bytes; nothing without one.
void GetAnswerTypeName(int nType, char* pszBuffer, int nSize = 32);
CString GetAnswerTypeName(int nType);

class CQuestionAnswer {
public:
    CQuestionAnswer();
    CQuestionAnswer(const CQuestionAnswer&) = default;
    CQuestionAnswer& operator=(const CQuestionAnswer&) = default;

    void SetText(const CString& strText) { m_strText = strText; }
    const CString& GetText() const { return m_strText; }
    // "%08X%08X" of date and random id.
    CString GetIdText() const;

    // Writes the three actions as sub-records ("ACTJMP", "ACTFEED") under
    // their ids.
    void SaveActions(CDataChunk& chunk, int nJumpId, int nFeedback1Id, int nFeedback2Id);
    // Reads each action whose sub-record is there.
    void LoadActions(CDataChunk& chunk, int nJumpId, int nFeedback1Id, int nFeedback2Id);

    int m_nType = ANSWER_INCORRECT;
    int m_nPoints = 0;
    int m_nDate = 0;
    int m_nRandomId = 0;

    // What runs after the answer is chosen: first feedback, second
    // feedback, then the jump.
    CFunctionAction m_JumpAction;
    CFunctionAction m_Feedback1;
    CFunctionAction m_Feedback2;

private:
    CString m_strText;
};
