// The Marker dialog, run headless, and the markers' record and painting.
#include "images/Image.h"
#include "images/MarkerDlg.h"
#include "images/TextMarkerWindow.h"
#include "platform/resources/EmbeddedFiles.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

int RunMarkerDialog(CMarkerDlg& dlg, const std::function<void(CMarkerDlg&)>& act, bool ok)
{
    RegisterEmbeddedResources();
    bool acted = false;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::MessageBox)
            return platform::DefaultMessageBoxAnswer(step.type);
        if (step.kind == platform::ModalKind::Dialog && step.window == &dlg && !acted) {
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

TEST(MarkerDlg, LineDirectionFollowsTheDrag)
{
    testsupport::IsolatedProfile profile;
    CMarkerDlg dlg;
    RunMarkerDialog(
        dlg,
        [](CMarkerDlg& d) {
            d.m_model.m_nShape = MARKER_SHAPE_LINE;
            d.UpdateData(FALSE);
            d.EndDefine(10, 10, 10, 60); // straight down
            d.EndDefine(10, 10, 70, 10); // straight right
            d.EndDefine(30, 30, 30, 30); // a click
            d.m_model.m_nShape = MARKER_SHAPE_RECTANGLE;
            d.UpdateData(FALSE);
            d.EndDefine(50, 50, 20, 10);
            const CImageMarkerArray& m = d.m_pPreview->m_markers;
            ASSERT_EQ(m.GetSize(), 4);
            EXPECT_EQ(m.GetAt(0).m_nDirection, 4);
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
            auto* d = static_cast<CMarkerDlg*>(step.window);
            d->m_model.m_strText = "new one";
            d->m_model.m_font.GetLogFont().lfHeight = -20;
            d->m_model.m_nShape = MARKER_SHAPE_ELLIPSE;
            d->UpdateData(FALSE);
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
    CImage back;
    back.m_Record = image.m_Record;
    back.UpdateDataChunk(0);
    EXPECT_EQ(back.m_markers.GetSize(), 2);
}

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
    struct Case {
        int bitmap;
        int x, y; // a point near the arrow's tip
    };
    // In a 50 x 40 window the picture takes (0, 0, 40, 40).
    const Case cases[] = {{1, 20, 6}, {2, 20, 33}, {3, 33, 20}, {4, 6, 20}};
    for (const Case& c : cases) {
        imageuitest::Canvas cv(50, 40, RGB(255, 255, 255));
        CTextMarkerWindow w;
        w.m_marker.m_bTransparent = TRUE;
        w.m_marker.m_crText = RGB(0, 0, 255);
        w.m_marker.m_nBitmap = c.bitmap;
        w.PaintMarker(cv.dc, 50, 40);
        EXPECT_EQ(cv.At(c.x, c.y), RGB(0, 0, 255)) << "bitmap " << c.bitmap;
        EXPECT_EQ(cv.At(2, 2), RGB(255, 255, 255)) << "bitmap " << c.bitmap;
    }
}

} // namespace
