// A page exported with questions, run in a real browser engine with the
// learner's clicks and keys: an answer is scored by the retry rule, a wrong
// one while tries remain gets the program's retry message, and each answer's
// feedback shows where the program shows its popup text.
#include "questions/FibQuestionData.h"
#include "questions/McQuestionData.h"
#include "questions/QuestionHtmlExport.h"
#include "store/model/HtmlExportLinks.h"
#include "tests/support/TempDir.h"
#include "tests/support/web/WebPageScript.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The page as the page exporter lays it out: the questions' scripts in the
// head, their buttons and forms in the body.
std::string Page(const std::string& script, const std::string& body)
{
    return "<HTML>\r\n<HEAD>\r\n<SCRIPT LANGUAGE=\"JavaScript\">\r\n" + script + "</SCRIPT>\r\n</HEAD>\r\n" +
           "<BODY STYLE=\"margin:0\">\r\n" + body + "</BODY>\r\n</HTML>\r\n";
}

void SetText(CFunctionAction& action, const std::string& text)
{
    action.m_nFunction = FA_POPUP_TEXT;
    const std::string rtf = "{\\rtf1\\ansi " + text + "}";
    action.m_RichText.Set(rtf.data(), static_cast<DWORD>(rtf.size()));
}

// A box's state as the learner sees it.
std::string Shown(testsupport::WebPageScript& web, const std::string& id)
{
    return web.Run("(function() { var e = document.getElementById('" + id +
                   "'); return e ? getComputedStyle(e).visibility + ':' + e.textContent.trim() : 'none'; })()");
}

TEST(ExportedPage, AnswersScoreInABrowserAndShowTheirFeedback)
{
    // Three answers: a wrong one, a right one worth 10 with its feedback, a
    // second feedback and a jump, a survey choice; three tries, 1/3 less per
    // retry.
    CMcQuestionData mc;
    mc.ApplyStyleDefaults(MC_STYLE_MULTIPLE_CHOICE);
    mc.m_nAnswerCount = 3;
    mc.m_Answers[0].SetText("Lyon");
    mc.m_Answers[1].SetText("Paris");
    mc.m_Answers[2].SetText("No idea");
    mc.m_Header.m_nRetries = 2;
    mc.m_Header.m_nRetryFormula = 3;
    mc.m_Answers[0].m_nType = 0;
    mc.m_Answers[1].m_nType = 1;
    mc.m_Answers[1].m_nPoints = 10;
    SetText(mc.m_Answers[1].m_Feedback1, "Right: Paris.");
    mc.m_Answers[1].m_Feedback2.m_nFunction = FA_AUDIO;
    mc.m_Answers[1].m_JumpAction.m_nFunction = FA_JUMP;
    mc.m_Answers[2].m_nType = 2;
    SetText(mc.m_Answers[2].m_Feedback1, "Noted.");
    const std::vector<CRect> rects = {CRect(0, 0, 100, 20), CRect(0, 30, 100, 50), CRect(0, 60, 100, 80)};
    // True or false with one try: the wrong answer shows its own feedback.
    CMcQuestionData tf;
    tf.ApplyStyleDefaults(MC_STYLE_TRUE_FALSE);
    tf.m_Answers[0].m_nType = 0;
    SetText(tf.m_Answers[0].m_Feedback1, "Wrong: it is false.");
    tf.m_Answers[1].m_nType = 1;
    // A fill-in-the-blank question with feedback on its right answer and on
    // its default answer (when the tries are used up).
    CFibQuestionData fib;
    SetText(fib.m_Answers[0].m_Feedback1, "The answer was Rome.");
    fib.m_Answers[1].SetText("Rome");
    fib.m_Answers[1].m_nPoints = 4;
    SetText(fib.m_Answers[1].m_Feedback1, "Right: Rome.");
    fib.m_Header.m_nRetries = 1;
    fib.m_Header.m_nRetryFormula = 2;

    const CHtmlExportLinks links;
    const std::string script = std::string(CQuestionHtmlExport::McScript(mc, "Q1", links)) +
                               std::string(CQuestionHtmlExport::McScript(tf, "Q3", links)) +
                               std::string(CQuestionHtmlExport::FibScript(fib, "Q2", links)) +
                               std::string(CQuestionHtmlExport::Crc16Script());
    const std::string body =
        std::string(CQuestionHtmlExport::McButtons(mc, "Q1", rects, 10, 10)) +
        std::string(CQuestionHtmlExport::McActionParts(mc, "Q1")) +
        std::string(CQuestionHtmlExport::McButtons(tf, "Q3", rects, 300, 10)) +
        std::string(CQuestionHtmlExport::McActionParts(tf, "Q3")) +
        std::string(
            CQuestionHtmlExport::FibForm(fib, "Q2", CRect(0, 300, 200, 320), CSize(150, 20), CSize(40, 20), 0, 0)) +
        std::string(CQuestionHtmlExport::FibActionParts(fib, "Q2"));
    testsupport::TempDir dir;
    const std::string path = dir.file("page.htm");
    std::ofstream(path, std::ios::binary) << Page(script, body);

    testsupport::WebPageScript web;
    ASSERT_TRUE(web.Load(path));
    EXPECT_EQ(web.Run("typeof ScoreTotal"), "function");
    EXPECT_EQ(web.Run("String(ScoreTotal())"), "0");

    // A wrong answer first: the retry message, no points, the try counted.
    ASSERT_TRUE(web.Click("input[value=Lyon]"));
    EXPECT_EQ(web.Alerts(), std::vector<std::string>{"Incorrect Answer, Try Again."});
    EXPECT_EQ(web.Run("String(ScoreTotal())"), "0");
    // The right answer at the second try: ceil(10 * 2 / 3), and its feedback
    // where the program opens its popup text.
    ASSERT_TRUE(web.Click("input[value=Paris]"));
    EXPECT_EQ(web.Run("String(ScoreTotal())"), "7");
    EXPECT_EQ(Shown(web, "Q1A1FB1Box"), "visible:Right: Paris.");
    // Answered: clicking again changes nothing, the survey choice neither;
    // the survey's feedback waits for the one shown.
    ASSERT_TRUE(web.Click("input[value=Paris]"));
    ASSERT_TRUE(web.Click("input[value='No idea']"));
    EXPECT_EQ(web.Run("String(ScoreTotal())"), "7");
    EXPECT_EQ(Shown(web, "Q1A2FB1Box"), "hidden:Noted.");
    web.Run("BrevalHide()");
    EXPECT_EQ(Shown(web, "Q1A2FB1Box"), "visible:Noted.");
    web.Run("BrevalHide()");

    // One try: the wrong answer shows its own feedback, without a message.
    ASSERT_TRUE(web.Click("input[value=True]"));
    EXPECT_EQ(Shown(web, "Q3A0FB1Box"), "visible:Wrong: it is false.");
    EXPECT_EQ(web.Alerts().size(), 1u);
    web.Run("BrevalHide()");

    // Typed answers: Enter checks them and the page stays.
    web.Run("window.stillHere = 'yes'");
    ASSERT_TRUE(web.Click("form[name=Q2] input[name=Answer]"));
    web.Type("paris");
    web.PressEnter();
    EXPECT_EQ(web.Alerts().size(), 2u);
    EXPECT_EQ(web.Alerts().back(), "Incorrect Answer, Try Again.");
    EXPECT_EQ(web.Run("window.stillHere"), "yes");
    web.Type("\b\b\b\b\brome");
    ASSERT_TRUE(web.Click("form[name=Q2] input[type=button]"));
    EXPECT_EQ(Shown(web, "Q2A1FB1Box"), "visible:Right: Rome.");
    EXPECT_EQ(web.Run("String(ScoreTotal())"), "9"); // ceil(4 * 1 / 2) at the second try
    EXPECT_EQ(web.Run("window.stillHere"), "yes");
    EXPECT_EQ(web.Errors(), std::vector<std::string>{});
}

TEST(ExportedPage, ATypedAnswerOutOfTriesShowsTheDefaultFeedback)
{
    CFibQuestionData fib;
    SetText(fib.m_Answers[0].m_Feedback1, "The answer was Rome.");
    fib.m_Answers[1].SetText("Rome");
    const CHtmlExportLinks links;
    testsupport::TempDir dir;
    const std::string path = dir.file("typed.htm");
    std::ofstream(path, std::ios::binary)
        << Page(std::string(CQuestionHtmlExport::FibScript(fib, "Q1", links)) +
                    std::string(CQuestionHtmlExport::Crc16Script()),
                std::string(CQuestionHtmlExport::FibForm(fib, "Q1", CRect(0, 0, 200, 20), CSize(150, 20),
                                                         CSize(40, 20), 0, 0)) +
                    std::string(CQuestionHtmlExport::FibActionParts(fib, "Q1")));
    testsupport::WebPageScript web;
    ASSERT_TRUE(web.Load(path));
    ASSERT_TRUE(web.Click("input[name=Answer]"));
    web.Type("milan");
    web.PressEnter();
    EXPECT_EQ(web.Alerts(), std::vector<std::string>{});
    EXPECT_EQ(Shown(web, "Q1A0FB1Box"), "visible:The answer was Rome.");
    EXPECT_EQ(web.Run("String(ScoreTotal())"), "0");
    // The page stays.
    EXPECT_NE(web.Url().find("typed.htm"), std::string::npos);
    EXPECT_EQ(web.Errors(), std::vector<std::string>{});
}

// Ordered and several-answer questions score over several clicks as the
// program scores them: an ordered one when its answers were clicked in
// their order (a wrong pick with tries left starts the order over), a
// several-answer one when every right answer was found.
TEST(ExportedPage, OrderedAndSeveralAnswerQuestionsScoreWhenComplete)
{
    CMcQuestionData ordered;
    ordered.ApplyStyleDefaults(MC_STYLE_ORDERED);
    ordered.m_nAnswerCount = 3;
    const char* steps[] = {"First", "Second", "Third"};
    const int stepPoints[] = {2, 3, 5};
    for (int i = 0; i < 3; ++i) {
        ordered.m_Answers[i].SetText(steps[i]);
        ordered.m_Answers[i].m_nType = 1;
        ordered.m_Answers[i].m_nPoints = stepPoints[i];
    }
    SetText(ordered.m_Answers[1].m_Feedback1, "Second comes next.");
    ordered.m_Header.m_nRetries = 1;
    ordered.m_Header.m_nRetryFormula = 2;

    CMcQuestionData several;
    several.ApplyStyleDefaults(MC_STYLE_MULTIPLE_MULTIPLE);
    several.m_nAnswerCount = 4;
    const char* names[] = {"Oak", "Rose", "Pine", "Tulip"};
    const int types[] = {1, 0, 1, 0};
    const int points[] = {4, 0, 6, 0};
    for (int i = 0; i < 4; ++i) {
        several.m_Answers[i].SetText(names[i]);
        several.m_Answers[i].m_nType = types[i];
        several.m_Answers[i].m_nPoints = points[i];
    }
    several.m_Header.m_nRetries = 2;
    several.m_Header.m_nRetryFormula = 1;

    const CHtmlExportLinks links;
    const std::vector<CRect> rects = {CRect(0, 0, 100, 20), CRect(0, 30, 100, 50), CRect(0, 60, 100, 80),
                                      CRect(0, 90, 100, 110)};
    const std::string script = std::string(CQuestionHtmlExport::McScript(ordered, "Q1", links)) +
                               std::string(CQuestionHtmlExport::McScript(several, "Q2", links));
    const std::string body = std::string(CQuestionHtmlExport::McButtons(ordered, "Q1", rects, 10, 10)) +
                             std::string(CQuestionHtmlExport::McActionParts(ordered, "Q1")) +
                             std::string(CQuestionHtmlExport::McButtons(several, "Q2", rects, 300, 10)) +
                             std::string(CQuestionHtmlExport::McActionParts(several, "Q2"));
    testsupport::TempDir dir;
    const std::string path = dir.file("several.htm");
    std::ofstream(path, std::ios::binary) << Page(script, body);
    testsupport::WebPageScript web;
    ASSERT_TRUE(web.Load(path));

    // Ordered: the first pick alone earns nothing yet.
    ASSERT_TRUE(web.Click("input[value=First]"));
    EXPECT_EQ(web.Run("String(ScoreTotal())"), "0");
    // A wrong pick: the retry message, the due answer's feedback, and the
    // order starts over.
    ASSERT_TRUE(web.Click("input[value=Third]"));
    EXPECT_EQ(web.Alerts(), std::vector<std::string>{"Incorrect Answer, Try Again."});
    EXPECT_EQ(Shown(web, "Q1A1FB1Box"), "visible:Second comes next.");
    web.Run("BrevalHide()");
    for (const char* step : steps) {
        ASSERT_TRUE(web.Click(std::string("input[value=") + step + "]"));
        if (std::string(step) != "Third")
            EXPECT_EQ(web.Run("String(ScoreTotal())"), "0") << step;
    }
    // 2 + 3 + 5 at the second try, half less per retry.
    EXPECT_EQ(web.Run("String(ScoreTotal())"), "5");
    ASSERT_TRUE(web.Click("input[value=First]"));
    EXPECT_EQ(web.Run("String(ScoreTotal())"), "5") << "answered: a click changes nothing";

    // Several answers: one right answer is not yet the whole answer.
    ASSERT_TRUE(web.Click("input[value=Oak]"));
    EXPECT_EQ(web.Run("String(ScoreTotal())"), "5");
    ASSERT_TRUE(web.Click("input[value=Rose]"));
    EXPECT_EQ(web.Run("String(ScoreTotal())"), "5");
    ASSERT_TRUE(web.Click("input[value=Oak]")); // twice the same counts once
    ASSERT_TRUE(web.Click("input[value=Pine]"));
    EXPECT_EQ(web.Run("String(ScoreTotal())"), "15");
    EXPECT_EQ(web.Alerts().size(), 1u);
    EXPECT_EQ(web.Errors(), std::vector<std::string>{});
}

} // namespace

namespace {

// Answer buttons laid out as low as the program's own smallest ones: in the
// browser each stands at least as high as its label needs (the same button
// with no height set), so no label is cut.
TEST(ExportedPage, AnswerButtonsAreHighEnoughForTheirLabels)
{
    CMcQuestionData mc;
    mc.ApplyStyleDefaults(MC_STYLE_MULTIPLE_CHOICE);
    mc.m_nAnswerCount = 3;
    mc.m_Answers[0].SetText("Lyon");
    mc.m_Answers[1].SetText("Paris gyp");
    mc.m_Answers[2].SetText("No idea");
    const CHtmlExportLinks links;
    struct Case {
        int height;
    };
    for (const Case c : {Case {12}, Case {16}, Case {40}}) {
        SCOPED_TRACE(c.height);
        const std::vector<CRect> rects = {CRect(0, 0, 120, c.height), CRect(0, 50, 120, 50 + c.height),
                                          CRect(0, 100, 120, 100 + c.height)};
        const std::string body = std::string(CQuestionHtmlExport::McButtons(mc, "Q1", rects, 10, 10));
        testsupport::TempDir dir;
        const std::string path = dir.file("buttons.htm");
        std::ofstream(path, std::ios::binary)
            << Page(std::string(CQuestionHtmlExport::McScript(mc, "Q1", links)), body);
        testsupport::WebPageScript web;
        ASSERT_TRUE(web.Load(path));
        const std::string cut = web.Run(
            "(function() { var out = []; document.querySelectorAll('input[type=button]').forEach(function(b) {"
            " var free = b.cloneNode(true); free.style.height = 'auto'; document.body.appendChild(free);"
            " var need = free.offsetHeight; free.remove();"
            " if (b.offsetHeight < need || b.offsetHeight < " + std::to_string(c.height) + ")"
            " out.push(b.value + ':' + b.offsetHeight + '<' + need); });"
            " return out.length + ' ' + out.join(','); })()");
        EXPECT_EQ(cut, "0 ");
        // Each button can still be pressed where it stands.
        ASSERT_TRUE(web.Click("input[value=Lyon]"));
    }
}

} // namespace
