// Going to another page: the next page's full-page picture comes in over
// what the view showed before, not over a blank window.
#include "tests/shell/ui/ShellTestSupport.h"

#include "images/Image.h"
#include "images/ImageElement.h"
#include "media/MediaElementKinds.h"
#include "platform/core/MemFile.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/WindowCapture.h"
#include "store/DataChunk.h"
#include "store/model/ElementFactory.h"
#include "tests/support/SolidBmp.h"


namespace {

using namespace shelltest;

class PageChangePicture : public SampleCourseRun {
protected:
    void SetUp() override
    {
        // The tests' course, its second page with a full-page picture that
        // comes in with a transition of its own.
        samplecourse::CourseSpec spec = samplecourse::SampleSpec();
        spec.mediaFiles = {WriteBmp(user.file("dusk.bmp"))};
        CDataChunk background;
        background.SetName("BKGIMG");
        background.SetInt(2, 800);
        background.SetInt(3, 600);
        background.SetInt(IMAGE_VAR_STRETCH_TO_FIT, 1);
        background.SetString(IMAGE_VAR_FILE, "dusk.bmp");
        background.SetInt(200001, 10);
        background.UpdateCRC(TRUE);
        CMemFile bytes;
        background.WriteToFile(bytes);
        const BYTE* p = bytes.GetBufferPtr();
        spec.books[0].pages[1].records.assign(p, p + bytes.GetLength());
        path = user.file("Sample.QXC");
        ASSERT_TRUE(samplecourse::MakeCourse(path, spec));
        // Pictures are part of the page for this test only.
        m_imageKind = std::make_unique<CElementKindRegistration>(
            PageElementKind{"IMAGE", PageSlotTable::Images,
                            [](const PageElementContext& context) -> std::unique_ptr<CPageElement> {
                                return std::make_unique<CImageElement>(context);
                            },
                            nullptr});
        m_previous = CImage::SetTransitionRunner(
            [this](CWnd* pWnd, CDC* pDest, CDC* pSource, const CRect& rc, ImageTransition& transition) {
                if (transition.nPlayCount > 0 && transition.nEffect != 0) {
                    windows.push_back(pWnd);
                    before.push_back(pDest->GetPixel(probe.x, probe.y) & 0xFFFFFF);
                }
                pDest->BitBlt(rc.left, rc.top, rc.Width(), rc.Height(), pSource, 0, 0, SRCCOPY);
                if (transition.nPlayCount > 0)
                    --transition.nPlayCount;
            });
    }
    void TearDown() override
    {
        SampleCourseRun::TearDown();
        CImage::SetTransitionRunner(m_previous);
        m_imageKind.reset();
    }

    // A 32 x 24 picture in dusky violet.
    static std::string WriteBmp(const std::string& path)
    {
        testsupport::WriteSolidBmp(path, 32, 24, 90, 40, 120);
        return path;
    }

    // The view and its elements as they show now, at the point.
    COLORREF Shown(CPoint point)
    {
        const CRect rc = v->GetClientRect();
        CClientDC screen(v);
        CDC memory;
        memory.CreateCompatibleDC(&screen);
        CBitmap picture;
        picture.CreateCompatibleBitmap(&screen, rc.Width(), rc.Height());
        CBitmap* pOld = memory.SelectObject(&picture);
        RenderWindowInto(v, &memory, 0, 0);
        const COLORREF cr = memory.GetPixel(point.x, point.y) & 0xFFFFFF;
        memory.SelectObject(pOld);
        return cr;
    }

    CMediaElementKinds kinds;
    std::vector<CWnd*> windows;
    std::vector<COLORREF> before;
    CPoint probe;

private:
    CImage::TransitionRunner m_previous;
    std::unique_ptr<CElementKindRegistration> m_imageKind;
};

// Book 1: 0 "Welcome" (the page colour and the sample's text and buttons),
// 1 "How to Move Around" (a full-page picture with its own transition).
TEST_F(PageChangePicture, TheBackgroundPictureComesInOverThePageShownBefore)
{
    Start(FALSE);
    ASSERT_EQ(v->GetShownPageIndex(), 0);
    AfxPumpPendingMessages(); // what showing the page posted has run
    const CRect rc = v->GetClientRect();
    probe = CPoint(rc.Width() / 2, rc.Height() / 4);
    const COLORREF crWelcome = Shown(probe);

    v->GoToPage(1);
    ASSERT_EQ(v->GetShownPageIndex(), 1);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_NE(windows[0], nullptr);
    EXPECT_EQ(before[0], crWelcome);
}

} // namespace
