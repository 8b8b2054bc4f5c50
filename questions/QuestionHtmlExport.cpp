/*
 * Writes multiple-choice and fill-in-the-blank questions as HTML and JavaScript that score
 * themselves in a browser. The element writers give buttons or a form whose clicks call functions
 * that the script writers emit under the same names, built from one cleaned prefix, the answer's
 * index and an action suffix. Such a function first asks the shared scoring script, which keeps
 * tries and points per question in one window object under the question's GUID text, and runs the
 * answer's actions unless it gets 0. Typed answers are compared by CRC-16, so the C++ checksum and
 * its JavaScript twin must stay identical. Names, GUID format and suffixes have to change on both
 * sides together.
 */
#include "questions/QuestionHtmlExport.h"

#include <algorithm>

#include "foundation/HtmlHelpers.h"
#include "questions/FibQuestionData.h"
#include "questions/FormatText.h"
#include "questions/McQuestionData.h"
#include "store/Crc16Table.h"
#include "store/model/HtmlExportLinks.h"

namespace {

// The answer's actions that take part, with their function-name suffixes.
struct ActionPart {
    // Points into the answer handed to PartsOf, so a part must not outlive that answer.
    const CFunctionAction* pAction;
    // Appended to the answer's name, as in "Q1A2" + "FB1". The page's BrevalRunActions holds the
    // same three suffixes as literals, so a new or renamed one must be added there too.
    const char* pszSuffix;
};

// The function definitions, the calls to them and the popup boxes all go through this one filter,
// so an answer function does not call an action function that was left unwritten.
std::vector<ActionPart> PartsOf(const CQuestionAnswer& answer)
{
    std::vector<ActionPart> parts;
    // The order is the order in which the page runs the actions: both feedbacks come before the
    // jump action, which may leave the page.
    const ActionPart all[] = {{&answer.m_Feedback1, "FB1"}, {&answer.m_Feedback2, "FB2"}, {&answer.m_JumpAction, "J1"}};
    for (const ActionPart& part : all)
        if (part.pAction->m_nFunction != FA_DO_NOTHING)
            parts.push_back(part);
    return parts;
}

// Function names, form names and the name kept for ordered questions all take the prefix from
// here; a raw prefix in one place would break the match with the others.
CString SafePrefix(const CString& strPrefix)
{
    return foundation::HtmlSafeName(strPrefix);
}

// The functions an answer function calls for its actions: each carries its
// action out as a browser can (a popup text shows its box, a jump goes to
// the page the export wrote for it) or does nothing.
CString ActionFunctions(const CString& strAnswerName, const CQuestionAnswer& answer, const CHtmlExportLinks& links)
{
    CString strOut;
    for (const ActionPart& part : PartsOf(answer))
        strOut += part.pAction->HtmlScriptFunction(strAnswerName + part.pszSuffix, links, FALSE);
    return strOut;
}

// Whether an exported page carries the action out: a popup or extended
// text, a jump to a page, or nothing to do (as for a button's action).
bool CarriedInHtml(const CFunctionAction& action)
{
    // Doing nothing and an undefined function count as carried out, because the exported page
    // loses nothing by them.
    const int nFunction = action.m_nFunction;
    return nFunction == FA_POPUP_TEXT || nFunction == FA_EXTENDED_TEXT || nFunction == FA_DO_NOTHING ||
           nFunction == FA_UNDEFINED || action.IsPageJump();
}

// The boxes the answer's popup texts show in.
CString ActionParts(const CString& strAnswerName, const CQuestionAnswer& answer)
{
    CString strOut;
    for (const ActionPart& part : PartsOf(answer))
        strOut += part.pAction->HtmlPagePart(strAnswerName + part.pszSuffix);
    return strOut;
}

} // namespace

// Builds the phrase that tells which answers lose an action in the export, or an empty string when
// none does. A non-empty strTypedQuestion marks a fill-in-the-blank question, which is then named
// by its question text instead of its answers.
CString CQuestionHtmlExport::ActionsLeftOut(const CQuestionAnswer* pAnswers, int nCount,
                                            const CString& strTypedQuestion)
{
    // One entry per answer that loses something, however many of its three actions are affected.
    // An empty entry still counts towards singular or plural but cannot be named.
    std::vector<CString> lost;
    for (int i = 0; i < nCount; ++i) {
        const CQuestionAnswer& answer = pAnswers[i];
        if (CarriedInHtml(answer.m_JumpAction) && CarriedInHtml(answer.m_Feedback1) &&
            CarriedInHtml(answer.m_Feedback2))
            continue;
        // A typed answer is not named: its text is what the learner has to
        // find.
        if (strTypedQuestion.IsEmpty() && !answer.GetText().IsEmpty())
            lost.push_back("\"" + answer.GetText() + "\"");
        else
            lost.push_back(CString());
    }
    if (lost.empty())
        return CString();
    if (!strTypedQuestion.IsEmpty())
        return CString(lost.size() == 1 ? "the action of a typed answer to \"" : "the actions of typed answers to \"") +
               strTypedQuestion + "\"";
    // Unnamed entries are skipped in the list: with "Yes" and one answer without text lost, the
    // result is: the actions of the answers "Yes".
    CString strNames;
    int nNamed = 0;
    for (const CString& strName : lost)
        if (!strName.IsEmpty())
            strNames += (nNamed++ > 0 ? ", " : "") + strName;
    if (lost.size() == 1)
        return nNamed == 1 ? "the action of the answer " + strNames : CString("the action of an answer");
    return nNamed > 0 ? "the actions of the answers " + strNames : CString("the actions of some answers");
}

// With the safe prefix "Q1", answer 2 becomes "Q1A2". The fill-in check function is "Q1A" without
// a number, so it does not collide with the answer names.
CString CQuestionHtmlExport::AnswerName(const CString& strPrefix, int nAnswer)
{
    return FormatText("%sA%u", SafePrefix(strPrefix).GetString(), static_cast<unsigned>(nAnswer));
}

namespace {
// A line of a button's label in the browser's button font (13 px text on a
// 16 px line) with its padding and frame.
constexpr int kAnswerButtonMinHeight = 22;
} // namespace

// Places one button per answer at its rectangle moved by the offsets. The click target is the name
// McScript gives the answer's function. A hidden question gets no buttons, though McScript and
// McActionParts do not look at that flag.
CString CQuestionHtmlExport::McButtons(const CMcQuestionData& data, const CString& strPrefix,
                                       const std::vector<CRect>& rcButtons, int xOffset, int yOffset)
{
    CString strOut;
    if (data.m_Header.m_bHidden == 1)
        return strOut;
    // Stops at the shorter of the two lists, so an answer without a rectangle gets no button and
    // the vector is not read past its end.
    for (int i = 0; i < data.m_nAnswerCount && i < static_cast<int>(rcButtons.size()); ++i) {
        const CRect& rc = rcButtons[static_cast<size_t>(i)];
        // A button is never lower than a line of its label with the
        // button's frame round it, so the label is not cut.
        const int nHeight = std::max(static_cast<int>(rc.Height()), kAnswerButtonMinHeight);
        strOut += FormatHtmlDiv(0, rc.left + xOffset, rc.top + yOffset, rc.Width(), nHeight, 1, "", FALSE, "");
        strOut += FormatHtmlFormButton(data.m_Answers[i].GetText(), static_cast<UINT>(rc.Width()),
                                       static_cast<UINT>(nHeight), AnswerName(strPrefix, i));
        strOut += "</DIV>\r\n\r\n";
    }
    return strOut;
}

// Writes one click function per answer, the action functions these call, and the shared scoring
// code. The order within the script does not matter for the calls, as they happen on a click,
// after the script has loaded.
CString CQuestionHtmlExport::McScript(const CMcQuestionData& data, const CString& strPrefix,
                                      const CHtmlExportLinks& links)
{
    CString strOut;
    // The key of the question's state on the page. The kinds entry and the ScoreIt calls must use
    // the same text, or ScoreIt would treat an ordered question as a plain one.
    const CString strGuid = data.m_Header.m_Guid.GetText(1, 0, 1);
    // Ordered and several-answer questions score over several clicks: the
    // page's scoring needs their kind, answer count and right answers.
    if (data.m_nStyle == MC_STYLE_ORDERED || data.m_nStyle == MC_STYLE_MULTIPLE_MULTIPLE) {
        // Answers of the types right, wrong, right give required 2 and count 3. The
        // several-answers branch ends on required, the ordered branch on count.
        int nRequired = 0;
        for (int i = 0; i < data.m_nAnswerCount; ++i)
            if (data.m_Answers[i].m_nType == ANSWER_CORRECT)
                ++nRequired;
        strOut += FormatText("window.brevalQuestionKinds = window.brevalQuestionKinds || {}; "
                             "window.brevalQuestionKinds['%s'] = { style: %i, count: %i, required: %i, name: '%sA' };\r\n",
                             strGuid.GetString(), data.m_nStyle, data.m_nAnswerCount, nRequired,
                             SafePrefix(strPrefix).GetString());
    }
    for (int i = 0; i < data.m_nAnswerCount; ++i) {
        const CQuestionAnswer& answer = data.m_Answers[i];
        const CString strName = AnswerName(strPrefix, i);
        strOut += FormatText("function %s()\r\n{ ", strName.GetString());
        // The stored number is of retries, while the script counts tries: 2 retries are passed as
        // 3 tries. The argument order must match ScoreIt's parameters: id, tries, answer, points,
        // type, formula.
        strOut += FormatText("var iResult = ScoreIt('%s', %i, %i, %i, %i, %i); if(iResult == 0) { return; };\r\n",
                         strGuid.GetString(), data.m_Header.m_nRetries + 1, i, answer.m_nPoints, answer.m_nType,
                         data.m_Header.m_nRetryFormula);
        for (const ActionPart& part : PartsOf(answer))
            strOut += FormatText("  %s%s();\r\n", strName.GetString(), part.pszSuffix);
        strOut += "};\r\n\r\n";
        strOut += ActionFunctions(strName, answer, links);
    }
    strOut += CFunctionAction::HtmlActionScript();
    strOut += ScoreScript();
    return strOut;
}

// Writes the boxes under the same answer names as McScript, so that a popup function and its box
// belong together.
CString CQuestionHtmlExport::McActionParts(const CMcQuestionData& data, const CString& strPrefix)
{
    CString strOut;
    for (int i = 0; i < data.m_nAnswerCount; ++i)
        strOut += ActionParts(AnswerName(strPrefix, i), data.m_Answers[i]);
    return strOut;
}

// The scoring code shared by both question kinds. A question's state is used (tries spent), earned
// (points) and answered (closed for scoring). The type and style numbers in the script are
// literals and must agree with the C++ values that McScript and FibScript print into the calls.
CString CQuestionHtmlExport::ScoreScript()
{
    // Kept once per page whatever number of questions write it: every
    // question's tries and points live in one object of the window.
    CString strOut;
    strOut += "window.brevalQuestions = window.brevalQuestions || {};\r\n";
    // The script's own comments run to the end of their line, so the line break closing each
    // string is needed; without it the code that follows would be commented out.
    strOut += "// Points of a right answer at try k: 1/m less per retry under formula m\r\n";
    strOut += "// (2 to 6), full points under formula 1, nothing after the first try under 0.\r\n";
    // Ten points under formula 3 give 10 at the first try, ceil(10 * 2 / 3) = 7 at the second,
    // ceil(10 * 1 / 3) = 4 at the third and 0 from the fourth on.
    strOut += "window.RetryPoints = window.RetryPoints || function(points, formula, k)\r\n";
    strOut += "{ if(k <= 1 || formula == 1) { return points; };\r\n";
    strOut += "  if(formula < 2 || formula > 6 || k > formula) { return 0; };\r\n";
    strOut += "  return Math.ceil(points * (formula - k + 1) / formula);\r\n";
    strOut += "};\r\n";
    strOut += "// Scores one answer; 0 when the answer function must stop before its\r\n";
    strOut += "// actions (a wrong answer while tries remain).\r\n";
    strOut += "// Tries left; none left ends the question.\r\n";
    // Not a plain query: when used has reached tries it also marks the question as answered, so a
    // later click finds it closed.
    strOut += "window.BrevalTriesLeft = window.BrevalTriesLeft || function(q, tries)\r\n";
    strOut += "{ if(q.answered) { return 0; };\r\n";
    strOut += "  var left = tries - q.used; if(left <= 0) { q.answered = true; return 0; };\r\n";
    strOut += "  return left;\r\n";
    strOut += "};\r\n";
    strOut += "// Awards points gathered over several clicks at the try they took.\r\n";
    // The try is worked out before used goes up: with 3 tries and 1 used, 2 are left and the award
    // is for try 3 - 2 + 1 = 2. With no try left nothing is awarded.
    strOut += "window.BrevalAward = window.BrevalAward || function(q, points, tries, formula)\r\n";
    strOut += "{ var before = window.BrevalTriesLeft(q, tries); if(before == 0) { return; };\r\n";
    strOut += "  q.used++; q.answered = true;\r\n";
    strOut += "  q.earned = window.RetryPoints(points, formula, tries - before + 1);\r\n";
    strOut += "};\r\n";
    strOut += "// The actions of answer i of a question run as if it was clicked.\r\n";
    // The name ends in "A", so "Q1A" + 2 + "FB1" gives the name ActionFunctions wrote. The typeof
    // test skips the actions that PartsOf filtered out and which therefore have no function.
    strOut += "window.BrevalRunActions = window.BrevalRunActions || function(name, i)\r\n";
    strOut += "{ var parts = ['FB1', 'FB2', 'J1'];\r\n";
    strOut += "  for(var k = 0; k < parts.length; k++) { var f = window[name + i + parts[k]]; if(typeof f == 'function') { f(); }; };\r\n";
    strOut += "};\r\n";
    strOut += "// Ordered answers: each pick must be the answer stored at that place; a\r\n";
    strOut += "// wrong pick with tries left starts the order over. Several answers: the\r\n";
    strOut += "// question ends when every right answer is found.\r\n";
    // Keeps three more fields in the question's state: picks, collected points and the answers
    // already picked. A second click on a picked answer returns 0 and changes nothing.
    strOut += "window.BrevalScoreSeveral = window.BrevalScoreSeveral || function(q, k, tries, answer, points, type, formula)\r\n";
    strOut += "{ if(q.answered) { return 0; };\r\n";
    strOut += "  q.picks = q.picks || 0; q.collected = q.collected || 0; q.picked = q.picked || {};\r\n";
    strOut += "  if(q.picked[answer]) { return 0; };\r\n";
    // For ordered answers the due answer is the number of picks so far, since the stored order is
    // the right order. Right picks return 0 until the last one, so for three answers picked as 0,
    // 1, 2 only the click on 2 runs its own actions.
    strOut += "  if(k.style == 2) {\r\n";
    strOut += "    var due = q.picks++;\r\n";
    strOut += "    if(answer == due) {\r\n";
    strOut += "      q.picked[answer] = true; q.collected += points;\r\n";
    strOut += "      if(q.picks >= k.count) { window.BrevalAward(q, q.collected, tries, formula); return 1; };\r\n";
    strOut += "      return 0;\r\n";
    strOut += "    };\r\n";
    // A wrong pick on the last try closes the question with the points collected in this round.
    // The test is for one try left because this pick has not been counted yet.
    strOut += "    if(window.BrevalTriesLeft(q, tries) <= 1) { window.BrevalAward(q, q.collected, tries, formula); q.answered = true; return 0; };\r\n";
    strOut += "    q.used++;\r\n";
    strOut += "    if(window.BrevalTriesLeft(q, tries) > 0) {\r\n";
    // The collected points go back to 0 with the picks, otherwise a restarted order would count
    // its first answers twice.
    strOut += "      q.picks = 0; q.collected = 0; q.picked = {};\r\n";
    strOut += "      alert('Incorrect Answer, Try Again.');\r\n";
    // Runs the actions of the answer that was due, not of the one clicked. The due variable still
    // holds that place although picks has just been reset.
    strOut += "      window.BrevalRunActions(k.name, due);\r\n";
    strOut += "    };\r\n";
    strOut += "    return 0;\r\n";
    strOut += "  };\r\n";
    // Set for right and wrong picks alike, so repeating a wrong answer does not cost another try.
    strOut += "  q.picked[answer] = true;\r\n";
    strOut += "  if(type == 1) {\r\n";
    strOut += "    q.picks++; q.collected += points;\r\n";
    strOut += "    if(q.picks == k.required) { window.BrevalAward(q, q.collected, tries, formula); };\r\n";
    strOut += "    return 1;\r\n";
    strOut += "  };\r\n";
    // Only wrong picks spend tries while the answers are being gathered. One wrong pick followed
    // by the full set of right ones is therefore awarded as the second try.
    strOut += "  q.used++;\r\n";
    strOut += "  if(window.BrevalTriesLeft(q, tries) == 0) { q.collected += points; q.picks++; };\r\n";
    strOut += "  if(q.picks == k.required) { window.BrevalAward(q, q.collected, tries, formula); q.answered = true; };\r\n";
    strOut += "  return 1;\r\n";
    strOut += "};\r\n";
    // Entry point of the click functions. The state is created at the first click, and questions
    // with a kinds entry go on to BrevalScoreSeveral; the rest of the function handles a single
    // pick.
    strOut += "window.ScoreIt = window.ScoreIt || function(id, tries, answer, points, type, formula)\r\n";
    strOut += "{ var q = window.brevalQuestions[id];\r\n";
    strOut += "  if(!q) { q = window.brevalQuestions[id] = { used: 0, earned: 0, answered: false }; };\r\n";
    strOut += "  var kinds = window.brevalQuestionKinds || {};\r\n";
    strOut += "  if(kinds[id]) { return window.BrevalScoreSeveral(q, kinds[id], tries, answer, points, type, formula); };\r\n";
    strOut += "  if(type == 1) {\r\n";
    // The try is counted before the points are worked out: one wrong click and then the right one
    // makes used 2, so 10 points under formula 2 become 5. Later clicks still run the actions but
    // leave the score alone.
    strOut += "    if(!q.answered) { q.used++; q.earned = window.RetryPoints(points, formula, q.used); q.answered = true; };\r\n";
    strOut += "    return 1;\r\n";
    strOut += "  };\r\n";
    // Types 2 and 3 run their actions without the retry message and earn nothing. Type 3 also
    // closes the question, while type 2 leaves it open.
    strOut += "  if(type == 2 || type == 3) {\r\n";
    strOut += "    if(!q.answered) { q.used++; if(type == 3) { q.answered = true; }; };\r\n";
    strOut += "    return 1;\r\n";
    strOut += "  };\r\n";
    strOut += "  if(q.answered) { return 1; };\r\n";
    strOut += "  q.used++;\r\n";
    // With 3 tries the first two wrong clicks show the message and return 0; the third closes the
    // question and returns 1, so the wrong answer's actions run at last.
    strOut += "  if(q.used >= tries) { q.answered = true; return 1; };\r\n";
    strOut += "  alert('Incorrect Answer, Try Again.');\r\n";
    strOut += "  return 0;\r\n";
    strOut += "};\r\n";
    strOut += "// Scores a typed answer by the kind of the stored answer it matched (-1:\r\n";
    strOut += "// none matched); 0 when the check must stop before the answer's actions.\r\n";
    strOut += "window.FibScoreIt = window.FibScoreIt || function(id, tries, type, points, formula)\r\n";
    strOut += "{ var q = window.brevalQuestions[id];\r\n";
    strOut += "  if(!q) { q = window.brevalQuestions[id] = { used: 0, earned: 0, answered: false }; };\r\n";
    strOut += "  if(type == 1) {\r\n";
    // The tries are tested as well as answered, because types 2 and 3 below raise used without
    // closing the question.
    strOut += "    if(!q.answered && q.used < tries) {\r\n";
    strOut += "      q.used++; q.earned = window.RetryPoints(points, formula, q.used); q.answered = true;\r\n";
    strOut += "    };\r\n";
    strOut += "    return 1;\r\n";
    strOut += "  };\r\n";
    strOut += "  if(type == 2 || type == 3) { q.used++; return 1; };\r\n";
    strOut += "  if(type >= 0) { return 0; };\r\n";
    // Nothing matched: the message shows while tries remain. On the last try the question closes
    // and 1 is returned, which lets FibScript's function run the default answer's actions.
    strOut += "  if(!q.answered) {\r\n";
    strOut += "    q.used++;\r\n";
    strOut += "    if(q.used < tries) { alert('Incorrect Answer, Try Again.'); return 0; };\r\n";
    strOut += "  };\r\n";
    strOut += "  q.answered = true;\r\n";
    strOut += "  return 1;\r\n";
    strOut += "};\r\n";
    strOut += "// The points earned on the page so far.\r\n";
    strOut += "window.ScoreTotal = window.ScoreTotal || function()\r\n";
    strOut += "{ var total = 0;\r\n";
    // A question not yet tried has no entry, and one without a right answer has earned 0, so
    // neither adds to the total.
    strOut += "  for(var id in window.brevalQuestions) { total += window.brevalQuestions[id].earned; };\r\n";
    strOut += "  return total;\r\n";
    strOut += "};\r\n\r\n";
    return strOut;
}

// Writes the answer box and OK button, or nothing for a hidden question. Both ways of submitting
// pass the form itself to the check function: onSubmit as this, the button as this.form.
CString CQuestionHtmlExport::FibForm(const CFibQuestionData& data, const CString& strPrefix, const CRect& rcHolder,
                                     CSize editSize, CSize okSize, int dx, int dy)
{
    CString strOut;
    if (data.m_Header.m_bHidden == 1)
        return strOut;
    const CString strName = SafePrefix(strPrefix);
    strOut += FormatHtmlDiv(0, rcHolder.left + dx, rcHolder.top + dy, rcHolder.right, rcHolder.bottom, 1, "", FALSE, "");
    // Enter in the answer box checks the answer as the OK button does and
    // keeps the page (the form is never sent).
    strOut += FormatText(" <FORM NAME='%s' METHOD='POST' onSubmit='%sA(this); return false;'>\r\n", strName.GetString(),
                         strName.GetString());
    // The check function reads theForm.Answer.value, so the box has to keep the name Answer.
    strOut += FormatText("    <INPUT TYPE='TEXT' NAME='%s' style='width:%upx;height:%upx'>\r\n", "Answer",
                     static_cast<unsigned>(editSize.cx), static_cast<unsigned>(editSize.cy));
    strOut += "    <INPUT TYPE=\"BUTTON\"\r\n";
    strOut += "     VALUE = \"OK\"\r\n";
    strOut += FormatText("     WIDTH=%u HEIGHT=%u\r\n", static_cast<unsigned>(okSize.cx), static_cast<unsigned>(okSize.cy));
    strOut += FormatText("     style=\"width:%upx;height:%upx\"\r\n", static_cast<unsigned>(okSize.cx),
                     static_cast<unsigned>(okSize.cy));
    strOut += FormatText("     onClick=\"JavaScript:%sA(this.form)\"\r\n", strName.GetString());
    strOut += "    >\r\n";
    strOut += "  </FORM>\r\n";
    strOut += "</DIV>\r\n\r\n";
    return strOut;
}

// Writes the check function, which tries the stored answers from index 1 in order and stops at the
// first match. Index 0 is the default answer, whose actions run when nothing matched and the tries
// are used up. The check calls crc16AddString, which Crc16Script writes.
CString CQuestionHtmlExport::FibScript(const CFibQuestionData& data, const CString& strPrefix,
                                       const CHtmlExportLinks& links)
{
    // Each check scores as the program does before it runs the answer's
    // actions; an empty box matches nothing.
    const CString strGuid = data.m_Header.m_Guid.GetText(1, 0, 1);
    const int nTries = data.m_Header.m_nRetries + 1;
    const int nFormula = data.m_Header.m_nRetryFormula;
    CString strOut;
    strOut += FormatText("function %sA(theForm)\r\n", SafePrefix(strPrefix).GetString());
    strOut += "{ var strWork;\r\n\r\n";
    for (int i = 1; i < FIB_ANSWER_COUNT; ++i) {
        const CQuestionAnswer& answer = data.m_Answers[i];
        // The first empty text ends the list, so answers behind a gap do not take part. The loops
        // over action functions and boxes stop by the same rule and must keep doing so.
        if (answer.GetText().IsEmpty())
            break;
        // Both sides are put in upper case before the checksum, so "Paris" and "PARIS" match.
        CString strUpper = answer.GetText();
        strUpper.MakeUpper();
        const WORD wCrc = ComputeCrc16(reinterpret_cast<const BYTE*>(strUpper.GetString()), strUpper.GetLength());
        strOut += "  strWork = theForm.Answer.value;\r\n";
        strOut += "  strWork = strWork.toUpperCase();\r\n";
        // The checksum of an empty string is 0, so the length test keeps an empty box from
        // matching a stored answer whose checksum happens to be 0. The number is printed in
        // quotes; the loose == converts it for the comparison.
        strOut += FormatText("  if(strWork.length > 0 && crc16AddString(strWork) == '%u')\r\n",
                             static_cast<unsigned>(wCrc));
        strOut += "   {\r\n";
        strOut += FormatText("     if(FibScoreIt('%s', %i, %i, %i, %i) == 0) { return; };\r\n", strGuid.GetString(),
                             nTries, answer.m_nType, answer.m_nPoints, nFormula);
        const CString strName = AnswerName(strPrefix, i);
        for (const ActionPart& part : PartsOf(answer))
            strOut += FormatText("     %s%s();\r\n", strName.GetString(), part.pszSuffix);
        strOut += "     return;\r\n";
        strOut += "   };\r\n";
    }
    // Reached when no stored answer returned earlier. Type -1 tells FibScoreIt that nothing
    // matched, and no points are at stake.
    strOut += FormatText("  if(FibScoreIt('%s', %i, -1, 0, %i) == 0) { return; };\r\n", strGuid.GetString(), nTries,
                         nFormula);
    const CString strDefault = AnswerName(strPrefix, 0);
    for (const ActionPart& part : PartsOf(data.m_Answers[0]))
        strOut += FormatText("  %s%s();\r\n", strDefault.GetString(), part.pszSuffix);
    strOut += "\r\n};\r\n\r\n";
    for (int i = 0; i < FIB_ANSWER_COUNT; ++i) {
        // The default answer at index 0 is kept even without a text, since it is not matched by
        // text; its emptiness must not end the loop.
        if (i > 0 && data.m_Answers[i].GetText().IsEmpty())
            break;
        strOut += ActionFunctions(AnswerName(strPrefix, i), data.m_Answers[i], links);
    }
    strOut += CFunctionAction::HtmlActionScript();
    strOut += ScoreScript();
    return strOut;
}

// Covers the same answers as the function loop in FibScript, so a popup function finds its box.
CString CQuestionHtmlExport::FibActionParts(const CFibQuestionData& data, const CString& strPrefix)
{
    CString strOut;
    for (int i = 0; i < FIB_ANSWER_COUNT; ++i) {
        if (i > 0 && data.m_Answers[i].GetText().IsEmpty())
            break;
        strOut += ActionParts(AnswerName(strPrefix, i), data.m_Answers[i]);
    }
    return strOut;
}

// Prints the table that ComputeCrc16 uses, four entries to a line, and the JavaScript form of its
// loop. Sharing the table keeps the page's result equal to the checksum FibScript printed.
CString CQuestionHtmlExport::Crc16Script()
{
    CString strOut = "var ct = new Array();\r\n";
    for (unsigned i = 0; i < 256; ++i) {
        strOut += FormatText(" %s[%u]=0x%04X;", "ct", i, static_cast<unsigned>(Crc16Table[i]));
        if (i % 4 == 3)
            strOut += "\r\n";
    }
    strOut += "\r\n";
    strOut += "function crc16Add(crc, c)\r\n";
    strOut += "{ return(((crc>>8) & 0x00ff) ^ (ct[(crc ^ c) & 0x00ff])); };\r\n\r\n";
    strOut += "\r\n";
    strOut += "function crc16AddString(string)\r\n";
    strOut += "{ var j;\r\n";
    // The page starts from 0, so a checksum meant for comparison there must be computed with a
    // start value of 0 as well.
    strOut += "  var uCrc = 0;\r\n";
    strOut += "  var uLength = string.length;\r\n";
    strOut += "  for(j=0 ; j < uLength ; j++) { uCrc = crc16Add(uCrc, string.charCodeAt(j)); };\r\n";
    strOut += "  return(uCrc);\r\n";
    strOut += "};\r\n\r\n";
    return strOut;
}

// Table-driven CRC, one byte per step, with no final inversion. Passing an earlier result as
// wStart therefore continues a checksum over further data, and a length of 0 returns wStart
// unchanged. Any change here needs the same change in the script of Crc16Script.
WORD CQuestionHtmlExport::ComputeCrc16(const BYTE* pData, int nLength, WORD wStart)
{
    unsigned uCrc = wStart;
    for (int i = 0; i < nLength; ++i)
        uCrc = ((uCrc >> 8) & 0xFFu) ^ Crc16Table[(uCrc ^ pData[i]) & 0xFFu];
    return static_cast<WORD>(uCrc);
}
