/*
 * Builds multiple choice and fill-in-the-blank question data in memory and checks the script and
 * HTML that CQuestionHtmlExport returns for it. The script half scores an answer and then runs its
 * actions; the HTML half writes the buttons or the form through which the learner reaches that
 * script. The name passed in, such as "Q3" or "F", prefixes the generated function names and so
 * ties both halves together. Fragments are compared with their line breaks, so a changed layout of
 * the generated text fails here too.
 */
#include "questions/QuestionHtmlExport.h"

#include "questions/FibQuestionData.h"
#include "questions/McQuestionData.h"
#include "store/model/HtmlExportLinks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(QuestionHtmlExportTest, Crc16IsTheArcCheck)
{
    // 0x9738 is the CRC-16/ARC value of the three bytes "abc". With length zero no byte is read,
    // so a null pointer is accepted and the start value 0 comes back.
    EXPECT_EQ(CQuestionHtmlExport::ComputeCrc16(reinterpret_cast<const BYTE*>("abc"), 3), 0x9738);
    EXPECT_EQ(CQuestionHtmlExport::ComputeCrc16(nullptr, 0), 0);
    const std::string script(CQuestionHtmlExport::Crc16Script());
    // The page computes checksums from its own table. A wrong entry there would make the browser
    // reject a right answer, so one middle entry and the last one are compared.
    EXPECT_NE(script.find(" ct[64]=0xF001;"), std::string::npos);
    EXPECT_NE(script.find(" ct[255]=0x4040;\r\n"), std::string::npos);
}

TEST(QuestionHtmlExportTest, MultipleChoiceScoresEachAnswerAndCallsItsActions)
{
    CMcQuestionData data;
    data.ApplyStyleDefaults(MC_STYLE_MULTIPLE_CHOICE);
    data.m_Header.m_nRetries = 1;
    data.m_Header.m_nRetryFormula = 2;
    data.m_Answers[2].m_nPoints = 5;
    data.m_Answers[2].m_nType = 1;
    data.m_Answers[2].m_JumpAction.m_nFunction = FA_NEXT_PAGE;
    const std::string script(CQuestionHtmlExport::McScript(data, "Q3", CHtmlExportLinks()));
    const std::string guid(data.m_Header.m_Guid.GetText(1, 0, 1));
    // Answer 2 supplies its index 2, its 5 points and its type 1. A result of 0 returns before
    // Q3A2J1, so the jump action depends on the scoring.
    EXPECT_NE(script.find("function Q3A2()\r\n{ var iResult = ScoreIt('" + guid +
                          "', 2, 2, 5, 1, 2); if(iResult == 0) { return; };\r\n  Q3A2J1();\r\n};\r\n"),
              std::string::npos);
    // An answer without actions has only its scoring line.
    EXPECT_NE(script.find("function Q3A1()\r\n{ var iResult = ScoreIt('" + guid +
                          "', 2, 1, 0, 0, 2); if(iResult == 0) { return; };\r\n};\r\n"),
              std::string::npos);
}

TEST(QuestionHtmlExportTest, ButtonsEscapeCourseTextAndHiddenQuestionsWriteNone)
{
    CMcQuestionData data;
    data.ApplyStyleDefaults(MC_STYLE_TRUE_FALSE);
    // Written raw, this text would end the attribute it stands in and open a script element.
    data.m_Answers[0].SetText("\"><script>alert(1)</script>");
    const std::vector<CRect> rects = {CRect(0, 0, 100, 20), CRect(0, 25, 100, 45), CRect(0, 50, 100, 70)};
    const std::string html(CQuestionHtmlExport::McButtons(data, "Q1'><b>", rects, 10, 20));
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("'><b>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos);
    size_t nDivs = 0;
    // Restarting one character past the last hit keeps the same tag from being counted twice.
    for (size_t at = html.find("</DIV>"); at != std::string::npos; at = html.find("</DIV>", at + 1))
        ++nDivs;
    EXPECT_EQ(nDivs, 2u); // one per answer, whatever the window shows
    data.m_Header.m_bHidden = 1;
    EXPECT_TRUE(CQuestionHtmlExport::McButtons(data, "Q1", rects, 0, 0).IsEmpty());
    // Hiding removes the buttons but not the script, so its functions can still be called on the
    // page.
    EXPECT_FALSE(CQuestionHtmlExport::McScript(data, "Q1", CHtmlExportLinks()).IsEmpty());
}

TEST(QuestionHtmlExportTest, FillInTheBlankChecksCrcsOfTheUpperCasedAnswers)
{
    CFibQuestionData data;
    data.m_Answers[1].SetText("Paris");
    data.m_Answers[1].m_Feedback1.m_nFunction = FA_POPUP_TEXT;
    data.m_Answers[2].SetText("Lyon");
    // Answer 0 is the catch-all "*": its jump, FA0J1, runs when no other answer matched.
    data.m_Answers[0].m_JumpAction.m_nFunction = FA_NEXT_PAGE;
    data.m_Answers[2].m_nType = ANSWER_SURVEY;
    data.m_Answers[2].m_nPoints = 3;
    data.m_Header.m_nRetries = 1;
    data.m_Header.m_nRetryFormula = 2;
    const std::string script(CQuestionHtmlExport::FibScript(data, "F", CHtmlExportLinks()));
    const std::string guid(data.m_Header.m_Guid.GetText(1, 0, 1));
    // Each match is scored by its answer's kind and points before its
    // actions run; no match is scored as a wrong answer (-1).
    const unsigned crc = CQuestionHtmlExport::ComputeCrc16(reinterpret_cast<const BYTE*>("PARIS"), 5);
    // "Paris" is compared as the checksum of "PARIS", and the length test keeps an empty box from
    // matching. The values 1, 1 are this answer's default type and points.
    EXPECT_NE(script.find("  if(strWork.length > 0 && crc16AddString(strWork) == '" + std::to_string(crc) +
                          "')\r\n   {\r\n     if(FibScoreIt('" + guid + "', 2, 1, 1, 2) == 0) { return; };\r\n"
                          "     FA1FB1();\r\n     return;\r\n   };\r\n"),
              std::string::npos)
        << script;
    EXPECT_NE(script.find("   {\r\n     if(FibScoreIt('" + guid + "', 2, 2, 3, 2) == 0) { return; };\r\n"
                          "     return;\r\n"
                          "   };\r\n  if(FibScoreIt('" + guid + "', 2, -1, 0, 2) == 0) { return; };\r\n  FA0J1();\r\n"
                          "\r\n};\r\n"),
              std::string::npos);
    EXPECT_EQ(script.find("Paris"), std::string::npos); // answers never go into the page
    const std::string form(CQuestionHtmlExport::FibForm(data, "F", CRect(-1, -1, 200, 40), CSize(150, 20),
                                                        CSize(40, 20), 5, 5));
    // Enter in the box checks the answer and keeps the page.
    EXPECT_NE(form.find(" <FORM NAME='F' METHOD='POST' onSubmit='FA(this); return false;'>\r\n"), std::string::npos);
    EXPECT_NE(form.find("onClick=\"JavaScript:FA(this.form)\""), std::string::npos);
    data.m_Header.m_bHidden = 1;
    EXPECT_TRUE(CQuestionHtmlExport::FibForm(data, "F", CRect(), CSize(), CSize(), 0, 0).IsEmpty());
}

} // namespace
