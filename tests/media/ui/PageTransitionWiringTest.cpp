/*
 * Runs page transitions and a gradient background on a small real window and judges them by the
 * pixels left there, the trace lines written and the play count used up. The transitions come from
 * the element factory, the test picks an effect in their settings, and the run then draws on the
 * view or on the element's window. A fake stopwatch records the waits between steps and lets a
 * test look at the picture in the middle of an effect. The effects setting and the trace sink are
 * shared by the whole program, so the fixture sets them before a test and puts them back after it.
 */
#include "EffectTestSupport.h"

#include "foundation/RegistrySettings.h"
#include "media/GradientElement.h"
#include "media/MediaElementKinds.h"
#include "media/PageTransitionSettings.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/Wnd.h"
#include "store/model/ElementFactory.h"
#include "store/model/PageHost.h"
#include "platform/ui/PaintDC.h"
#include "tests/support/RunEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace effecttest;

namespace {

// A view window of 120 x 90 and a host that offers it.
class ViewHost : public CPageHost {
public:
    ViewHost() { view.CreateEx(0, nullptr, "View", WS_POPUP | WS_VISIBLE, CRect(0, 0, 120, 90), nullptr, 0); }
    BOOL HasWindow() const override { return TRUE; }
    // The base class asks for a changeable window from a const method, hence the cast; the host
    // keeps ownership of the window.
    CWnd* GetViewWindow() const override { return const_cast<CWnd*>(&view); }
    CRect GetClientRect() const override { return CRect(0, 0, 120, 90); }
    CWnd view;
};

// Switches view effects on whatever the machine's setting is, and collects the trace in a list
// that starts empty for each test.
class PageWiring : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_nViewEffects = g_regViewEffects.GetValue();
        g_regViewEffects.SetValue(1);
        // The sink holds this fixture's address, so TearDown must take it out again before the
        // fixture is destroyed.
        m_previousSink = CTransitionSettings::SetTraceSink([this](const char* line) { trace.push_back(line); });
    }
    void TearDown() override
    {
        CTransitionSettings::SetTraceSink(m_previousSink);
        g_regViewEffects.SetValue(m_nViewEffects);
    }

    CMediaElementKinds kinds;
    FakeStopwatch clock;
    std::vector<std::string> trace;

private:
    int m_nViewEffects = 1;
    CTransitionSettings::TraceSink m_previousSink;
};

// An element window of the page that counts its paints.
class CountingChild : public CWnd {
public:
    int paints = 0;

protected:
    void OnPaint() override
    {
        // Constructing the paint DC validates the window. Without it the window would stay marked
        // for painting and the count would run on.
        CPaintDC dc(this);
        ++paints;
    }
    // Reports the background as erased without drawing, so the view's pixels under the element are
    // left alone.
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

COLORREF PixelOf(CWnd& wnd, int x, int y)
{
    // The mask drops the top byte, leaving the three colour bytes that RGB() makes and the tests
    // compare with.
    CClientDC dc(&wnd);
    return dc.GetPixel(x, y) & 0xFFFFFF;
}

} // namespace

TEST_F(PageWiring, NewPagesGetTransitionSettingsThatRunOnTheView)
{
    std::unique_ptr<CPageTransition> made = CElementFactory::MakeTransition();
    CTransitionSettings* pSettings = CPageTransitionSettings::SettingsOf(made.get());
    // A null here means that the factory made a transition without these settings; the assertion
    // stops the test before the pointer is used.
    ASSERT_NE(pSettings, nullptr);
    pSettings->m_nEffect = 4;
    made->SetPlayCount(2);

    ViewHost host;
    // One run takes one play off the count, from 2 to 1 below. The two opposite corners checked
    // show that the fill reached the whole 120 x 90 view.
    CPageTransitionSettings::RunOnWindow(&host.view, *made, RGB(200, 10, 10), FALSE);
    EXPECT_EQ(trace, std::vector<std::string>{"FXSkipVertical"});
    EXPECT_EQ(clock.waits.size(), 60u);
    EXPECT_EQ(PixelOf(host.view, 0, 0), RGB(200, 10, 10));
    EXPECT_EQ(PixelOf(host.view, 119, 89), RGB(200, 10, 10));
    EXPECT_EQ(made->GetPlayCount(), 1);

    // A transition of the model's own kind is a plain fill.
    CPageTransition plain;
    // Emptied so that the check below speaks of the second run alone.
    trace.clear();
    CPageTransitionSettings::RunOnWindow(&host.view, plain, RGB(1, 2, 3), TRUE);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(PixelOf(host.view, 60, 45), RGB(1, 2, 3));
    // A count of 0 stays 0 after a run; it does not go below.
    EXPECT_EQ(plain.GetPlayCount(), 0);
}

TEST_F(PageWiring, GradientRecordMakesABackgroundThatComesInThroughThePageTransition)
{
    ViewHost host;
    PageElementContext context;
    context.pHost = &host;
    context.rcCreate = CRect(0, 0, 120, 90);
    context.nChildId = 6000;
    std::unique_ptr<CPageElement> element = CElementFactory::Create("GRADIENT", context);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(CElementFactory::Find("GRADIENT")->table, PageSlotTable::Gradient);
    auto* pGradient = dynamic_cast<CGradientElement*>(element.get());
    ASSERT_NE(pGradient, nullptr);
    ASSERT_TRUE(element->HasWindow());
    EXPECT_EQ(element->GetRect(), CRect(0, 0, 120, 90));

    // Loaded from a record: a solid colour.
    CDataChunk record;
    record.SetName("GRADIENT");
    record.SetInt(DC_GRADIENT_SOLID, 1);
    record.SetInt(DC_GRADIENT_SOLID_COLOR, static_cast<int>(RGB(0, 120, 0)));
    // The record is taken before the element is shown, so its first picture already has the
    // record's colour.
    element->TakeRecord(record);
    element->Show(ELEMENT_SW_SHOW);

    std::unique_ptr<CPageTransition> page = CElementFactory::MakeTransition();
    CPageTransitionSettings::SettingsOf(page.get())->m_nEffect = 2;
    element->DrawBackground(host, page.get());
    EXPECT_EQ(trace, std::vector<std::string>{"WipeBlt 0"});
    // Read from the element's own window, which lies over the view, and not from the view itself.
    EXPECT_EQ(PixelOf(pGradient->GetWindow(), 3, 3), RGB(0, 120, 0));
    EXPECT_EQ(page->GetPlayCount(), 0);

    // Saving writes the settings back into the element's record.
    element->UpdateDataChunk(1);
    // Starts as the opposite of the expected value, so a read that stores nothing cannot pass.
    int solid = 0;
    EXPECT_TRUE(element->GetRecord().GetInt(DC_GRADIENT_SOLID, solid));
    EXPECT_EQ(solid, 1);
}

TEST_F(PageWiring, BackgroundComesInOverWhatTheViewShowedBefore)
{
    ViewHost host;
    {
        // The block gives the DC back before the element's window is made over the colour just
        // filled in.
        CClientDC dc(&host.view);
        dc.FillSolidRect(0, 0, 120, 90, RGB(10, 20, 30));
    }
    PageElementContext context;
    context.pHost = &host;
    context.rcCreate = CRect(0, 0, 120, 90);
    context.nChildId = 6000;
    std::unique_ptr<CPageElement> element = CElementFactory::Create("GRADIENT", context);
    ASSERT_NE(element, nullptr);
    CDataChunk record;
    record.SetName("GRADIENT");
    record.SetInt(DC_GRADIENT_SOLID, 1);
    record.SetInt(DC_GRADIENT_SOLID_COLOR, static_cast<int>(RGB(0, 120, 0)));
    element->TakeRecord(record);
    element->Show(ELEMENT_SW_SHOW);

    // A wipe from the left: after its first step the right edge is not yet
    // revealed and shows what the view showed there.
    auto& window = dynamic_cast<CGradientElement&>(*element).GetWindow();
    std::vector<COLORREF> rightEdge;
    // Called at the waits between steps, so the first colour kept is that after the first step.
    // The hook refers to locals of this test; no transition may run once they are gone.
    clock.onWait = [&](size_t) { rightEdge.push_back(PixelOf(window, 119, 45)); };
    std::unique_ptr<CPageTransition> page = CElementFactory::MakeTransition();
    CPageTransitionSettings::SettingsOf(page.get())->m_nEffect = 2;
    element->DrawBackground(host, page.get());
    ASSERT_FALSE(rightEdge.empty());
    EXPECT_EQ(rightEdge.front(), RGB(10, 20, 30));
    // The same pixel once the wipe is through: it went from the view's old colour to the
    // element's.
    EXPECT_EQ(PixelOf(window, 119, 45), RGB(0, 120, 0));
}

TEST_F(PageWiring, APlainCutReachesTheScreenWithTheRestOfThePageAndAnEffectShowsItsSteps)
{
    // An element of the page waits for its paint while the page comes in:
    // the cut paints nothing on the screen before the page is complete, an
    // effect brings the page's windows to the screen with its steps.
    struct Case {
        int nEffect;
        BOOL bPaintedDuringTheTransition;
    };
    for (const Case& c : {Case{0, FALSE}, Case{17, FALSE}, Case{4, TRUE}}) {
        SCOPED_TRACE(c.nEffect);
        ViewHost host;
        CountingChild element;
        ASSERT_TRUE(element.CreateEx(0, nullptr, "Element", WS_CHILD | WS_VISIBLE, CRect(10, 10, 50, 40),
                                     &host.view, 0));
        // The paint owed for the new window is let through first; otherwise it would be counted as
        // one made by the transition.
        testsupport::RunUntil([&] { return element.paints > 0; });
        element.paints = 0;
        // Marks the element for painting but does not paint it. No events are run between here and
        // the count, so a paint seen there was brought about by the transition itself.
        element.Invalidate();
        std::unique_ptr<CPageTransition> made = CElementFactory::MakeTransition();
        CPageTransitionSettings::SettingsOf(made.get())->m_nEffect = c.nEffect;
        CPageTransitionSettings::RunOnWindow(&host.view, *made, RGB(200, 10, 10), FALSE);
        EXPECT_EQ(element.paints > 0, c.bPaintedDuringTheTransition != FALSE);
        // (100, 80) lies outside the element's rectangle, which ends at (50, 40), so this is the
        // view's own fill.
        EXPECT_EQ(PixelOf(host.view, 100, 80), RGB(200, 10, 10));
        // After a cut this shows that the paint was put off and not lost; after an effect it holds
        // at once.
        EXPECT_TRUE(testsupport::RunUntil([&] { return element.paints > 0; }));
    }
}
