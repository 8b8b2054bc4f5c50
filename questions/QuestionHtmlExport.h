// CQuestionHtmlExport: what a multiple-choice or fill-in-the-blank question
// writes into a page exported as HTML with JavaScript: its buttons or form,
// the functions that score or check an answer and call the answer's action
// functions, and the CRC-16 check the fill-in-the-blank script uses (the
// stored answers themselves never go into the page). Course text is
// escaped and names are reduced to safe identifiers.
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <vector>

class CFibQuestionData;
class CHtmlExportLinks;
class CQuestionAnswer;
class CMcQuestionData;

class CQuestionHtmlExport {
public:
    // ---- multiple choice ----
    // One DIV with a form button per answer; rcButtons are the buttons'
    // rectangles in the holder (one per answer, in answer order).
    static CString McButtons(const CMcQuestionData& data, const CString& strPrefix, const std::vector<CRect>& rcButtons,
                             int xOffset, int yOffset);
    // One function per answer: ScoreIt, then the answer's action functions;
    // then the action functions and the scoring script. links names the
    // pages the export wrote, which jumps may go to.
    static CString McScript(const CMcQuestionData& data, const CString& strPrefix, const CHtmlExportLinks& links);
    // The hidden boxes the answers' popup texts show in.
    static CString McActionParts(const CMcQuestionData& data, const CString& strPrefix);
    // ScoreIt (question, tries allowed, answer, points, answer type, retry
    // formula), FibScoreIt (question, tries allowed, type of the matching
    // answer or -1, points, retry formula) and ScoreTotal (the points earned
    // on the page), written so that any number of questions may write them
    // into one page. A wrong answer while tries remain gets the program's
    // "Incorrect Answer, Try Again." in the browser's message box.
    static CString ScoreScript();

    // ---- fill in the blank ----
    static CString FibForm(const CFibQuestionData& data, const CString& strPrefix, const CRect& rcHolder, CSize editSize,
                           CSize okSize, int dx, int dy);
    // The check function (OK and Enter in the answer box call it): scores
    // the typed answer, then runs the matching answer's actions.
    static CString FibScript(const CFibQuestionData& data, const CString& strPrefix, const CHtmlExportLinks& links);
    static CString FibActionParts(const CFibQuestionData& data, const CString& strPrefix);
    static CString Crc16Script();
    static WORD ComputeCrc16(const BYTE* pData, int nLength, WORD wStart = 0);

    // The answers whose actions an exported page cannot carry out (a test
    // started, a sound played), in the author's words: "the action of the
    // answer \"Start\"", or for typed answers of the question named; empty
    // when the page carries them all.
    static CString ActionsLeftOut(const CQuestionAnswer* pAnswers, int nCount, const CString& strTypedQuestion);

    // The name of answer i's function ("%sA%u") and of its actions.
    static CString AnswerName(const CString& strPrefix, int nAnswer);
};
