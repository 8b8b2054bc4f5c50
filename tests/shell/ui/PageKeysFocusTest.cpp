// The page keys on pages with questions: arriving on a page leaves the focus
// out of its answer boxes, and a box the reader clicked keeps only the keys
// that move its caret; the others turn the page as they do anywhere else.
#include "tests/shell/ui/SampleQuizRun.h"

#include "platform/ui/Edit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WindowApi.h"
#include "questions/DBScoreDisplay.h"
#include "questions/FibQuestionPage.h"

namespace {

using namespace shelltest;

constexpr int kPractice = 3; // the sample's practice book
constexpr int kTyped = 1;    // "Type an Answer"
constexpr int kScore = 5;    // "Your Score"
constexpr int kFibAnswer = 827;

class PageKeys : public SampleQuizRun {
protected:

    int Page() const { return v->GetShownPageIndex(); }
    // A key as the keyboard gives it: to the window with the focus, or to
    // the main window when no window inside it has the focus.
    void PressInFocus(UINT vk)
    {
        CWnd* focus = CWnd::GetFocus();
        Press(focus ? focus->m_hWnd : running->frame()->m_hWnd, vk);
    }
    void Press(HWND hWnd, UINT vk)
    {
        platform::SimulateKey(hWnd, vk, true);
        platform::SimulateKey(hWnd, vk, false);
        PumpFor(20);
    }
    CWnd* AnswerBox()
    {
        CQuestionHolder* q = Question(0);
        if (!q || !q->GetFibPage())
            return nullptr;
        return q->GetFibPage()->GetDlgItem(kFibAnswer);
    }
    // The reader clicks into the answer box and types.
    CWnd* ClickAndType(const char* text)
    {
        CWnd* box = AnswerBox();
        if (!box)
            return nullptr;
        platform::SimulateMouseButton(box->m_hWnd, WM_LBUTTONDOWN, POINT{5, 5});
        platform::SimulateMouseButton(box->m_hWnd, WM_LBUTTONUP, POINT{5, 5});
        // The desktop gives the clicked box the focus (a click made by a
        // test is not one it sees).
        box->SetFocus();
        for (const char* p = text; *p; ++p) {
            const char typed[2] = {*p, 0};
            platform::SimulateKey(box->m_hWnd, static_cast<UINT>(std::toupper(static_cast<unsigned char>(*p))), true,
                                  typed);
            platform::SimulateKey(box->m_hWnd, static_cast<UINT>(std::toupper(static_cast<unsigned char>(*p))), false);
        }
        PumpFor(20);
        return box;
    }
    static int Caret(CWnd* box)
    {
        DWORD nStart = 0, nEnd = 0;
        box->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&nStart), reinterpret_cast<LPARAM>(&nEnd));
        return static_cast<int>(nEnd);
    }
};

TEST_F(PageKeys, ArrivingOnAQuestionLeavesTheFocusOutOfItsAnswerBox)
{
    struct Case {
        int page;
        UINT vk;
        int turnsTo;
    };
    // The typed answer's page and the certificate page with its score display.
    const Case cases[] = {{kTyped, VK_NEXT, kTyped + 1}, {kTyped, VK_RIGHT, kTyped + 1}, {kTyped, VK_PRIOR, kTyped - 1},
                          {kScore, VK_PRIOR, kScore - 1}, {kScore, VK_LEFT, kScore - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " key " << c.vk);
        GoTo(kPractice, c.page);
        ASSERT_EQ(Page(), c.page);
        PumpFor(50);
        // Nothing of the page's questions took the focus on arrival.
        for (int n = 0; Question(n); ++n) {
            CWnd* focus = CWnd::GetFocus();
            CWnd* window = Question(n)->GetFibPage() ? static_cast<CWnd*>(Question(n)->GetFibPage()) : nullptr;
            if (focus && window) {
                EXPECT_FALSE(window->IsChild(focus));
            }
        }
        PressInFocus(c.vk);
        EXPECT_EQ(Page(), c.turnsTo);
    }
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(PageKeys, AClickedAnswerBoxKeepsTheKeysThatMoveItsCaret)
{
    GoTo(kPractice, kTyped);
    CWnd* box = ClickAndType("mars");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(CWnd::GetFocus(), box);
    CString typed;
    box->GetWindowText(typed);
    ASSERT_EQ(std::string(typed.GetString()), "mars");
    ASSERT_EQ(Caret(box), 4);

    // Inside the text the caret moves and the page stays.
    Press(box->m_hWnd, VK_LEFT);
    EXPECT_EQ(Caret(box), 3);
    Press(box->m_hWnd, VK_HOME);
    EXPECT_EQ(Caret(box), 0);
    Press(box->m_hWnd, VK_RIGHT);
    EXPECT_EQ(Caret(box), 1);
    Press(box->m_hWnd, VK_END);
    EXPECT_EQ(Caret(box), 4);
    EXPECT_EQ(Page(), kTyped);

    // Keys one line of text has no use for turn the page.
    Press(box->m_hWnd, VK_NEXT);
    EXPECT_EQ(Page(), kTyped + 1);

    // So does Right with the caret at the end of the answer.
    GoTo(kPractice, kTyped);
    box = ClickAndType("ab");
    ASSERT_NE(box, nullptr);
    Press(box->m_hWnd, VK_RIGHT);
    EXPECT_EQ(Page(), kTyped + 1);

    // And Left at its start.
    GoTo(kPractice, kTyped);
    box = ClickAndType("ab");
    ASSERT_NE(box, nullptr);
    Press(box->m_hWnd, VK_HOME);
    EXPECT_EQ(Page(), kTyped);
    Press(box->m_hWnd, VK_LEFT);
    EXPECT_EQ(Page(), kTyped - 1);
    EXPECT_TRUE(script.messages.empty());
}

// Another window of the desktop takes the activation, then the reader
// comes back to the program.
void ActivateElsewhereAndBack(CWnd* pFrame)
{
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "Elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                               nullptr));
    other.SetForegroundWindow();
    PumpFor(30);
    pFrame->SetForegroundWindow();
    PumpFor(30);
    other.DestroyWindow();
    PumpFor(10);
}

TEST_F(PageKeys, ComingBackToTheProgramGivesTheFocusBackWhereItWas)
{
    running->frame()->SetForegroundWindow();
    PumpFor(30);
    GoTo(kPractice, kTyped);
    ASSERT_NE(AnswerBox(), nullptr);
    // Nothing inside had the focus: the page keeps the keys.
    ActivateElsewhereAndBack(running->frame());
    CWnd* focus = CWnd::GetFocus();
    EXPECT_TRUE(focus == nullptr || !Question(0)->GetFibPage()->IsChild(focus));
    PressInFocus(VK_NEXT);
    EXPECT_EQ(Page(), kTyped + 1);

    // The reader was typing an answer: the box has the focus again.
    GoTo(kPractice, kTyped);
    CWnd* box = ClickAndType("sat");
    ASSERT_NE(box, nullptr);
    ActivateElsewhereAndBack(running->frame());
    EXPECT_EQ(CWnd::GetFocus(), AnswerBox());
}

} // namespace
