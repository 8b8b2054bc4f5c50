// The image element's animator hook: made when the window is created,
// started with the element's record when it is loaded, handed every timer
// of the window, asked before the page shows the element, stopped when the
// picture is freed. A recording animator stands in for the real one.
#include "images/Image.h"
#include "images/ImageAnimationAdapter.h"
#include "platform/ui/Messages.h"
#include "store/DataChunk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The animators are made inside the element, out of the test's reach, so they write to one shared
// log. Tests compare the whole log, which checks order and number of calls as well as their
// content.
std::vector<std::string> g_calls;
int g_nShownAtStart = 1;

// Has the members the tests expect the adapter to forward to, and logs each event as text.
// IsShownAtStart is not logged; it returns the global whatever its argument, so a test can change
// the answer while the element lives.
class RecordingAnimator {
public:
    explicit RecordingAnimator(CWnd& window) : m_pWindow(&window) { g_calls.push_back("made"); }
    void Start(CDataChunk& record)
    {
        int nDelay = 0;
        record.GetInt(205001, nDelay);
        g_calls.push_back("start " + std::to_string(nDelay));
    }
    void Stop() { g_calls.push_back("stop"); }
    void OnTimer(UINT_PTR nId) { g_calls.push_back("timer " + std::to_string(nId)); }
    int IsShownAtStart(int) const { return g_nShownAtStart; }

    CWnd* m_pWindow;
};

class ImageAnimatorHook : public ::testing::Test {
protected:
    // The factory has to be in place before a test creates its image window, because that is when
    // the animator is made. The log and the answer are globals and are reset so that nothing
    // carries over from the test before.
    void SetUp() override
    {
        g_calls.clear();
        g_nShownAtStart = 1;
        previous = CImage::SetAnimatorFactory(&CImageAnimationAdapter<RecordingAnimator>::Make);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    }
    // The factory is static to CImage; left in place it would give animators to images of later
    // tests, including the one that expects none.
    void TearDown() override { CImage::SetAnimatorFactory(previous); }

    CImage::AnimatorFactory previous;
    CWnd parent;
};

} // namespace

TEST_F(ImageAnimatorHook, LoadingStartsTheAnimatorWithTheRecord)
{
    CImage image;
    EXPECT_EQ(image.m_pAnimator, nullptr); // no window, no animator
    ASSERT_TRUE(image.Create(WS_CHILD, CRect(10, 10, 60, 40), &parent, 6000));
    ASSERT_NE(image.m_pAnimator, nullptr);
    // The element knows its animator only by a base type; the cast shows that it is the adapter
    // made by the installed factory and gives access to the recorder inside.
    auto* pAdapter = dynamic_cast<CImageAnimationAdapter<RecordingAnimator>*>(image.m_pAnimator.get());
    ASSERT_NE(pAdapter, nullptr);
    EXPECT_EQ(pAdapter->m_animator.m_pWindow, &image);

    image.m_Record.SetInt(0, 20);
    image.m_Record.SetInt(205001, 1500);
    // An argument of 0 reads the record into the element; 1, used in the editing tests, writes the
    // element to the record.
    ASSERT_TRUE(image.UpdateDataChunk(0));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"made", "start 1500"}));
    EXPECT_EQ(image.m_effects.animation.nStartDelay, 1500);
}

TEST_F(ImageAnimatorHook, EveryTimerOfTheWindowReachesTheAnimator)
{
    CImage image;
    ASSERT_TRUE(image.Create(WS_CHILD, CRect(10, 10, 60, 40), &parent, 6000));
    // Drops the "made" entry from Create, so that only timers are left to compare.
    g_calls.clear();
    for (WPARAM id : {999, 998, 3, 42})
        image.SendMessage(WM_TIMER, id);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"timer 999", "timer 998", "timer 3", "timer 42"}));
}

TEST_F(ImageAnimatorHook, AnElementOnAScheduleIgnoresThePagesShow)
{
    CImage image;
    ASSERT_TRUE(image.Create(WS_CHILD, CRect(10, 10, 60, 40), &parent, 6000));
    // The answer is changed after the window exists: the element asks at each show, not once at
    // creation. The window is created without WS_VISIBLE, so it stays hidden when the show is
    // ignored.
    g_nShownAtStart = 0;
    image.ShowImageWindow(SW_SHOW);
    EXPECT_FALSE(image.IsWindowVisible());
    g_nShownAtStart = 1;
    image.ShowImageWindow(SW_SHOW);
    EXPECT_TRUE(image.IsWindowVisible());
}

TEST_F(ImageAnimatorHook, FreeingThePictureStopsTheAnimator)
{
    CImage image;
    ASSERT_TRUE(image.Create(WS_CHILD, CRect(10, 10, 60, 40), &parent, 6000));
    g_calls.clear();
    // Called explicitly and checked while the image still lives, so nothing its destructor does
    // can enter the log.
    image.FreeImage();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"stop"}));
}

// Does not use the fixture, so no factory is installed. The start delay of 2000 set below then
// holds nothing back, since there is no animator to ask.
TEST(ImageAnimatorHookAbsent, WithoutAnAnimatorTheElementShowsAtOnce)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CImage image;
    ASSERT_TRUE(image.Create(WS_CHILD, CRect(10, 10, 60, 40), &parent, 6000));
    EXPECT_EQ(image.m_pAnimator, nullptr);
    image.m_effects.animation.nStartDelay = 2000;
    image.ShowImageWindow(SW_SHOW);
    EXPECT_TRUE(image.IsWindowVisible());
}

// In Reader mode a picture the page shows paints at once, outside the
// toolkit's painting, so that its transition's steps can reach the screen.
TEST(ImageTransitionOnShow, ReaderModePaintsWhenShown)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    int runs = 0;
    // The runner captures a local by reference, so it must be replaced before the test returns.
    const CImage::TransitionRunner previous = CImage::SetTransitionRunner(
        [&runs](CWnd*, CDC*, CDC*, const CRect& rc, ImageTransition&) {
            // The window spans (10, 10) to (60, 40) on the page, which is 50 x 30 in its own
            // client coordinates.
            EXPECT_EQ(rc, CRect(0, 0, 50, 30));
            ++runs;
        });
    for (const BOOL bReader : {FALSE, TRUE}) {
        runs = 0;
        CImage image;
        image.m_bReaderMode = bReader;
        ASSERT_TRUE(image.Create(WS_CHILD, CRect(10, 10, 60, 40), &parent, 6000));
        image.ShowImageWindow(SW_SHOW);
        // No messages are pumped between the show and this check, so the one run counted in Reader
        // mode must have happened inside ShowImageWindow.
        EXPECT_EQ(runs, bReader ? 1 : 0) << "reader " << bReader;
    }
    CImage::SetTransitionRunner(previous);
}
