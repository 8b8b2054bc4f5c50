// CQuestionAnswer: one answer of a question (or one item of a matching
// column): its type, points, identity (creation time and a random number),
// text and the three actions that run after it is chosen: the jump, the
// first and the second feedback.
#pragma once

#include "platform/core/String.h"
#include "store/DataChunk.h"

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

    // The actions' records as they are stored (sub-records "ACTJMP" and
    // "ACTFEED").
    CDataChunk& JumpRecord() { return m_JumpRecord; }
    CDataChunk& Feedback1Record() { return m_Feedback1Record; }
    CDataChunk& Feedback2Record() { return m_Feedback2Record; }
    const CDataChunk& JumpRecord() const { return m_JumpRecord; }
    const CDataChunk& Feedback1Record() const { return m_Feedback1Record; }
    const CDataChunk& Feedback2Record() const { return m_Feedback2Record; }

    // Writes the three actions as sub-records under their ids.
    void SaveActions(CDataChunk& chunk, int nJumpId, int nFeedback1Id, int nFeedback2Id) const;
    // Reads each action whose sub-record is there.
    void LoadActions(CDataChunk& chunk, int nJumpId, int nFeedback1Id, int nFeedback2Id);

    int m_nType = ANSWER_INCORRECT;
    int m_nPoints = 0;
    int m_nDate = 0;
    int m_nRandomId = 0;

private:
    CDataChunk m_JumpRecord;
    CDataChunk m_Feedback1Record;
    CDataChunk m_Feedback2Record;
    CString m_strText;
};
