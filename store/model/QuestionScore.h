// The score record of one question as the learner meets it, with the
// program's scoring rule for right answers after wrong tries.
#pragma once

#include "foundation/GuidValue.h"
#include "platform/core/String.h"

// Credit for a right answer after wrong ones: 0 none, 1 full, 2 to 6 the
// fraction rule.
enum RetryPointFormula {
    RETRY_POINTS_NONE = 0,
    RETRY_POINTS_FULL = 1,
    RETRY_POINTS_MAX_FORMULA = 6,
};

// Question id codes (DC_QUEST_ID) of the kinds that keep scores.
constexpr int QUESTION_KIND_MC = 1000;
constexpr int QUESTION_KIND_FIB = 1001;
constexpr int QUESTION_KIND_MATCH = 1003;

// The one program-wide review flag: set by the view while the learner
// reviews a finished test.
void SetTestReviewFlag(BOOL bReviewing);
BOOL IsTestReviewFlagSet();

class CQuestionScore {
public:
    CQuestionScore();
    CQuestionScore(const CQuestionScore&) = default;
    CQuestionScore& operator=(const CQuestionScore&) = default;
    virtual ~CQuestionScore() = default;

    void Reset();

    // The points a right answer earns at try nTry (counted from 1) under a
    // retry formula; nUnchanged where the formula gives no credit.
    static int PointsForTry(int nPoints, int nFormula, int nTry, int nUnchanged = 0);

    BOOL IsSameQuestion(const CQuestionScore& other) const;
    BOOL IsSamePage(const CQuestionScore& other) const;

    int GetBookId() const { return m_nBookId; }
    // The page id is the id of the book whose store holds the page file.
    int GetPageId() const { return m_nBookId; }
    DWORD GetPageGuidPart1() const { return m_PageGuid.GetDWord(0); }
    DWORD GetPageGuidPart2() const { return m_PageGuid.GetDWord(1); }
    const CGuidValue& GetPageGuid() const { return m_PageGuid; }
    const CGuidValue& GetQuestionGuid() const { return m_QuestionGuid; }

    void SetPageGuid(DWORD d0, DWORD d1, DWORD d2, DWORD d3) { m_PageGuid.SetDWords(d0, d1, d2, d3); }
    void SetPageGuid(const CGuidValue& guid) { m_PageGuid = guid; }
    void SetQuestionGuid(DWORD d0, DWORD d1, DWORD d2, DWORD d3) { m_QuestionGuid.SetDWords(d0, d1, d2, d3); }
    void SetQuestionGuid(const CGuidValue& guid) { m_QuestionGuid = guid; }

    void SetReportName(const CString& name) { m_strReportName = name; }
    CString GetReportName() const { return m_strReportName; }
    void SetRetryFormula(int nFormula) { m_nRetryFormula = nFormula; }
    int GetRetryFormula() const { return m_nRetryFormula; }
    void SetValue(const CString& value) { m_strValue = value; }
    void SetChosenAnswer(int nAnswer) { m_nChosenAnswer = nAnswer; }

    int GetRemainingTries();
    int CountTry();
    BOOL IsAnswered() const;
    void SetAnswered() { m_bAnswered = 1; }
    void Award(int nPoints);

    CGuidValue m_PageGuid;
    int m_nBookId;
    CGuidValue m_QuestionGuid;
    int m_nKind;
    CString m_strReportName;
    int m_bSeen;
    int m_nEarned;
    int m_nTriesAllowed;
    int m_nTriesUsed;
    int m_nRetryFormula;
    CString m_strValue;
    int m_nChosenAnswer;
    int m_nEdition;
    int m_nCategory;
    int m_bAnswered;
};
