// Every dialog of the program's resource script, opened with its skin: no
// control stands on or past the frame the skin draws round it. The frame is
// read from the painted skin itself (where the middle's texture begins), so
// the test holds for the artwork as it is drawn and the margin the dialogs
// grow by.
#include "foundation/ui/AppDialog.h"
#include "foundation/ui/SkinBitmaps.h"
#include "platform/core/Modal.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "platform/resources/ResourceScript.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/Messages.h"
#include "tests/foundation/ui/SkinFrameCheck.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

using skintest::InsideTheFrame;
using skintest::MiddleColours;

class SkinnedDialogFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
        // The frame is measured on the loaded pieces, so without them no dialog could be judged.
        ASSERT_TRUE(LoadSkinBitmaps());
    }

    testsupport::IsolatedProfile m_profile;
};

TEST_F(SkinnedDialogFrame, EveryControlOfEveryDialogStandsInsideTheFrame)
{
    const std::set<COLORREF> middle = MiddleColours();
    // With no colours to compare, InsideTheFrame would take every pixel for frame and each dialog
    // would fail for the wrong reason.
    ASSERT_FALSE(middle.empty());
    const platform::ResourceScript& script = platform::GetResourceScript();
    int nDialogs = 0;
    // Templates known by a name are passed over too, since the dialog is opened below by its
    // number.
    for (const platform::DialogTemplate& t : script.AllDialogs()) {
        // Pages of property sheets stand inside their sheet's own frame.
        if (t.id.IsName() || (t.style & WS_CHILD) != 0)
            continue;
        SCOPED_TRACE("dialog " + t.id.ToString() + " \"" + std::string(t.caption.GetString()) + "\"");
        CAppDialog dlg(t.id.number, nullptr);
        // Set only from within the hook, so a dialog that never opens fails instead of passing
        // unchecked.
        bool bOpened = false;
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            // Any other modal step, such as a message box raised while the dialog opens, is
            // cancelled and not measured.
            if (step.kind != platform::ModalKind::Dialog || step.templateId != t.id.number)
                return IDCANCEL;
            bOpened = true;
            CWnd& wnd = *static_cast<CWnd*>(step.window);
            const CRect inside = InsideTheFrame(wnd, middle);
            EXPECT_GT(inside.Width(), 0);
            for (CWnd* pChild = wnd.GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT)) {
                // The style bit is read because IsWindowVisible would also depend on whether the
                // parent is shown.
                if ((pChild->GetStyle() & WS_VISIBLE) == 0)
                    continue;
                CRect rc;
                pChild->GetWindowRect(&rc);
                // GetWindowRect answers in screen coordinates, while `inside` is in client
                // coordinates.
                wnd.ScreenToClient(&rc);
                if (rc.IsRectEmpty())
                    continue;
                CString text;
                pChild->GetWindowText(text);
                // Serves the failure message only: 0 when no template item has the control's id,
                // and the last match when several share it.
                int line = 0;
                for (const platform::DialogItemTemplate& item : t.items)
                    if (item.id == pChild->GetDlgCtrlID())
                        line = item.line;
                // Right and bottom are exclusive in both rectangles, so equal values still pass:
                // with inside.right at 260, a control whose right is 260 covers pixels up to 259.
                const bool bInside = rc.left >= inside.left && rc.top >= inside.top && rc.right <= inside.right &&
                                     rc.bottom <= inside.bottom;
                EXPECT_TRUE(bInside) << "control " << pChild->GetDlgCtrlID() << " \"" << text.GetString()
                                     << "\" (script line " << line << ") at (" << rc.left << ", " << rc.top
                                     << ")-(" << rc.right << ", " << rc.bottom << "), inside the frame: ("
                                     << inside.left << ", " << inside.top << ")-(" << inside.right << ", "
                                     << inside.bottom << ")";
            }
            return IDCANCEL;
        });
        dlg.DoModal();
        EXPECT_TRUE(bOpened);
        ++nDialogs;
    }
    // Keeps the test from passing on a script that yields few dialogs or none, when the loop would
    // have checked next to nothing.
    EXPECT_GT(nDialogs, 50);
}

} // namespace
