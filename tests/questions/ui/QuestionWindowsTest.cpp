/*
 * Drives question pages as a reader or an author would, by button clicks and typed text, and
 * checks what reaches the score list, the record, the host or the exported HTML. Most tests fill a
 * question data object, save it into a record with LoadSave(TRUE) and pass that record to Make,
 * which builds and loads the live page. ScopedModalHook answers the prompts that a click raises,
 * so it must be in place before the click. QuestionServicesInstaller supplies callbacks for a
 * running test, finished scores and the editor. The host starts in Reader mode, and the one Writer
 * test turns that off before it makes its element.
 */
#include "questions/DBScoreDisplay.h"
#include "questions/FibQuestionPage.h"
#include "questions/MatchQuestionPage.h"
#include "questions/McQuestionPage.h"
#include "questions/QuestionElement.h"
#include "questions/QuestionServices.h"
#include "questions/QuestionVariables.h"
#include "text/FunctionAction.h"
#include "platform/core/Modal.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Wnd.h"
#include "store/model/ElementFactory.h"
#include "store/model/HtmlExportLinks.h"
#include "store/model/NavObjBase.h"
#include "store/model/PageHost.h"
#include "store/model/ScoreList.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"
#include "tests/questions/ui/QuestionElementFixture.h"
#include "platform/core/File.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The Reader's host, which notes the jumps asked of it.
class TestHost : public QuestionTestHost {
public:
    explicit TestHost(CWnd* pView) : QuestionTestHost(pView) { m_bReader = TRUE; }
    BOOL RequestJump(int nKind, const CGuidValue& pageGuid, const CString& strName, int nBookId, int nScope) override
    {
        m_jumps.push_back(std::string(strName));
        return TRUE;
    }
    std::vector<std::string> m_jumps;
};

class QuestionWindowsTest : public QuestionElementFixture<TestHost> {
protected:
    // SendMessage runs the page's command handler to its end, prompts included, so the results can
    // be checked on the next line.
    void Click(CWnd* pPage, int nId) { pPage->SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0); }
};

TEST_F(QuestionWindowsTest, AMultipleChoiceQuestionScoresIntoItsBook)
{
    CMcQuestionData data;
    data.ApplyStyleDefaults(MC_STYLE_MULTIPLE_CHOICE);
    data.m_bRandomized = 0;
    // One retry means two tries in all. Answer 0 is the right one, and its 7 points show that the
    // 0 earned later is the formula's doing.
    data.m_Header.m_nRetries = 1;
    data.m_Answers[0].m_nPoints = 7;
    CDataChunk record;
    record.SetName("MC");
    data.LoadSave(TRUE, record);
    // The frame is added after LoadSave. The width of 10 becomes 25 on loading, while the height
    // of 300 is kept.
    record.SetInt(DC_APP_DB_WIDTH, 10); // raised to the smallest frame
    record.SetInt(DC_APP_DB_HEIGHT, 300);

    auto element = Make("MC", 0, record);
    ASSERT_NE(element, nullptr);
    CQuestionHolder& holder = Holder(*element);
    ASSERT_NE(holder.GetMcPage(), nullptr);
    EXPECT_EQ(holder.GetFrame().Width(), 25);
    EXPECT_EQ(holder.GetFrame().Height(), 300);
    EXPECT_EQ(holder.GetElementTypeName(), CString("Multiple Choice"));
    EXPECT_EQ(holder.GetAnswerCount(), 4);
    EXPECT_EQ(holder.GetElementId(), data.m_Header.GetIdText());
    ASSERT_EQ(m_book.GetScoreList().GetSize(), 1); // bound on load

    // Only the answer buttons are shown; the others are hidden by the grid.
    CMcQuestionPage* pPage = holder.GetMcPage();
    // Four answers use the buttons at index 0 to 3, so index 4 is the first one that has to be
    // hidden.
    EXPECT_NE(pPage->GetDlgItem(CMcQuestionPage::s_ButtonIds[3])->GetStyle() & WS_VISIBLE, 0u);
    EXPECT_EQ(pPage->GetDlgItem(CMcQuestionPage::s_ButtonIds[4])->GetStyle() & WS_VISIBLE, 0u);
    CString strText;
    pPage->GetDlgItem(CMcQuestionPage::s_ButtonIds[0])->GetWindowText(strText);
    EXPECT_EQ(strText, CString("Answer Number One"));

    std::vector<std::string> prompts;
    // Answers the prompts with IDOK and keeps their text, so the test can tell that the wrong
    // answer did raise one.
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        prompts.push_back(std::string(step.text));
        return IDOK;
    });
    Click(pPage, CMcQuestionPage::s_ButtonIds[2]); // wrong, one retry left
    EXPECT_FALSE(prompts.empty());
    EXPECT_EQ(m_book.GetScoreList()[0].m_nTriesUsed, 1);
    Click(pPage, CMcQuestionPage::s_ButtonIds[0]); // right on the second try
    const CQuestionScore& listed = m_book.GetScoreList()[0];
    EXPECT_TRUE(listed.m_bAnswered);
    EXPECT_EQ(listed.m_nEarned, 0); // formula 0: no credit after a wrong try
    EXPECT_EQ(listed.m_strValue, CString("Answer Number One"));
    EXPECT_EQ(pPage->GetState().GetLastAnswer(), 0);

    // The same question on a page shown again takes the listed record back.
    auto again = Make("MC", 0, record);
    EXPECT_EQ(m_book.GetScoreList().GetSize(), 1);
    EXPECT_TRUE(Holder(*again).GetMcPage()->GetScore().m_bAnswered);
}

TEST_F(QuestionWindowsTest, TheFrameIsSavedFromTheWindow)
{
    CDataChunk record;
    record.SetName("TF");
    CMcQuestionData data;
    data.ApplyStyleDefaults(MC_STYLE_TRUE_FALSE);
    data.LoadSave(TRUE, record);
    auto element = Make("TF", 5, record);
    ASSERT_NE(element, nullptr);
    // The record went in without a frame, so the numbers read back come from the moved window:
    // left 50, top 60, width 250 - 50 = 200 and height 160 - 60 = 100.
    element->Move(CRect(50, 60, 250, 160), TRUE);
    element->UpdateDataChunk(1);
    int x = 0, y = 0, cx = 0, cy = 0;
    EXPECT_TRUE(element->GetRecord().GetInt(DC_APP_DB_XPOS, x));
    element->GetRecord().GetInt(DC_APP_DB_YPOS, y);
    element->GetRecord().GetInt(DC_APP_DB_WIDTH, cx);
    element->GetRecord().GetInt(DC_APP_DB_HEIGHT, cy);
    EXPECT_EQ(CRect(x, y, x + cx, y + cy), CRect(50, 60, 250, 160));
    CString strText;
    EXPECT_TRUE(element->GetRecord().LookupString(DC_MC_ANSWER0 + 1, strText));
    EXPECT_EQ(strText, CString("False"));
    EXPECT_EQ(Holder(*element).GetElementTypeName(), CString("True / False"));
}

TEST_F(QuestionWindowsTest, AFillInTheBlankQuestionChecksWhatIsTyped)
{
    CFibQuestionData data;
    // The expected text goes in answer 1. Answer 0 is the one selected when the typed text is
    // wrong, as the locked question's test shows.
    data.m_Answers[1].SetText("Paris");
    data.m_Answers[1].m_nPoints = 2;
    CDataChunk record;
    record.SetName("FIB");
    data.LoadSave(TRUE, record);
    auto element = Make("FIB", 1, record);
    ASSERT_NE(element, nullptr);
    CFibQuestionPage* pPage = Holder(*element).GetFibPage();
    ASSERT_NE(pPage, nullptr);
    std::vector<std::string> prompts;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        prompts.push_back(std::string(step.text));
        return IDOK;
    });
    // Case does not matter: paris matches Paris, and the score list gets the upper-case form.
    pPage->GetDlgItem(827)->SetWindowText("paris");
    Click(pPage, IDOK);
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(pPage->GetSelectedAnswer(), 1);
    ASSERT_EQ(m_book.GetScoreList().GetSize(), 1);
    EXPECT_EQ(m_book.GetScoreList()[0].m_nEarned, 2);
    EXPECT_EQ(m_book.GetScoreList()[0].m_strValue, CString("PARIS"));
}

TEST_F(QuestionWindowsTest, ALockedQuestionTakesNoMoreAnswersDuringATest)
{
    QuestionServices services;
    services.isTestRunning = [] { return TRUE; };
    QuestionServicesInstaller installer(services);
    CFibQuestionData data;
    data.m_Answers[1].SetText("Paris");
    CDataChunk record;
    record.SetName("FIB");
    data.LoadSave(TRUE, record);
    auto element = Make("FIB", 1, record);
    CFibQuestionPage* pPage = Holder(*element).GetFibPage();
    testsupport::ScopedModalHook hook([](platform::ModalStep&) -> std::optional<int> { return IDOK; });
    pPage->GetDlgItem(827)->SetWindowText("Rome");
    Click(pPage, IDOK); // one try: wrong ends it
    EXPECT_TRUE(pPage->IsLocked());
    EXPECT_FALSE(pPage->IsWindowEnabled());
    // The window is disabled by now, but SetWindowText still works on it and CheckAnswer is called
    // directly, so it is the page's lock that has to refuse. Had the text been judged, the
    // selected answer would be 1 and not 0.
    pPage->GetDlgItem(827)->SetWindowText("Paris");
    pPage->CheckAnswer();
    EXPECT_EQ(m_book.GetScoreList()[0].m_nEarned, 0);
    EXPECT_EQ(pPage->GetSelectedAnswer(), 0);
}

TEST_F(QuestionWindowsTest, AScoreDisplayShowsTheFinishedTest)
{
    // The service hands out the address of this list, so it is declared first and outlives the
    // installer.
    CScoreList list;
    list.m_strTitle = "Final";
    list.m_nTotal = 20;
    CDataChunk record;
    record.SetName("SCORE");
    record.SetInt(202017, 1);
    record.SetInt(202018, 1);
    {
        auto idle = Make("SCORE", 7, record);
        ASSERT_NE(idle, nullptr);
        EXPECT_EQ(Holder(*idle).GetScoreDisplay()->GetDisplayText(), CString("No Test Nav Object"));
    }
    QuestionServices services;
    services.finishedTestScores = [&] { return &list; };
    QuestionServicesInstaller installer(services);
    // Made after the installer, so that the display finds the list and joins its title and total:
    // Final and 20 give "Final, 20".
    auto element = Make("SCORE", 7, record);
    CDBScoreDisplay* pDisplay = Holder(*element).GetScoreDisplay();
    EXPECT_EQ(pDisplay->GetDisplayText(), CString("Final, 20"));
    CString strText;
    pDisplay->GetDlgItem(895)->GetWindowText(strText);
    EXPECT_EQ(strText, CString("Final, 20"));
}

TEST_F(QuestionWindowsTest, WriterModeOpensTheEditorAndDeleteAsksTheView)
{
    m_host.m_bReader = FALSE;
    int nEdits = 0;
    QuestionServices services;
    // The first call edits the clicked answer and accepts; the second sets bDelete and returns
    // IDCANCEL. So the page has to look at bDelete even when the editor was cancelled.
    services.editMultipleChoice = [&](CPageHost*, CMcQuestionData& data, int nAnswer, BOOL& bDelete) {
        ++nEdits;
        if (nEdits == 1) {
            data.m_Answers[nAnswer].SetText("Edited");
            return IDOK;
        }
        bDelete = TRUE;
        return IDCANCEL;
    };
    QuestionServicesInstaller installer(services);
    CDataChunk record;
    record.SetName("MC");
    CMcQuestionData data;
    data.ApplyStyleDefaults(MC_STYLE_MULTIPLE_CHOICE);
    data.LoadSave(TRUE, record);
    auto element = Make("MC", 0, record);
    CMcQuestionPage* pPage = Holder(*element).GetMcPage();
    Click(pPage, CMcQuestionPage::s_ButtonIds[1]);
    EXPECT_EQ(pPage->GetData().m_Answers[1].GetText(), CString("Edited"));
    EXPECT_EQ(pPage->GetScore().m_nTriesUsed, 0); // nothing scored in Writer mode
    Click(pPage, CMcQuestionPage::s_ButtonIds[1]);
    EXPECT_TRUE(element->IsDeleteRequested());
}

TEST_F(QuestionWindowsTest, AnAnswersActionsRunOneAfterAnotherAndAgainWhereAllowed)
{
    CFibQuestionData data;
    data.m_Header.m_nRetries = 5;
    data.m_Answers[1].SetText("Paris");
    data.m_Answers[1].m_nType = ANSWER_TRY_AND_CONTINUE;
    data.m_Answers[1].m_JumpAction.m_nFunction = FA_JUMP;
    data.m_Answers[1].m_JumpAction.m_strJumpName = "Capitals";
    CDataChunk record;
    record.SetName("FIB");
    data.LoadSave(TRUE, record);
    auto element = Make("FIB", 1, record);
    CFibQuestionPage* pPage = Holder(*element).GetFibPage();
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->GetData().m_Answers[1].m_JumpAction.m_strJumpName, CString("Capitals"));

    pPage->GetDlgItem(827)->SetWindowText("Paris");
    pPage->CheckAnswer();
    EXPECT_EQ(pPage->GetSelectedAnswer(), 1);
    // No message loop runs here, so the timer ticks are given by hand. Four of them take the
    // sequence to its end and yield one jump, not one per tick.
    for (int i = 0; i < 4; ++i)
        pPage->OnTimer(1);
    ASSERT_EQ(m_host.m_jumps.size(), 1u);
    EXPECT_EQ(m_host.m_jumps[0], "Capitals");
    EXPECT_EQ(pPage->GetSelectedAnswer(), -1); // done: the timers stopped
    // Outside a test the actions may run again.
    pPage->CheckAnswer();
    for (int i = 0; i < 4; ++i)
        pPage->OnTimer(1);
    EXPECT_EQ(m_host.m_jumps.size(), 2u);

    // During a test a survey answer still lets its actions run again.
    QuestionServices services;
    services.isTestRunning = [] { return TRUE; };
    QuestionServicesInstaller installer(services);
    // A copy of the first data, so the text, the jump and the retries are the same and just the
    // answer type differs.
    CFibQuestionData open = data;
    open.m_Answers[1].m_nType = ANSWER_SURVEY; // a try, and the question stays open
    CDataChunk record2;
    record2.SetName("FIB");
    open.LoadSave(TRUE, record2);
    auto second = Make("FIB", 1, record2);
    CFibQuestionPage* pSecond = Holder(*second).GetFibPage();
    // Cleared so that the count below covers these two rounds alone, one jump for each.
    m_host.m_jumps.clear();
    for (int round = 0; round < 2; ++round) {
        pSecond->GetDlgItem(827)->SetWindowText("Paris");
        pSecond->CheckAnswer();
        for (int i = 0; i < 4; ++i)
            pSecond->OnTimer(1);
    }
    EXPECT_EQ(m_host.m_jumps.size(), 2u); // a survey answer lets its actions run again
}

TEST_F(QuestionWindowsTest, AMatchingQuestionScoresWhenEveryQuestionIsPaired)
{
    CMatchQuestionData data;
    data.m_nCount = 2;
    data.m_Answers[0].m_nPoints = 3;
    data.m_Answers[1].m_nPoints = 4;
    CDataChunk record;
    record.SetName("MATCH");
    data.LoadSave(TRUE, record);
    record.SetInt(DC_APP_DB_WIDTH, 500);
    record.SetInt(DC_APP_DB_HEIGHT, 200);
    auto element = Make("MATCH", 8, record);
    ASSERT_NE(element, nullptr);
    CMatchQuestionPage* pPage = Holder(*element).GetMatchPage();
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(Holder(*element).GetElementTypeName(), CString("Matching"));
    EXPECT_EQ(pPage->GetDlgItem(CMatchQuestionPage::LeftId(2))->GetStyle() & WS_VISIBLE, 0u);
    const CMatchState& state = pPage->GetState();
    // Takes the numbers of a question and an answer, not rows, and looks up the row where each
    // stands, so the test holds whatever order the page shows. The left click has to come first,
    // as it selects the row that the right click then pairs.
    auto pair = [&](int q, int a) {
        for (int r = 0; r < 2; ++r)
            if (state.GetQuestionInRow(r) == q)
                Click(pPage, CMatchQuestionPage::LeftId(r));
        EXPECT_EQ(pPage->Indicator(state.GetSelectedRow()).GetState(), CBlinkIndicator::SELECTED);
        Click(pPage, CMatchQuestionPage::RightId(state.GetRowOfAnswer(a)));
    };
    // Question 0 with answer 1 is wrong, and both questions still count as unanswered. The
    // question can be chosen again, and the full 3 + 4 = 7 points remain within reach.
    pair(0, 1);
    EXPECT_EQ(pPage->CountUnanswered(), 2);
    pair(0, 0); // re-selected and paired again
    pair(1, 1);
    EXPECT_EQ(pPage->CountUnanswered(), 0);
    ASSERT_EQ(m_book.GetScoreList().GetSize(), 1);
    EXPECT_EQ(m_book.GetScoreList()[0].m_nEarned, 7);
    EXPECT_EQ(m_book.GetScoreList()[0].m_strValue, CString("A=A;B=B;"));
    EXPECT_FALSE(pPage->GetDlgItem(CMatchQuestionPage::LeftId(0))->IsWindowEnabled());
}

TEST_F(QuestionWindowsTest, QuestionsWriteThemselvesAsHtml)
{
    CMcQuestionData data;
    data.ApplyStyleDefaults(MC_STYLE_MULTIPLE_CHOICE);
    // Markup in an answer must come out as text, so the angle brackets are expected as entities.
    data.m_Answers[1].SetText("<b>bold</b>");
    CDataChunk record;
    record.SetName("MC");
    data.LoadSave(TRUE, record);
    auto element = Make("MC", 0, record);
    CFibQuestionData fibData;
    fibData.m_Answers[1].SetText("Paris");
    CDataChunk fibRecord;
    fibRecord.SetName("FIB");
    fibData.LoadSave(TRUE, fibRecord);
    auto fib = Make("FIB", 1, fibRecord);

    testsupport::TempDir dir;
    const std::string path = dir.file("page.html");
    {
        // The inner scope closes and destroys the file before it is opened again for reading.
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        Holder(*element).GetMcPage()->ExportHtmlButtons(file, "Q1", 5, 5);
        Holder(*element).GetMcPage()->ExportHtmlScript(file, "Q1", CHtmlExportLinks());
        Holder(*fib).GetFibPage()->ExportHtmlForm(file, "F1", 0, 0);
        Holder(*fib).GetFibPage()->ExportHtmlScript(file, "F1", CHtmlExportLinks());
        // This script is written through the class and not through a page, once for the whole
        // file.
        CFibQuestionPage::WriteCrc16Script(file);
        file.Close();
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string html = text.str();
    EXPECT_NE(html.find("Answer Number One"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;bold&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(html.find("<b>bold"), std::string::npos);
    // The name is built from the id, the letter A and the answer's index: Q1A3 belongs to the last
    // of the four answers.
    EXPECT_NE(html.find("function Q1A3()"), std::string::npos);
    EXPECT_NE(html.find(" <FORM NAME='F1' METHOD='POST' onSubmit='F1A(this); return false;'>"), std::string::npos);
    EXPECT_NE(html.find("function crc16AddString(string)"), std::string::npos);
    // The right answer must not stand in the page source, neither in the form nor in its script.
    EXPECT_EQ(html.find("Paris"), std::string::npos);
}

} // namespace
