/*
 * Tests how child windows are scaled along with their parent, first as plain arithmetic on
 * hand-made entries, then on a dialog from the program's resources. The first OnParentRect records
 * the parent's size and the places of its children, and later calls move the children in
 * proportion. New places are worked out from the recorded layout and not from the current one, so
 * going back to the recorded size must restore the first positions.
 */
#include "foundation/ui/ChildLayoutScaler.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/WindowApi.h"
#include "resources/resource.h"
#include "tests/foundation/AppTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

void ExpectRect(const RECT& rc, LONG l, LONG t, LONG r, LONG b)
{
    EXPECT_EQ(rc.left, l);
    EXPECT_EQ(rc.top, t);
    EXPECT_EQ(rc.right, r);
    EXPECT_EQ(rc.bottom, b);
}

TEST(ChildLayoutScaler, ScalesInProportion)
{
    const LayoutRectEntry child{10, 20, 110, 40, nullptr};
    // The recorded width and height come first, then the new ones. Here x doubles and y triples,
    // so left 10 becomes 20 and bottom 40 becomes 120.
    ExpectRect(CChildLayoutScaler::ScaleEntry(child, 200, 100, 400, 300), 20, 60, 220, 120);
    ExpectRect(CChildLayoutScaler::ScaleEntry(child, 200, 100, 200, 100), 10, 20, 110, 40);
    ExpectRect(CChildLayoutScaler::ScaleEntry(child, 200, 100, 100, 50), 5, 10, 55, 20);
}

TEST(ChildLayoutScaler, ComboBoxKeepsItsHeight)
{
    // Recorded at (10, 20, 110, 120): the bottom holds minus the height.
    const LayoutRectEntry combo{10, 20, 110, 20 - 120, nullptr};
    // The negative bottom, -100, marks an entry of fixed height: top becomes 20 x 3 = 60 and
    // bottom 60 + 100 = 160, while the sides double as usual.
    const RECT rc = CChildLayoutScaler::ScaleEntry(combo, 200, 100, 400, 300);
    ExpectRect(rc, 20, 60, 220, 160);
}

TEST(ChildLayoutScaler, NothingRecordedMovesNothing)
{
    CChildLayoutScaler scaler;
    scaler.OnParentSize(400, 300); // no entries
    scaler.OnParentRect(RECT{0, 0, 10, 10}); // no parent: nothing recorded
    EXPECT_EQ(scaler.GetRecordedWidth(), 0);
    EXPECT_EQ(scaler.GetEntryCount(), 0);
    const LayoutRectEntry child{10, 20, 110, 40, nullptr};
    // A recorded width of 0 gives no ratio to scale by; the result is an empty rectangle.
    ExpectRect(CChildLayoutScaler::ScaleEntry(child, 0, 100, 400, 300), 0, 0, 0, 0);
}



// A real dialog from the program's resources: its controls follow the
// window, the drop-down combo box keeps its height.
class ChildLayoutScalerDialog : public apptest::AppTest {};

RECT ChildRect(HWND parent, HWND child)
{
    // The rectangle is mapped as two points from the screen to the parent's client area, so that
    // it can be compared with values scaled from the client size.
    RECT rc{};
    ::GetWindowRect(child, &rc);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&rc), 2);
    return rc;
}

TEST_F(ChildLayoutScalerDialog, ControlsOfARealDialogFollowItsSize)
{
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_APPEND_FILE_DEMO, nullptr));
    const HWND parent = dlg.GetSafeHwnd();
    // Taken before the scaler has seen the dialog, as the reference for both loops below.
    std::vector<std::pair<HWND, RECT>> before;
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        before.emplace_back(child, ChildRect(parent, child));
    // Without enough controls the loops would pass while checking next to nothing.
    ASSERT_GE(before.size(), 10u);
    const HWND combo = ::GetDlgItem(parent, IDC_AFDEMO_FILES);
    ASSERT_NE(combo, nullptr);

    CChildLayoutScaler scaler;
    scaler.SetParent(&dlg);
    RECT client{};
    ::GetClientRect(parent, &client);
    scaler.OnParentRect(client); // the first call records
    EXPECT_EQ(scaler.GetRecordedWidth(), client.right);
    EXPECT_EQ(scaler.GetEntryCount(), static_cast<int>(before.size()) + 1);

    // The two factors differ, 2 and 1.5, so an exchange of width and height would show.
    const int cx = client.right * 2;
    const int cy = client.bottom * 3 / 2;
    scaler.OnParentRect(RECT{0, 0, cx, cy});
    for (const auto& [child, old] : before) {
        SCOPED_TRACE(::GetDlgCtrlID(child));
        const RECT now = ChildRect(parent, child);
        // Multiplied before divided: in integers old.left / client.right would come to 0 for a
        // control inside the window.
        EXPECT_EQ(now.left, old.left * cx / client.right);
        EXPECT_EQ(now.right, old.right * cx / client.right);
        EXPECT_EQ(now.top, old.top * cy / client.bottom);
        // Just the height is exempt; the combo box's top and sides were checked like those of the
        // others.
        if (child == combo)
            EXPECT_EQ(now.bottom - now.top, old.bottom - old.top);
        else
            EXPECT_EQ(now.bottom, old.bottom * cy / client.bottom);
    }
    // Back to the recorded size: every control where it was.
    scaler.OnParentSize(client.right, client.bottom);
    for (const auto& [child, old] : before) {
        const RECT now = ChildRect(parent, child);
        // Exact equality can be asked for, since a value times the recorded size divided by the
        // same size loses nothing to rounding.
        EXPECT_EQ(now.left, old.left);
        EXPECT_EQ(now.top, old.top);
        EXPECT_EQ(now.right, old.right);
        EXPECT_EQ(now.bottom, old.bottom);
    }
    dlg.DestroyWindow();
}

} // namespace
