/*
 * Holds score records in a growable array and adds the figures of one test run. AddQuestion builds
 * the records, and Find matches them by kind, question GUID and page GUID, so the book id plays no
 * part in a match. StartTest takes the total from the array and clears the time limit, so the
 * records must be in place before it and a limit set after it.
 */
#include "store/model/ScoreList.h"

#include <algorithm>
#include <ctime>

int CQuestionScoreArray::Add(const CQuestionScore& record)
{
    m_Records.push_back(record);
    return GetSize() - 1;
}

void CQuestionScoreArray::SetSize(int nNewSize, int nGrowBy)
{
    if (nGrowBy >= 0)
        m_nGrowBy = nGrowBy;
    if (nNewSize < 0)
        nNewSize = 0;
    m_Records.resize(static_cast<size_t>(nNewSize));
}

void CQuestionScoreArray::RemoveAt(int nIndex, int nCount)
{
    if (nIndex < 0 || nCount <= 0 || nIndex >= GetSize())
        return;
    // The range is cut at the end: with 5 records, index 3 and count 10 erase records 3 and 4.
    int last = std::min(GetSize(), nIndex + nCount);
    m_Records.erase(m_Records.begin() + nIndex, m_Records.begin() + last);
}

CScoreList::CScoreList()
    : m_StartTime(0), m_Elapsed(0), m_TimeLimit(0), m_dPercent(0.0), m_nTotal(0), m_nCorrect(0), m_nPoints(0),
      m_nSeen(0), m_bResultsSaved(0), m_ScoreGuid(1)
{
}

void CScoreList::StartTest()
{
    m_bResultsSaved = 0;
    m_nTotal = static_cast<unsigned int>(GetSize());
    m_nCorrect = 0;
    m_nPoints = 0;
    m_nSeen = 0;
    m_StartTime = static_cast<int64_t>(std::time(nullptr));
    m_Elapsed = 0;
    m_TimeLimit = 0;
}

int64_t CScoreList::UpdateElapsed()
{
    m_Elapsed = static_cast<int64_t>(std::time(nullptr)) - m_StartTime;
    return m_Elapsed;
}

int64_t CScoreList::GetTimeLeft()
{
    UpdateElapsed();
    // A limit of 0 means no limit and gives -1, which keeps that case apart from 0 for time used
    // up.
    if (m_TimeLimit == 0)
        return -1;
    int64_t left = m_TimeLimit - m_Elapsed;
    return left < 0 ? 0 : left;
}

int CScoreList::Find(const CQuestionScore& record) const
{
    for (int i = 0; i < GetSize(); ++i)
        if ((*this)[i].IsSameQuestion(record))
            return i;
    return -1;
}

BOOL CScoreList::Remove(const CQuestionScore& record)
{
    int index = Find(record);
    if (index < 0)
        return FALSE;
    RemoveAt(index);
    return TRUE;
}

void CScoreList::SetBookIdAll(int nBookId)
{
    for (int i = 0; i < GetSize(); ++i)
        (*this)[i].m_nBookId = nBookId;
}

int CScoreList::CountMissedOnPage(const CGuidValue& pageGuid) const
{
    int missed = 0;
    for (int i = 0; i < GetSize(); ++i) {
        const CQuestionScore& record = (*this)[i];
        // Questions not yet answered count too, since their records also hold 0 earned points.
        if (record.m_PageGuid == pageGuid && record.m_nEarned == 0)
            ++missed;
    }
    return missed;
}

int CScoreList::AddQuestion(int nBookId, const CGuidValue& pageGuid, int nKind, const CGuidValue& questionGuid,
                            const CString& reportName, int nEdition, int nCategory)
{
    CQuestionScore record;
    record.m_nBookId = nBookId;
    record.m_PageGuid = pageGuid;
    record.m_nKind = nKind;
    record.m_QuestionGuid = questionGuid;
    record.m_strReportName = reportName;
    record.m_nEdition = nEdition;
    record.m_nCategory = nCategory;
    Add(record);
    // This is the new count, one more than the index Add returns.
    return GetSize();
}
