// The Marker dialog, run headless, and the markers' record and painting.
#include "images/Image.h"
#include "images/MarkerDlg.h"
#include "images/TextMarkerWindow.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WinApp.h"
#include "tests/support/HelpRequests.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the marker dialog without a user: a modal hook steps in while DoModal runs, hands the
// live dialog to a test's callback and then answers with IDOK or IDCANCEL. The callbacks choose
// shapes, define markers through EndDefine or simulated clicks, and read the outcome from the
// preview's marker array before the dialog closes. The test of EditImage brings a hook of its own,
// because the dialog is created inside that call. The painting tests at the end need no dialog:
// they paint a marker onto a canvas and read pixels back.
int RunMarkerDialog(CMarkerDlg& dlg, const std::function<void(CMarkerDlg&)>& act, bool ok)
{
    RegisterEmbeddedResources();
    // Keeps the callback to a single run even if the hook is asked about this dialog again.
    bool acted = false;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        // A message box raised during the callback gets its default answer, so the run does not
        // wait for a user.
        if (step.kind == platform::ModalKind::MessageBox)
            return platform::DefaultMessageBoxAnswer(step.type);
        if (step.kind == platform::ModalKind::Dialog && step.window == &dlg && !acted) {
            // Set before the callback runs, so a modal step that the callback itself causes cannot
            // start it a second time.
            acted = true;
            act(dlg);
            if (ok)
                dlg.OnOK();
            return ok ? IDOK : IDCANCEL;
        }
        return std::nullopt;
    });
    return static_cast<int>(dlg.DoModal());
}

// Clicks an outline button on the Shapes page, as the author does.
void ChooseShape(CMarkerDlg& d, UINT nButton)
{
    CPageMarkerGpx& page = *d.m_pShapesPage;
    // CheckRadioButton sets the marks but sends no click, and the page takes the shape into its
    // model on the click. The command is therefore sent by hand with the button's own window, as a
    // real press would do.
    page.CheckRadioButton(IDC_MARKER_ELLIPSE, IDC_MARKER_NONE, static_cast<int>(nButton));
    page.SendMessage(WM_COMMAND, MAKEWPARAM(nButton, BN_CLICKED),
                     reinterpret_cast<LPARAM>(page.GetDlgItem(static_cast<int>(nButton))->GetSafeHwnd()));
}

// Help opens the help file at the page of markers.
TEST(MarkerDlg, HelpOpensTheMarkersPage)
{
    testsupport::IsolatedProfile profile;
    CWinApp app("Marker Test");
    app.m_pszHelpFilePath = "/opt/brevalincoursia/help/brevalincoursia.html";
    // Must exist before the dialog runs, so that the request made by the Help click is collected
    // in its calls.
    testsupport::HelpRequests help;
    CMarkerDlg dlg;
    RunMarkerDialog(dlg, [](CMarkerDlg& d) { EXPECT_TRUE(testsupport::ClickControl(d, IDC_MARKER_HELP)); }, false);
    ASSERT_EQ(help.calls.size(), 1u);
    EXPECT_EQ(help.calls[0].command, HELP_KEY);
    EXPECT_EQ(help.calls[0].keyword, "markers");
}

// A line's direction is 4 for a drag downwards and 2 for one to the right; a click without any
// length counts as 2 as well. A rectangle has no direction and gets 0. The markers are indexed in
// the order of the EndDefine calls.
TEST(MarkerDlg, LineDirectionFollowsTheDrag)
{
    testsupport::IsolatedProfile profile;
    CMarkerDlg dlg;
    RunMarkerDialog(
        dlg,
        [](CMarkerDlg& d) {
            ChooseShape(d, IDC_MARKER_LINE);
            EXPECT_EQ(d.m_pTextPage->m_model.m_nShape, MARKER_SHAPE_LINE);
            d.EndDefine(10, 10, 10, 60); // straight down
            d.EndDefine(10, 10, 70, 10); // straight right
            d.EndDefine(30, 30, 30, 30); // a click
            ChooseShape(d, IDC_MARKER_RECTANGLE);
            // Dragged from the lower right to the upper left: the marker's rectangle must come out
            // normalized, (50, 50) to (20, 10) giving (20, 10, 50, 50).
            d.EndDefine(50, 50, 20, 10);
            const CImageMarkerArray& m = d.m_pPreview->m_markers;
            ASSERT_EQ(m.GetSize(), 4);
            EXPECT_EQ(m.GetAt(0).m_nDirection, 4);
            // The drag keeps x at 10 throughout, yet the window is one pixel wide rather than
            // empty; the horizontal line gets the same treatment for its height.
            EXPECT_EQ(m.GetAt(0).m_rcWindow.Width(), 1);
            EXPECT_EQ(m.GetAt(1).m_nDirection, 2);
            EXPECT_EQ(m.GetAt(1).m_rcWindow.Height(), 1);
            EXPECT_EQ(m.GetAt(2).m_nDirection, 2);
            EXPECT_EQ(m.GetAt(3).m_nDirection, 0);
            EXPECT_EQ(m.GetAt(3).m_rcWindow, CRect(20, 10, 50, 50));
            // An empty text shows a single space.
            CString text;
            m.GetAt(3).m_pWindow->GetWindowText(text);
            EXPECT_EQ(text, CString(" "));
        },
        false);
}

// Add, then a click on the picture without a drag: the marker stands at the
// click in the size of its text, not as an empty marker nobody sees.
TEST(MarkerDlg, AClickAfterAddPlacesAMarkerAsLargeAsItsText)
{
    testsupport::IsolatedProfile profile;
    CMarkerDlg dlg;
    RunMarkerDialog(
        dlg,
        [](CMarkerDlg& d) {
            d.m_pTextPage->SetDlgItemText(IDC_MARKER_TEXT, "Look here");
            ChooseShape(d, IDC_MARKER_RECTANGLE);
            EXPECT_TRUE(testsupport::ClickControl(d, IDC_MARKER_ADD));
            const HWND hPreview = d.m_pPreview->GetSafeHwnd();
            // Button down and up at the same point give a drag of no size, the case in which the
            // marker has to take its size from the text.
            platform::SimulateMouseButton(hPreview, WM_LBUTTONDOWN, POINT{40, 30});
            platform::SimulateMouseButton(hPreview, WM_LBUTTONUP, POINT{40, 30});
            // Lets messages still waiting in the queue be handled before the marker array is read.
            AfxPumpPendingMessages();
            const CImageMarkerArray& m = d.m_pPreview->m_markers;
            ASSERT_EQ(m.GetSize(), 1);
            const CRect rc = m.GetAt(0).m_rcWindow;
            EXPECT_EQ(rc.TopLeft(), CPoint(40, 30));
            // Wide enough for its words, tall enough for a line of them.
            CClientDC dc(d.m_pPreview.get());
            // The words are measured in the marker's own font, otherwise the comparison with its
            // rectangle would mean nothing.
            LOGFONT lf = m.GetAt(0).m_font.GetLogFont();
            CFont font;
            font.CreateFontIndirect(&lf);
            CFont* pOld = dc.SelectObject(&font);
            const CSize words = dc.GetTextExtent(CString("Look here"));
            // The old font goes back first: font is declared after dc and so destroyed before it,
            // and a font must not be deleted while it is selected.
            dc.SelectObject(pOld);
            EXPECT_GE(rc.Width(), words.cx);
            EXPECT_GE(rc.Height(), words.cy);
            ASSERT_NE(m.GetAt(0).m_pWindow, nullptr);
            // Shown with the preview (the dialog itself is not on screen here).
            EXPECT_NE(m.GetAt(0).m_pWindow->GetStyle() & WS_VISIBLE, 0u);
        },
        false);
}

// Both pages exist from the start as children of the tab, and switching changes which one is
// visible. The text is set while the Text page is hidden, and must still reach the marker.
TEST(MarkerDlg, TheTwoPagesSwitchInTheTabAndFeedNewMarkers)
{
    testsupport::IsolatedProfile profile;
    CMarkerDlg dlg;
    RunMarkerDialog(
        dlg,
        [](CMarkerDlg& d) {
            ASSERT_TRUE(d.m_pTextPage && d.m_pShapesPage);
            EXPECT_STREQ(d.m_pTextPage->GetRuntimeClass()->m_lpszClassName, "CPageMarkerText");
            EXPECT_STREQ(d.m_pShapesPage->GetRuntimeClass()->m_lpszClassName, "CPageMarkerGpx");
            EXPECT_EQ(d.m_pTextPage->GetParent(), &d.m_tab);
            // The dialog itself is not on screen here: the pages' own flags.
            auto shown = [](CWnd* p) { return (p->GetStyle() & WS_VISIBLE) != 0; };
            EXPECT_TRUE(shown(d.m_pTextPage.get()));
            EXPECT_FALSE(shown(d.m_pShapesPage.get()));

            // Picking the second tab shows the Shapes page in its place.
            NMHDR hdr{d.m_tab.GetSafeHwnd(), IDC_MARKER_TAB, TCN_SELCHANGING};
            // SetCurSel sends no notifications, so the two that a user's click would cause are
            // sent by hand, one before the selection changes and one after.
            d.SendMessage(WM_NOTIFY, IDC_MARKER_TAB, reinterpret_cast<LPARAM>(&hdr));
            d.m_tab.SetCurSel(1);
            hdr.code = TCN_SELCHANGE;
            d.SendMessage(WM_NOTIFY, IDC_MARKER_TAB, reinterpret_cast<LPARAM>(&hdr));
            EXPECT_FALSE(shown(d.m_pTextPage.get()));
            EXPECT_TRUE(shown(d.m_pShapesPage.get()));

            // What both pages hold goes into the next marker.
            d.m_pTextPage->SetDlgItemText(IDC_MARKER_TEXT, "Look here");
            d.m_pTextPage->CheckDlgButton(IDC_MARKER_TRANSPARENT, BST_CHECKED);
            // Ticking the box by code does not tell the page; the command makes it take the new
            // state into its model.
            d.m_pTextPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MARKER_TRANSPARENT, BN_CLICKED), 0);
            EXPECT_TRUE(d.m_pTextPage->m_model.m_bTransparent);
            // No click is sent for the arrow, so the choice has to be picked up from the buttons
            // by the time the marker is made. The buttons start at Up, so Up + 2 is Right, stored
            // as 3 because 0 means none.
            d.m_pShapesPage->CheckRadioButton(IDC_MARKER_BITMAP_UP, IDC_MARKER_BITMAP_NONE, IDC_MARKER_BITMAP_UP + 2);
            ChooseShape(d, IDC_MARKER_RECTANGLE);
            d.EndDefine(5, 5, 80, 40);
            const CImageMarkerArray& m = d.m_pPreview->m_markers;
            ASSERT_EQ(m.GetSize(), 1);
            EXPECT_EQ(m.GetAt(0).m_strText, CString("Look here"));
            EXPECT_TRUE(m.GetAt(0).m_bTransparent);
            EXPECT_EQ(m.GetAt(0).m_nShape, MARKER_SHAPE_RECTANGLE);
            EXPECT_EQ(m.GetAt(0).m_nBitmap, 3); // None, Up, Down, Right: the third arrow

            // A text of more than 255 characters is refused by the page.
            d.m_pTextPage->SetDlgItemText(IDC_MARKER_TEXT, CString('x', 256).GetString());
            // 256 characters is the first length over the limit, and UpdateData reports the
            // refusal by returning FALSE.
            EXPECT_FALSE(d.m_pTextPage->UpdateData(TRUE));
        },
        false);
}

// A marker already on the image must survive the dialog and stay in front of the new one.
TEST(MarkerDlg, OkHandsTheMarkersToTheImage)
{
    testsupport::IsolatedProfile profile;
    RegisterEmbeddedResources();
    CImage image;
    CImageMarker existing;
    existing.m_rect = CRect(10, 10, 60, 40);
    existing.m_strText = "kept";
    image.m_markers.Add(existing);
    testsupport::ScopedModalHook hook([](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::Dialog) {
            // The cast relies on the marker dialog being the one dialog that EditImage opens here.
            auto* d = static_cast<CMarkerDlg*>(step.window);
            d->m_pTextPage->m_model.m_strText = "new one";
            d->m_pTextPage->m_model.m_font.GetLogFont().lfHeight = -20;
            // The model was changed directly, so its values are pushed into the controls; a later
            // read of the controls would otherwise bring the old ones back.
            d->m_pTextPage->UpdateData(FALSE);
            ChooseShape(*d, IDC_MARKER_ELLIPSE);
            d->EndDefine(100, 100, 150, 130);
            d->OnOK();
            return IDOK;
        }
        return platform::DefaultMessageBoxAnswer(step.type);
    });
    EXPECT_EQ(CMarkerDlg::EditImage(image), IDOK);
    ASSERT_EQ(image.m_markers.GetSize(), 2);
    EXPECT_EQ(image.m_markers.GetAt(0).m_strText, CString("kept"));
    EXPECT_EQ(image.m_markers.GetAt(1).m_strText, CString("new one"));
    EXPECT_EQ(image.m_markers.GetAt(1).m_nShape, MARKER_SHAPE_ELLIPSE);
    EXPECT_GT(image.m_markers.GetAt(1).m_dScaledFontHeight, 0.0);
    // The element had no window: the markers are kept without windows and
    // still go into the record.
    image.UpdateDataChunk(1);
    // The second image receives nothing but the record. Argument 1 writes the markers into it and
    // 0 reads them out, so the two found here must have travelled through the record.
    CImage back;
    back.m_Record = image.m_Record;
    back.UpdateDataChunk(0);
    EXPECT_EQ(back.m_markers.GetSize(), 2);
}

// PaintMarker gets its device context and size as arguments, so the marker window is never
// created. The canvases start blue: yellow at (1, 1) shows the background was filled, blue that it
// was left alone.
TEST(TextMarkerWindow, OpaqueMarkerFillsItsWindowTransparentOneOnlyDrawsText)
{
    imageuitest::Canvas opaque(40, 20, RGB(0, 0, 255));
    CTextMarkerWindow w;
    w.m_marker.m_bTransparent = FALSE;
    w.m_marker.m_crBackground = RGB(255, 255, 0);
    w.PaintMarker(opaque.dc, 40, 20);
    EXPECT_EQ(opaque.At(1, 1), RGB(255, 255, 0));
    imageuitest::Canvas clear(40, 20, RGB(0, 0, 255));
    w.m_marker.m_bTransparent = TRUE;
    w.PaintMarker(clear.dc, 40, 20);
    EXPECT_EQ(clear.At(1, 1), RGB(0, 0, 255));
}

} // namespace

namespace {

TEST(TextMarkerWindow, ArrowPicturePointsItsWay)
{
    // The values of m_nBitmap run 1 up, 2 down, 3 right, 4 left. For 1, the point (20, 6) lies in
    // the middle near the top of the 40 x 40 square.
    struct Case {
        int bitmap;
        int x, y; // a point near the arrow's tip
    };
    // In a 50 x 40 window the picture takes (0, 0, 40, 40).
    const Case cases[] = {{1, 20, 6}, {2, 20, 33}, {3, 33, 20}, {4, 6, 20}};
    for (const Case& c : cases) {
        // A fresh canvas for each arrow, so that one drawn earlier cannot satisfy the check.
        imageuitest::Canvas cv(50, 40, RGB(255, 255, 255));
        CTextMarkerWindow w;
        w.m_marker.m_bTransparent = TRUE;
        w.m_marker.m_crText = RGB(0, 0, 255);
        w.m_marker.m_nBitmap = c.bitmap;
        w.PaintMarker(cv.dc, 50, 40);
        EXPECT_EQ(cv.At(c.x, c.y), RGB(0, 0, 255)) << "bitmap " << c.bitmap;
        // The corner lies outside all four arrows and must stay white, which rules out a picture
        // that merely fills its square.
        EXPECT_EQ(cv.At(2, 2), RGB(255, 255, 255)) << "bitmap " << c.bitmap;
    }
}

} // namespace
