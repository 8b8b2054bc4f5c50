/*
 * Checks how message boxes pick their type, size and icon, from a pure function up to a dialog
 * that is really run. The first test compares type flags only. The second measures text on a
 * memory device context, and the third runs the box modally while a hook reads its icon and closes
 * it, so no user is needed. The last two call EnsureGuiApplication before they touch fonts or
 * windows.
 */
#include "foundation/AppMessageBox.h"
#include "foundation/ConfirmMessageBox.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"
#include "platform/core/Modal.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/WindowApi.h"

#include <gtest/gtest.h>

namespace {

TEST(AppMessageBoxType, ExclamationAddedOnlyWithoutIconForTheFourButtonSets)
{
    struct Case {
        UINT nIn;
        UINT nOut;
    };
    // MB_OKCANCEL goes in as 1 and comes out as 0x31. A type that already has an icon, and the
    // retry and abort sets, come back unchanged.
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
    // The reference size comes from the same device context and font that MeasureText gets, so the
    // comparison holds for whatever the stock font is.
    const CSize line = dc.GetTextExtent("Same line");

    CSize one = CConfirmMessageBox::MeasureText(&dc, "Same line");
    EXPECT_EQ(one.cx, line.cx);
    EXPECT_EQ(one.cy, line.cy);

    // Three equal lines share one width, so the extra 28 is purely the two further lines at 14
    // pixels each.
    CSize three = CConfirmMessageBox::MeasureText(&dc, "Same line\nSame line\nSame line");
    EXPECT_EQ(three.cx, line.cx + 28);
    EXPECT_EQ(three.cy, 3 * line.cy);
    // The font is destroyed before the device context, so it has to be deselected first.
    dc.SelectObject(pOld);
}

} // namespace

namespace {

TEST(ConfirmMessageBoxIcon, TheTypesIconIsTheSystemsStandardIcon)
{
    platform::EnsureGuiApplication();
    RegisterEmbeddedResources();
    struct Case {
        UINT nType;
        LPCTSTR lpszIcon;
    } cases[] = {
        {MB_OK | MB_ICONHAND, IDI_HAND},
        {MB_YESNO | MB_ICONQUESTION, IDI_QUESTION},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, IDI_EXCLAMATION},
        {MB_OK | MB_ICONASTERISK, IDI_ASTERISK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nType);
        CConfirmMessageBox box(nullptr, "");
        box.m_nType = c.nType;
        box.m_strText = "Text";
        HICON shown = nullptr;
        bool asked = false;
        // The hook captures locals of this loop pass by reference, so the previous hook goes back
        // before the assertions, which may leave the test early.
        auto previous = platform::SetModalHook([&](const platform::ModalStep& step) -> std::optional<int> {
            if (step.kind != platform::ModalKind::Dialog)
                return std::nullopt;
            asked = true;
            shown = static_cast<CConfirmMessageBox*>(static_cast<CWnd*>(step.window))->m_staticIcon.GetIcon();
            return IDOK;
        });
        box.DoModal();
        platform::SetModalHook(previous);
        ASSERT_TRUE(asked);
        EXPECT_NE(shown, nullptr);
        // LoadIcon returns shared system icons, so equal handles mean the same icon.
        EXPECT_EQ(shown, ::LoadIcon(nullptr, c.lpszIcon));
    }
}

} // namespace
