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

} // namespace
