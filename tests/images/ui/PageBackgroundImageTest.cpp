// A page's full-page picture ("BKGIMG") and its pictures ("IMAGE") on a real
// view: stacking after loading, the background coming in with its own
// transition outside painting, and what the not-yet-revealed part shows.
#include "UiTestSupport.h"
#include "images/Image.h"
#include "images/ImageElement.h"
#include "platform/core/MemFile.h"
#include "platform/core/Modal.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowCapture.h"
#include "platform/ui/Wnd.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/model/Page.h"
#include "store/model/PageHost.h"
#include "tests/support/BusyMachine.h"
#include "tests/support/RunEvents.h"
#include "tests/support/SolidBmp.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Loads pages from a small course file into a real window and checks how the background picture
// and the ordinary ones stack, animate and repaint. Picture builds a record, WritePage stores the
// records as the page's sub-file, and Load then creates the page from it, so the calls go in that
// order. The fixture puts its own transition runner into CImage; it logs a run before copying the
// picture across, which lets tests tell an animated run from a plain paint. Shown and Stack read
// back the composed view and the order of its child windows.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr int kEffectCrossFade = 6;

// A view of 160 x 120 in Reader mode.
class ViewHost : public CPageHost {
public:
    ViewHost()
    {
        view.CreateEx(0, nullptr, "View", WS_POPUP | WS_VISIBLE, CRect(0, 0, 160, 120), nullptr, 0);
    }
    BOOL HasWindow() const override { return TRUE; }
    // The view is a member held by value, so the const getter has to cast to hand out a pointer
    // that can be changed through.
    CWnd* GetViewWindow() const override { return const_cast<CWnd*>(&view); }
    CRect GetClientRect() const override { return CRect(0, 0, 160, 120); }
    BOOL IsReaderMode() const override { return TRUE; }
    COLORREF GetDefaultPageColour() const override { return crCourse; }
    CWnd view;
    // Read whenever the page asks for its default colour, so a test sets it before loading.
    COLORREF crCourse = RGB(0, 0, 0); // the course's background colour
};

// One run of the picture transition hook.
struct TransitionRun {
    // The window during an animated run, null when the picture is simply painted.
    CWnd* pWnd;
    // Copied before the runner counts it down: 1 for a transition still to be played, 0 for one
    // that is over.
    int nPlayCount;
    int nEffect;
    COLORREF crBefore; // the destination at (5, 5) before the run drew
};

// Gives posted messages and whatever they post in turn several chances to run. It waits for no
// condition; where a result must have arrived, PumpUntil is the one to use.
void PumpRounds(int n)
{
    for (int i = 0; i < n; ++i) {
        AfxPumpPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The limit keeps a condition that never comes true from hanging the test; callers have to check
// the result.
bool PumpUntil(const std::function<bool()>& done)
{
    return testsupport::RunUntil(done, 2000);
}

// A page is a local of its test, so it is gone before TearDown closes the store and before the
// host with the view is destroyed.
class PageBackgroundImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registration is held for the fixture's lifetime and has to be in place before a page
        // with pictures is loaded.
        m_imageKind = CImageElement::RegisterKind();
        m_path = m_dir.file("course.qxc");
        ASSERT_TRUE(m_store.CreateFile(m_path.c_str(), 512, 4096, 512));
        ASSERT_TRUE(m_store.Open(m_path.c_str(), TRUE));
        ASSERT_TRUE(m_store.LoadTables());
        m_guid.SetDWords(0x11111111, 0x22222222, 0, 0);
        m_red = WriteBmp("red.bmp", kRed);
        m_blue = WriteBmp("blue.bmp", kBlue);
        // The runner captures this fixture, so the previous one is kept and put back in TearDown;
        // otherwise CImage would go on calling into a destroyed object.
        m_previousRunner = CImage::SetTransitionRunner(
            [this](CWnd* pWnd, CDC* pDest, CDC* pSource, const CRect& rc, ImageTransition& transition) {
                // UpdateWindow below can paint and so enter the runner again. The depth reveals
                // that: a maximum of 1 means no run started inside another.
                ++m_nDepth;
                m_nMaxDepth = std::max(m_nMaxDepth, m_nDepth);
                // Logged before anything is drawn, so the pixel is what the destination held
                // beforehand. The mask drops the high byte, which lets the value compare equal to
                // an RGB colour.
                runs.push_back({pWnd, transition.nPlayCount, transition.nEffect, pDest->GetPixel(5, 5) & 0xFFFFFF});
                // What a presenter does between steps.
                if (pWnd)
                    pWnd->UpdateWindow();
                pDest->BitBlt(rc.left, rc.top, rc.Width(), rc.Height(), pSource, 0, 0, SRCCOPY);
                // Counting down marks the transition as played. A plain paint arrives with 0 and
                // must not go below it.
                if (transition.nPlayCount > 0)
                    --transition.nPlayCount;
                --m_nDepth;
            });
    }
    void TearDown() override
    {
        CImage::SetTransitionRunner(m_previousRunner);
        m_store.Close();
    }

    // A 40 x 30 picture of one colour, on disk.
    std::string WriteBmp(const char* name, COLORREF colour)
    {
        const std::string path = m_dir.file(name);
        // 40 x 30 has the proportions of the 160 x 120 view, so stretching it over the view leaves
        // no border.
        testsupport::WriteSolidBmp(path, 40, 30, GetRValue(colour), GetGValue(colour), GetBValue(colour));
        return path;
    }

    // The record holds left, top, width and height, not the right and bottom edges: CRect(20, 20,
    // 60, 50) is stored as 20, 20, 40, 30. The checksum is updated last, and a caller who changes
    // a field afterwards must update it again.
    static CDataChunk Picture(const char* name, const std::string& file, CRect rc, int nEffect)
    {
        CDataChunk record;
        record.SetName(name);
        record.SetInt(0, rc.left);
        record.SetInt(1, rc.top);
        record.SetInt(2, rc.Width());
        record.SetInt(3, rc.Height());
        record.SetInt(IMAGE_VAR_STRETCH_TO_FIT, 1);
        record.SetString(IMAGE_VAR_FILE, file.c_str());
        record.SetInt(200001, nEffect);
        record.UpdateCRC(TRUE);
        return record;
    }

    // The records follow one another in the sub-file in the order of the vector. Opening with
    // modeCreate lets a test write the page again under the same name.
    void WritePage(std::vector<CDataChunk> records)
    {
        CMemFile memory;
        for (CDataChunk& r : records)
            r.WriteToFile(memory);
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(file.OpenFile(&m_store, m_strName, CFile::modeCreate | CFile::modeWrite));
        file.Write(memory.GetBufferPtr(), static_cast<UINT>(memory.GetLength()));
        file.Close();
    }

    // The page keeps working with the host and the store it is given, so it must not outlive them.
    // Windows are created during LoadPage, and a background's transition is already in runs when
    // this returns.
    std::unique_ptr<CPage> Load()
    {
        auto page = std::make_unique<CPage>(&host, nullptr, m_guid, m_strName, &m_store, 3);
        page->LoadPage();
        return page;
    }

    // The element must not be null, and one that is not a picture makes the cast throw.
    static CImage& ImageOf(CPageElement* pElement) { return dynamic_cast<CImageElement&>(*pElement).GetImage(); }

    // The view and its children as they show now.
    COLORREF Shown(int x, int y)
    {
        // Renders into a bitmap the size of the view, so x must stay below 160 and y below 120.
        CClientDC screen(&host.view);
        CDC memory;
        memory.CreateCompatibleDC(&screen);
        CBitmap picture;
        picture.CreateCompatibleBitmap(&screen, 160, 120);
        CBitmap* pOld = memory.SelectObject(&picture);
        RenderWindowInto(&host.view, &memory, 0, 0);
        const COLORREF cr = memory.GetPixel(x, y) & 0xFFFFFF;
        // The bitmap is destroyed before the memory context, being declared later, and so has to
        // be deselected first.
        memory.SelectObject(pOld);
        return cr;
    }

    // The windows of the view's children, top first.
    std::vector<CWnd*> Stack()
    {
        std::vector<CWnd*> stack;
        // GW_CHILD gives the topmost child and GW_HWNDNEXT goes downwards, so front() lies over
        // the others and back() under them.
        for (CWnd* p = host.view.GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT))
            stack.push_back(p);
        return stack;
    }

    ViewHost host;
    std::vector<TransitionRun> runs;
    int m_nDepth = 0;
    int m_nMaxDepth = 0;
    testsupport::TempDir m_dir;
    std::unique_ptr<CElementKindRegistration> m_imageKind;
    std::string m_path;
    std::string m_red;
    std::string m_blue;
    CPmtStore m_store;
    CGuidValue m_guid;
    CString m_strName = "00000003111111112222222.PG";
    CImage::TransitionRunner m_previousRunner;
};

// The point (40, 35) lies inside the blue picture and (100, 80) outside it, where the background
// has to show.
TEST_F(PageBackgroundImage, BackgroundStaysBelowThePicturesWhateverTheRecordOrder)
{
    struct Case {
        const char* what;
        bool bBackgroundFirst;
    };
    for (const Case& c : {Case{"background first", true}, Case{"background last", false}}) {
        SCOPED_TRACE(c.what);
        CDataChunk background = Picture("BKGIMG", m_red, CRect(0, 0, 160, 120), 0);
        CDataChunk picture = Picture("IMAGE", m_blue, CRect(20, 20, 60, 50), 0);
        WritePage(c.bBackgroundFirst ? std::vector<CDataChunk>{background, picture}
                                     : std::vector<CDataChunk>{picture, background});
        // Lives for one round of the loop, so its windows are gone before the next case expects
        // exactly two.
        auto page = Load();
        ASSERT_NE(page->GetBackgroundImage(), nullptr);
        ASSERT_EQ(page->GetCount(PageSlotTable::Images), 1);
        CImage& back = ImageOf(page->GetBackgroundImage());
        CImage& image = ImageOf(page->GetSlot(PageSlotTable::Images, 0));
        const std::vector<CWnd*> stack = Stack();
        ASSERT_EQ(stack.size(), 2u);
        EXPECT_EQ(stack.front(), &image);
        EXPECT_EQ(stack.back(), &back);
        PumpRounds(3);
        EXPECT_EQ(Shown(40, 35), kBlue);
        EXPECT_EQ(Shown(100, 80), kRed);
    }
}

// Inserting into a loaded page takes another route than loading, and the new window must still
// land above the background.
TEST_F(PageBackgroundImage, PicturesInsertedLaterStayAboveTheBackground)
{
    WritePage({Picture("BKGIMG", m_red, CRect(0, 0, 160, 120), 0)});
    auto page = Load();
    CPageElement* pImage = page->InsertImage(FALSE, m_blue.c_str(), TRUE, MEDIA_CHOOSER_IMAGES);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(Stack().back(), &ImageOf(page->GetBackgroundImage()));
    EXPECT_EQ(Stack().front(), &ImageOf(pImage));
}

TEST_F(PageBackgroundImage, BackgroundComesInWithItsOwnTransitionOutsidePainting)
{
    WritePage({Picture("BKGIMG", m_red, CRect(0, 0, 160, 120), kEffectCrossFade)});
    auto page = Load();
    // No messages have been pumped since Load, so the run found here was made by loading itself.
    CImage& back = ImageOf(page->GetBackgroundImage());
    // One animated run, on the window, while the page loads.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].pWnd, &back);
    EXPECT_EQ(runs[0].nPlayCount, 1);
    EXPECT_EQ(runs[0].nEffect, kEffectCrossFade);
    EXPECT_EQ(back.m_effects.transition.nPlayCount, 0);
    CClientDC dc(&back);
    EXPECT_EQ(dc.GetPixel(80, 60) & 0xFFFFFF, kRed);

    // The posted bring-in finds nothing to do; later paints only show the
    // picture.
    PumpRounds(5);
    back.Invalidate(FALSE);
    // Paints at once instead of waiting for the queue, so a plain run is sure to be logged before
    // the next check.
    back.UpdateWindow();
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs.back().pWnd, nullptr);
    EXPECT_EQ(runs.back().nPlayCount, 0);
    // Starts at 1 to pass over the animated run; after it, no run may have plays left.
    for (size_t i = 1; i < runs.size(); ++i)
        EXPECT_EQ(runs[i].nPlayCount, 0) << i;
}

TEST_F(PageBackgroundImage, PicturesWithTransitionsComeInOneAfterTheOtherOutsidePainting)
{
    WritePage({Picture("IMAGE", m_red, CRect(10, 10, 70, 60), kEffectCrossFade),
               Picture("IMAGE", m_blue, CRect(40, 40, 120, 100), kEffectCrossFade)});
    auto page = Load();
    // Painting leaves the animated drawing to the posted message.
    for (const TransitionRun& run : runs)
        EXPECT_NE(run.pWnd, nullptr);
    // Unlike the background, these pictures come in through posted messages, so the test has to
    // pump until both have run.
    ASSERT_TRUE(PumpUntil([this] { return runs.size() >= 2; }));
    // Further rounds give an unwanted third run time to appear before the exact count is checked.
    PumpRounds(5);
    CImage& first = ImageOf(page->GetSlot(PageSlotTable::Images, 0));
    CImage& second = ImageOf(page->GetSlot(PageSlotTable::Images, 1));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(m_nMaxDepth, 1);
    // Either picture may come first; what matters is that each has one run of its own.
    EXPECT_TRUE((runs[0].pWnd == &first && runs[1].pWnd == &second) ||
                (runs[0].pWnd == &second && runs[1].pWnd == &first));
    EXPECT_EQ(first.m_effects.transition.nPlayCount, 0);
    EXPECT_EQ(second.m_effects.transition.nPlayCount, 0);
    // The pictures overlap between (40, 40) and (70, 60); both points checked lie outside that
    // area, so the stacking order does not matter.
    EXPECT_EQ(Shown(20, 20), kRed);
    EXPECT_EQ(Shown(100, 80), kBlue);
}

TEST_F(PageBackgroundImage, AroundAPictureThatKeepsItsAspectTheCoursesColourShows)
{
    constexpr COLORREF kCourse = RGB(250, 230, 40);
    host.crCourse = kCourse;
    // A square picture stretched over the 160 x 120 view with its aspect
    // kept covers 120 x 120 from the left edge.
    const std::string square = m_dir.file("square.bmp");
    testsupport::WriteSolidBmp(square, 40, 40, 255, 0, 0);
    CDataChunk background = Picture("BKGIMG", square, CRect(0, 0, 160, 120), 0);
    background.SetInt(IMAGE_VAR_ASPECT, 1);
    // The aspect flag was set after Picture had computed the checksum.
    background.UpdateCRC(TRUE);
    WritePage({background});
    auto page = Load();
    PumpRounds(3);
    // The 40 x 40 picture grows three times to 120 x 120, so x = 60 falls on it and x = 150 to its
    // right.
    EXPECT_EQ(Shown(60, 60), kRed);
    EXPECT_EQ(Shown(150, 60), kCourse);
    // And on every later paint, not only the first.
    for (int i = 0; i < 2; ++i) {
        // Erases and repaints the view first, then the picture, so the strip must be filled anew
        // and cannot be left over from the first paint.
        host.view.Invalidate(TRUE);
        host.view.UpdateWindow();
        ImageOf(page->GetBackgroundImage()).Invalidate(FALSE);
        PumpRounds(3);
        EXPECT_EQ(Shown(150, 60), kCourse) << "paint " << i;
        EXPECT_EQ(Shown(60, 60), kRed);
    }
}

TEST_F(PageBackgroundImage, TheUnrevealedPartShowsWhatTheViewShowedBefore)
{
    {
        CClientDC dc(&host.view);
        // Painted straight into the view before the page exists. The course's colour is black
        // here, so green in the transition's destination can come from nowhere but the view.
        dc.FillSolidRect(0, 0, 160, 120, kGreen);
    }
    WritePage({Picture("BKGIMG", m_red, CRect(0, 0, 160, 120), kEffectCrossFade)});
    auto page = Load();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].crBefore, kGreen);
}

} // namespace
