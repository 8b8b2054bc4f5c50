// The Image Viewer popup: the picture in proportion and centred above the
// path line, the path shown, a picture the course lacks taken in from disk.
#include "ImageTestSupport.h"
#include "UiTestSupport.h"
#include "images/Image.h"
#include "images/ImageViewerDlg.h"
#include "resources/ids/ImageViewerDlg.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using imageuitest::Canvas;

namespace {

// What the viewer looked like while it was open. Show copies it out from inside the modal step,
// because the dialog object is local to Show and gone by the time a test checks anything. When the
// dialog has no image window, the image fields keep these defaults, so hasImage stays FALSE.
struct Seen {
    CRect client;
    CRect imageRect; // in the dialog's client coordinates
    BOOL hasImage = FALSE;
    BOOL imageVisible = FALSE;
    CString pathText;
    int drawnX = 0, drawnY = 0, drawnW = 0, drawnH = 0;
    INT_PTR result = 0;
};

// Runs the viewer once on path and returns what was seen. The script step has to be queued before
// DoModal, which blocks until that step has measured the dialog and ended it. A test may queue
// steps of its own in the same script first. The store may be null, for a picture shown without a
// course.
Seen Show(const std::string& path, CPmtStore* store, testsupport::ModalScript& script)
{
    Seen seen;
    script.ExpectDialog(IDD_IMAGE_VIEWER, [&](platform::ModalStep& step) -> std::optional<int> {
        auto* dlg = static_cast<CImageViewerDlg*>(step.window);
        dlg->GetClientRect(&seen.client);
        CImage* image = dlg->GetImage();
        if (image && image->GetSafeHwnd()) {
            EXPECT_EQ(dlg->GetDlgItem(5000), image);
            image->GetWindowRect(&seen.imageRect);
            dlg->ScreenToClient(&seen.imageRect);
            seen.hasImage = image->HasImage();
            // The style bit is read instead of IsWindowVisible, which would also depend on the
            // parent windows being visible.
            seen.imageVisible = (image->GetStyle() & WS_VISIBLE) != 0;
            // Drawing into a canvas of the element's own size makes it record its drawn rectangle
            // here, without waiting for a paint message.
            Canvas canvas(seen.imageRect.Width(), seen.imageRect.Height());
            image->DrawImage(&canvas.dc);
            seen.drawnX = image->m_nDrawnX;
            seen.drawnY = image->m_nDrawnY;
            seen.drawnW = image->m_nDrawnWidth;
            seen.drawnH = image->m_nDrawnHeight;
        }
        if (CWnd* pPath = dlg->GetDlgItem(IDC_IMAGE_VIEWER_PATH))
            pPath->GetWindowText(seen.pathText);
        return IDOK;
    });
    CImageViewerDlg dlg;
    dlg.SetPath(path.c_str());
    dlg.SetPageStore(store);
    seen.result = dlg.DoModal();
    return seen;
}

TEST(ImageViewerDlgTest, ShowsThePictureInProportionCentredAboveThePathLine)
{
    testsupport::ModalScript script;
    const std::string path = imagetest::Fixture("bmp_24bit.bmp"); // 16 x 8
    Seen seen = Show(path, nullptr, script);
    EXPECT_EQ(seen.result, IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(seen.pathText, path.c_str());
    ASSERT_TRUE(seen.hasImage);
    EXPECT_TRUE(seen.imageVisible);
    // The client area less 10 pixels at left, top and right, 50 at the bottom.
    EXPECT_EQ(seen.imageRect, CRect(10, 10, seen.client.right - 10, seen.client.bottom - 50));
    // Twice as wide as high, filling one side and centred along the other.
    const int W = seen.imageRect.Width(), H = seen.imageRect.Height();
    ASSERT_GT(W, 0);
    ASSERT_GT(H, 0);
    // For example, an area of 400 x 300 gives min(400, 600) = 400 wide and 200 high, starting at y
    // = 50; one of 700 x 300 gives 600 x 300, starting at x = 50.
    EXPECT_EQ(seen.drawnW, std::min(W, 2 * H));
    // Whole-pixel rounding needs the slack: a width of 401 with a height of 200 is already off by
    // one.
    EXPECT_NEAR(seen.drawnH * 2, seen.drawnW, 2);
    EXPECT_NEAR(seen.drawnX, (W - seen.drawnW) / 2, 1);
    EXPECT_NEAR(seen.drawnY, (H - seen.drawnH) / 2, 1);
}

TEST(ImageViewerDlgTest, APictureTheCourseLacksIsTakenInFromTheDiskFile)
{
    testsupport::TempDir dir;
    const std::string course = dir.file("viewer.qxc");
    CPmtStore store;
    ASSERT_TRUE(store.CreateFile(course.c_str(), 512, 64, 64));
    ASSERT_TRUE(store.Open(course.c_str(), TRUE) && store.LoadTables());
    const std::string picture = dir.file("PICTURE.BMP");
    {
        std::ifstream in(imagetest::Fixture("bmp_24bit.bmp"), std::ios::binary);
        std::ofstream out(picture, std::ios::binary);
        out << in.rdbuf();
    }
    // Without this check, finding the picture in the store after the viewer has run would prove
    // nothing.
    ASSERT_FALSE(CAppFile::SubFileExists(&store, picture.c_str()));
    testsupport::ModalScript script;
    Seen seen = Show(picture, &store, script);
    EXPECT_TRUE(seen.hasImage);
    EXPECT_TRUE(CAppFile::SubFileExists(&store, picture.c_str()));
    store.Close();

    // A course open for reading only is not written to; the picture still
    // shows from the disk.
    ASSERT_TRUE(store.Open(course.c_str(), FALSE) && store.LoadTables());
    // A second name is needed, since PICTURE.BMP is in the course by now and would be found there
    // whatever the viewer did.
    const std::string other = dir.file("OTHER.BMP");
    {
        std::ifstream in(picture, std::ios::binary);
        std::ofstream out(other, std::ios::binary);
        out << in.rdbuf();
    }
    testsupport::ModalScript readOnly;
    Seen shown = Show(other, &store, readOnly);
    EXPECT_TRUE(readOnly.Done());
    EXPECT_TRUE(shown.hasImage);
    EXPECT_FALSE(CAppFile::SubFileExists(&store, other.c_str()));
    store.Close();
}

TEST(ImageViewerDlgTest, AFileThatIsNoPictureShowsAnEmptyViewer)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("broken.gif");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // viewer opens the file.
    std::ofstream(path, std::ios::binary) << "not a picture";
    testsupport::ModalScript script;
    script.ExpectMessageBox("is not a valid GIF file.", IDOK);
    Seen seen = Show(path, nullptr, script);
    EXPECT_EQ(seen.result, IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(seen.hasImage);
}

} // namespace
