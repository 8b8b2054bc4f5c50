/*
 * Checks where a tool tip gets its text and when it asks for it. Tools are registered with fixed
 * text or with a callback; for a callback, GetText sends the owner a TTN_NEEDTEXT notice, which
 * the test's answer function fills in. Counters and codes captured by that function show whether
 * the owner was asked at all. Delay times and relayed mouse messages are checked as well.
 */
#include "platform/ui/ToolTipCtrl.h"

#include "CommonControlsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

TEST(ToolTipCtrl, CallbackTextIsAskedFromTheOwner)
{
    cctest::NotifyParent owner;
    ASSERT_TRUE(owner.Make());
    CWnd button;
    ASSERT_TRUE(button.Create(nullptr, "b", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &owner, 5));
    UINT_PTR askedId = 0;
    UINT askedCode = 0;
    // Answers in the two ways a notice allows: by filling the built-in szText buffer, or by
    // pointing lpszText at a string that outlives the call.
    owner.answer = [&](NMHDR* hdr) -> LRESULT {
        askedCode = hdr->code;
        askedId = hdr->idFrom;
        auto* ttt = reinterpret_cast<TOOLTIPTEXT*>(hdr);
        if (hdr->idFrom == 42)
            std::strcpy(ttt->szText, "From the owner");
        else
            ttt->lpszText = const_cast<LPSTR>("Whole window");
        return 0;
    };

    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&owner));
    RECT area{0, 0, 20, 20};
    EXPECT_TRUE(tip.AddTool(&owner, LPSTR_TEXTCALLBACK, &area, 42));
    // With neither text nor area given, the tool covers the whole button and its text is asked for
    // by callback.
    EXPECT_TRUE(tip.AddTool(&button));
    EXPECT_TRUE(tip.AddTool(&owner, "Fixed text", &area, 43));
    EXPECT_EQ(tip.GetToolCount(), 3);

    CString text;
    tip.GetText(text, &owner, 42);
    EXPECT_EQ(text, "From the owner");
    EXPECT_EQ(askedCode, TTN_NEEDTEXT);
    EXPECT_EQ(askedId, 42u);

    // A whole-window tool is named by its window handle.
    tip.GetText(text, &button);
    EXPECT_EQ(text, "Whole window");
    EXPECT_EQ(askedId, reinterpret_cast<UINT_PTR>(button.GetSafeHwnd()));

    // Reset to 0 so that a stale code from the last request cannot pass for a new one: fixed text
    // must leave it untouched.
    askedCode = 0;
    tip.GetText(text, &owner, 43);
    EXPECT_EQ(text, "Fixed text");
    EXPECT_EQ(askedCode, 0u);

    tip.UpdateTipText("Changed", &owner, 43);
    tip.GetText(text, &owner, 43);
    EXPECT_EQ(text, "Changed");

    tip.DelTool(&owner, 43);
    EXPECT_EQ(tip.GetToolCount(), 2);
    tip.GetText(text, &owner, 43);
    EXPECT_TRUE(text.IsEmpty());

    // The automatic setting derives the other times from one value: 300 becomes the initial delay,
    // and ten times that, 3000, the time a tip stays up. Each can then be set by itself.
    tip.SetDelayTime(TTDT_AUTOMATIC, 300);
    EXPECT_EQ(tip.GetDelayTime(TTDT_INITIAL), 300);
    EXPECT_EQ(tip.GetDelayTime(TTDT_AUTOPOP), 3000);
    tip.SetDelayTime(TTDT_AUTOPOP, 8000);
    EXPECT_EQ(tip.GetDelayTime(TTDT_AUTOPOP), 8000);

    // Relaying mouse messages over and off a tool never shows anything
    // synchronously and never asks the owner before the delay.
    askedCode = 0;
    MSG msg{};
    msg.hwnd = owner.GetSafeHwnd();
    msg.message = WM_MOUSEMOVE;
    // The point (5, 5) lies inside tool 42, whose text comes from the callback, so asking too
    // early would show in askedCode.
    msg.lParam = MAKELPARAM(5, 5);
    tip.RelayEvent(&msg);
    msg.message = WM_LBUTTONDOWN;
    tip.RelayEvent(&msg);
    EXPECT_EQ(askedCode, 0u);
    tip.Activate(FALSE);
    EXPECT_FALSE(tip.IsTipShown());

    tip.DestroyWindow();
    button.DestroyWindow();
    owner.DestroyWindow();
}

TEST(ToolTipCtrl, TextTheOwnerAsksToKeepIsNotAskedAgain)
{
    cctest::NotifyParent owner;
    ASSERT_TRUE(owner.Make());
    int asked = 0;
    bool keep = false;
    owner.answer = [&](NMHDR* hdr) -> LRESULT {
        auto* ttt = reinterpret_cast<TOOLTIPTEXT*>(hdr);
        ++asked;
        std::snprintf(ttt->szText, sizeof(ttt->szText), "Asked %d", asked);
        // TTF_DI_SETITEM tells the control to store this answer as the tool's text. The third
        // request sets it, so the fourth repeats "Asked 3" and the counter stays at 3.
        if (keep)
            ttt->uFlags |= TTF_DI_SETITEM;
        return 0;
    };
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&owner));
    RECT area{0, 0, 20, 20};
    ASSERT_TRUE(tip.AddTool(&owner, LPSTR_TEXTCALLBACK, &area, 7));

    CString text;
    tip.GetText(text, &owner, 7);
    tip.GetText(text, &owner, 7);
    EXPECT_EQ(text, "Asked 2"); // without the flag every request asks

    keep = true;
    tip.GetText(text, &owner, 7);
    EXPECT_EQ(text, "Asked 3");
    tip.GetText(text, &owner, 7);
    EXPECT_EQ(text, "Asked 3");
    EXPECT_EQ(asked, 3);

    tip.DestroyWindow();
    owner.DestroyWindow();
}

} // namespace
