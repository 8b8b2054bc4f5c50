/*
 * Exercises the owner-drawn tab control on a real parent window: skin and colours after creation,
 * adding tabs, showing the child of the picked tab, drawing and fonts. Pick sends the parent the
 * two notifications that a click causes. The parent first lets the control answer them through
 * CWnd::OnNotify and records those left over, which is how the tests tell handled changes from
 * unhandled ones. Drawing is checked twice, by calling DrawItem on a memory bitmap and by reading
 * the pixels of the drawn window.
 */
#include "foundation/ui/AppTabCtrl.h"

#include "platform/ui/WindowApi.h"
#include "tests/foundation/ui/SkinTestSupport.h"
#include "tests/support/WindowPixels.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// Records the notifications that reach the parent.
class Parent : public CWnd {
public:
    std::vector<UINT> codes;
    // CWnd::OnNotify offers the message to the control that sent it and returns TRUE if that
    // control handled it; just the rest is recorded. The result is TRUE either way, so a test has
    // to look at codes, not at the answer.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr && CWnd::OnNotify(wParam, lParam, pResult))
            return TRUE;
        if (hdr)
            codes.push_back(hdr->code);
        return TRUE;
    }
};

class TestTab : public CAppTabCtrl {
public:
    // Clearing the pointer is enough to make DrawItem leave out the tile; the last drawing case
    // relies on it.
    void ForgetSkin() { m_pPalette = nullptr; }
};

class AppTabCtrlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { skintest::LoadSkin(); }
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "Parent", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
        // The place (10, 10) comes back in the screen test, which adds it to turn tab coordinates
        // into parent coordinates.
        ASSERT_TRUE(m_tab.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 390, 290), &m_parent, 100));
        m_parent.ShowWindow(SW_SHOW);
    }
    // Destroying the parent takes the tab control's window with it, as that is its child.
    void TearDown() override { m_parent.DestroyWindow(); }

    // What the control sends its parent when the user picks another tab.
    void Pick(int nTab)
    {
        // The id 100 is the one given to Create. The selection changes between the two messages,
        // so the first finds the old tab selected and the second the new one.
        NMHDR hdr{m_tab.GetSafeHwnd(), 100, TCN_SELCHANGING};
        m_parent.SendMessage(WM_NOTIFY, 100, reinterpret_cast<LPARAM>(&hdr));
        m_tab.SetCurSel(nTab);
        hdr.code = TCN_SELCHANGE;
        m_parent.SendMessage(WM_NOTIFY, 100, reinterpret_cast<LPARAM>(&hdr));
    }

    Parent m_parent;
    TestTab m_tab;
};

TEST_F(AppTabCtrlTest, CreatedControlIsOwnerDrawnWithTheSkin)
{
    EXPECT_TRUE(m_tab.GetStyle() & TCS_OWNERDRAWFIXED);
    EXPECT_EQ(m_tab.GetSkinPalette(), g_bmpSkinMiddlePalette.GetPalette());
    EXPECT_EQ(m_tab.GetSelectedColor(), RGB(255, 255, 200));
    EXPECT_EQ(m_tab.GetNormalColor(), RGB(255, 255, 255));
    // Both bitmaps are required: here the second is a null pointer, below the first is an object
    // that holds no bitmap.
    EXPECT_FALSE(m_tab.SetSkinBitmaps(&g_bmpSkinMiddle, nullptr, g_bmpSkinMiddlePalette.GetPalette()));
    CBitmap empty;
    EXPECT_FALSE(m_tab.SetSkinBitmaps(&empty, &g_bmpSkinMiddlePalette, g_bmpSkinMiddlePalette.GetPalette()));
}

TEST_F(AppTabCtrlTest, AddTabKeepsDataAndCutsTheTextTo79Characters)
{
    // Position -1 appends. Inserting Between at 1 pushes the long text from 1 to 2, which is why
    // the reads below take index 2 for it and 1 for Between. A null text gives a tab with an empty
    // label.
    EXPECT_EQ(m_tab.AddTab("First", -1, 11), 0);
    EXPECT_EQ(m_tab.AddTab(CString('t', 100), -1, 22), 1);
    EXPECT_EQ(m_tab.AddTab("Between", 1, 33), 1);
    EXPECT_EQ(m_tab.AddTab(nullptr), 3);
    char text[128] = {};
    // One item serves the three reads; its buffer of 128 has room for the 79 characters and the
    // terminator.
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    ASSERT_TRUE(m_tab.GetItem(2, &item));
    EXPECT_EQ(CString(text), CString('t', 79));
    EXPECT_EQ(item.lParam, 22);
    ASSERT_TRUE(m_tab.GetItem(1, &item));
    EXPECT_STREQ(text, "Between");
    EXPECT_EQ(item.lParam, 33);
    ASSERT_TRUE(m_tab.GetItem(3, &item));
    EXPECT_STREQ(text, "");
}

TEST_F(AppTabCtrlTest, SelectingATabShowsItsChildBelowTheFirstTab)
{
    for (const char* name : {"One", "Two", "Three"})
        m_tab.AddTab(name);
    // Nothing passed to AddTab names a child: the expectations below pair tab and child by their
    // order.
    std::vector<std::unique_ptr<CWnd>> pages;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(std::make_unique<CWnd>());
        ASSERT_TRUE(pages.back()->Create(nullptr, "page", WS_CHILD, CRect(0, 0, 120, 80), &m_tab, 200 + i));
    }
    // The children are created without WS_VISIBLE, and selecting a tab in code sends no
    // notification, so the first page is shown by hand to have something for Pick to hide.
    pages[0]->ShowWindow(SW_SHOW);
    m_tab.SetCurSel(0);

    Pick(2);
    EXPECT_FALSE(pages[0]->IsWindowVisible());
    EXPECT_FALSE(pages[1]->IsWindowVisible());
    EXPECT_TRUE(pages[2]->IsWindowVisible());
    CRect first;
    ASSERT_TRUE(m_tab.GetItemRect(0, &first));
    CRect placed;
    pages[2]->GetWindowRect(&placed);
    m_tab.ScreenToClient(&placed);
    // The place comes from the first tab even though the third is picked. The child keeps its 120
    // x 80: left + 5 + 120 is left + 125, and bottom + 5 + 80 is bottom + 85.
    EXPECT_EQ(placed, CRect(first.left + 5, first.bottom + 5, first.left + 125, first.bottom + 85));
    EXPECT_TRUE(m_parent.codes.empty()); // the control handled both itself

    Pick(1);
    EXPECT_FALSE(pages[2]->IsWindowVisible());
    EXPECT_TRUE(pages[1]->IsWindowVisible());
}

TEST_F(AppTabCtrlTest, WithoutChildrenTabChangesAreLeftToTheParent)
{
    m_tab.AddTab("One");
    m_tab.AddTab("Two");
    Pick(1);
    // With no child to switch, the control claims neither message, so both reach the parent's list
    // in the order sent.
    EXPECT_EQ(m_parent.codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
}

TEST_F(AppTabCtrlTest, TabsAreTiledAndWrittenInTheirTwoColours)
{
    m_tab.AddTab("WWWW");
    m_tab.AddTab("WWWW");
    m_tab.SetCurSel(0);
    m_tab.SetTabColors(RGB(255, 0, 0), RGB(0, 0, 255));
    const COLORREF tilePixel = skintest::PixelOf(g_bmpSkinMiddle, 0, 0);
    // Stands for unpainted: a pixel that still has this colour after DrawItem was not touched.
    const COLORREF fill = RGB(1, 2, 3);
    const int edge = ::GetSystemMetrics(SM_CYEDGE);

    struct Case {
        int item;
        bool skin;
        COLORREF text;
    };
    // The case without a skin must stay last, since ForgetSkin is not undone within the loop.
    const Case cases[] = {{0, true, RGB(255, 0, 0)}, {1, true, RGB(0, 0, 255)}, {1, false, RGB(0, 0, 255)}};
    for (const Case& c : cases) {
        if (!c.skin)
            m_tab.ForgetSkin();
        CBitmap face;
        ASSERT_TRUE(face.CreateBitmap(80, 24, 1, 32, nullptr));
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* pOld = dc.SelectObject(&face);
        dc.FillSolidRect(0, 0, 80, 24, fill);
        // itemState stays 0, so the control has to take the text colour from its own current
        // selection, tab 0, and not from a state flag.
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_TAB;
        dis.itemID = static_cast<UINT>(c.item);
        dis.hDC = dc.GetSafeHdc();
        dis.rcItem = RECT{0, 0, 80, 24};
        m_tab.DrawItem(&dis);

        EXPECT_EQ(dc.GetPixel(0, 0), fill) << c.item; // above the edge
        // The tile's own pixel (0, 0) is expected at row edge, so the tile is laid from there and
        // not from the top of the item.
        EXPECT_EQ(dc.GetPixel(0, edge), c.skin ? tilePixel : fill) << c.item;
        // Counts exact matches only. Smoothed letter edges have mixed colours and drop out, so one
        // solid pixel is enough.
        int textPixels = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 80; ++x)
                textPixels += dc.GetPixel(x, y) == c.text;
        EXPECT_GT(textPixels, 0) << c.item;
        dc.SelectObject(pOld);
    }
}

// On the screen too the tabs show the skin behind their text: the face the
// control paints is the one it drew, not a plain button face.
TEST_F(AppTabCtrlTest, TheTabsOnTheScreenShowTheSkin)
{
    m_tab.AddTab("Scoring");
    m_tab.AddTab("Feedback");
    m_tab.SetCurSel(0);
    const testpixels::WindowPixels drawn = testpixels::DrawnPixels(m_parent, 400, 300);
    ASSERT_FALSE(drawn.Empty());
    // The tile's colours are the skin's: count the tab strip's pixels that
    // are the tile's own at their place.
    CRect rcTab;
    // The unselected tab is measured. Its rectangle is relative to the tab control, not to the
    // parent whose pixels were taken.
    ASSERT_TRUE(m_tab.GetItemRect(1, &rcTab));
    // The colours of a 60 x 20 corner of the tile. A drawn pixel counts as skin when its colour is
    // in this set, wherever in the tile that colour occurs.
    std::set<COLORREF> tile;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            tile.insert(skintest::PixelOf(g_bmpSkinMiddle, x, y));
    int skin = 0, all = 0;
    // The margins, 3 at the bottom and 6 on the other sides, keep the tab's frame out of the
    // count. all advances together with x and so equals the number of pixels looked at.
    for (int y = rcTab.top + 6; y < rcTab.bottom - 3; ++y)
        for (int x = rcTab.left + 6; x < rcTab.right - 6; ++x, ++all)
            skin += tile.count(drawn.At(10 + x, 10 + y)) ? 1 : 0;
    // The label covers part of the face, so more than half is asked for and not the whole. An
    // empty area fails too, as 0 is not greater than 0.
    EXPECT_GT(skin, all / 2) << skin << " of " << all;
}

TEST_F(AppTabCtrlTest, TabFontsAndTheControlsOwnFont)
{
    // Weight, italic and underline of the selected tab, then the same three for the other tabs.
    m_tab.SetTabFontStyles(FW_BOLD, FALSE, TRUE, FW_NORMAL, TRUE, FALSE);
    LOGFONT selected{};
    LOGFONT normal{};
    ASSERT_TRUE(m_tab.GetSelectedFont().GetLogFont(&selected));
    ASSERT_TRUE(m_tab.GetNormalFont().GetLogFont(&normal));
    EXPECT_EQ(selected.lfWeight, FW_BOLD);
    EXPECT_EQ(selected.lfUnderline, TRUE);
    EXPECT_EQ(normal.lfWeight, FW_NORMAL);
    EXPECT_EQ(normal.lfItalic, TRUE);
    EXPECT_EQ(m_tab.GetFont()->GetSafeHandle(), m_tab.GetSelectedFont().GetSafeHandle());

    struct Case {
        LONG selectedHeight;
        LONG normalHeight;
        bool controlUsesSelected;
    };
    // The stored height values are compared as they stand.
    const Case cases[] = {{-12, -20, true}, {-20, -12, false}, {14, 10, true}, {10, 10, false}};
    for (const Case& c : cases) {
        LOGFONT lf{};
        lf.lfHeight = c.selectedHeight;
        CFont sel;
        sel.CreateFontIndirect(&lf);
        lf.lfHeight = c.normalHeight;
        CFont norm;
        norm.CreateFontIndirect(&lf);
        m_tab.SetTabFonts(&sel, &norm);
        ASSERT_TRUE(m_tab.GetSelectedFont().GetLogFont(&selected));
        EXPECT_EQ(selected.lfHeight, c.selectedHeight);
        CFont& expected = c.controlUsesSelected ? m_tab.GetSelectedFont() : m_tab.GetNormalFont();
        EXPECT_EQ(m_tab.GetFont()->GetSafeHandle(), expected.GetSafeHandle()) << c.selectedHeight;
    }
}

} // namespace
