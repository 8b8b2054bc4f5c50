#include "store/model/QuestionScore.h"

#include <atomic>

namespace {
std::atomic<int> g_bTestReview {0};
}

void SetTestReviewFlag(BOOL bReviewing)
{
    g_bTestReview = bReviewing ? 1 : 0;
}

BOOL IsTestReviewFlagSet()
{
    return g_bTestReview.load();
}

CQuestionScore::CQuestionScore() : m_nChosenAnswer(0)
{
    Reset();
}

void CQuestionScore::Reset()
{
    m_PageGuid.SetDWords(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
    m_QuestionGuid.SetDWords(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
    m_nBookId = -1;
    m_nKind = -1;
    m_bSeen = 0;
    m_nEarned = 0;
    m_nTriesAllowed = 1;
    m_nTriesUsed = 0;
    m_nRetryFormula = 0;
    m_strReportName.Empty();
    m_strValue.Empty();
    m_nEdition = 0;
    m_nCategory = 0;
    m_bAnswered = 0;
}

BOOL CQuestionScore::IsSameQuestion(const CQuestionScore& other) const
{
    return m_nKind == other.m_nKind && m_QuestionGuid == other.m_QuestionGuid && m_PageGuid == other.m_PageGuid;
}

BOOL CQuestionScore::IsSamePage(const CQuestionScore& other) const
{
    return m_PageGuid == other.m_PageGuid;
}

int CQuestionScore::GetRemainingTries()
{
    if (IsTestReviewFlagSet())
        return 1;
    if (m_bAnswered)
        return 0;
    int remaining = m_nTriesAllowed - m_nTriesUsed;
    // A record whose counters were left inconsistent (more tries used than
    // allowed) is finished too, never a source of extra tries.
    if (remaining <= 0) {
        m_bAnswered = 1;
        return 0;
    }
    return remaining;
}

int CQuestionScore::CountTry()
{
    ++m_nTriesUsed;
    return GetRemainingTries();
}

BOOL CQuestionScore::IsAnswered() const
{
    if (IsTestReviewFlagSet())
        return 0;
    return m_bAnswered;
}

void CQuestionScore::Award(int nPoints)
{
    int before = GetRemainingTries();
    if (before == 0)
        return;
    CountTry();
    int attempt = m_nTriesAllowed - before + 1;
    m_bAnswered = 1;
    m_nEarned = PointsForTry(nPoints, m_nRetryFormula, attempt, m_nEarned);
}

int CQuestionScore::PointsForTry(int nPoints, int nFormula, int nTry, int nUnchanged)
{
    if (nTry <= 1 || nFormula == RETRY_POINTS_FULL)
        return nPoints;
    // "1/m less per retry": try k of m earns (m - k + 1) / m of the points,
    // rounded up, and nothing after try m.
    if (nFormula < 2 || nFormula > RETRY_POINTS_MAX_FORMULA || nTry > nFormula)
        return nUnchanged;
    const long long nProduct = static_cast<long long>(nPoints) * (nFormula - nTry + 1);
    long long nEarned = nProduct / nFormula; // rounds towards zero: up for negative points
    if (nProduct > 0 && nProduct % nFormula != 0)
        ++nEarned;
    return static_cast<int>(nEarned);
}
