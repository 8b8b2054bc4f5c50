// A dialog that colours its controls through the parent's colour hook (white
// text on a dark brush, as skinned dialogs do) colours their text and their
// background only: the mark of a checked radio button or check box stays
// drawn as the control draws it, so that the choice can still be seen.
#include "platform/gdi/Brush.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WindowApi.h"
#include "UiTestSupport.h"
#include "tests/support/WindowPixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr COLORREF kDark = RGB(16, 32, 80);

class DarkDialog : public CWnd {
public:
    // With a hollow brush the dialog's own picture shows behind the text.
    // With black for disabled, the hook asks what skinned property pages ask.
    // With edits left alone, the hook answers nothing for an enabled edit,
    // as the skinned dialogs do: the edit keeps its own colours.
    explicit DarkDialog(bool bHollow, bool bBlackWhenDisabled = false, bool bEditsLeftAlone = false)
        : m_bHollow(bHollow), m_bBlackWhenDisabled(bBlackWhenDisabled), m_bEditsLeftAlone(bEditsLeftAlone)
    {
        m_brush.CreateSolidBrush(kDark);
    }

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, kDark);
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override
    {
        if (m_bEditsLeftAlone && nCtlColor == CTLCOLOR_EDIT)
            return nullptr;
        const bool bBlack = m_bBlackWhenDisabled && pWnd && !pWnd->IsWindowEnabled();
        pDC->SetTextColor(bBlack ? RGB(0, 0, 0) : RGB(255, 255, 255));
        pDC->SetBkMode(TRANSPARENT);
        if (m_bHollow)
            return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
        return static_cast<HBRUSH>(m_brush.GetSafeHandle());
    }

private:
    bool m_bHollow;
    bool m_bBlackWhenDisabled;
    bool m_bEditsLeftAlone = false;
    CBrush m_brush;
};

int Distance(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

TEST(ParentColors, TheMarkOfACheckedChoiceStaysVisibleOnADarkDialog)
{
    uitest::EnsureApp();
    const struct {
        DWORD style;
        bool bHollow;
        const char* what;
    } cases[] = {{BS_AUTORADIOBUTTON, false, "radio button, dark brush"},
                 {BS_AUTOCHECKBOX, false, "check box, dark brush"},
                 {BS_AUTORADIOBUTTON, true, "radio button, hollow brush"},
                 {BS_AUTOCHECKBOX, true, "check box, hollow brush"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DarkDialog dialog(c.bHollow);
        ASSERT_TRUE(dialog.CreateEx(0, nullptr, "dialog", WS_POPUP, 0, 0, 200, 60, nullptr, nullptr));
        CButton unchecked, checked;
        ASSERT_TRUE(unchecked.Create("Choice", WS_CHILD | WS_VISIBLE | c.style, CRect(10, 5, 190, 25), &dialog, 1));
        ASSERT_TRUE(checked.Create("Choice", WS_CHILD | WS_VISIBLE | c.style, CRect(10, 30, 190, 50), &dialog, 2));
        checked.SetCheck(BST_CHECKED);
        dialog.ShowWindow(SW_SHOW);
        uitest::PumpRounds(5);

        const testpixels::WindowPixels drawn = testpixels::DrawnPixels(dialog, 200, 60);
        ASSERT_FALSE(drawn.Empty());
        // The mark lies at the left, in the control's indicator: the most
        // the two pictures differ there is the mark against its box.
        int most = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 24; ++x)
                most = std::max(most, Distance(drawn.At(10 + x, 5 + y), drawn.At(10 + x, 30 + y)));
        // The label is in the hook's colours: white letters on dark.
        int whitest = 0, darkest = 765;
        for (int y = 0; y < 20; ++y)
            for (int x = 30; x < 120; ++x) {
                const int light = 765 - Distance(drawn.At(10 + x, 30 + y), RGB(255, 255, 255));
                whitest = std::max(whitest, light);
                darkest = std::min(darkest, light);
            }
        EXPECT_GT(most, 300);
        EXPECT_GT(whitest, 700);
        EXPECT_LT(darkest, 200);
        dialog.DestroyWindow();
    }
}

// A disabled edit on a dialog that answers with a hollow brush shows its
// text on the dialog's own picture, in the hook's colour, as a label does:
// not white letters on a light field.
TEST(ParentColors, ADisabledEditUnderAHollowBrushShowsItsTextOnTheDialog)
{
    uitest::EnsureApp();
    DarkDialog dialog(true);
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, "dialog", WS_POPUP, 0, 0, 200, 40, nullptr, nullptr));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 190, 30), &dialog, 1));
    edit.SetWindowText("Practice");
    edit.EnableWindow(FALSE);
    dialog.ShowWindow(SW_SHOW);
    uitest::PumpRounds(5);

    const testpixels::WindowPixels drawn = testpixels::DrawnPixels(dialog, 200, 40);
    ASSERT_FALSE(drawn.Empty());
    int dark = 0, light = 0, all = 0;
    for (int y = 13; y < 27; ++y)
        for (int x = 13; x < 187; ++x, ++all) {
            const COLORREF c = drawn.At(x, y);
            dark += Distance(c, kDark) < 60 ? 1 : 0;
            light += Distance(c, RGB(255, 255, 255)) < 120 ? 1 : 0;
        }
    EXPECT_GT(dark, all / 2) << "the field is the dialog's: " << dark << " of " << all;
    EXPECT_GT(light, 0) << "the text is white";
    dialog.DestroyWindow();
}

// An edit enabled again (a check box that turns on its field) gets its own
// field back: it no longer looks disabled while it takes typing.
TEST(ParentColors, AnEditEnabledAgainDrawsItsOwnField)
{
    uitest::EnsureApp();
    DarkDialog dialog(true, false, true);
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, "dialog", WS_POPUP, 0, 0, 200, 40, nullptr, nullptr));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 190, 30), &dialog, 1));
    edit.EnableWindow(FALSE);
    dialog.ShowWindow(SW_SHOW);
    uitest::PumpRounds(5);
    auto darkShare = [&] {
        const testpixels::WindowPixels drawn = testpixels::DrawnPixels(dialog, 200, 40);
        int dark = 0, all = 0;
        for (int y = 13; y < 27; ++y)
            for (int x = 13; x < 187; ++x, ++all)
                dark += Distance(drawn.At(x, y), kDark) < 60 ? 1 : 0;
        return all ? dark * 100 / all : 100;
    };
    EXPECT_GT(darkShare(), 50) << "disabled, the field is the dialog's";
    edit.EnableWindow(TRUE);
    uitest::PumpRounds(5);
    EXPECT_LT(darkShare(), 10) << "enabled, the edit draws its own field";
    dialog.DestroyWindow();
}

// A disabled check box or radio button on a dark dialog still shows its
// label: its text is the system's grey whatever the hook asks (skinned
// pages ask black for a disabled control), not dark letters on the skin.
TEST(ParentColors, ADisabledChoiceKeepsAReadableLabel)
{
    uitest::EnsureApp();
    for (const bool bHollow : {false, true}) {
        for (const DWORD style : {DWORD(BS_AUTOCHECKBOX), DWORD(BS_AUTORADIOBUTTON)}) {
            SCOPED_TRACE(std::string(style == BS_AUTOCHECKBOX ? "check box" : "radio button") +
                         (bHollow ? ", hollow brush" : ", dark brush"));
            DarkDialog dialog(bHollow, true);
            ASSERT_TRUE(dialog.CreateEx(0, nullptr, "dialog", WS_POPUP, 0, 0, 200, 30, nullptr, nullptr));
            CButton choice;
            ASSERT_TRUE(choice.Create("Password", WS_CHILD | WS_VISIBLE | style, CRect(10, 5, 190, 25), &dialog, 1));
            choice.EnableWindow(FALSE);
            dialog.ShowWindow(SW_SHOW);
            uitest::PumpRounds(5);

            const testpixels::WindowPixels drawn = testpixels::DrawnPixels(dialog, 200, 30);
            ASSERT_FALSE(drawn.Empty());
            int farthest = 0;
            for (int y = 5; y < 25; ++y)
                for (int x = 40; x < 130; ++x)
                    farthest = std::max(farthest, Distance(drawn.At(x, y), kDark));
            EXPECT_GT(farthest, 250) << "the label stands out from the dark dialog";
            dialog.DestroyWindow();
        }
    }
}

} // namespace
