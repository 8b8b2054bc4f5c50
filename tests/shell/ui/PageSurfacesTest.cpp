// Leaving a page gives back the pixels of its windows: going back and forth
// between two pages with pictures leaves as many window surfaces as one
// visit does, and the picture windows' surfaces go with their windows
// (even while Qt has not yet deleted the widgets).
#include "tests/shell/ui/ShellTestSupport.h"

#include "images/Image.h"
#include "images/ImageElement.h"
#include "platform/core/MemFile.h"
#include "platform/ui/WindowSurfaces.h"
#include "store/DataChunk.h"
#include "store/model/ElementFactory.h"
#include "tests/support/SolidBmp.h"

namespace {

using namespace shelltest;

class PageSurfaces : public SampleCourseRun {
protected:
    void SetUp() override
    {
        // The first two pages of the first book carry three pictures each.
        samplecourse::CourseSpec spec = samplecourse::SampleSpec();
        const char* files[] = {"a.bmp", "b.bmp", "c.bmp"};
        for (int i = 0; i < 3; ++i) {
            const std::string file = user.file(files[i]);
            testsupport::WriteSolidBmp(file, 120, 90, static_cast<unsigned char>(60 * i), 90, 120);
            spec.mediaFiles.push_back(file);
        }
        for (int nPage = 0; nPage < 2; ++nPage) {
            CMemFile bytes;
            for (int i = 0; i < 3; ++i) {
                CDataChunk image;
                image.SetName("IMAGE");
                image.SetInt(0, 20 + 150 * i);
                image.SetInt(1, 300 + 20 * nPage);
                image.SetInt(2, 140);
                image.SetInt(3, 100);
                image.SetInt(IMAGE_VAR_STRETCH_TO_FIT, 1);
                image.SetString(IMAGE_VAR_FILE, files[i]);
                image.UpdateCRC(TRUE);
                image.WriteToFile(bytes);
            }
            const BYTE* p = bytes.GetBufferPtr();
            spec.books[0].pages[static_cast<size_t>(nPage)].records.assign(p, p + bytes.GetLength());
        }
        path = user.file("Sample.QXC");
        ASSERT_TRUE(samplecourse::MakeCourse(path, spec));
        m_imageKind = std::make_unique<CElementKindRegistration>(
            PageElementKind{"IMAGE", PageSlotTable::Images,
                            [](const PageElementContext& context) -> std::unique_ptr<CPageElement> {
                                return std::make_unique<CImageElement>(context);
                            },
                            nullptr});
    }
    void TearDown() override
    {
        SampleCourseRun::TearDown();
        m_imageKind.reset();
    }

    int ShowAndCount(int nPage)
    {
        v->GoToPage(nPage);
        PumpFor(20);
        EXPECT_EQ(v->GetShownPageIndex(), nPage);
        return platform::CountWindowSurfaces();
    }

private:
    std::unique_ptr<CElementKindRegistration> m_imageKind;
};

TEST_F(PageSurfaces, GoingBackAndForthKeepsAsManySurfacesAsOneVisit)
{
    Start(FALSE);
    ASSERT_EQ(v->GetShownPageIndex(), 0);
    ShowAndCount(1);
    const int nFirst = ShowAndCount(0);
    const int nOther = ShowAndCount(1);
    for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(ShowAndCount(0), nFirst) << "round " << round;
        EXPECT_EQ(ShowAndCount(1), nOther) << "round " << round;
    }
}

TEST_F(PageSurfaces, APicturesSurfaceGoesWithItsWindow)
{
    Start(FALSE);
    PumpFor(20);
    const int nBefore = platform::CountWindowSurfaces();
    v->GoToPage(2);
    // At once, before any event is handled: the three pictures' pixels.
    EXPECT_LE(platform::CountWindowSurfaces(), nBefore - 3);
}

} // namespace
