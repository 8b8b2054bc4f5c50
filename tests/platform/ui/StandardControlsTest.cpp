// The standard and common controls as the program drives them through
// their messages: list boxes (sorted, multi-select, tab stops, extent,
// prefix search, item data), edits (multi-line, password, read-only,
// limit), scroll bars, sliders, spin buttons and progress bars.
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/Static.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/Wnd.h"
#include "UiTestSupport.h"
#include "tests/support/WindowPixels.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The parent that records its controls' notifications.
class Parent : public CWnd {
public:
    // Codes pile up in order of arrival, so a test clears the list just before the act whose
    // notifications it wants to check.
    std::vector<std::pair<int, int>> notes; // control id, notification code
    struct Scroll {
        UINT code;
        UINT pos;
        CWnd* from;
    };
    std::vector<Scroll> scrolls;

protected:
    // Records the notice and does not pass it to the base class, so a scroll message ends here
    // with no further effect.
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override
    {
        // A slider sends the same scroll message as a scroll bar, so the sender need not be a
        // CScrollBar at all. The cast keeps only its address, which tests compare with their
        // control and never use as a scroll bar.
        scrolls.push_back({nSBCode, nPos, reinterpret_cast<CWnd*>(pScrollBar)});
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // lParam is the handle of the control that sent the command. It is zero for menu items and
        // accelerators, which are left out. The low word of wParam is the control id and the high
        // word the notification code.
        if (lParam)
            notes.emplace_back(LOWORD(wParam), HIWORD(wParam));
        // The base class still handles the command, so recording it does not change how it is
        // routed.
        return CWnd::OnCommand(wParam, lParam);
    }
};

// Gives each test a fresh parent window that starts hidden. Tests that draw, press keys or click
// show it themselves, and each test destroys its own controls before TearDown destroys the parent.
class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application must exist before the first window is made. If the assertion below
        // fails, the test framework skips the test body.
        uitest::EnsureApp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "Controls", WS_OVERLAPPEDWINDOW, 10, 10, 400, 300, nullptr, nullptr));
    }
    void TearDown() override { parent.DestroyWindow(); }

    // Reads the texts by index from 0 up, so the result shows the order in which the list holds
    // them, whatever order they were added in.
    std::vector<std::string> Items(CListBox& list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCount(); ++i) {
            CString s;
            list.GetText(i, s);
            out.emplace_back(s.GetString());
        }
        return out;
    }

    Parent parent;
};

TEST_F(Controls, ListBoxOrderFollowsTheSortStyle)
{
    // Both rows add the same four words in the same order, so the style alone accounts for the
    // difference. In the sorted row "Apple" stays ahead of "apple" because it was added first.
    struct Row {
        DWORD style;
        std::vector<std::string> expected;
    } rows[] = {
        {0, {"pear", "Apple", "banana", "apple"}},
        {LBS_SORT, {"Apple", "apple", "banana", "pear"}},
    };
    // The sort style is given at creation, so each row needs a new list. The old one is destroyed
    // at the end of the round, which frees the control id for the next.
    for (const Row& r : rows) {
        CListBox list;
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | r.style, CRect(0, 0, 100, 100), &parent, 1));
        for (const char* s : {"pear", "Apple", "banana", "apple"})
            list.AddString(s);
        std::vector<std::string> got = Items(list);
        // Sorting ignores case; equal texts keep their order of arrival.
        EXPECT_EQ(got, r.expected) << r.style;
        list.DestroyWindow();
    }
}

// Tabbed text lines up at the list's tab stops (dialog units, as the
// program gives them): the text after a tab starts at the stop, wherever
// Qt's own tab width would put it.
TEST_F(Controls, ListBoxDrawsTabbedTextAtItsTabStops)
{
    // Stops are in dialog units and the expected start is in pixels, at 1.5 pixels a unit: 100
    // gives 150 and 20 gives 30. With no stops given the expected start is 48 pixels, which is 32
    // units at the same rate. The second case also shows that one tab goes to the first stop past
    // the "i", not to the last one.
    struct Case {
        std::vector<int> stops;
        int firstStopPx; // where "W" after one tab starts
    } cases[] = {{{100}, 150}, {{20, 140}, 30}, {{}, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstStopPx);
        CListBox list;
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_USETABSTOPS, CRect(0, 0, 380, 60), &parent, 3));
        list.AddString("i\tWWWW");
        // An empty vector takes the overload without arguments, which sets the default stops. The
        // other overload wants a pointer to non-const, hence the cast.
        if (c.stops.empty())
            EXPECT_TRUE(list.SetTabStops());
        else
            EXPECT_TRUE(list.SetTabStops(static_cast<int>(c.stops.size()), const_cast<int*>(c.stops.data())));
        // Pixels can be read only after the window is shown and its pending paint messages have
        // run.
        parent.ShowWindow(SW_SHOW);
        uitest::PumpRounds(3);
        // The list sits at the parent's origin, so an x counted in the parent's picture is also an
        // x in the list.
        const testpixels::WindowPixels drawn = testpixels::DrawnPixels(parent, 380, 30);
        ASSERT_FALSE(drawn.Empty());
        // The leftmost dark pixel right of the "i".
        int first = -1;
        // The search goes column by column, so the first hit is the leftmost. It starts at 16 to
        // pass over the "i". The break leaves the inner loop only; the outer one stops because
        // first is no longer negative.
        for (int x = 16; x < 380 && first < 0; ++x)
            for (int y = 0; y < 30; ++y)
                if (GetRValue(drawn.At(x, y)) + GetGValue(drawn.At(x, y)) + GetBValue(drawn.At(x, y)) < 200) {
                    first = x;
                    break;
                }
        // The margin of 2 pixels before and 8 after leaves room for the blank edge of the "W" and
        // for smoothed outlines. If nothing dark was found, first is still -1 and this check
        // fails.
        EXPECT_GE(first, c.firstStopPx - 2);
        EXPECT_LE(first, c.firstStopPx + 8);
        list.DestroyWindow();
    }
}

// A multi-column list fills a column top to bottom, then goes on in the
// next column to the right, as the index's keyword list shows its words.
TEST_F(Controls, MultiColumnListBoxFillsColumnsSideBySide)
{
    CListBox list;
    // Without LBS_NOINTEGRALHEIGHT a list may shrink itself to a whole number of rows; with it the
    // height stays at the given 100 pixels.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_MULTICOLUMN | LBS_NOINTEGRALHEIGHT | WS_HSCROLL,
                            CRect(0, 0, 300, 100), &parent, 4));
    // Forty rows cannot fit one above the other in 100 pixels at a readable height, so the list
    // has to open further columns.
    for (int i = 0; i < 40; ++i) {
        CString s;
        s.Format("word%02d", i);
        list.AddString(s);
    }
    parent.ShowWindow(SW_SHOW);
    uitest::PumpRounds(3);
    CRect first, second, last;
    ASSERT_NE(list.GetItemRect(0, &first), LB_ERR);
    ASSERT_NE(list.GetItemRect(1, &second), LB_ERR);
    ASSERT_NE(list.GetItemRect(39, &last), LB_ERR);
    EXPECT_EQ(second.left, first.left) << "the second word is under the first";
    EXPECT_GT(second.top, first.top);
    // Greater than right - 1 also accepts a column that starts exactly at the first one's right
    // edge, since a rectangle's right side lies just outside it.
    EXPECT_GT(last.left, first.right - 1) << "a later word is in a column to the right";
    list.DestroyWindow();
}

TEST_F(Controls, ListBoxDataSearchAndTabbedText)
{
    CListBox list;
    // LBS_NOTIFY matters for the end of this test: without it a list reports no selection changes,
    // and an empty record would prove nothing about SetCurSel.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_USETABSTOPS | LBS_NOTIFY, CRect(0, 0, 150, 100), &parent, 2));
    for (const char* s : {"Chapter\t1", "chapter\t2", "Index", "Intro"})
        list.AddString(s);
    // The values 100 to 103 differ from the indexes, so a value that stays behind when an item is
    // deleted shows up at once.
    for (int i = 0; i < 4; ++i)
        list.SetItemData(i, static_cast<DWORD_PTR>(100 + i));
    int stops[] = {40};
    EXPECT_TRUE(list.SetTabStops(1, stops));
    CString text;
    list.GetText(1, text);
    EXPECT_EQ(text, "chapter\t2"); // the tab is kept in the item's text
    // Seven letters, the tab and the digit make 9; the tab counts as one character.
    EXPECT_EQ(list.GetTextLen(1), 9);

    // The search begins with the item behind "after", so -1 begins at item 0. An expected LB_ERR
    // means that no item matches even after the search has wrapped round.
    struct Find {
        int after;
        const char* text;
        bool exact;
        int expected;
    } finds[] = {
        {-1, "CHAP", false, 0},   // a prefix, any case
        {0, "chap", false, 1},    // starts after the given item
        {1, "chap", false, 0},    // and wraps round
        {-1, "In", false, 2},
        {2, "In", false, 3},
        {-1, "intro", true, 3},
        {-1, "Intr", true, LB_ERR},
        {-1, "zzz", false, LB_ERR},
    };
    for (const Find& f : finds) {
        // The exact search compares whole texts but still ignores case: "intro" finds "Intro",
        // while "Intr" finds nothing although it is a prefix.
        const int got = f.exact ? list.FindStringExact(f.after, f.text) : list.FindString(f.after, f.text);
        EXPECT_EQ(got, f.expected) << f.text << " after " << f.after;
    }
    // Deleting an item moves the data of those behind it.
    list.DeleteString(0);
    // Item 0 held 100. With it gone, items 0 to 2 hold 101 to 103.
    EXPECT_EQ(list.GetItemData(0), 101u);
    EXPECT_EQ(list.GetItemData(2), 103u);
    // An index past the end gives LB_ERR as the data. It is -1 turned into an unsigned value, so
    // an item whose own data is -1 could not be told from a failure.
    EXPECT_EQ(list.GetItemData(7), static_cast<DWORD_PTR>(LB_ERR));

    list.SetHorizontalExtent(600);
    EXPECT_EQ(list.GetHorizontalExtent(), 600);

    // Selection set by the program sends no notification.
    parent.notes.clear();
    EXPECT_EQ(list.SetCurSel(2), 2);
    EXPECT_EQ(list.GetCurSel(), 2);
    // Passing -1 clears the selection, and LB_ERR is the normal answer then, not a sign of
    // failure. GetCurSel gives the same value when nothing is selected.
    EXPECT_EQ(list.SetCurSel(-1), LB_ERR);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    // After the deletion the list holds "chapter\t2", "Index" and "Intro", so the prefix "ind"
    // selects item 1.
    EXPECT_EQ(list.SelectString(-1, "ind"), 1);
    EXPECT_EQ(list.GetCurSel(), 1);
    EXPECT_TRUE(parent.notes.empty());
    list.DestroyWindow();
}

TEST_F(Controls, MultiSelectListBoxSelectsBySetSel)
{
    // The two styles differ in how the mouse and keys select, but the program's own calls must
    // behave alike, so both run through the same steps.
    for (DWORD style : {LBS_MULTIPLESEL, LBS_EXTENDEDSEL}) {
        CListBox list;
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | style, CRect(0, 0, 100, 100), &parent, 3));
        for (const char* s : {"a", "b", "c", "d", "e"})
            list.AddString(s);
        EXPECT_EQ(list.SetCurSel(1), LB_ERR); // not for multi-select lists
        // Items 1, 3 and 4 are selected and 4 is taken back, which leaves 1 and 3.
        list.SetSel(1);
        list.SetSel(3);
        list.SetSel(4);
        list.SetSel(4, FALSE);
        EXPECT_EQ(list.GetSelCount(), 2);
        int sel[5] = {};
        // The return value is the number of indexes written, which come in ascending order. The
        // array has room for all five items, so nothing is cut off.
        ASSERT_EQ(list.GetSelItems(5, sel), 2);
        EXPECT_EQ(sel[0], 1);
        EXPECT_EQ(sel[1], 3);
        // GetSel answers with a positive number for a selected item and 0 for one that is not, so
        // the test does not insist on 1.
        EXPECT_GT(list.GetSel(3), 0);
        EXPECT_EQ(list.GetSel(2), 0);
        list.SetSel(-1, TRUE); // all
        EXPECT_EQ(list.GetSelCount(), 5);
        list.SetSel(-1, FALSE);
        EXPECT_EQ(list.GetSelCount(), 0);
        list.DestroyWindow();
    }
}

TEST_F(Controls, EditLinesPasswordReadOnlyAndLimit)
{
    CEdit multi;
    ASSERT_TRUE(multi.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, CRect(0, 0, 200, 80), &parent, 10));
    multi.SetWindowText("first\r\nsecond line\r\n\r\nlast");
    CString back;
    multi.GetWindowText(back);
    EXPECT_EQ(back, "first\r\nsecond line\r\n\r\nlast");
    EXPECT_EQ(multi.GetLineCount(), 4);
    struct Line {
        int line;
        int index;
        int length;
        const char* text;
    } lines[] = {{0, 0, 5, "first"}, {1, 7, 11, "second line"}, {2, 20, 0, ""}, {3, 22, 4, "last"}};
    for (const Line& l : lines) {
        EXPECT_EQ(multi.LineIndex(l.line), l.index) << l.line;
        // LineLength takes a character index, not a line number, so it is given the start of the
        // line. Passing the line number would measure the first line each time.
        EXPECT_EQ(multi.LineLength(l.index), l.length) << l.line;
        // The message behind GetLine reads the buffer's size from its first word, and the copied
        // text carries no closing null. The string is therefore built from the returned count. For
        // the empty line that is 0, and the size word still in the buffer is not taken for text.
        char buffer[32] = {};
        *reinterpret_cast<WORD*>(buffer) = sizeof buffer;
        const int n = multi.GetLine(l.line, buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), l.text) << l.line;
    }
    EXPECT_EQ(multi.LineIndex(9), -1);

    CEdit password;
    ASSERT_TRUE(password.Create(WS_CHILD | WS_VISIBLE | ES_PASSWORD, CRect(0, 90, 100, 110), &parent, 11));
    EXPECT_EQ(password.GetPasswordChar(), '*');
    password.SetWindowText("secret");
    password.GetWindowText(back);
    EXPECT_EQ(back, "secret"); // the program reads the real text
    // A password character of 0 turns the masking off.
    password.SetPasswordChar(0);
    EXPECT_EQ(password.GetPasswordChar(), 0);

    CEdit field;
    ASSERT_TRUE(field.Create(WS_CHILD | WS_VISIBLE, CRect(0, 120, 100, 140), &parent, 12));
    // The read-only state is kept as a style bit, so the checks read it back from the window
    // style.
    EXPECT_TRUE(field.SetReadOnly(TRUE));
    EXPECT_NE(field.GetStyle() & ES_READONLY, 0u);
    field.SetReadOnly(FALSE);
    EXPECT_EQ(field.GetStyle() & ES_READONLY, 0u);

    // A limit stops what is typed or pasted in, not what the program sets.
    field.SetLimitText(5);
    EXPECT_EQ(field.GetLimitText(), 5u);
    field.SetWindowText("abc");
    // An empty selection at position 3, the end of "abc", makes ReplaceSel append. The limit of 5
    // leaves room for two more characters, so of "defgh" just "de" goes in.
    field.SetSel(3, 3);
    field.ReplaceSel("defgh");
    field.GetWindowText(back);
    EXPECT_EQ(back, "abcde");
    field.SetWindowText("longer than five");
    field.GetWindowText(back);
    EXPECT_EQ(back, "longer than five");
    // Nor the toolkit's own limit: a name a course gives may run to
    // hundreds of thousands of characters, and an edit box holds it whole.
    field.SetLimitText(0);
    const std::string huge(200000, 'n');
    field.SetWindowText(huge.c_str());
    field.GetWindowText(back);
    EXPECT_EQ(back.GetLength(), 200000);

    multi.DestroyWindow();
    password.DestroyWindow();
    field.DestroyWindow();
}

TEST_F(Controls, RangesClampPositions)
{
    CScrollBar scroll;
    ASSERT_TRUE(scroll.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 200, 16), &parent, 20));
    scroll.SetScrollRange(10, 50);
    int lo = 0, hi = 0;
    scroll.GetScrollRange(&lo, &hi);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 50);
    // Shared by the scroll bar, the slider and the spin button below: the position asked for and
    // the one the control keeps. Each table tries a value inside the range, one below it and one
    // above it.
    struct Row {
        int set;
        int expected;
    } scrollRows[] = {{30, 30}, {5, 10}, {80, 50}};
    for (const Row& r : scrollRows) {
        scroll.SetScrollPos(r.set);
        EXPECT_EQ(scroll.GetScrollPos(), r.expected) << r.set;
    }
    // With a page the highest position is max - page + 1.
    SCROLLINFO info{};
    // The structure carries its own size, and only the parts named in fMask are taken over, so
    // range, page and position are set in one call.
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = 99;
    info.nPage = 10;
    info.nPos = 95;
    scroll.SetScrollInfo(&info);
    // 99 - 10 + 1 is 90, so the requested 95 is pulled back to 90.
    EXPECT_EQ(scroll.GetScrollPos(), 90);

    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(0, 20, 200, 40), &parent, 21));
    slider.SetRange(0, 20);
    Row sliderRows[] = {{7, 7}, {-3, 0}, {25, 20}};
    for (const Row& r : sliderRows) {
        slider.SetPos(r.set);
        EXPECT_EQ(slider.GetPos(), r.expected) << r.set;
    }

    CEdit buddy;
    ASSERT_TRUE(buddy.Create(WS_CHILD | WS_VISIBLE, CRect(0, 50, 60, 70), &parent, 22));
    CSpinButtonCtrl spin;
    // UDS_SETBUDDYINT makes the spin button write its position into the buddy's text, which the
    // loop below reads. The buddy must be set before the first SetPos.
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT, CRect(60, 50, 76, 70), &parent, 23));
    spin.SetBuddy(&buddy);
    EXPECT_EQ(spin.GetBuddy(), &buddy);
    spin.SetRange32(1, 12);
    Row spinRows[] = {{4, 4}, {0, 1}, {99, 12}};
    // The buddy has to show the clamped number, not the one asked for: setting 99 in a range of 1
    // to 12 shows 12.
    for (const Row& r : spinRows) {
        spin.SetPos(r.set);
        EXPECT_EQ(spin.GetPos(), r.expected) << r.set;
        CString shown;
        buddy.GetWindowText(shown);
        EXPECT_EQ(shown, CString(std::to_string(r.expected).c_str())); // the buddy shows the number
    }

    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, CRect(0, 80, 200, 96), &parent, 24));
    progress.SetRange32(0, 10);
    EXPECT_EQ(progress.SetPos(4), 0); // the previous position comes back
    // The answer is the old position 4, while the new one stops at the top of the range, 10.
    EXPECT_EQ(progress.SetPos(20), 4);
    EXPECT_EQ(progress.GetPos(), 10);
    progress.SetPos(8);
    progress.SetStep(3);
    // StepIt returns the position before the step. 8 + 3 is 11, past the end at 10, so the bar
    // wraps. The checks accept 0, 1 or 2, less than one step from the start.
    EXPECT_EQ(progress.StepIt(), 8);
    // Stepping past the end starts again from the beginning.
    EXPECT_GE(progress.GetPos(), 0);
    EXPECT_LT(progress.GetPos(), 3);

    for (CWnd* w : std::vector<CWnd*>{&scroll, &slider, &spin, &buddy, &progress})
        w->DestroyWindow();
}

TEST_F(Controls, SliderMovedByTheUserTellsItsParent)
{
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(0, 0, 200, 30), &parent, 30));
    slider.SetRange(0, 10);
    slider.SetPageSize(4);
    parent.ShowWindow(SW_SHOW);
    slider.SetPos(5);
    EXPECT_TRUE(parent.scrolls.empty()); // the program's own change is not reported
    // The rows run in order on one slider and each starts where the last one ended: from 5 to 6,
    // back to 5, a page of 4 up to 9, back to 5, and at last to both ends of the range.
    struct Row {
        UINT vk;
        UINT code;
        int pos;
    } rows[] = {
        {VK_RIGHT, TB_LINEDOWN, 6},
        {VK_LEFT, TB_LINEUP, 5},
        {VK_NEXT, TB_PAGEDOWN, 9},
        {VK_PRIOR, TB_PAGEUP, 5},
        {VK_DOWN, TB_LINEDOWN, 6}, // the platform's keys, not the toolkit's
        {VK_UP, TB_LINEUP, 5},
        {VK_HOME, TB_TOP, 0},
        {VK_END, TB_BOTTOM, 10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.vk);
        parent.scrolls.clear();
        platform::SimulateKey(slider.m_hWnd, r.vk, true);
        // One key press gives two notices: first the kind of move, then the end of tracking.
        ASSERT_EQ(parent.scrolls.size(), 2u);
        EXPECT_EQ(parent.scrolls[0].code, r.code);
        EXPECT_EQ(parent.scrolls[0].from, &slider);
        EXPECT_EQ(parent.scrolls[1].code, static_cast<UINT>(TB_ENDTRACK));
        EXPECT_EQ(slider.GetPos(), r.pos);
    }
    slider.DestroyWindow();
}

TEST_F(Controls, EditChangeNotifications)
{
    CEdit line, multi;
    ASSERT_TRUE(line.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 40));
    ASSERT_TRUE(multi.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 30, 100, 80), &parent, 41));
    parent.ShowWindow(SW_SHOW);
    using Notes = std::vector<std::pair<int, int>>;
    // The rows share two edits and run in order. The second row sets the text the first has
    // already set, so it would test nothing new if it came first.
    struct Row {
        const char* name;
        std::function<void()> act;
        Notes expected;
    } rows[] = {
        // Text set by the program: a single-line edit reports it (also when
        // it is the same text), a multi-line edit does not.
        {"set line", [&] { line.SetWindowText("abc"); }, {{40, EN_CHANGE}}},
        {"set line again", [&] { line.SetWindowText("abc"); }, {{40, EN_CHANGE}}},
        {"set multi", [&] { multi.SetWindowText("one\r\ntwo"); }, {}},
        // Typing reports each change.
        {"typed", [&] { platform::SimulateKey(line.m_hWnd, 'D', true, "d"); }, {{40, EN_CHANGE}}},
        {"typed in multi", [&] { platform::SimulateKey(multi.m_hWnd, 'D', true, "d"); }, {{41, EN_CHANGE}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        parent.notes.clear();
        r.act();
        // Edits send other notifications too, such as the one just before a redraw and those for
        // focus, so just the changes are picked out for the comparison.
        Notes got;
        for (const auto& n : parent.notes)
            if (n.second == EN_CHANGE)
                got.push_back(n);
        EXPECT_EQ(got, r.expected);
    }
    line.DestroyWindow();
    multi.DestroyWindow();
}

TEST_F(Controls, StaticsReportClicksOnlyWithTheNotifyStyle)
{
    parent.ShowWindow(SW_SHOW);
    // The same press is tried with and without SS_NOTIFY. A static without it must leave the
    // record empty, and an etched line with it reports clicks just as a text does.
    struct Row {
        DWORD style;
        UINT message;
        std::vector<std::pair<int, int>> expected;
    } rows[] = {
        {SS_LEFT | SS_NOTIFY, WM_LBUTTONDOWN, {{50, STN_CLICKED}}},
        {SS_LEFT | SS_NOTIFY, WM_LBUTTONDBLCLK, {{50, STN_DBLCLK}}},
        {SS_LEFT, WM_LBUTTONDOWN, {}},
        {SS_ETCHEDHORZ | SS_NOTIFY, WM_LBUTTONDOWN, {{50, STN_CLICKED}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.style);
        CStatic label;
        ASSERT_TRUE(label.Create("Link", WS_CHILD | WS_VISIBLE | r.style, CRect(0, 0, 80, 16), &parent, 50));
        // Cleared after the label is made, so that only the simulated click can fill the record.
        // The point (5, 5) lies inside the 80 by 16 label.
        parent.notes.clear();
        platform::SimulateMouseButton(label.m_hWnd, r.message, POINT{5, 5});
        EXPECT_EQ(parent.notes, r.expected);
        label.DestroyWindow();
    }
}

TEST_F(Controls, BitmapStaticShowsItsResource)
{
    // The resources must be registered before the static is created, because its caption "#135"
    // names the bitmap by number.
    RegisterEmbeddedResources();
    platform::SetResourceScriptForTesting(std::string());
    parent.ShowWindow(SW_SHOW);
    // The tool bar strip of the document resource, by number.
    CStatic picture;
    ASSERT_TRUE(picture.Create("#135", WS_CHILD | WS_VISIBLE | SS_BITMAP, CRect(0, 0, 120, 20), &parent, 60));
    // Collects the distinct colours in the top left 100 by 15 pixels. A blank control would give a
    // single colour, so three or more show that a picture was drawn.
    std::set<COLORREF> colours;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 100; ++x)
            colours.insert(platform::ShownPixel(picture.m_hWnd, POINT{x, y}));
    EXPECT_GE(colours.size(), 3u);
    picture.DestroyWindow();
}

} // namespace
