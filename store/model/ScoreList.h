// The score records of one book, and what describes one run through a test.
#pragma once

#include "foundation/GuidValue.h"
#include "platform/core/String.h"
#include "store/model/QuestionScore.h"

#include <cstdint>
#include <vector>

// The growable array of score records under the list.
class CQuestionScoreArray {
public:
    CQuestionScoreArray() = default;
    virtual ~CQuestionScoreArray() = default;

    int GetSize() const { return static_cast<int>(m_Records.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    BOOL IsEmpty() const { return m_Records.empty(); }
    // Callers keep the index within the array.
    CQuestionScore GetAt(int nIndex) const { return m_Records.at(static_cast<size_t>(nIndex)); }
    // The checked access throws std::out_of_range for a bad index, also for a negative one, which
    // the cast turns into a huge size_t.
    CQuestionScore& ElementAt(int nIndex) { return m_Records.at(static_cast<size_t>(nIndex)); }
    const CQuestionScore& operator[](int nIndex) const { return m_Records.at(static_cast<size_t>(nIndex)); }
    CQuestionScore& operator[](int nIndex) { return m_Records.at(static_cast<size_t>(nIndex)); }
    void SetAt(int nIndex, const CQuestionScore& record) { m_Records.at(static_cast<size_t>(nIndex)) = record; }
    int Add(const CQuestionScore& record);
    // New places hold default records (book id and kind -1, one try allowed); shrinking drops
    // records from the end.
    void SetSize(int nNewSize, int nGrowBy = -1);
    void RemoveAt(int nIndex, int nCount = 1);
    void RemoveAll() { m_Records.clear(); }

private:
    std::vector<CQuestionScore> m_Records;
    int m_nGrowBy = 0;
};

// The records plus the state of one run; StartTest resets the counters, the times and the saved
// flag, while names and paths stay.
class CScoreList : public CQuestionScoreArray {
public:
    CScoreList();

    void StartTest();
    // Seconds.
    int64_t UpdateElapsed();
    int64_t GetTimeLeft();

    int Find(const CQuestionScore& record) const;
    // Removes the first match only, so a duplicate stays; FALSE when there is none.
    BOOL Remove(const CQuestionScore& record);
    void SetBookIdAll(int nBookId);
    int CountMissedOnPage(const CGuidValue& pageGuid) const;
    // Does not look for an existing record, so adding the same question twice stores it twice.
    int AddQuestion(int nBookId, const CGuidValue& pageGuid, int nKind, const CGuidValue& questionGuid,
                    const CString& reportName, int nEdition, int nCategory);

    std::vector<CString> m_arrFields;
    CString m_strTitle;
    CString m_strFileName;
    CString m_strScoreDir;
    int64_t m_StartTime;
    int64_t m_Elapsed;
    // Seconds, 0 for no limit.
    int64_t m_TimeLimit;
    CString m_strTrackingPath;
    double m_dPercent;
    // The array size at StartTest; records added later do not change it.
    unsigned int m_nTotal;
    unsigned int m_nCorrect;
    int m_nPoints; // signed: questions may carry negative points
    unsigned int m_nSeen;
    int m_bResultsSaved;
    CGuidValue m_ScoreGuid;
};
