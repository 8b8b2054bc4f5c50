/*
 * Ties a question's working score record to the copy in its book's list: Bind finds or appends
 * that copy, and Store later overwrites it.
 */
#include "questions/ScoreBinding.h"

#include "questions/QuestionRecord.h"
#include "store/model/NavObjBase.h"
#include "store/model/QuestionScore.h"
#include "store/model/ScoreList.h"

BOOL CScoreBinding::Bind(CQuestionScore& score, CNavObjBase* pBook, const CGuidValue& pageGuid, int nBookId,
                         const CQuestionRecord& header, int nKind)
{
    // The identity is filled in first, because Find searches the list with this record.
    score.SetPageGuid(pageGuid);
    score.m_nBookId = nBookId;
    score.SetQuestionGuid(header.m_Guid);
    score.m_nKind = nKind;
    int nFound = -1;
    if (pBook != nullptr) {
        nFound = pBook->GetScoreList().Find(score);
        if (nFound >= 0)
            score = pBook->GetScoreList()[nFound];
    }
    // Set after the lookup, since a listed copy replaces the whole record. Two retries mean three
    // tries.
    score.SetRetryFormula(header.m_nRetryFormula);
    score.m_nTriesAllowed = header.m_nRetries + 1;
    score.m_bSeen = 1;
    if (pBook == nullptr)
        return FALSE;
    CScoreList& list = pBook->GetScoreList();
    if (nFound >= 0) {
        list.SetAt(nFound, score);
        return score.IsAnswered() || score.GetRemainingTries() == 0;
    }
    list.Add(score);
    return FALSE;
}

void CScoreBinding::Store(const CQuestionScore& score, CNavObjBase* pBook)
{
    if (pBook == nullptr)
        return;
    CScoreList& list = pBook->GetScoreList();
    if (list.m_bResultsSaved)
        return;
    const int nFound = list.Find(score);
    // A record that is not in the list is dropped here; only Bind appends.
    if (nFound >= 0)
        list.SetAt(nFound, score);
}
