// The placement of a new element: a placed element goes where the author
// put it; a cancelled placement (Escape or the right button) inserts
// nothing.
#include "PageTestSupport.h"

#include <fstream>

namespace {

using namespace pagetest;

class PlacingHost : public FakeHost {
public:
    BOOL ChooseMediaFile(int, MediaChooserOptions&, CString& strPath) override
    {
        strPath = strMedia;
        return TRUE;
    }
    BOOL TrackPlacement(CSize size, CRect& rcOut) override
    {
        sizes.push_back(size);
        if (!bPlace)
            return FALSE;
        rcOut = CRect(CPoint(40, 50), size);
        return TRUE;
    }
    BOOL bPlace = TRUE;
    CString strMedia;
    std::vector<CSize> sizes;
};

class PagePlacement : public PageFixture {};

TEST_F(PagePlacement, APlacedElementGoesWhereTheAuthorPutItACancelledOneIsNotInserted)
{
    FakeKinds kinds;
    Messages messages;
    PlacingHost host;
    host.pStore = &m_store;
    const std::string media = m_dir.file("clip.png");
    std::ofstream(media) << "0123456789";
    host.strMedia = media.c_str();

    struct Case {
        const char* name;
        PageSlotTable table;
        std::function<CPageElement*(CPage&)> insert;
    };
    const Case cases[] = {
        {"question", PageSlotTable::Questions, [](CPage& p) { return p.InsertTrueFalseQuestion(TRUE); }},
        {"image", PageSlotTable::Images,
         [](CPage& p) { return p.InsertImage(TRUE, CString(), TRUE, MEDIA_CHOOSER_IMAGES); }},
        {"video", PageSlotTable::Videos,
         [](CPage& p) { return p.InsertVideo(TRUE, CString(), TRUE, MEDIA_CHOOSER_VIDEO); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = NewPage(&host);
        host.bPlace = TRUE;
        CPageElement* placed = c.insert(*page);
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(page->GetCount(c.table), 1);
        EXPECT_EQ(placed->GetRect().TopLeft(), CPoint(40, 50));

        host.bPlace = FALSE;
        const size_t nAsked = host.sizes.size();
        EXPECT_EQ(c.insert(*page), nullptr);
        EXPECT_EQ(host.sizes.size(), nAsked + 1);
        EXPECT_EQ(page->GetCount(c.table), 1);
        EXPECT_EQ(page->GetSlot(c.table, 0), placed);
    }
    EXPECT_TRUE(messages.texts.empty());
}

// The size a new element takes on a page: a larger one is scaled down
// until it fits, its aspect kept; one that fits, or a page of no size, keeps
// its own.
TEST(PlacedSize, ALargerOneIsScaledDownToFitItsAspectKept)
{
    const struct {
        CSize size, page, placed;
    } cases[] = {
        {{1600, 1200}, {800, 600}, {800, 600}},
        {{7000, 7000}, {800, 600}, {600, 600}},
        {{300, 1500}, {640, 480}, {96, 480}},
        {{1601, 1200}, {800, 600}, {800, 600}},
        {{10000, 1}, {640, 480}, {640, 1}},
        {{1, 10000}, {640, 480}, {1, 480}},
        {{640, 481}, {640, 480}, {639, 480}},
        {{100, 50}, {640, 480}, {100, 50}},
        {{640, 480}, {640, 480}, {640, 480}},
        {{5000, 5000}, {0, 0}, {5000, 5000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.cx << " x " << c.size.cy << " on " << c.page.cx << " x "
                                        << c.page.cy);
        EXPECT_EQ(FitWithin(c.size, c.page), c.placed);
    }
}

// A page laid out for a larger one (a template's) comes onto this page
// whole: an element larger than the page is scaled down to fit it, its
// aspect kept, one that passes an edge moves in from it, and one on the page
// stays where it is.
TEST_F(PagePlacement, ElementsOfALargerPageAreBroughtOntoThisOne)
{
    FakeKinds kinds;
    Messages messages;
    auto page = NewPage();
    const struct {
        CRect from, to;
    } cases[] = {
        {{0, 0, 1600, 1200}, {0, 0, 640, 480}},
        {{100, 50, 1100, 550}, {0, 50, 640, 370}},
        {{600, 400, 700, 450}, {540, 400, 640, 450}},
        {{-30, -20, 70, 30}, {0, 0, 100, 50}},
        {{10, 20, 110, 70}, {10, 20, 110, 70}},
    };
    for (const auto& c : cases)
        page->InsertImage(FALSE, CString(), TRUE, MEDIA_CHOOSER_IMAGES)->Move(c.from, FALSE);
    EXPECT_EQ(page->KeepElementsOnPage(), 4);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        EXPECT_EQ(page->GetSlot(PageSlotTable::Images, i)->GetRect(), cases[i].to) << i;
}

} // namespace

