// The popup text an answer's feedback shows, as a reader meets it on the
// sample's practice page: a click on it or Escape closes it, and the
// feedback of the next answer takes its place. Only mouse and key messages
// act; the test reads what stands on the view.
#include "tests/shell/ui/SampleQuizRun.h"

#include "platform/richtext/TerKit.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WindowApi.h"
#include "text/ActionPopupText.h"
#include "text/FunctionAction.h"

namespace {

using namespace shelltest;

// The practice book and its page of choice questions.
constexpr int kPracticeBook = 3;
constexpr int kChoicePage = 0;

class FeedbackPopup : public SampleQuizRun {
protected:
    // The popup text standing on the view, with the first words it shows;
    // none when no popup is open.
    std::vector<HWND> OpenPopups()
    {
        std::vector<HWND> open;
        for (HWND h = ::GetWindow(v->GetSafeHwnd(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
            CRect rc;
            ::GetWindowRect(h, &rc);
            v->ScreenToClient(&rc);
            if (::IsWindowVisible(h) && rc == CRect(POPUP_TEXT_LEFT, POPUP_TEXT_TOP, POPUP_TEXT_LEFT + POPUP_TEXT_WIDTH,
                                                    POPUP_TEXT_TOP + POPUP_TEXT_HEIGHT))
                open.push_back(h);
        }
        return open;
    }
    HWND OpenPopup()
    {
        const std::vector<HWND> open = OpenPopups();
        return open.empty() ? nullptr : open.front();
    }
    static std::string FirstLine(HWND popup)
    {
        char line[256] = {};
        const int n = GetTerLine(popup, 0, line, sizeof line);
        return std::string(line, static_cast<size_t>(std::max(n, 0)));
    }
    bool PopupShows(const std::string& start)
    {
        return PumpUntil([&] {
            HWND h = OpenPopup();
            return h && FirstLine(h).rfind(start, 0) == 0;
        });
    }
    bool NoPopup()
    {
        return PumpUntil([&] { return OpenPopup() == nullptr && GetRunningActionCount() == 0; });
    }
    // The reader clicks the answer's button with the mouse.
    void Click(CQuestionHolder* holder, const char* text)
    {
        ASSERT_NE(holder, nullptr);
        CMcQuestionPage* mc = holder->GetMcPage();
        ASSERT_NE(mc, nullptr);
        for (int b = 0; b < MC_MAX_ANSWERS; ++b) {
            const int a = mc->GetState().GetAnswerOnButton(b);
            if (a < 0 || a >= mc->GetAnswerCount() || mc->GetData().m_Answers[a].GetText() != text)
                continue;
            CWnd* button = mc->GetDlgItem(CMcQuestionPage::s_ButtonIds[b]);
            ASSERT_NE(button, nullptr);
            CRect rc;
            button->GetClientRect(&rc);
            const POINT at{rc.Width() / 2, rc.Height() / 2};
            platform::SimulateMouseButton(button->GetSafeHwnd(), WM_LBUTTONDOWN, at);
            platform::SimulateMouseButton(button->GetSafeHwnd(), WM_LBUTTONUP, at);
            AfxPumpPendingMessages();
            return;
        }
        FAIL() << "no answer " << text;
    }
    void ClickOnView(POINT at)
    {
        platform::SimulateMouseButtonAt(v->GetSafeHwnd(), WM_LBUTTONDOWN, at);
        platform::SimulateMouseButtonAt(v->GetSafeHwnd(), WM_LBUTTONUP, at);
        AfxPumpPendingMessages();
    }
    // The page's two questions: the capital of France, water's boiling point.
    void ChoiceQuestions(CQuestionHolder*& capital, CQuestionHolder*& water)
    {
        capital = Question(0);
        water = Question(1);
        ASSERT_NE(capital, nullptr);
        ASSERT_NE(water, nullptr);
    }
    // Closed within a moment, long before the feedback's own seconds end.
    bool ClosedAtOnce()
    {
        return PumpUntil([&] { return OpenPopup() == nullptr && GetRunningActionCount() == 0; }, 500);
    }
    // A point of the view where no element stands: the bare page.
    bool BarePoint(POINT& at)
    {
        const CRect rc = v->GetClientRect();
        for (int y = rc.bottom - 10; y > 10; y -= 20)
            for (int x = rc.right - 10; x > 10; x -= 20) {
                CPoint screen(x, y);
                v->ClientToScreen(&screen);
                if (::WindowFromPoint(screen) == v->GetSafeHwnd()) {
                    at = POINT{x, y};
                    return true;
                }
            }
        return false;
    }
    void PressEscape()
    {
        platform::SimulateKeyToFocus(v->GetSafeHwnd(), VK_ESCAPE, true);
        platform::SimulateKeyToFocus(v->GetSafeHwnd(), VK_ESCAPE, false);
        AfxPumpPendingMessages();
    }
};

TEST_F(FeedbackPopup, AClickOnItOrEscapeClosesItAndTheNextFeedbackTakesItsPlace)
{
    GoTo(kPracticeBook, kChoicePage);
    CQuestionHolder *capital = nullptr, *water = nullptr;
    ASSERT_NO_FATAL_FAILURE(ChoiceQuestions(capital, water));

    // A right answer shows its feedback; a click on the popup closes it.
    Click(capital, "Paris");
    ASSERT_TRUE(PopupShows("Right: Paris"));
    ClickOnView(POINT{POPUP_TEXT_LEFT + 40, POPUP_TEXT_TOP + 40});
    EXPECT_TRUE(NoPopup());

    // Escape closes it too, wherever the keyboard focus is in the window.
    Click(water, "True");
    ASSERT_TRUE(PopupShows("Right: at sea level"));
    PressEscape();
    EXPECT_TRUE(NoPopup());

    // The next answer's feedback replaces a popup still open.
    Click(capital, "Paris");
    ASSERT_TRUE(PopupShows("Right: Paris"));
    Click(water, "True");
    EXPECT_TRUE(PopupShows("Right: at sea level"));
    EXPECT_EQ(OpenPopups().size(), 1u);
    EXPECT_EQ(GetRunningActionCount(), 1);

    // With nothing open, Escape is the page's again: nothing breaks.
    PressEscape();
    EXPECT_TRUE(NoPopup());
    PressEscape();
    EXPECT_TRUE(v->IsPageShown());
}

// A click anywhere else in the program's window closes the popup once the
// click has done what it does: on the bare page nothing more, on another
// answer that answer's feedback, which stays.
TEST_F(FeedbackPopup, AClickElsewhereClosesItAndStillDoesWhatItDoes)
{
    GoTo(kPracticeBook, kChoicePage);
    CQuestionHolder *capital = nullptr, *water = nullptr;
    ASSERT_NO_FATAL_FAILURE(ChoiceQuestions(capital, water));
    POINT bare{};
    ASSERT_TRUE(BarePoint(bare));
    const int nPage = v->GetShownPageIndex();

    Click(capital, "Paris");
    ASSERT_TRUE(PopupShows("Right: Paris"));
    ClickOnView(bare);
    EXPECT_TRUE(ClosedAtOnce());
    EXPECT_EQ(v->GetShownPageIndex(), nPage);

    // Right button too.
    Click(water, "True");
    ASSERT_TRUE(PopupShows("Right: at sea level"));
    platform::SimulateMouseButtonAt(v->GetSafeHwnd(), WM_RBUTTONDOWN, bare);
    platform::SimulateMouseButtonAt(v->GetSafeHwnd(), WM_RBUTTONUP, bare);
    EXPECT_TRUE(ClosedAtOnce());

    // Another answer's button acts, and its own feedback is what stands.
    Click(capital, "Paris");
    ASSERT_TRUE(PopupShows("Right: Paris"));
    Click(water, "True");
    EXPECT_TRUE(PopupShows("Right: at sea level"));
    PumpFor(300);
    EXPECT_EQ(OpenPopups().size(), 1u);
    EXPECT_TRUE(PopupShows("Right: at sea level"));
    ClickOnView(bare);
    EXPECT_TRUE(ClosedAtOnce());
}

} // namespace
