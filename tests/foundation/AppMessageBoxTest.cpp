#include "foundation/AppMessageBox.h"
#include "foundation/ConfirmMessageBox.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"
#include "platform/ui/GuiApplication.h"

#include <gtest/gtest.h>

namespace {

TEST(AppMessageBoxType, ExclamationAddedOnlyWithoutIconForTheFourButtonSets)
{
    struct Case {
        UINT nIn;
        UINT nOut;
    };
    const Case cases[] = {
        {MB_OK, MB_OK | MB_ICONEXCLAMATION},
        {MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION},
        {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONEXCLAMATION},
        {MB_YESNO, MB_YESNO | MB_ICONEXCLAMATION},
        {MB_OKCANCEL | MB_ICONQUESTION, MB_OKCANCEL | MB_ICONQUESTION},
        {MB_OK | MB_ICONSTOP, MB_OK | MB_ICONSTOP},
        {MB_RETRYCANCEL, MB_RETRYCANCEL},
        {MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppMessageBoxType(c.nIn), c.nOut) << c.nIn;
}

TEST(ConfirmMessageBoxLayout, EveryFurtherLineWidensByUpTo14Pixels)
{
    platform::EnsureGuiApplication();
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CFont font;
    font.CreateStockObject(DEFAULT_GUI_FONT);
    CFont* pOld = dc.SelectObject(&font);
    const CSize line = dc.GetTextExtent("Same line");

    CSize one = CConfirmMessageBox::MeasureText(&dc, "Same line");
    EXPECT_EQ(one.cx, line.cx);
    EXPECT_EQ(one.cy, line.cy);

    CSize three = CConfirmMessageBox::MeasureText(&dc, "Same line\nSame line\nSame line");
    EXPECT_EQ(three.cx, line.cx + 28);
    EXPECT_EQ(three.cy, 3 * line.cy);
    dc.SelectObject(pOld);
}

} // namespace
