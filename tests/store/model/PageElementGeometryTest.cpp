// Positions and sizes that come from a page file are held to their ranges
// before anything adds them up: every element kind, with the extreme values
// a damaged or made-up file can hold, loads, saves and loads again with the
// held values. Run under the sanitizers (tools/sanitize.sh), an overflow
// anywhere on the way stops the test.
#include "PageTestSupport.h"

#include "store/model/PageElement.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

using namespace pagetest;

class PageElementGeometry : public PageFixture {};

struct Geometry {
    int x, y, cx, cy;
};

// The records of a plain page file by name, in order.
std::vector<CDataChunk> Records(const std::string& bytes)
{
    std::vector<CDataChunk> records;
    size_t offset = 0;
    while (offset + DC_HEADER_SIZE <= bytes.size() && bytes.compare(offset, 3, "CHK") == 0) {
        CDataChunk record;
        int nTotal = 0;
        if (!record.LoadFromBlock(reinterpret_cast<const BYTE*>(bytes.data()) + offset,
                                  static_cast<int>(bytes.size() - offset), &nTotal) ||
            nTotal <= 0)
            break;
        records.push_back(record);
        offset += static_cast<size_t>(nTotal);
    }
    return records;
}

Geometry Held(const Geometry& g)
{
    auto coord = [](int n) { return std::clamp(n, ELEMENT_COORD_MIN, ELEMENT_COORD_MAX); };
    auto size = [](int n) { return std::clamp(n, 0, ELEMENT_SIZE_MAX); };
    return {coord(g.x), coord(g.y), size(g.cx), size(g.cy)};
}

Geometry Of(CDataChunk& record)
{
    Geometry g {-7, -7, -7, -7};
    record.GetInt(0, g.x);
    record.GetInt(1, g.y);
    record.GetInt(2, g.cx);
    record.GetInt(3, g.cy);
    return g;
}

std::string Text(const Geometry& g)
{
    return std::to_string(g.x) + "," + std::to_string(g.y) + " " + std::to_string(g.cx) + "x" + std::to_string(g.cy);
}

// The element kinds a page makes from its file, one record each.
const char* const kKinds[] = {"IMAGE", "VIDEO", "FCNBT", "SCORE", "EXPLORER", "WEBMEDIA", "MC",
                              "MMC",   "ORDER", "TF",    "FIB",   "MATCH",    "LIST",     "TERTEXT"};

} // namespace

TEST_F(PageElementGeometry, ExtremePositionsAndSizesOfEveryKindAreHeldThroughLoadSaveAndLoad)
{
    const Geometry rows[] = {
        {10, 20, INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {5, 6, -1, -1},
        {5, 6, 0, 0},
        {INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX},
        {INT_MAX, INT_MIN, 100, 50},
        {-1, -1, INT_MAX, 1},
        {ELEMENT_COORD_MAX, ELEMENT_COORD_MIN, ELEMENT_SIZE_MAX, ELEMENT_SIZE_MAX},
        {5, 6, 100, 50},
    };
    FakeKinds kinds;
    Messages messages;
    for (const Geometry& row : rows) {
        SCOPED_TRACE(Text(row));
        const Geometry held = Held(row);
        std::vector<CDataChunk> written {Record("PAGEDATA")};
        for (const char* kind : kKinds)
            written.push_back(Record(kind, {{0, row.x}, {1, row.y}, {2, row.cx}, {3, row.cy}}));
        WritePage(Bytes(written));
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "as written" : "as saved");
            auto page = Load();
            int nElements = 0;
            for (PageSlotTable table : {PageSlotTable::Images, PageSlotTable::Videos, PageSlotTable::Buttons,
                                        PageSlotTable::Questions, PageSlotTable::Editors}) {
                for (int i = 0; i < page->GetCount(table); ++i) {
                    CPageElement* pElement = page->GetSlot(table, i);
                    ASSERT_NE(pElement, nullptr);
                    ++nElements;
                    SCOPED_TRACE(pElement->GetRecord().GetName().GetString());
                    EXPECT_EQ(Text(Of(pElement->GetRecord())), Text(held));
                    // What the page does with the rectangle stays in range.
                    const CRect rc = pElement->GetRect();
                    EXPECT_GE(rc.Width(), 0);
                    EXPECT_GE(rc.Height(), 0);
                }
            }
            EXPECT_EQ(nElements, static_cast<int>(std::size(kKinds)));
            // The rich-text element is made from the file's rectangle itself.
            ASSERT_EQ(page->GetCount(PageSlotTable::Editors), 1);
            EXPECT_EQ(page->GetSlot(PageSlotTable::Editors, 0)->GetRect(),
                      CRect(held.x, held.y, held.x + held.cx, held.y + held.cy));
            page->SavePage();
        }
        // The saved file holds the held values, every record but the page's.
        std::vector<CDataChunk> saved = Records(ReadPage());
        ASSERT_EQ(saved.size(), written.size());
        for (CDataChunk& record : saved)
            if (record.GetName() != "PAGEDATA")
                EXPECT_EQ(Text(Of(record)), Text(held)) << record.GetName().GetString();
    }
    EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
}

// A caller's own numbers for a new text element are held the same way.
TEST_F(PageElementGeometry, ANewTextElementWithExtremeNumbersIsHeld)
{
    FakeKinds kinds;
    Messages messages;
    auto page = NewPage();
    CPageElement* pEditor = page->InsertEditor(FALSE, INT_MAX, INT_MIN, INT_MAX, -5, FALSE);
    ASSERT_NE(pEditor, nullptr);
    EXPECT_EQ(pEditor->GetRect(), CRect(ELEMENT_COORD_MAX, ELEMENT_COORD_MIN, ELEMENT_COORD_MAX + ELEMENT_SIZE_MAX,
                                        ELEMENT_COORD_MIN));
}

// Values inside the ranges are read as they are, and a record of them is
// not changed by the reading.
TEST_F(PageElementGeometry, ValuesInsideTheRangesAreLeftAlone)
{
    CDataChunk record = Record("IMAGE", {{0, -300}, {1, 2000}, {2, 0}, {3, 1024}});
    record.SetModified(FALSE);
    HoldElementGeometry(record);
    EXPECT_EQ(Text(Of(record)), "-300,2000 0x1024");
    EXPECT_FALSE(record.IsModified());
    // Missing variables stay missing.
    CDataChunk bare = Record("FCNBT", {{2, INT_MAX}});
    HoldElementGeometry(bare);
    int n = 0;
    EXPECT_FALSE(bare.GetInt(0, n));
    EXPECT_TRUE(bare.GetInt(2, n));
    EXPECT_EQ(n, ELEMENT_SIZE_MAX);
}
