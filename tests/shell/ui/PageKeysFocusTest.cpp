// The page keys on pages with questions: arriving on a page leaves the focus
// out of its answer boxes, and a box the reader clicked keeps every page key
// (the arrows, Home and End move its caret, Page Up and Page Down do
// nothing), so no key turns the page away from a typed answer.
#include "tests/shell/ui/SampleQuizRun.h"

#include "foundation/GuidValue.h"
#include "platform/core/MemFile.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WindowApi.h"
#include "questions/DBScoreDisplay.h"
#include "questions/FibQuestionPage.h"
#include "questions/ListQuestionPage.h"
#include "questions/MatchQuestionPage.h"
#include "resources/ids/ListQuestion.h"

#include <algorithm>

namespace {

using namespace shelltest;

constexpr int kPractice = 3; // the sample's practice book
constexpr int kTyped = 1;    // "Type an Answer"
constexpr int kScore = 5;    // "Your Score"
constexpr int kFibAnswer = 827;

class PageKeys : public SampleQuizRun {
protected:
    // The author's notes carry the list question.
    void Adjust(samplecourse::CourseSpec& spec) override { samplecourse::AddSampleHolderElements(spec); }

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
        // What the key posted (a page turned) has been carried out.
        EXPECT_TRUE(WaitForJump(v));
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
        AfxPumpPendingMessages(); // what the keys posted has run
        return box;
    }
    // The page of the author's notes, which carry the list question; -1
    // when the course has none.
    int NotesPage() const { return PageNamed(v->FindBookById(1), "Author's Notes"); }
    // Goes to the author's notes: the list of their question, or null.
    CWnd* GoToNotesList()
    {
        GoTo(1, NotesPage());
        CQuestionHolder* q = Question(0);
        return q && q->GetListPage() ? q->GetListPage()->GetDlgItem(IDC_LISTQ_PAGE_LIST) : nullptr;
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
        AfxPumpPendingMessages(); // what the arrival posted has run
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

TEST_F(PageKeys, AnAnswerBoxKeepsEveryPageKeyAndTheTypedAnswer)
{
    // Each page key with the caret at the start, inside and at the end of
    // a typed answer: the page stays, the answer stays, and the arrows,
    // Home and End move the caret as one line of text moves it.
    struct Key {
        UINT vk;
        const char* name;
    };
    const Key keys[] = {{VK_LEFT, "Left"},  {VK_RIGHT, "Right"},  {VK_UP, "Up"},         {VK_DOWN, "Down"},
                        {VK_HOME, "Home"},  {VK_END, "End"},      {VK_PRIOR, "Page Up"}, {VK_NEXT, "Page Down"}};
    const int carets[] = {0, 2, 4};
    GoTo(kPractice, kTyped);
    CWnd* box = ClickAndType("mars");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(CWnd::GetFocus(), box);
    for (const Key& key : keys)
        for (int caret : carets) {
            SCOPED_TRACE(testing::Message() << key.name << " with the caret at " << caret);
            box->SendMessage(EM_SETSEL, static_cast<WPARAM>(caret), static_cast<LPARAM>(caret));
            Press(box->m_hWnd, key.vk);
            EXPECT_EQ(Page(), kTyped);
            ASSERT_EQ(AnswerBox(), box);
            CString typed;
            box->GetWindowText(typed);
            EXPECT_EQ(std::string(typed.GetString()), "mars");
            EXPECT_EQ(CWnd::GetFocus(), box);
            int expected = caret;
            switch (key.vk) {
            case VK_LEFT: expected = caret > 0 ? caret - 1 : 0; break;
            case VK_RIGHT: expected = caret < 4 ? caret + 1 : 4; break;
            case VK_HOME: expected = 0; break;
            case VK_END: expected = 4; break;
            default: break;
            }
            if (key.vk != VK_UP && key.vk != VK_DOWN)
                EXPECT_EQ(Caret(box), expected);
        }
    // The answer typed is still the one checked.
    Press(box->m_hWnd, VK_RETURN);
    EXPECT_EQ(Page(), kTyped);
    EXPECT_TRUE(script.Saw("Incorrect Answer, Try Again.")) << script.messages.size();
}

// The other answer elements: the list question's list takes the page keys
// itself; a matching question's buttons take none, so the page turns there
// (they hold no typed text).
TEST_F(PageKeys, TheListKeepsThePageKeysAndAMatchingButtonLetsThemTurnThePage)
{
    const int nNotes = NotesPage();
    ASSERT_GE(nNotes, 0);
    const UINT keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_PRIOR, VK_NEXT};
    for (UINT vk : keys) {
        SCOPED_TRACE(testing::Message() << "key " << vk);
        CWnd* list = GoToNotesList();
        ASSERT_NE(list, nullptr);
        list->SetFocus();
        Press(list->m_hWnd, vk);
        EXPECT_EQ(v->GetShownPageIndex(), nNotes);
    }

    constexpr int kMatch = 2; // "Match the Pairs"
    GoTo(kPractice, kMatch);
    ASSERT_NE(Question(0), nullptr);
    ASSERT_NE(Question(0)->GetMatchPage(), nullptr);
    CWnd* pairButton = Question(0)->GetMatchPage()->GetDlgItem(1002);
    ASSERT_NE(pairButton, nullptr);
    pairButton->SetFocus();
    Press(pairButton->m_hWnd, VK_NEXT);
    EXPECT_EQ(Page(), kMatch + 1);
}

// Another window of the desktop takes the activation, then the reader
// comes back to the program.
void ActivateElsewhereAndBack(CWnd* pFrame)
{
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "Elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                               nullptr));
    other.SetForegroundWindow();
    EXPECT_TRUE(WaitForActivation(other));
    pFrame->SetForegroundWindow();
    EXPECT_TRUE(WaitForActivation(*pFrame));
    other.DestroyWindow();
    AfxPumpPendingMessages();
}

TEST_F(PageKeys, ComingBackToTheProgramGivesTheFocusBackWhereItWas)
{
    running->frame()->SetForegroundWindow();
    EXPECT_TRUE(WaitForActivation(*running->frame()));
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
    EXPECT_TRUE(WaitForFocusIn(*AnswerBox()));
    EXPECT_EQ(CWnd::GetFocus(), AnswerBox());
}

// Tab and Shift+Tab go through every answer box and OK button of the page
// in order, round from the last to the first, and what is typed into a box
// stays in it. (Tab went from the first box to its OK and back, so typing
// after two Tabs replaced the first answer.)
class TabThroughAnswers : public PageKeys {
protected:
    // The stops of the page's questions from top to bottom: each box, then
    // its OK.
    std::vector<CWnd*> Stops()
    {
        std::vector<std::pair<int, CFibQuestionPage*>> questions;
        for (int n = 0; Question(n); ++n)
            if (CFibQuestionPage* fib = Question(n)->GetFibPage()) {
                CRect rc;
                fib->GetWindowRect(&rc);
                questions.emplace_back(rc.top, fib);
            }
        std::sort(questions.begin(), questions.end());
        std::vector<CWnd*> stops;
        for (const auto& [top, fib] : questions) {
            stops.push_back(fib->GetDlgItem(kFibAnswer));
            stops.push_back(fib->GetDlgItem(IDOK));
        }
        return stops;
    }
    void PressTab(bool back)
    {
        CWnd* focus = CWnd::GetFocus();
        ASSERT_NE(focus, nullptr);
        platform::SimulateKey(focus->m_hWnd, VK_TAB, true, "", back ? MK_SHIFT : 0);
        platform::SimulateKey(focus->m_hWnd, VK_TAB, false, "", back ? MK_SHIFT : 0);
        AfxPumpPendingMessages(); // what the key posted has run
    }
    void TypeInFocus(const std::string& text)
    {
        for (char c : text) {
            const char typed[2] = {c, 0};
            CWnd* focus = CWnd::GetFocus();
            ASSERT_NE(focus, nullptr);
            const UINT vk = static_cast<UINT>(std::toupper(static_cast<unsigned char>(c)));
            platform::SimulateKey(focus->m_hWnd, vk, true, typed);
            platform::SimulateKey(focus->m_hWnd, vk, false);
        }
        AfxPumpPendingMessages(); // what the keys posted has run
    }
    static std::string Text(CWnd* box)
    {
        CString text;
        box->GetWindowText(text);
        return text.GetString();
    }
    // Clicks into the first box and types; Tab to each next box and type
    // there; round once more with Tab, then with Shift+Tab.
    void GoRound(size_t boxes)
    {
        const std::vector<CWnd*> stops = Stops();
        ASSERT_EQ(stops.size(), 2 * boxes);
        for (CWnd* stop : stops)
            ASSERT_NE(stop, nullptr);
        const std::vector<std::string> answers = {"Jup", "blue", "red"};
        ASSERT_NE(ClickAndType(answers[0].c_str()), nullptr);
        ASSERT_EQ(CWnd::GetFocus(), stops[0]);
        for (size_t i = 1; i < stops.size(); ++i) {
            PressTab(false);
            ASSERT_EQ(CWnd::GetFocus(), stops[i]) << "Tab " << i;
            if (i % 2 == 0)
                TypeInFocus(answers[i / 2]);
        }
        for (size_t round = 0; round < 2; ++round)
            for (size_t k = 1; k <= stops.size(); ++k) {
                const bool back = round == 1;
                PressTab(back);
                // From the last stop, where the first round ended.
                const size_t n = stops.size();
                const size_t at = back ? (2 * n - 1 - k) % n : (n - 1 + k) % n;
                EXPECT_EQ(CWnd::GetFocus(), stops[at]) << (back ? "Shift+Tab " : "Tab ") << k;
            }
        for (size_t b = 0; b < boxes; ++b)
            EXPECT_EQ(Text(stops[2 * b]), answers[b]) << "box " << b + 1;
        EXPECT_EQ(Page(), kTyped);
        EXPECT_TRUE(script.messages.empty());
    }
};

TEST_F(TabThroughAnswers, TwoAnswerBoxes)
{
    GoTo(kPractice, kTyped);
    GoRound(2);
}

// The sample's page with a third answer box below its two.
class TabThroughThreeAnswers : public TabThroughAnswers {
protected:
    void Adjust(samplecourse::CourseSpec& spec) override
    {
        PageKeys::Adjust(spec);
        std::vector<CDataChunk> typed = samplecourse::SampleQuestionRecords("practice-typed");
        ASSERT_EQ(typed.size(), 4u);
        CDataChunk third = typed[3];
        third.SetInt(1, 300);
        third.SetString(13008, "Third box");
        const CGuidValue guid(1);
        DWORD d[4];
        guid.GetDWords(d[0], d[1], d[2], d[3]);
        for (int i = 0; i < 4; ++i)
            third.SetInt(13022 + i, static_cast<int>(d[i]));
        third.UpdateCRC(TRUE);
        CMemFile bytes;
        third.WriteToFile(bytes);
        const BYTE* p = bytes.GetBufferPtr();
        for (samplecourse::BookSpec& book : spec.books)
            for (samplecourse::PageSpec& page : book.pages)
                if (book.bookId == kPractice && page.name == "Type an Answer")
                    page.records.assign(p, p + bytes.GetLength());
    }
};

TEST_F(TabThroughThreeAnswers, ThreeAnswerBoxes)
{
    GoTo(kPractice, kTyped);
    ASSERT_NE(Question(2), nullptr);
    GoRound(3);
}

// A click on the bare page after typing in an answer box or clicking a
// list gives the keys back to the page: Page Down turns it. (The box or
// list kept them until Tab.)
TEST_F(PageKeys, AClickOnTheBarePageGivesThePageKeysBack)
{
    // A point of the page with no element over it.
    auto barePoint = [&]() -> POINT {
        // The part of the view that the program's window shows.
        CRect rc, shown;
        static_cast<CWnd*>(v)->GetClientRect(&rc);
        running->frame()->GetClientRect(&shown);
        running->frame()->ClientToScreen(&shown);
        v->ScreenToClient(&shown);
        rc.IntersectRect(&rc, &shown);
        std::vector<CRect> taken;
        for (CWnd* child = v->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
            if (child->IsWindowVisible()) {
                CRect r;
                child->GetWindowRect(&r);
                v->ScreenToClient(&r);
                taken.push_back(r);
            }
        for (int y = rc.top + 5; y < rc.bottom; y += 10)
            for (int x = rc.left + 5; x < rc.right; x += 10)
                if (std::none_of(taken.begin(), taken.end(), [&](const CRect& r) { return r.PtInRect(CPoint(x, y)); }))
                    return POINT {x, y};
        return POINT {-1, -1};
    };
    auto clickBare = [&] {
        const POINT at = barePoint();
        ASSERT_GE(at.x, 0) << "no bare place on the page";
        platform::SimulateMouseButtonAt(v->m_hWnd, WM_LBUTTONDOWN, at);
        platform::SimulateMouseButtonAt(v->m_hWnd, WM_LBUTTONUP, at);
        AfxPumpPendingMessages(); // what the click posted has run
    };

    GoTo(kPractice, kTyped);
    CWnd* box = ClickAndType("Jup");
    ASSERT_NE(box, nullptr);
    clickBare();
    PressInFocus(VK_NEXT);
    EXPECT_EQ(Page(), kTyped + 1);

    const int nNotes = NotesPage();
    ASSERT_GE(nNotes, 1);
    CWnd* list = GoToNotesList();
    ASSERT_NE(list, nullptr);
    platform::SimulateMouseButton(list->m_hWnd, WM_LBUTTONDOWN, POINT {5, 5});
    platform::SimulateMouseButton(list->m_hWnd, WM_LBUTTONUP, POINT {5, 5});
    list->SetFocus();
    EXPECT_TRUE(WaitForFocusIn(*list));
    clickBare();
    PressInFocus(VK_PRIOR);
    EXPECT_EQ(v->GetShownPageIndex(), nNotes - 1);
    EXPECT_TRUE(script.messages.empty());
}

} // namespace
