/*
 * Tests hot spot regions: polygons of points that carry an id, trigger flags and an action, and
 * the array that owns a list of them. A typical test builds regions, packs the array into one
 * little-endian block, unpacks that into a second array and compares the two. The block starts
 * with a 12-byte header, and each region after it starts with its own size, which is how reading
 * gets from one region to the next. Other tests damage such blocks at computed offsets, or check
 * hit testing, archives and the handing out of ids.
 */
#include "images/HotspotArray.h"

#include "platform/core/Archive.h"
#include "platform/core/MemFile.h"
#include "platform/core/StringArray.h"
#include "store/DataChunk.h"
#include "store/LittleEndian.h"
#include "store/model/PageElement.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

// Appends the corners in the order left-top, right-top, right-bottom, left-bottom, so index 2 is
// the right-bottom corner that later checks read. Nothing is cleared first: a second call on the
// same array would give eight points.
CPointArray& Rect(CPointArray& r, int l, int t, int rr, int b)
{
    r.Add(l, t);
    r.Add(rr, t);
    r.Add(rr, b);
    r.Add(l, b);
    return r;
}

TEST(PointArray, EvenOddTestOnEdges)
{
    // Left and top edges belong to the region, right and bottom edges do not: x runs from 10 to 29
    // and y from 20 to 39.
    CPointArray r;
    Rect(r, 10, 20, 30, 40);
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{10, 20, true},  {29, 39, true},  {30, 25, false}, {25, 40, false}, {9, 25, false},
                 {20, 19, false}, {20, 30, true}};
    for (const Case& c : cases)
        EXPECT_EQ(r.PointInRegion(c.x, c.y) != FALSE, c.inside) << c.x << "," << c.y;
    // Two points enclose no area, so neither the middle of the line nor its end point counts as
    // inside.
    CPointArray line;
    line.Add(0, 0);
    line.Add(10, 10);
    EXPECT_FALSE(line.PointInRegion(5, 5));
    EXPECT_FALSE(line.PointInRegion(0, 0));
}

TEST(PointArray, SerializeCarriesPointsOnly)
{
    CPointArray a;
    Rect(a, 1, 2, 3, 4);
    CMemFile mem;
    {
        // The archive must be gone before the file is rewound, so that whatever it still buffers
        // has been written.
        CArchive ar(&mem, CArchive::store);
        a.Serialize(ar);
    }
    mem.SeekToBegin();
    CPointArray b;
    // Values set before loading show that Serialize leaves id, flags and action alone instead of
    // resetting them.
    b.m_nId = 7;
    b.m_nFlags = 0x21;
    b.m_action.m_nFunction = 5;
    {
        CArchive ar(&mem, CArchive::load);
        b.Serialize(ar);
    }
    ASSERT_EQ(b.GetSize(), 4);
    EXPECT_EQ(b.GetAt(2), CPoint(3, 4));
    EXPECT_EQ(b.m_nId, 7);
    EXPECT_EQ(b.m_nFlags, 0x21);
    EXPECT_EQ(b.m_action.m_nFunction, 5);
}

// Hot spot points from a file are held to the coordinate range of page
// elements (the region's arithmetic and its drawing then cannot overflow);
// points inside the range come back as they were.
TEST(HotspotArray, ExtremePointsFromAFileAreHeld)
{
    CHotspotArray a;
    CPointArray r;
    r.Add(INT_MIN, INT_MAX);
    r.Add(-1, 0);
    // One step past each limit lands exactly on the limit; x and y are held separately.
    r.Add(ELEMENT_COORD_MAX + 1, ELEMENT_COORD_MIN - 1);
    r.Add(300, -200);
    a.Add(r);
    std::unique_ptr<BYTE[]> block(a.Pack());
    CHotspotArray b;
    ASSERT_TRUE(b.Unpack(block.get(), a.GetPackedSize()));
    ASSERT_EQ(b.GetSize(), 1);
    ASSERT_EQ(b.GetAt(0)->GetSize(), 4);
    EXPECT_EQ(b.GetAt(0)->GetAt(0), CPoint(ELEMENT_COORD_MIN, ELEMENT_COORD_MAX));
    EXPECT_EQ(b.GetAt(0)->GetAt(1), CPoint(-1, 0));
    EXPECT_EQ(b.GetAt(0)->GetAt(2), CPoint(ELEMENT_COORD_MAX, ELEMENT_COORD_MIN));
    EXPECT_EQ(b.GetAt(0)->GetAt(3), CPoint(300, -200));

    // The archive form likewise.
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        r.Serialize(ar);
    }
    mem.SeekToBegin();
    CPointArray c;
    {
        CArchive ar(&mem, CArchive::load);
        c.Serialize(ar);
    }
    ASSERT_EQ(c.GetSize(), 4);
    EXPECT_EQ(c.GetAt(0), CPoint(ELEMENT_COORD_MIN, ELEMENT_COORD_MAX));
}

TEST(HotspotArray, EmptyPacksToTwelveBytes)
{
    CHotspotArray a;
    ASSERT_EQ(a.GetPackedSize(), 12);
    std::unique_ptr<BYTE[]> block(a.Pack());
    EXPECT_EQ(GetLE32(block.get()), 12);
    EXPECT_EQ(GetLE32(block.get() + 4), 0);
    EXPECT_EQ(GetLE32(block.get() + 8), 0);
}

TEST(HotspotArray, PackAndUnpackRoundTripWithActions)
{
    CHotspotArray a;
    CPointArray r;
    Rect(r, 0, 0, 10, 10);
    r.m_nFlags = 0x21;
    CDataChunk action;
    action.SetInt(14000, 0);
    action.SetString(25, "movie.avi");
    action.SetInt(14004, 3);
    // FALSE moves the values from the chunk into the action.
    r.m_action.UpdateDataChunk(FALSE, &action);
    EXPECT_EQ(a.Add(r), 0);
    EXPECT_EQ(a.Add(r), 1); // the same object twice: two copies, consecutive ids
    // Add writes the new id into the caller's object too. The copy stored first still has id 0, so
    // it doesn't share state with r.
    EXPECT_EQ(r.m_nId, 1);
    EXPECT_EQ(a.GetAt(0)->m_nId, 0);

    const int size = a.GetPackedSize();
    std::unique_ptr<BYTE[]> block(a.Pack());
    ASSERT_TRUE(block);
    EXPECT_EQ(GetLE32(block.get()), size);

    CHotspotArray b;
    ASSERT_TRUE(b.Unpack(block.get(), size));
    ASSERT_EQ(b.GetSize(), 2);
    EXPECT_EQ(b.GetNextId(), 2);
    EXPECT_EQ(b.GetAt(1)->m_nId, 1);
    EXPECT_EQ(b.GetAt(1)->m_nFlags, 0x21);
    EXPECT_EQ(b.GetAt(1)->GetAt(2), CPoint(10, 10));
    EXPECT_EQ(b.GetAt(0)->m_action.m_nFunction, 0);
    EXPECT_EQ(b.GetAt(0)->m_action.m_strMediaFile, "movie.avi");
    // Saved again, the block is byte for byte the same.
    ASSERT_EQ(b.GetPackedSize(), size);
    std::unique_ptr<BYTE[]> again(b.Pack());
    EXPECT_EQ(std::memcmp(block.get(), again.get(), static_cast<size_t>(size)), 0);

    std::unique_ptr<CStringArray> names(b.GetActionFileNames());
    // One name per region: the same file used twice is listed twice.
    ASSERT_EQ(names->GetSize(), 2);
    EXPECT_EQ(names->GetAt(0), "movie.avi");
}

TEST(HotspotArray, LargeCountsAreFullIntegers)
{
    CHotspotArray a;
    CPointArray r;
    Rect(r, 0, 0, 2, 2);
    // 300 does not fit in a byte; a count cut to eight bits would come back as 44.
    for (int i = 0; i < 300; ++i)
        a.Add(r);
    std::unique_ptr<BYTE[]> block(a.Pack());
    CHotspotArray b;
    ASSERT_TRUE(b.Unpack(block.get(), a.GetPackedSize()));
    EXPECT_EQ(b.GetSize(), 300);
    EXPECT_EQ(b.GetNextId(), 300);
}

TEST(HotspotArray, TruncatedAndDamagedBlocks)
{
    CHotspotArray a;
    CPointArray r;
    Rect(r, 0, 0, 5, 5);
    a.Add(r);
    a.Add(r);
    a.Add(r);
    const int size = a.GetPackedSize();
    std::unique_ptr<BYTE[]> block(a.Pack());
    // The first region follows the 12-byte header and begins with its size. All three regions are
    // alike, so this one size gives the offset of each.
    const int regionSize = GetLE32(block.get() + 12);

    CHotspotArray b;
    // A null block is refused, while a block of length 0 below succeeds and gives an empty array.
    EXPECT_FALSE(b.Unpack(nullptr, 10));
    // Cut anywhere: the regions that fit whole are kept.
    for (int cut : {0, 8, 12, 13, 12 + regionSize - 1, 12 + regionSize, 12 + 2 * regionSize + 5, size - 1}) {
        CHotspotArray c;
        ASSERT_TRUE(c.Unpack(block.get(), cut)) << cut;
        // Whole regions after the header: a cut at 12 + regionSize - 1 keeps none, 12 + regionSize
        // keeps one, and size - 1 loses only the third.
        EXPECT_EQ(c.GetSize(), cut >= 12 ? (cut - 12) / regionSize : 0) << cut;
    }
    // A region size of 0 or a huge point count ends the reading safely.
    std::vector<BYTE> bad(block.get(), block.get() + size);
    // This is the second region's size field, so only the first region survives.
    PutLE32(bad.data() + 12 + regionSize, 0);
    ASSERT_TRUE(b.Unpack(bad.data(), size));
    EXPECT_EQ(b.GetSize(), 1);
    std::vector<BYTE> points(block.get(), block.get() + size);
    // Offset 16 is the first region's point count. That region loses its points, but its size
    // field is intact, so the two after it are still found.
    PutLE32(points.data() + 16, 0x7FFFFFFF);
    ASSERT_TRUE(b.Unpack(points.data(), size));
    // The previous call left one region in b; three here shows that Unpack replaces the contents.
    EXPECT_EQ(b.GetSize(), 3);
    EXPECT_EQ(b.GetAt(0)->GetSize(), 0);
    // An action record without its mark leaves "Do Nothing".
    std::vector<BYTE> mark(block.get(), block.get() + size);
    // 12 bytes of block header, 20 of region fields and four points of 8 bytes put the action's
    // mark at offset 64.
    mark[12 + 20 + 8 * 4] = 'X';
    ASSERT_TRUE(b.Unpack(mark.data(), size));
    EXPECT_EQ(b.GetAt(0)->m_action.m_nFunction, -2);
    EXPECT_EQ(b.GetAt(0)->GetSize(), 4);
}

TEST(HotspotArray, FirstRegionUnderTheClickDecides)
{
    CHotspotArray a;
    CPointArray first, second;
    Rect(first, 0, 0, 10, 10);
    first.m_nFlags = 0x01;
    Rect(second, 0, 0, 20, 20);
    second.m_nFlags = 0x21;
    a.Add(first);
    a.Add(second);
    EXPECT_EQ(a.FindTriggered(5, 5, 0x01), 0);
    // Both regions contain the point and the second has these flags, but the search stops at the
    // first region hit, whose flags differ.
    EXPECT_EQ(a.FindTriggered(5, 5, 0x21), -1); // the double click does not reach the second
    EXPECT_EQ(a.FindTriggered(15, 15, 0x21), 1);
    // Flags must match as a whole: 0x05 contains the region's 0x01 and still does not trigger it.
    EXPECT_EQ(a.FindTriggered(5, 5, 0x05), -1); // Shift held
    EXPECT_EQ(a.FindTriggered(25, 25, 0x01), -1);
}

TEST(HotspotArray, CopySetAndRemove)
{
    CHotspotArray a;
    CPointArray r;
    Rect(r, 0, 0, 1, 1);
    a.Add(r);
    a.Add(r);
    CHotspotArray b;
    b.Copy(a);
    EXPECT_EQ(b.GetSize(), 2);
    EXPECT_EQ(b.GetNextId(), 2);
    EXPECT_NE(b.GetAt(0), a.GetAt(0));
    // Growing from two entries to index 4 also fills 2 and 3 with real objects, so callers need
    // not expect null entries.
    b.SetAtGrow(4, &r);
    EXPECT_EQ(b.GetSize(), 5);
    for (int i = 0; i < b.GetSize(); ++i)
        EXPECT_NE(b.GetAt(i), nullptr);
    b.RemoveAt(1, 2);
    EXPECT_EQ(b.GetSize(), 3);
    b.RemoveAll();
    EXPECT_EQ(b.GetSize(), 0);
    // Emptying the array does not restart the ids, so a region added later does not reuse 0 or 1.
    EXPECT_EQ(b.GetNextId(), 2);
}

} // namespace
