/*
 * Checks a CSlideTracker, which keeps a list of slides split into groups, a current index and a
 * stack of return indexes, partly against a display that records its calls. Most tests fill it
 * with group A at indexes 0 to 2 and group B at 3 and 4, move to a chosen slide, run an operation
 * and compare the current slide, the flags and what reached the display. Calls push the index they
 * leave so that a return can find it, and the timed show moves on through OnShowTimer, called by
 * hand.
 */
#include "media/SlideTracker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records what the tracker asks of its window.
class RecordingDisplay : public CSlideDisplay {
public:
    void ShowSlide(CSlide& slide) override { shown.push_back(slide.m_strFile.str()); }
    void HideSlide(CSlide&) override { ++hides; }
    void SlideChanged(int nIndex) override { notified.push_back(nIndex); }
    void Invalidate() override { ++invalidations; }
    void SetShowTimer(int ms) override { timer = ms; }
    void KillShowTimer() override { timer = -1; }
    void ShowMessage(LPCTSTR text) override { messages.push_back(text); }

    std::vector<std::string> shown;
    std::vector<int> notified;
    std::vector<std::string> messages;
    int hides = 0;
    int invalidations = 0;
    int timer = -1;
};

// Groups A (A1 A2 A3) and B (B1 B2), file names equal to slide names.
void FillTwoGroups(CSlideTracker& t)
{
    // Index -1 appends, and a null group joins the slide to the group before it. The list is left
    // with B2, the last one added, current and shown, so tests move to their own start with
    // GoToSlide.
    t.AddSlide(-1, "A1", "A1", "A", 1000, TRUE);
    t.AddSlide(-1, "A2", "A2", nullptr, 1000, TRUE);
    t.AddSlide(-1, "A3", "A3", nullptr, 1000, TRUE);
    t.AddSlide(-1, "B1", "B1", "B", 1000, TRUE);
    t.AddSlide(-1, "B2", "B2", nullptr, 1000, TRUE);
}

std::string Current(const CSlideTracker& t)
{
    const CSlide* p = t.GetCurrentSlide();
    return p ? p->m_strFile.str() : std::string("-");
}

} // namespace

TEST(SlideTracker, AddSlideNamesAndGroups)
{
    RecordingDisplay d;
    CSlideTracker t(&d);
    FillTwoGroups(t);
    ASSERT_EQ(t.GetCount(), 5);
    EXPECT_STREQ(t.GetSlide(1)->m_strFullName, "A\\A2");
    EXPECT_FALSE(t.GetSlide(1)->m_bGroupStart);
    EXPECT_TRUE(t.GetSlide(3)->m_bGroupStart);
    EXPECT_EQ(t.FindGroupStart("B"), 3);
    EXPECT_EQ(t.FindGroupStart("b"), -1);
    EXPECT_EQ(t.FindSlide("B\\B2"), 4);
    EXPECT_STREQ(t.GetGroupOfSlide(2), "A");
    EXPECT_STREQ(t.GetGroupOfSlide(9), "");
    std::vector<CString> rows;
    EXPECT_EQ(t.FillSlideList(rows, 0), 1);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_STREQ(rows[2], "A3");
    // Index 1 is A2, which lies inside group A but does not start it, so the call yields 0.
    EXPECT_EQ(t.FillSlideList(rows, 1), 0);
    // Every add shows its slide and tells the parent.
    EXPECT_EQ(d.notified, (std::vector<int>{0, 1, 2, 3, 4}));

    // No group before index 0: "\" + name; no slide name: no full name.
    t.AddSlide(0, "X", "X", nullptr, 500, TRUE);
    EXPECT_STREQ(t.GetSlide(0)->m_strFullName, "\\X");
    EXPECT_FALSE(t.GetSlide(0)->m_bGroupStart);
    t.AddSlide(-1, "Y", "", nullptr, 500, TRUE);
    EXPECT_STREQ(t.GetSlide(6)->m_strFullName, "");
    EXPECT_EQ(t.GetSlideNames(6, nullptr, nullptr), 0);
    EXPECT_EQ(t.FindSlide(""), -1);
    // A new group start in front of another leaves both flagged.
    t.AddSlide(4, "C1", "C1", "C", 500, TRUE);
    EXPECT_TRUE(t.GetSlide(4)->m_bGroupStart);
    EXPECT_TRUE(t.GetSlide(5)->m_bGroupStart);
}

TEST(SlideTracker, NavigationTable)
{
    struct Case {
        const char* what;
        int start;
        std::function<int(CSlideTracker&)> op;
        int result;
        const char* current;
    };
    // Wraps an operation without a result so that it fits the table; the 1 it returns says nothing
    // about the move, which only the current slide shows. The inner lambda copies f because it
    // outlives this call.
    auto v = [](std::function<void(CSlideTracker&)> f) {
        return [f](CSlideTracker& t) {
            f(t);
            return 1;
        };
    };
    // A move that returns 0 leaves the current slide as it was. SkipSlides(n) targets the current
    // index + n + 1: from 1, SkipSlides(2) reaches 4 although it passes the group start at 3, but
    // from 0 its target is 3 itself and it is refused. CallSlide returns 1 even for an unknown
    // name, so its result does not tell whether it moved. The window operations ignore groups and
    // go from B1 back to A3.
    const Case cases[] = {
        {"go to valid", 0, [](CSlideTracker& t) { return t.GoToSlide(3); }, 1, "B1"},
        {"go to beyond", 1, [](CSlideTracker& t) { return t.GoToSlide(5); }, 0, "A2"},
        {"go to negative", 1, [](CSlideTracker& t) { return t.GoToSlide(-1); }, 0, "A2"},
        {"next in group", 0, [](CSlideTracker& t) { return t.GoToNextInGroup(); }, 1, "A2"},
        {"next at group end", 2, [](CSlideTracker& t) { return t.GoToNextInGroup(); }, 0, "A3"},
        {"next at list end", 4, [](CSlideTracker& t) { return t.GoToNextInGroup(); }, 0, "B2"},
        {"skip tests only the target", 1, [](CSlideTracker& t) { return t.SkipSlides(2); }, 1, "B2"},
        {"skip onto a group start", 0, [](CSlideTracker& t) { return t.SkipSlides(2); }, 0, "A1"},
        {"prev in group", 2, [](CSlideTracker& t) { return t.GoToPrevInGroup(); }, 1, "A2"},
        {"prev from group start", 3, [](CSlideTracker& t) { return t.GoToPrevInGroup(); }, 0, "B1"},
        {"prev from first", 0, [](CSlideTracker& t) { return t.GoToPrevInGroup(); }, 0, "A1"},
        {"first in group", 2, v([](CSlideTracker& t) { t.GoToFirstInGroup(); }), 1, "A1"},
        {"first in group at start", 3, v([](CSlideTracker& t) { t.GoToFirstInGroup(); }), 1, "B1"},
        {"last in group", 0, v([](CSlideTracker& t) { t.GoToLastInGroup(); }), 1, "A3"},
        {"last in group at end", 2, v([](CSlideTracker& t) { t.GoToLastInGroup(); }), 1, "A3"},
        {"last in last group", 3, v([](CSlideTracker& t) { t.GoToLastInGroup(); }), 1, "B2"},
        {"jump by name", 0, [](CSlideTracker& t) { return t.JumpToSlide("B\\B2", FALSE); }, 1, "B2"},
        {"jump names are exact", 0, [](CSlideTracker& t) { return t.JumpToSlide("b\\B2", FALSE); }, 0, "A1"},
        {"jump to unknown", 2, [](CSlideTracker& t) { return t.JumpToSlide("Z\\Z", TRUE); }, 0, "A3"},
        {"call", 1, [](CSlideTracker& t) { return t.CallSlide("B\\B1"); }, 1, "B1"},
        {"call unknown", 1, [](CSlideTracker& t) { return t.CallSlide("nope"); }, 1, "A2"},
        {"call and return", 1,
         [](CSlideTracker& t) {
             t.CallSlide("B\\B2");
             return t.ReturnFromCall(0);
         },
         1, "A2"},
        {"nested calls return twice", 0,
         [](CSlideTracker& t) {
             // The calls push 0 and then 2; dropping one entry uncovers the 0, so a single return
             // leads back to A1.
             t.CallSlide("A\\A3");
             t.CallSlide("B\\B2");
             return t.ReturnFromCall(1);
         },
         1, "A1"},
        {"return beyond the last index", 1,
         [](CSlideTracker& t) {
             t.CallSlide("B\\B2");
             return t.ReturnFromCall(5);
         },
         0, "B2"},
        {"return with an empty stack", 2, [](CSlideTracker& t) { return t.ReturnFromCall(0); }, 1, "A3"},
        {"pop and jump", 0,
         [](CSlideTracker& t) {
             t.CallSlide("A\\A2");
             return t.PopAndJump(1, "B\\B1");
         },
         1, "B1"},
        {"pop and jump to unknown", 0,
         [](CSlideTracker& t) {
             t.CallSlide("A\\A2");
             return t.PopAndJump(1, "Q");
         },
         0, "A2"},
        {"window next", 1, v([](CSlideTracker& t) { t.ShowNextSlide(); }), 1, "A3"},
        {"window next on last", 4, v([](CSlideTracker& t) { t.ShowNextSlide(); }), 1, "B2"},
        {"window prev", 3, v([](CSlideTracker& t) { t.ShowPrevSlide(); }), 1, "A3"},
        {"window prev on first", 0, v([](CSlideTracker& t) { t.ShowPrevSlide(); }), 1, "A1"},
        {"window first", 4, v([](CSlideTracker& t) { t.ShowFirstSlide(); }), 1, "A1"},
        {"window last", 0, v([](CSlideTracker& t) { t.ShowLastSlide(); }), 1, "B2"},
    };
    for (const Case& c : cases) {
        // A new tracker for each row keeps one row's return stack out of the next; it is given no
        // display, so navigation must work without one.
        CSlideTracker t;
        FillTwoGroups(t);
        ASSERT_EQ(t.GoToSlide(c.start), 1) << c.what;
        EXPECT_EQ(c.op(t), c.result) << c.what;
        EXPECT_EQ(Current(t), c.current) << c.what;
    }
}

TEST(SlideTracker, GoToNotifiesOnlyOnChange)
{
    RecordingDisplay d;
    CSlideTracker t(&d);
    FillTwoGroups(t);
    d.notified.clear();
    d.shown.clear();
    EXPECT_EQ(t.GoToSlide(4), 1); // already current and shown
    EXPECT_TRUE(d.notified.empty());
    EXPECT_TRUE(d.shown.empty());
    EXPECT_EQ(t.GoToSlide(1), 1);
    EXPECT_EQ(d.notified, std::vector<int>{1});
    EXPECT_EQ(d.shown, std::vector<std::string>{"A2"});
    EXPECT_FALSE(t.GetSlide(4)->m_bWindowShown);

    // Next on the last slide keeps it, drops its window and still notifies;
    // Prev on the first sends nothing.
    t.GoToSlide(4);
    d.notified.clear();
    t.ShowNextSlide();
    EXPECT_EQ(t.GetCurrentIndex(), 4);
    EXPECT_FALSE(t.GetSlide(4)->m_bWindowShown);
    EXPECT_EQ(d.notified, std::vector<int>{4});
    t.GoToSlide(0);
    d.notified.clear();
    t.ShowPrevSlide();
    EXPECT_TRUE(d.notified.empty());
}

TEST(SlideTracker, CallReturnKeepsTheEntry)
{
    CSlideTracker t;
    FillTwoGroups(t);
    t.GoToSlide(3);
    t.CallSlide("A\\A1");
    // The argument is how many entries to drop before going to the top one. 0 drops none, so the
    // same return can be made again; 1 drops the only entry, and with nothing left to go to, the
    // tracker stays on 3 and still returns 1.
    EXPECT_EQ(t.ReturnFromCall(0), 1);
    EXPECT_EQ(t.GetCurrentIndex(), 3);
    EXPECT_EQ(t.TopReturnIndex(), 3);
    EXPECT_EQ(t.ReturnFromCall(0), 1);
    EXPECT_EQ(t.GetCurrentIndex(), 3);
    EXPECT_EQ(t.ReturnFromCall(1), 1);
    EXPECT_EQ(t.GetReturnCount(), 0);
    EXPECT_EQ(t.GetCurrentIndex(), 3);
    // An unknown name with clear keeps the stack.
    t.CallSlide("A\\A2");
    EXPECT_EQ(t.JumpToSlide("none", TRUE), 0);
    EXPECT_EQ(t.GetReturnCount(), 1);
    EXPECT_EQ(t.JumpToSlide("B\\B2", TRUE), 1);
    EXPECT_EQ(t.GetReturnCount(), 0);
}

// A one-byte stack entry could not hold index 255 or more: the call from
// such a slide used to return to the wrong slide.
TEST(SlideTracker, ReturnStackHoldsAnyIndex)
{
    CSlideTracker t;
    t.AddSlide(-1, "first", "first", "G", 1000, TRUE);
    for (int i = 1; i < 600; ++i) {
        const std::string name = "s" + std::to_string(i);
        t.AddSlide(-1, name.c_str(), name.c_str(), nullptr, 1000, TRUE);
    }
    // Indexes on both sides of what one byte holds; 599 cut to a byte would be 87. Each round
    // leaves its entry on the stack, since ReturnFromCall(0) keeps it, which is why the stack is
    // cleared before the next check.
    for (int from : {254, 255, 256, 599}) {
        t.GoToSlide(from);
        t.CallSlide("G\\first");
        EXPECT_EQ(t.GetCurrentIndex(), 0);
        EXPECT_EQ(t.ReturnFromCall(0), 1);
        EXPECT_EQ(t.GetCurrentIndex(), from);
    }
    // A full stack drops its oldest entries, never the newest.
    t.ClearReturnStack();
    for (int i = 0; i < CSlideTracker::kMaxReturns + 10; ++i)
        t.PushReturn(i % 600);
    EXPECT_EQ(t.GetReturnCount(), CSlideTracker::kMaxReturns);
    // The last value pushed came from i = kMaxReturns + 9, so finding it on top shows that the ten
    // dropped entries came from the bottom.
    EXPECT_EQ(t.TopReturnIndex(), (CSlideTracker::kMaxReturns + 9) % 600);
}

// A repeated slide is shared by two entries; removing both, or the whole
// group, or destroying the tracker must free it once and never use it
// after it is gone (AddressSanitizer runs catch a double free here).
TEST(SlideTracker, RepeatedSlideIsFreedOnce)
{
    {
        CSlideTracker t;
        FillTwoGroups(t);
        EXPECT_EQ(t.RepeatSlide(1), 1);
        ASSERT_EQ(t.GetCount(), 6);
        EXPECT_EQ(t.GetSlide(1), t.GetSlide(2));
        EXPECT_EQ(t.RemoveSlide(2), 1);
        EXPECT_STREQ(t.GetSlide(1)->m_strFile, "A2");
        // Using the slide through its remaining entry would touch freed memory if the first
        // removal had deleted it.
        EXPECT_EQ(t.GoToSlide(1), 1);
        EXPECT_EQ(t.RemoveSlide(1), 1);
        EXPECT_EQ(t.GetCount(), 4);
    }
    {
        CSlideTracker t;
        FillTwoGroups(t);
        t.RepeatSlide(1);
        // The list is now A1 A2 A2 A3 B1 B2 B2, so removing group A takes four entries and leaves
        // three.
        t.RepeatSlide(5);
        std::vector<CString> rows;
        t.FillSlideList(rows, 0);
        EXPECT_EQ(t.RemoveGroup(&rows, 0), 1);
        EXPECT_TRUE(rows.empty());
        EXPECT_EQ(t.GetCount(), 3);
        EXPECT_STREQ(t.GetSlide(0)->m_strFullName, "B\\B1");
    }
    {
        RecordingDisplay d;
        CSlideTracker t(&d);
        FillTwoGroups(t);
        t.RepeatSlide(3);
        // Both entries of B1 go in one call, so the removal has to notice that they share a slide.
        t.RemoveSlides({3, 4});
        EXPECT_EQ(t.GetCount(), 4);
        t.RepeatSlide(0);
        // the destructor drops both entries of A1
    }
}

TEST(SlideTracker, RemovingSlidesAndGroups)
{
    RecordingDisplay d;
    CSlideTracker t(&d);
    FillTwoGroups(t);
    t.GoToSlide(4);
    t.CallSlide("A\\A1");

    // The group start's follower takes over the group.
    EXPECT_EQ(t.RemoveSlide(3), 1);
    EXPECT_TRUE(t.GetSlide(3)->m_bGroupStart);
    EXPECT_EQ(t.FindGroupStart("B"), 3);
    EXPECT_EQ(t.RemoveSlide(7), 0);

    // Removing the only slide of the last group drops that group.
    CSlideTracker u(&d);
    FillTwoGroups(u);
    u.AddSlide(-1, "C1", "C1", "C", 1000, TRUE);
    EXPECT_EQ(u.RemoveSlide(5), 1);
    EXPECT_EQ(u.FindGroupStart("C"), -1);

    // A whole group goes, with its rows (prefix, ignoring case) and the
    // return stack; the current index stays.
    t.GoToSlide(2);
    t.CallSlide("B\\B2");
    std::vector<CString> rows = {"x", "a1", "A2", "A3"};
    EXPECT_EQ(t.RemoveGroup(&rows, 0), 1);
    EXPECT_EQ(rows, std::vector<CString>{"x"});
    EXPECT_EQ(t.GetCount(), 1);
    EXPECT_EQ(t.GetReturnCount(), 0);
    // One slide is left, yet the index is still 3: RemoveGroup does not bring it back into the
    // list as RemoveSlides does, so move with GoToSlide before relying on it.
    EXPECT_EQ(t.GetCurrentIndex(), 3);
    EXPECT_EQ(t.RemoveGroup(nullptr, 3), 0);

    // The selection's removal brings the current index back into the list
    // and redraws when a slide at or before it went.
    CSlideTracker s(&d);
    FillTwoGroups(s);
    s.GoToSlide(4);
    d.invalidations = 0;
    // The indexes mean positions before the call and may fall or rise: {4, 3} here, {0, 1, 2}
    // below, which empties the list. Index 4 falls back to 2, the last slide left, with a single
    // redraw for both removals.
    s.RemoveSlides({4, 3});
    EXPECT_EQ(s.GetCurrentIndex(), 2);
    EXPECT_EQ(d.invalidations, 1);
    s.RemoveSlides({0, 1, 2});
    EXPECT_EQ(s.GetCurrentIndex(), 0);
    EXPECT_EQ(s.GetCount(), 0);
}

TEST(SlideTracker, SetSlideInfo)
{
    CSlideTracker t;
    FillTwoGroups(t);
    t.GoToSlide(1);
    const int time = 250;
    // The slide is current and shown at this point, and changing its data clears the shown flag.
    t.SetSlideInfo(1, "other.jpg", "New", "A", &time);
    EXPECT_FALSE(t.GetSlide(1)->m_bWindowShown);
    CString file, group, name;
    int ms = 0;
    EXPECT_EQ(t.GetSlideInfo(1, &file, &group, &name, &ms), 1);
    EXPECT_STREQ(file, "other.jpg");
    EXPECT_STREQ(group, "A");
    EXPECT_STREQ(name, "New");
    EXPECT_EQ(ms, 250);
    t.SetSlideInfo(1, "other.jpg", "Bare");
    // Without a group the full name is the bare slide name, whereas AddSlide put a backslash
    // before X.
    EXPECT_STREQ(t.GetSlide(1)->m_strFullName, "Bare");
    EXPECT_EQ(t.GetSlideInfo(9, &file, nullptr, nullptr, nullptr), 0);
    t.MakeNotGroupStart(3);
    EXPECT_EQ(t.FindGroupStart("B"), -1);
}

TEST(SlideTracker, TimedShowRunsToTheGroupEnd)
{
    RecordingDisplay d;
    CSlideTracker t(&d);
    FillTwoGroups(t);
    // StartShow arms the timer with the current slide's time, and a tick that moves on arms it
    // with the next slide's: 1000 for A1, then 300 for A2.
    t.SetSlideTime(1, 300);
    t.GoToSlide(0);
    ASSERT_TRUE(t.StartShow());
    EXPECT_TRUE(t.IsShowRunning());
    EXPECT_EQ(d.timer, 1000);
    t.OnShowTimer();
    EXPECT_EQ(t.GetCurrentIndex(), 1);
    EXPECT_EQ(d.timer, 300);
    t.OnShowTimer();
    EXPECT_EQ(t.GetCurrentIndex(), 2);
    // A3 is the last of its group but not of the list, so the show still waits out its time; only
    // the next tick finds no follower in the group and stops.
    EXPECT_TRUE(t.IsShowRunning());
    t.OnShowTimer(); // A3 ends group A
    EXPECT_EQ(t.GetCurrentIndex(), 2);
    EXPECT_FALSE(t.IsShowRunning());
    EXPECT_EQ(d.timer, -1);

    // A zero display time ends the show on the next tick.
    t.GoToSlide(3);
    t.SetSlideTime(3, 0);
    t.StartShow();
    t.OnShowTimer();
    EXPECT_EQ(t.GetCurrentIndex(), 3);
    EXPECT_FALSE(t.IsShowRunning());

    // Reaching the last slide ends the show there.
    t.SetSlideTime(3, 100);
    t.StartShow();
    t.OnShowTimer();
    EXPECT_EQ(t.GetCurrentIndex(), 4);
    // B2 is the last slide of the list, and here the show stops on arrival, without waiting out
    // its 1000 ms.
    EXPECT_FALSE(t.IsShowRunning());

    t.StartShow();
    t.StopShow();
    EXPECT_FALSE(t.IsShowRunning());

    CSlideTracker empty(&d);
    // There is no slide to time, so the show does not start.
    EXPECT_FALSE(empty.StartShow());
    EXPECT_FALSE(empty.IsShowRunning());
}
