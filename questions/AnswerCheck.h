// CAnswerCheck: how a typed answer is compared with the answers stored in a
// fill-in-the-blank question: exactly, by simple wildcards or by regular
// expression (AnswerParsing). Both texts are compared in upper case.
//
// Wildcards: "?" is one character; "*" skips to the first occurrence of the
// text after it (leading or trailing, it takes any text); a run of "~" names
// words that must all occur, in any order, and with single spaces between
// them make up the whole answer. The matcher works under a fixed step
// budget, so no pattern or answer can keep it busy: past the budget the
// answer simply does not match.
#pragma once

#include "platform/core/String.h"

class CFibQuestionData;
class CQuestionScore;

// What a fill-in-the-blank window does after a check.
struct FibCheckResult {
    int nSelected = -1;          // the answer whose actions run, -1 none
    BOOL bRetryMessage = FALSE;  // "Incorrect Answer, Try Again." (keyed "FIBRetry")
    BOOL bLock = FALSE;          // lock the window while a test runs
    BOOL bStore = FALSE;         // store the score record
    BOOL bStartTimers = FALSE;   // start the action timers
    BOOL bResetActions = FALSE;  // the selected answer's actions may run again
};

enum AnswerParsing {
    ANSWER_PARSING_NORMAL = 0,
    ANSWER_PARSING_WILDCARD = 1,
    ANSWER_PARSING_REGEXP = 2,
};

class CAnswerCheck {
public:
    // Character steps one wildcard match may take.
    static constexpr long WILDCARD_STEP_BUDGET = 4000000;

    static BOOL WildcardMatch(const CString& strPattern, const CString& strText);
    // FALSE when a pattern holds both "~" and "*", has a "*" anywhere but
    // first or last, or starts or ends with a space.
    static BOOL IsValidWildcardPattern(const CString& strPattern);
    // One comparison by the parsing mode; an empty text never matches.
    static BOOL MatchAnswer(int nParsing, const CString& strUpperPattern, const CString& strUpperText);
    // The first of answers 1 to 31 (up to the first empty one) that the
    // typed text matches, or -1. The text is upper-cased here.
    static int FindMatchingAnswer(const CFibQuestionData& data, const CString& strTyped);
    // The whole check of a typed answer: scores it through the record.
    static FibCheckResult CheckTypedAnswer(const CFibQuestionData& data, const CString& strTyped,
                                           CQuestionScore& score);
};
