// A page exported with questions, run in a real browser engine: clicking an
// answer scores it by the retry rule and calls the answer's action functions
// without a script error.
#include "questions/FibQuestionData.h"
#include "questions/McQuestionData.h"
#include "questions/QuestionHtmlExport.h"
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

std::string Click(int nButton)
{
    return "document.querySelectorAll('input[type=button]')[" + std::to_string(nButton) + "].click(); 'clicked'";
}

TEST(ExportedPage, AnswersScoreInABrowserAndTheirActionsRun)
{
    // Three answers: a wrong one, a right one worth 10 with two feedback
    // actions and a jump, a survey choice; three tries, 1/3 less per retry.
    CMcQuestionData mc;
    mc.ApplyStyleDefaults(MC_STYLE_MULTIPLE_CHOICE);
    mc.m_nAnswerCount = 3;
    mc.m_Header.m_nRetries = 2;
    mc.m_Header.m_nRetryFormula = 3;
    mc.m_Answers[0].m_nType = 0;
    mc.m_Answers[1].m_nType = 1;
    mc.m_Answers[1].m_nPoints = 10;
    mc.m_Answers[1].m_Feedback1.m_nFunction = FA_POPUP_TEXT;
    mc.m_Answers[1].m_Feedback2.m_nFunction = FA_AUDIO;
    mc.m_Answers[1].m_JumpAction.m_nFunction = FA_JUMP;
    mc.m_Answers[2].m_nType = 2;
    mc.m_Answers[2].m_Feedback1.m_nFunction = FA_POPUP_TEXT;
    const std::vector<CRect> rects = {CRect(0, 0, 100, 20), CRect(0, 30, 100, 50), CRect(0, 60, 100, 80)};
    // A fill-in-the-blank question on the same page, with a feedback action
    // on its right answer and on its default answer.
    CFibQuestionData fib;
    fib.m_Answers[0].m_Feedback1.m_nFunction = FA_POPUP_TEXT;
    fib.m_Answers[1].SetText("Paris");
    fib.m_Answers[1].m_Feedback1.m_nFunction = FA_POPUP_TEXT;

    const std::string script = std::string(CQuestionHtmlExport::McScript(mc, "Q1")) +
                               std::string(CQuestionHtmlExport::FibScript(fib, "Q2")) +
                               std::string(CQuestionHtmlExport::Crc16Script());
    const std::string body =
        std::string(CQuestionHtmlExport::McButtons(mc, "Q1", rects, 10, 10)) +
        std::string(CQuestionHtmlExport::FibForm(fib, "Q2", CRect(0, 120, 200, 140), CSize(150, 20), CSize(40, 20), 0, 0));
    testsupport::TempDir dir;
    const std::string path = dir.file("page.htm");
    std::ofstream(path, std::ios::binary) << Page(script, body);

    testsupport::WebPageScript web;
    ASSERT_TRUE(web.Load(path));
    EXPECT_EQ(web.Run("typeof ScoreTotal"), "function");
    EXPECT_EQ(web.Run("String(ScoreTotal())"), "0");

    // A wrong answer first: no points, the try counted.
    EXPECT_EQ(web.Run(Click(0)), "clicked");
    EXPECT_EQ(web.Run("String(ScoreTotal())"), "0");
    // The right answer at the second try: ceil(10 * 2 / 3).
    EXPECT_EQ(web.Run(Click(1)), "clicked");
    EXPECT_EQ(web.Run("String(ScoreTotal())"), "7");
    // Answered: clicking again changes nothing, the survey choice neither.
    EXPECT_EQ(web.Run(Click(1)), "clicked");
    EXPECT_EQ(web.Run(Click(2)), "clicked");
    EXPECT_EQ(web.Run("String(ScoreTotal())"), "7");

    // The typed answer's check calls its action function too.
    EXPECT_EQ(web.Run("document.forms['Q2'].Answer.value = 'paris'; " + Click(3)), "clicked");
    EXPECT_EQ(web.Run("document.forms['Q2'].Answer.value = 'rome'; " + Click(3)), "clicked");
    EXPECT_EQ(web.Errors(), std::vector<std::string>{});
}

} // namespace
