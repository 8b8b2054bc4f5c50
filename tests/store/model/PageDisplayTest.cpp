/*
 * Checks how a page stacks, shows, colours and resizes its elements, using fake elements and a
 * fake host in place of real windows. A test builds a page by inserting elements or by loading
 * written records, calls one display step, then compares what was recorded. Element calls end up
 * as text lines in the shared Log(), while transitions and fills collect in m_host. Since the
 * comparisons are exact, tests that insert elements first clear the log just before the step they
 * measure.
 */
#include "PageTestSupport.h"

#include <algorithm>

namespace {

using namespace pagetest;

class PageDisplay : public PageFixture {};

// Picks the log lines that contain the given text, in the order they were logged, so a test can
// ignore unrelated calls.
std::vector<std::string> Only(const std::string& what)
{
    std::vector<std::string> out;
    for (const std::string& line : Log())
        if (line.find(what) != std::string::npos)
            out.push_back(line);
    return out;
}

TEST_F(PageDisplay, ZOrderPutsTextAboveQuestionsAboveButtonsAboveImages)
{
    FakeKinds kinds;
    Messages messages;
    auto page = NewPage();
    page->InsertEditor(FALSE, 0, 0, 1, 1, FALSE);
    page->InsertMultipleChoiceQuestion(FALSE);
    page->InsertFunctionButton(FALSE, 1, FALSE);
    page->InsertImage(FALSE, "a", TRUE, 2);
    Log().clear();
    page->ArrangeZOrder();
    // The number after a kind follows insertion, so the text is 1 and the image 4. The calls come
    // in the reverse order, which shows that the kind decides the stacking and not the order of
    // insertion.
    EXPECT_EQ(Log(), (std::vector<std::string>{"IMAGE 4: z nottopmost", "FCNBT 3: z top", "MC 2: z topmost",
                                               "TERTEXT 1: z topmost"}));
}

TEST_F(PageDisplay, PaletteRolesFirstElementIsForeground)
{
    FakeKinds kinds;
    Messages messages;
    auto page = NewPage();
    CPageElement* gradient = page->InsertGradientBackground(FALSE);
    page->AssignPaletteRoles();
    EXPECT_FALSE(gradient->GetPaletteBackground());
    CPageElement* image = page->InsertImage(FALSE, "a", TRUE, 2);
    page->AssignPaletteRoles();
    EXPECT_FALSE(image->GetPaletteBackground());
    // The gradient was foreground while it stood alone; it gives that role up to the image
    // although it was inserted first.
    EXPECT_TRUE(gradient->GetPaletteBackground());
}

TEST_F(PageDisplay, RealizePalettesQueriesTheFirstWindowOnly)
{
    FakeKinds kinds;
    Messages messages;
    auto page = NewPage();
    for (int i = 0; i < 3; ++i)
        page->InsertFunctionButton(FALSE, 1, FALSE);
    page->InsertMultipleChoiceQuestion(FALSE);
    Log().clear();
    page->RealizePalettes();
    // The question, inserted last, gets neither message; an extra line for it would fail this
    // exact comparison.
    EXPECT_EQ(Log(), (std::vector<std::string>{"FCNBT 1: querynewpalette", "FCNBT 2: palettechanged",
                                               "FCNBT 3: palettechanged"}));
}

TEST_F(PageDisplay, TransitionComesFromBlackOrThePageColour)
{
    FakeKinds kinds;
    Messages messages;
    auto page = NewPage();
    EXPECT_EQ(page->RunPageTransition(), 1);
    page->SetBackgroundMode(1);
    page->SetBackgroundColour(RGB(9, 9, 9));
    page->RunPageTransition();
    page->EraseBackground();
    ASSERT_EQ(m_host.transitions.size(), 2u);
    EXPECT_EQ(m_host.transitions[0].first, 0u);
    EXPECT_EQ(m_host.transitions[1].first, RGB(9, 9, 9));
    EXPECT_EQ(m_host.fills, (std::vector<COLORREF>{RGB(9, 9, 9)}));
    // With null for its first two arguments the page has nothing to draw on, and both calls return
    // 0.
    CPage bare(nullptr, nullptr, m_guid, m_strName, &m_store, 3);
    EXPECT_EQ(bare.RunPageTransition(), 0);
    EXPECT_EQ(bare.WipeViewForLoad(), 0);
}

TEST_F(PageDisplay, PaletteDisplayWipesToBlackWithTwoPlays)
{
    FakeKinds kinds;
    Messages messages;
    WritePage(Bytes({Record("PAGEDATA")}));
    // Must be set before Load(), which runs the transitions checked below.
    m_host.nPaletteSize = 256;
    auto page = Load();
    ASSERT_GE(m_host.transitions.size(), 2u);
    EXPECT_EQ(m_host.transitions[0], std::make_pair(COLORREF(0), 2));
    EXPECT_EQ(m_host.transitions[1], std::make_pair(COLORREF(0), 1));
}

TEST_F(PageDisplay, PicturesAreShownWithTheOtherElementsBeforeTheTransition)
{
    // Shown together with the rest, they are drawn once and reach the
    // screen with the page, before its transition (and the texts after it);
    // a film's window comes on its own after them.
    FakeKinds kinds;
    Messages messages;
    WritePage(Bytes({Record("PAGEDATA"), Record("IMAGE"), Record("FCNBT"), Record("VIDEO")}));
    m_host.bLogShowing = TRUE;
    auto page = Load();
    std::vector<std::string> order;
    // The button, element 2, has no show line, and the last begin and end pair is empty because
    // this page holds no text.
    for (const std::string& line : Log())
        if (line.find("host:") == 0 || line.find(": show") != std::string::npos)
            order.push_back(line);
    EXPECT_EQ(order, (std::vector<std::string>{"host: begin showing", "IMAGE 1: show 5", "host: end showing",
                                               "VIDEO 3: show 5", "host: transition", "host: begin showing",
                                               "host: end showing"}));
}

TEST_F(PageDisplay, ShowElementsLeavesButtonsQuestionsAndTextAlone)
{
    FakeKinds kinds;
    Messages messages;
    auto page = NewPage();
    page->InsertImage(FALSE, "a", TRUE, 2);
    page->InsertFunctionButton(FALSE, 1, FALSE);
    page->InsertEditor(FALSE, 0, 0, 1, 1, FALSE);
    Log().clear();
    page->ShowElements(ELEMENT_SW_HIDE);
    EXPECT_EQ(Only("show"), (std::vector<std::string>{"IMAGE 1: show 0"}));
}

TEST_F(PageDisplay, ResizingMovesTheBackgroundToTheClientArea)
{
    FakeKinds kinds;
    Messages messages;
    auto page = NewPage();
    CPageElement* background = page->InsertBackgroundImage(FALSE, "b.png", nullptr);
    // Shrunk to 1 by 1 first, so that the full size found below can only come from OnSize().
    background->Move(CRect(0, 0, 1, 1), FALSE);
    page->OnSize();
    EXPECT_EQ(background->GetRect(), CRect(0, 0, 640, 480));
}

} // namespace
