// Screen capture renders the program's own windows into BMP files; the
// element's context menu and the zoom dialog run through the modal hook.
#include "ImageTestSupport.h"
#include "images/DibUtil.h"
#include "images/Image.h"
#include "images/TextMarkerWindow.h"
#include "foundation/RegistrySettings.h"
#include "images/PackedDib.h"
#include "images/ZoomImageDlg.h"
#include "platform/gdi/DC.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/core/GlobalMemory.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WindowApi.h"
#include "store/LittleEndian.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace imagetest;

namespace {

// A top-level window painted in one colour.
class SolidWindow : public CWnd {
public:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(255, 0, 0));
    }
};

TEST(ScreenCapture, OwnWindowsGoIntoTheBmpFile)
{
    SolidWindow window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "capture", WS_POPUP | WS_VISIBLE, CRect(40, 30, 140, 90), nullptr, 0));
    window.UpdateWindow();
    const std::string path = TempPath("capture.bmp");
    ASSERT_TRUE(SaveScreenRectToBmp(path.c_str(), 40, 30, 140, 90, FALSE));
    std::vector<unsigned char> file = ReadBytes(path);
    ASSERT_GT(file.size(), 54u);
    EXPECT_EQ(GetLE32(file.data() + 10), 54u); // true colour: no colour table
    const BYTE* dib = file.data() + 14;
    EXPECT_EQ(DibWidth(dib), 100);
    EXPECT_EQ(DibHeight(dib), 60);
    EXPECT_TRUE(Near(Probe(dib, 50, 30), Rgb{255, 0, 0}, 8)) << Probe(dib, 50, 30);

    // Compressed: an 8-bit run-length DIB with its colour table.
    const std::string rle = TempPath("capture_rle.bmp");
    ASSERT_TRUE(SaveScreenRectToBmp(rle.c_str(), 40, 30, 140, 90, TRUE));
    std::vector<unsigned char> packed = ReadBytes(rle);
    ASSERT_GT(packed.size(), 54u);
    EXPECT_EQ(DibBitCount(packed.data() + 14), 8);
    EXPECT_EQ(GetLE32(packed.data() + 14 + 16), static_cast<uint32_t>(BI_RLE8));
    window.DestroyWindow();
}

TEST(ScreenCapture, EmptyRectanglesAndBadPathsSaveNothing)
{
    EXPECT_FALSE(SaveScreenRectToBmp(TempPath("empty.bmp").c_str(), 10, 10, 10, 50, FALSE));
    EXPECT_FALSE(SaveScreenRectToBmp(TempPath("no/such/folder/x.bmp").c_str(), 0, 0, 20, 20, FALSE));
    // Beyond the screen's edges only the part on the screen is taken.
    RECT beyond{-50, -50, 10, 10};
    HGLOBAL h = CaptureScreenRectToDib(&beyond);
    ASSERT_NE(h, nullptr);
    const BYTE* dib = static_cast<const BYTE*>(GlobalLock(h));
    EXPECT_EQ(DibWidth(dib), 10);
    EXPECT_EQ(DibHeight(dib), 10);
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST(ImageContextMenu, UnselectedElementsOfferOnlyTheirCommonCommands)
{
    testsupport::IsolatedProfile profile;
    RegisterEmbeddedResources();
    SolidWindow parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CImage image;
    ASSERT_TRUE(image.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 110), &parent, 77));
    image.m_bReaderMode = FALSE;
    CString items;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::Tracking && step.caption == "TrackPopupMenu") {
            items = step.text;
            return static_cast<int>(ID_IMAGE_AUTORESIZE);
        }
        return std::nullopt;
    });
    image.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    EXPECT_NE(items.Find("Select"), -1);
    EXPECT_EQ(items.Find("Hot Spots"), -1);
    EXPECT_EQ(items.Find("Delete Image"), -1);
    // A selected element offers everything; the chosen command runs.
    image.m_bSelected = TRUE;
    const BOOL before = image.m_bAutoResize;
    image.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    EXPECT_NE(items.Find("Hot Spots"), -1);
    EXPECT_NE(items.Find("Delete Image"), -1);
    EXPECT_NE(image.m_bAutoResize, before);
    image.DestroyWindow();
    parent.DestroyWindow();
}

TEST(ZoomImageDlg, ShowsThePictureInProportionAndAClickCloses)
{
    testsupport::IsolatedProfile profile;
    RegisterEmbeddedResources();
    CZoomImageDlg dlg;
    std::snprintf(dlg.m_szFileName, sizeof dlg.m_szFileName, "%s", Fixture("quad.png").c_str());
    int result = -1;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::Dialog && step.window == &dlg) {
            EXPECT_TRUE(dlg.m_image.HasImage());
            EXPECT_TRUE(dlg.m_image.m_bStretchToFit && dlg.m_image.m_bMaintainAspect && dlg.m_image.m_bCenter);
            // The picture hands its press to the dialog, which closes.
            dlg.m_image.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
            return std::nullopt;
        }
        return std::nullopt;
    });
    result = static_cast<int>(dlg.DoModal());
    EXPECT_EQ(result, IDOK);
}

// The window manager maximises the dialog only after it is shown: the
// picture takes the client area it ends up with, inside the skin's frame, at
// every size it goes through (and stays whole when the dialog is made
// smaller again).
TEST(ZoomImageDlg, ThePictureFollowsTheDialogWhenTheWindowManagerResizesIt)
{
    testsupport::IsolatedProfile profile;
    RegisterEmbeddedResources();
    CZoomImageDlg dlg;
    std::snprintf(dlg.m_szFileName, sizeof dlg.m_szFileName, "%s", Fixture("quad.png").c_str());
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind != platform::ModalKind::Dialog || step.window != &dlg)
            return std::nullopt;
        const struct {
            int width, height;
        } sizes[] = {{700, 500}, {900, 640}, {320, 240}};
        for (const auto& size : sizes) {
            SCOPED_TRACE(size.width);
            dlg.SetWindowPos(nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER);
            CRect client, picture;
            dlg.GetClientRect(&client);
            dlg.m_image.GetWindowRect(&picture);
            dlg.ScreenToClient(&picture);
            // Inside the frame the skin paints round the dialog.
            client.DeflateRect(10, 10);
            EXPECT_EQ(picture, client);
        }
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

} // namespace

namespace {

TEST(ImageMarkers, MarkersWithWindowsAreSavedAndPlacedOverThePicture)
{
    SolidWindow parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CImage image;
    ASSERT_TRUE(image.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 160, 80), &parent, 70));
    image.m_bStretchToFit = TRUE;
    image.m_strFileName = Fixture("quad.png").c_str(); // 16 x 8, shown ten times larger
    CImageMarker marker;
    marker.m_rect = CRect(2, 1, 6, 5);
    marker.m_strText = "A";
    image.m_markers.Add(marker);
    ASSERT_TRUE(image.ReloadImage());
    ASSERT_NE(image.m_markers.GetAt(0).m_pWindow, nullptr);
    CRect rc;
    image.m_markers.GetAt(0).m_pWindow->GetWindowRect(&rc);
    image.ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(20, 10, 60, 50));
    ASSERT_TRUE(image.UpdateDataChunk(1));
    CImage back;
    back.m_Record = image.m_Record;
    back.UpdateDataChunk(0);
    ASSERT_EQ(back.m_markers.GetSize(), 1);
    EXPECT_EQ(back.m_markers.GetAt(0).m_rect, CRect(2, 1, 6, 5));
    image.DestroyWindow();
    parent.DestroyWindow();
}

TEST(ImageTracker, AWriterModeDragMovesTheElementByGridSteps)
{
    SolidWindow parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CImage image;
    ASSERT_TRUE(image.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 70), &parent, 71));
    image.m_bSelected = TRUE;
    image.m_bAutoResize = FALSE;
    // The drag: a move 23 pixels right and 12 down, then the release.
    int moves = 0;
    testsupport::ScopedModalHook release([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::Tracking && step.window == &image) {
            // The release comes at the cursor's position.
            ++moves;
            CPoint end(50 + 23, 30 + 12);
            image.ClientToScreen(&end);
            ::SetCursorPos(end.x, end.y);
            return IDOK;
        }
        return std::nullopt;
    });
    const int nOldSnap = g_regSnapToGrid.GetValue();
    const int nOldGrid = g_regGridSize.GetValue();
    g_regSnapToGrid.SetValue(1);
    g_regGridSize.SetValue(5);
    image.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 30));
    CRect rc;
    image.GetWindowRect(&rc);
    parent.ScreenToClient(&rc);
    EXPECT_EQ(rc.Width(), 100);
    EXPECT_EQ(rc.Height(), 60);
    // The tracker's left edge (1 + 23) snaps to 20 and the element stands
    // one pixel outside its tracker: 10 + 20 - 1; likewise down.
    EXPECT_EQ(rc.left, 29);
    EXPECT_EQ(rc.top, 19);
    EXPECT_EQ(moves, 1);
    g_regSnapToGrid.SetValue(nOldSnap);
    g_regGridSize.SetValue(nOldGrid);
    image.DestroyWindow();
    parent.DestroyWindow();
}

} // namespace
