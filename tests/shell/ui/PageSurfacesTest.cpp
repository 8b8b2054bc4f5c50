// Leaving a page gives back the pixels of its windows: going back and forth
// between two pages with pictures leaves as many window surfaces as one
// visit does, and the picture windows' surfaces go with their windows
// (even while Qt has not yet deleted the widgets).
#include "tests/shell/ui/ShellTestSupport.h"

#include "images/Image.h"
#include "images/ImageElement.h"
#include "platform/core/MemFile.h"
#include "platform/core/HeapUse.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WindowSurfaces.h"
#include "store/DataChunk.h"
#include "store/model/ElementFactory.h"
#include "tests/support/SolidBmp.h"
#include "text/EditorElement.h"
#include "tools/samplecourse/SampleText.h"

#include <algorithm>
#include <vector>

namespace {

using namespace shelltest;

// Puts these records on a page of the made course's first book.
void SetPageRecords(samplecourse::CourseSpec& course, int nPage, std::vector<CDataChunk> records)
{
    CMemFile bytes;
    for (CDataChunk& r : records) {
        r.UpdateCRC(TRUE);
        r.WriteToFile(bytes);
    }
    const BYTE* p = bytes.GetBufferPtr();
    course.books[0].pages[static_cast<size_t>(nPage)].records.assign(p, p + bytes.GetLength());
}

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
            std::vector<CDataChunk> images(3);
            for (int i = 0; i < 3; ++i) {
                CDataChunk& image = images[static_cast<size_t>(i)];
                image.SetName("IMAGE");
                image.SetInt(0, 20 + 150 * i);
                image.SetInt(1, 300 + 20 * nPage);
                image.SetInt(2, 140);
                image.SetInt(3, 100);
                image.SetInt(IMAGE_VAR_STRETCH_TO_FIT, 1);
                image.SetString(IMAGE_VAR_FILE, files[i]);
            }
            SetPageRecords(spec, nPage, images);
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

// Rich texts too long for their boxes show scroll bars, whose pictures the
// style keeps by the text's palette (each text has one of its own): going
// back and forth between two such pages leaves the heap as one round does.
class PageHeap : public SampleCourseRun {
protected:
    void SetUp() override
    {
        samplecourse::CourseSpec spec = samplecourse::SampleSpec();
        const CDataChunk text = samplecourse::SampleTextRecords().front();
        for (int nPage = 0; nPage < 2; ++nPage) {
            std::vector<CDataChunk> texts(12, text);
            for (int i = 0; i < 12; ++i) {
                CDataChunk& r = texts[static_cast<size_t>(i)];
                r.SetInt(0, 10 + 90 * (i % 6) + nPage);
                r.SetInt(1, 200 + 70 * (i / 6));
                r.SetInt(2, 80);
                r.SetInt(3, 60);
            }
            SetPageRecords(spec, nPage, texts);
        }
        path = user.file("Sample.QXC");
        ASSERT_TRUE(samplecourse::MakeCourse(path, spec));
    }

    // A reader's key turns the page, inside the message loop as in use
    // (windows a page change destroys are deleted from there).
    void Turn(UINT vk, int nExpected)
    {
        platform::SimulateKey(v->m_hWnd, vk, true);
        platform::SimulateKey(v->m_hWnd, vk, false);
        ASSERT_TRUE(PumpUntil([&] { return v->GetShownPageIndex() == nExpected; }))
            << "shows page " << v->GetShownPageIndex();
        AfxPumpPendingMessages(); // the windows of the page left are deleted
    }

    CElementKindRegistration textKind{CEditorElement::MakeKind()};
};

TEST_F(PageHeap, GoingBackAndForthBetweenTextPagesKeepsNothing)
{
    Start(FALSE);
    for (int round = 0; round < 5; ++round) {
        Turn(VK_NEXT, 1);
        Turn(VK_PRIOR, 0);
    }
    const std::size_t nAfterFive = platform::HeapBytesInUse();
    for (int round = 0; round < 25; ++round) {
        Turn(VK_NEXT, 1);
        Turn(VK_PRIOR, 0);
    }
    const long long nGrowth = static_cast<long long>(platform::HeapBytesInUse()) - static_cast<long long>(nAfterFive);
    // Kept style pictures came to about 30 KB a change here; what else
    // stays (about 7 KB a change on this machine) is well under this.
    EXPECT_LT(nGrowth, 768 * 1024);
}

} // namespace
