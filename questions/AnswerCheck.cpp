/*
 * Decides whether a typed answer matches one stored in a question, and turns the outcome into
 * score changes and instructions for the window. CheckTypedAnswer asks FindMatchingAnswer for the
 * first match, which compares answer by answer through MatchAnswer in the question's parsing mode.
 * Wildcard patterns are split into tokens and run over a private copy of the text, where used
 * characters are overwritten, so the caller's strings stay untouched.
 */
#include "questions/AnswerCheck.h"

#include "questions/ResultsFile.h"
#include "questions/FibQuestionData.h"
#include "questions/RegExp.h"
#include "questions/WildcardToken.h"
#include "store/model/QuestionScore.h"

#include <algorithm>
#include <climits>
#include <string>

namespace {

// A consumed character of the working copy: later searches, which always
// start at the beginning of the copy, never find it again.
constexpr char CONSUMED = '\r';

// The matcher's state over the working copy of the text.
class CWildcardRun {
public:
    explicit CWildcardRun(const CString& strText) : m_Copy(strText.str()), m_n(static_cast<int>(m_Copy.size())) {}

    BOOL Match(const std::vector<std::unique_ptr<CWildcardToken>>& tokens);

private:
    // The first unconsumed occurrence, or -1.
    int Find(const std::string& what)
    {
        // A search is charged for the whole text whether or not it finds anything: with 99
        // characters, each Find costs 100 steps.
        Spend(static_cast<long>(m_n));
        const size_t at = m_Copy.find(what);
        return at == std::string::npos ? -1 : static_cast<int>(at);
    }
    int Find(char c) { return Find(std::string(1, c)); }
    void Spend(long nSteps) { m_nSteps -= nSteps + 1; }
    BOOL OutOfSteps() const { return m_nSteps < 0; }
    // The literal step; FALSE: no match.
    BOOL Literal(const CWildcardToken& token);

    std::string m_Copy;
    int m_n;
    // Advanced by each step that consumes text; once it reaches m_n, only a rest that matches
    // nothing can still succeed.
    int m_p = 0;
    long m_nSteps = CAnswerCheck::WILDCARD_STEP_BUDGET;
};

// Compares the token's text character by character from m_p, consuming as it goes. A mismatch
// leaves the copy partly consumed, which is harmless because every caller then gives up the whole
// match. With an empty text the loop does nothing, but the end test still applies.
BOOL CWildcardRun::Literal(const CWildcardToken& token)
{
    for (int k = 0; k < token.m_strText.GetLength(); ++k) {
        if (m_p > m_n - 1)
            return FALSE;
        const char c = m_Copy[static_cast<size_t>(m_p)];
        m_Copy[static_cast<size_t>(m_p)] = CONSUMED;
        ++m_p;
        if (c != token.m_strText[k])
            return FALSE;
    }
    // The last piece must reach the end of the text: CAT against CATS stops at 3 of 4 and fails.
    if (token.m_chNextKind == 0 && m_p != m_n)
        return FALSE;
    return TRUE;
}

// TRUE when tokens t onwards can match no text at all: only empty literals
// and "*" with nothing after it are left.
BOOL RestMatchesNothing(const std::vector<std::unique_ptr<CWildcardToken>>& tokens, size_t t)
{
    for (; t < tokens.size(); ++t) {
        const CWildcardToken& token = *tokens[t];
        if (!token.m_strText.IsEmpty() || (token.m_chKind != 0 && token.m_chKind != '*'))
            return FALSE;
    }
    return TRUE;
}

// Takes one token per pass and never goes back to try another position, so the first failure is
// final. The match succeeds when the text is used up and the remaining tokens need none, or when a
// "*" without a literal takes the rest.
BOOL CWildcardRun::Match(const std::vector<std::unique_ptr<CWildcardToken>>& tokens)
{
    const size_t nTokens = tokens.size();
    size_t t = 0;
    for (;;) {
        Spend(1);
        if (OutOfSteps())
            return FALSE;
        // The text is used up: the pattern must be too.
        if (m_p >= m_n)
            return RestMatchesNothing(tokens, t);
        // Text is left over but the pattern has ended.
        if (t == nTokens)
            return FALSE;
        const CWildcardToken& token = *tokens[t++];
        const CString& strLiteral = token.m_strText;
        if (strLiteral.IsEmpty() && token.m_chKind == 0)
            continue;

        switch (token.m_chKind) {
        case 0:
            if (!Literal(token))
                return FALSE;
            break;
        case '?':
            // Any character will do here; m_p is below m_n, as tested at the top of the loop.
            m_Copy[static_cast<size_t>(m_p)] = CONSUMED;
            ++m_p;
            if (!Literal(token))
                return FALSE;
            break;
        case '*': {
            if (strLiteral.IsEmpty())
                return TRUE; // takes the rest
            // Skip to the first occurrence of the literal; as the last
            // piece of the pattern, that occurrence must end the text.
            const int nAt = Find(strLiteral.str());
            if (nAt < 0)
                return FALSE;
            const int nEnd = nAt + strLiteral.GetLength();
            for (int i = m_p; i < nEnd; ++i)
                m_Copy[static_cast<size_t>(i)] = CONSUMED;
            m_p = nEnd;
            // A later occurrence is not tried: with AB as the last piece, ABXAB fails, since the
            // first AB ends at 2 and not at 5.
            if (token.m_chNextKind == 0 && m_p != m_n)
                return FALSE;
            break;
        }
        case '~': {
            int nCount = 0;
            int nWords = 0;
            int nFirst = INT_MAX;
            const CWildcardToken* pWord = &token;
            for (;;) {
                if (OutOfSteps() || pWord->m_strText.IsEmpty())
                    return FALSE;
                const int nAt = Find(pWord->m_strText.str());
                if (nAt < 0)
                    return FALSE;
                // The leftmost word found marks where the run starts, whatever order the pattern
                // names the words in.
                nFirst = std::min(nFirst, nAt);
                const int nLength = pWord->m_strText.GetLength();
                for (int i = 0; i < nLength; ++i)
                    m_Copy[static_cast<size_t>(nAt + i)] = CONSUMED;
                nCount += nLength;
                m_p += nLength;
                ++nWords;
                // A token of another kind ends the run and is matched next.
                if (t == nTokens || tokens[t]->m_chKind != '~')
                    break;
                pWord = tokens[t++].get();
            }
            // The words alone fill the text, so there are no gaps to account for.
            if (nCount == m_n)
                return RestMatchesNothing(tokens, t);
            // One space is allowed per gap between words. For CAT and DOG against "DOG CAT",
            // nFirst is 0, nCount 6 and nGaps 1, so nEnd is 7; the space at 3 lies inside and
            // brings nCount to 7, the full length. A second space between the words would stay
            // unconsumed and fail the match.
            const int nGaps = nWords - 1;
            // Added up as long long and capped at m_n, so the sum cannot overflow an int.
            const int nEnd = static_cast<int>(std::min<long long>(static_cast<long long>(nFirst) + nCount + nGaps, m_n));
            for (int g = 0; g < nGaps; ++g) {
                if (OutOfSteps())
                    return FALSE;
                const int nSpace = Find(' ');
                if (nSpace >= nFirst && nSpace < nEnd) {
                    m_Copy[static_cast<size_t>(nSpace)] = CONSUMED;
                    ++nCount;
                    ++m_p;
                }
            }
            if (nCount == m_n)
                return RestMatchesNothing(tokens, t);
            break;
        }
        default:
            return FALSE;
        }
    }
}

} // namespace

BOOL CAnswerCheck::WildcardMatch(const CString& strPattern, const CString& strText)
{
    const auto tokens = CWildcardToken::Tokenize(strPattern);
    CWildcardRun run(strText);
    return run.Match(tokens);
}

// The loop leaves out both ends, so "*AB" and "AB*" pass while "A*B" fails. An empty pattern is
// valid.
BOOL CAnswerCheck::IsValidWildcardPattern(const CString& strPattern)
{
    const int n = strPattern.GetLength();
    if (strPattern.Find('~') >= 0 && strPattern.Find('*') >= 0)
        return FALSE;
    for (int i = 1; i < n - 1; ++i)
        if (strPattern[i] == '*')
            return FALSE;
    if (n > 0 && (strPattern[0] == ' ' || strPattern[n - 1] == ' '))
        return FALSE;
    return TRUE;
}

BOOL CAnswerCheck::MatchAnswer(int nParsing, const CString& strUpperPattern, const CString& strUpperText)
{
    // Tested before the mode is looked at, so even a lone "*" does not accept an empty answer.
    if (strUpperText.IsEmpty())
        return FALSE;
    switch (nParsing) {
    case ANSWER_PARSING_WILDCARD:
        return WildcardMatch(strUpperPattern, strUpperText);
    case ANSWER_PARSING_REGEXP: {
        CRegExp regExp;
        // An expression that does not compile matches nothing.
        if (regExp.Compile(strUpperPattern) == nullptr)
            return FALSE;
        return regExp.Search(strUpperText) != -1;
    }
    default:
        return strUpperPattern == strUpperText;
    }
}

int CAnswerCheck::FindMatchingAnswer(const CFibQuestionData& data, const CString& strTyped)
{
    CString strText = strTyped;
    strText.MakeUpper();
    // Answer 0 is never compared; CheckTypedAnswer selects it once the tries are used up.
    for (int i = 1; i < FIB_ANSWER_COUNT; ++i) {
        CString strAnswer = data.m_Answers[i].GetText();
        strAnswer.MakeUpper();
        // A gap ends the list: with answers 1, 2 and 4 filled, 4 is never reached.
        if (strAnswer.IsEmpty())
            break;
        if (MatchAnswer(data.m_nParsing, strAnswer, strText))
            return i;
    }
    return -1;
}

FibCheckResult CAnswerCheck::CheckTypedAnswer(const CFibQuestionData& data, const CString& strTyped,
                                              CQuestionScore& score)
{
    FibCheckResult result;
    CString strText = strTyped;
    strText.MakeUpper();
    // A masked answer is kept as a mask, never in the clear.
    if (data.m_bMasked)
        strText = MASKED_ANSWER_TEXT;
    // Matching uses the typed text, not strText, which may hold the mask by now.
    const int nMatch = FindMatchingAnswer(data, strTyped);
    if (nMatch >= 0) {
        const CQuestionAnswer& answer = data.m_Answers[nMatch];
        // A correct answer earns its points and locks. A survey answer counts a try but stays
        // unlocked, and its actions may repeat. Try-and-continue counts a try and locks without
        // awarding points.
        switch (answer.m_nType) {
        case ANSWER_CORRECT:
            score.Award(answer.m_nPoints);
            score.SetValue(strText);
            result.bStore = TRUE;
            result.bLock = TRUE;
            result.nSelected = nMatch;
            break;
        case ANSWER_SURVEY:
            score.CountTry();
            result.bStore = TRUE;
            result.bResetActions = TRUE;
            result.nSelected = nMatch;
            break;
        case ANSWER_TRY_AND_CONTINUE:
            score.CountTry();
            score.SetValue(strText);
            result.bStore = TRUE;
            result.bLock = TRUE;
            result.nSelected = nMatch;
            break;
        default: // a matching incorrect answer changes nothing
            break;
        }
        result.bStartTimers = TRUE;
        return result;
    }
    // No answer matched. With 1 try left, the window asks for another and no actions start; with 0
    // left, it locks, the record is set answered and the actions of answer 0 run.
    const int nLeft = score.CountTry();
    score.SetValue(strText);
    if (nLeft > 0) {
        result.bRetryMessage = TRUE;
    } else {
        result.bLock = TRUE;
        score.SetAnswered();
        result.nSelected = 0;
        result.bStartTimers = TRUE;
    }
    result.bStore = TRUE;
    return result;
}
