// The Hotspot dialog, run headless: the test acts on the dialog once it is
// up (through the modal hook) and the dialog ends with the test's answer.
#include "ImageTestSupport.h"
#include "images/HotspotDlg.h"
#include "images/HotspotArray.h"
#include "images/Image.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/ui/Button.h"
#include "platform/ui/WinApp.h"
#include "tests/support/HelpRequests.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the dialog; act sees it once it is up; then it ends with answer.
// Message boxes are answered with their default button.
int RunDialog(CHotspotDlg& dlg, const std::function<void(CHotspotDlg&)>& act, int answer)
{
    // The static's initialiser runs on the first call only, so the embedded resources are
    // registered once per process however many tests open a dialog.
    static const bool s_resources = [] {
        RegisterEmbeddedResources();
        return true;
    }();
    (void)s_resources;
    // The hook may be asked about the same dialog more than once; the flag lets act run a single
    // time, so its clicks and deletions are not repeated.
    bool acted = false;
    // The hook captures dlg, act and acted by reference. That holds because DoModal returns before
    // any of them goes out of scope.
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::MessageBox)
            return platform::DefaultMessageBoxAnswer(step.type);
        if (step.kind == platform::ModalKind::Dialog && step.window == &dlg && !acted) {
            acted = true;
            act(dlg);
            return answer;
        }
        return std::nullopt;
    });
    return static_cast<int>(dlg.DoModal());
}

// Region i holds the three points (i, i), (i + 10, i) and (i + 10, i + 10), so region 2 starts at
// (2, 2). The tenth region alone gets right button plus Shift, which lets a test tell its trigger
// from its neighbours'.
void AddSquares(CHotspotArray& regions, int count)
{
    for (int i = 0; i < count; ++i) {
        CPointArray r;
        r.Add(i, i);
        r.Add(i + 10, i);
        r.Add(i + 10, i + 10);
        r.m_nFlags = i == 9 ? (HOTSPOT_RBUTTON | HOTSPOT_SHIFT) : HOTSPOT_LBUTTON;
        regions.Add(r);
    }
}

// A control that does not exist counts as disabled, so a FALSE from here does not prove that the
// control is there.
BOOL Enabled(CHotspotDlg& d, UINT id)
{
    CWnd* p = d.GetDlgItem(static_cast<int>(id));
    return p && p->IsWindowEnabled();
}

// Help opens the help file at the page of hot spots.
TEST(HotspotDlg, HelpOpensTheHotSpotsPage)
{
    testsupport::IsolatedProfile profile;
    // The help path is set on this application object before the dialog opens, and the request
    // recorded below must carry that same path.
    CWinApp app("Hotspot Test");
    app.m_pszHelpFilePath = "/opt/brevalincoursia/help/brevalincoursia.html";
    testsupport::HelpRequests help;
    CHotspotArray regions;
    CHotspotDlg dlg;
    dlg.m_pSourceRegions = &regions;
    RunDialog(dlg, [](CHotspotDlg& d) { EXPECT_TRUE(testsupport::ClickControl(d, IDC_HOTSPOT_HELP)); }, IDCANCEL);
    ASSERT_EQ(help.calls.size(), 1u);
    EXPECT_EQ(help.calls[0].file, "/opt/brevalincoursia/help/brevalincoursia.html");
    EXPECT_EQ(help.calls[0].command, HELP_KEY);
    EXPECT_EQ(help.calls[0].keyword, "hot spots");
}

TEST(HotspotDlg, WithoutRegionsTheSelectionControlsAreOff)
{
    testsupport::IsolatedProfile profile;
    CHotspotArray regions;
    CHotspotDlg dlg;
    // The dialog holds only a pointer to the regions, so the array is declared first and outlives
    // it.
    dlg.m_pSourceRegions = &regions;
    RunDialog(
        dlg,
        [](CHotspotDlg& d) {
            EXPECT_EQ(d.m_list.GetCount(), 0);
            EXPECT_FALSE(Enabled(d, IDC_HOTSPOT_DELETE));
            EXPECT_FALSE(Enabled(d, IDC_HOTSPOT_FUNCTION));
            EXPECT_FALSE(Enabled(d, IDC_HOTSPOT_LEFT));
            EXPECT_FALSE(Enabled(d, IDC_HOTSPOT_SHIFT));
            EXPECT_TRUE(Enabled(d, IDC_HOTSPOT_ADD_RECTANGLE));
        },
        IDCANCEL);
}

TEST(HotspotDlg, TenRegionsListedInOrderAndEditedByIndex)
{
    testsupport::IsolatedProfile profile;
    CHotspotArray regions;
    AddSquares(regions, 10);
    CHotspotDlg dlg;
    dlg.m_pSourceRegions = &regions;
    RunDialog(
        dlg,
        [](CHotspotDlg& d) {
            // A failed ASSERT returns from this lambda only; the hook still answers and the dialog
            // still closes.
            ASSERT_EQ(d.m_list.GetCount(), 10);
            CString text;
            // List entries are numbered from 1 while regions are indexed from 0, so entry 9 reads
            // "#10".
            d.m_list.GetText(9, text);
            EXPECT_EQ(text, CString("#10"));
            // The dialog opens with the last region selected, which is why the trigger checks that
            // follow concern region 9.
            EXPECT_EQ(d.m_list.GetCurSel(), 9);
            // The tenth entry shows region 9's trigger.
            EXPECT_TRUE(d.m_bRight && d.m_bShift);
            EXPECT_FALSE(d.m_bLeft);
            EXPECT_EQ(d.IsDlgButtonChecked(IDC_HOTSPOT_SHIFT), 1u);
            // Deleting it selects the entry before and shows its trigger.
            d.DeleteSelected();
            EXPECT_EQ(d.m_list.GetCurSel(), 8);
            EXPECT_EQ(d.m_pPreview->m_hotspots.GetSize(), 9);
            EXPECT_TRUE(d.m_bLeft);
            // Unchecking every box stores flags 0.
            d.CheckDlgButton(IDC_HOTSPOT_LEFT, 0);
            // Setting a check box from code sends no click notification, so the handler that
            // stores the boxes in the selected region is called by hand.
            d.TriggerChanged();
            EXPECT_EQ(d.m_pPreview->m_hotspots.GetAt(8)->m_nFlags, 0);
        },
        IDCANCEL);
    // Cancel leaves the image's regions as they were.
    ASSERT_EQ(regions.GetSize(), 10);
    // Region 8 was set to flags 0 in the dialog but keeps its left-button trigger here: the edits
    // went to the preview's own regions, not to the source array.
    EXPECT_EQ(regions.GetAt(8)->m_nFlags, HOTSPOT_LBUTTON);
}

TEST(HotspotDlg, ASingleClickRectangleIsAFivePixelSquare)
{
    testsupport::IsolatedProfile profile;
    CHotspotArray regions;
    CHotspotDlg dlg;
    dlg.m_pSourceRegions = &regions;
    const int result = RunDialog(
        dlg,
        [](CHotspotDlg& d) {
            // TRUE starts a rectangle. While it is being defined OK is off, and EndDefine turns it
            // on again.
            d.AddRegion(TRUE);
            EXPECT_FALSE(Enabled(d, IDOK));
            CImage& preview = *d.m_pPreview;
            preview.m_nPictureWidth = preview.m_nPictureHeight = 0; // shown 1:1
            // Press and release fall on the same point, a drag of zero size.
            preview.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 50));
            preview.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(40, 50));
            d.EndDefine();
            EXPECT_TRUE(Enabled(d, IDOK));
            ASSERT_EQ(d.m_list.GetCount(), 1);
        },
        IDOK);
    EXPECT_EQ(result, IDOK);
    ASSERT_NE(dlg.m_pPreview, nullptr);
    ASSERT_EQ(dlg.m_pPreview->m_hotspots.GetSize(), 1);
    // The preview and its regions can still be read after DoModal has returned, for as long as dlg
    // lives.
    const CPointArray* r = dlg.m_pPreview->m_hotspots.GetAt(0);
    ASSERT_EQ(r->GetSize(), 4);
    EXPECT_EQ(r->GetAt(0), CPoint(40, 50));
    // Points 0 and 2 are opposite corners: 40 + 5 and 50 + 5 give (45, 55).
    EXPECT_EQ(r->GetAt(2), CPoint(45, 55));
    EXPECT_EQ(r->m_nFlags, HOTSPOT_LBUTTON);
}

TEST(HotspotDlg, OkCopiesThePreviewRegionsIntoTheImage)
{
    testsupport::IsolatedProfile profile;
    CImage image;
    AddSquares(image.m_hotspots, 3);
    // The action editor is a static setting shared by all dialogs, so the old one is kept and put
    // back at the end.
    auto previous = CHotspotDlg::SetActionEditor(nullptr);
    // EditImage makes its own dialog, so RunDialog cannot be used; the hook takes the dialog from
    // the step instead. The cast relies on the hot spot dialog being the only one opened here.
    testsupport::ScopedModalHook hook([](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::Dialog) {
            auto* d = static_cast<CHotspotDlg*>(step.window);
            d->DeleteSelected();
            return IDOK;
        }
        return std::nullopt;
    });
    // This test bypasses RunDialog, which otherwise does the registering, and may be the only one
    // run.
    RegisterEmbeddedResources();
    EXPECT_EQ(CHotspotDlg::EditImage(image), IDOK);
    // Three squares less the one deleted in the dialog leaves two, now in the image itself.
    EXPECT_EQ(image.m_hotspots.GetSize(), 2);
    CHotspotDlg::SetActionEditor(previous);
}

} // namespace
