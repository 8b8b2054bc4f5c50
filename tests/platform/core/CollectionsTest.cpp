/*
 * Pins down the behaviour of the array, list and map classes that callers can observe, including
 * how storage grows and when it is freed. The array tests follow the allocated size next to the
 * element count, since the two differ after growth and after shrinking. The list tests walk by
 * POSITION and count the blocks that hold the nodes. The map tests cover exact keys, overwriting
 * and a walk over crowded buckets. Misuse of arrays and lists is expected to throw standard
 * exceptions.
 */
#include "platform/core/Collections.h"
#include "platform/core/MemFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Capacities an array passes through when grown one element at a time.
std::vector<int> CapacitiesWhileAdding(int nGrowBy, int nCount)
{
    CDWordArray a;
    // A negative nGrowBy skips this call and leaves the array on its automatic step; otherwise the
    // step is set while the array is still empty.
    if (nGrowBy >= 0)
        a.SetSize(0, nGrowBy);
    std::vector<int> caps;
    for (int i = 0; i < nCount; ++i) {
        a.Add(static_cast<DWORD>(i));
        // Only changes are recorded, so the result lists each capacity once, however many
        // additions fitted into it.
        if (caps.empty() || caps.back() != a.GetAllocSize())
            caps.push_back(a.GetAllocSize());
    }
    return caps;
}

} // namespace

// The step is size/8 rounded down, with 4 as the floor: at 41 elements it is 5, giving 46, then
// 51; 51/8 is 6, giving 57; 57/8 is 7, giving 64, which holds all 60.
TEST(ArrayGrowth, AutomaticStepIsSizeOverEightBetweenFourAndThousand)
{
    // First allocation exact (1), then +4 while size/8 < 4, then +size/8.
    EXPECT_EQ(CapacitiesWhileAdding(-1, 60), (std::vector<int>{1, 5, 9, 13, 17, 21, 25, 29, 33, 37, 41, 46, 51, 57, 64}));
}

TEST(ArrayGrowth, AutomaticStepIsCappedAt1024)
{
    CPtrArray a;
    a.SetSize(20000);
    EXPECT_EQ(a.GetAllocSize(), 20000);
    // An eighth of 20000 would be 2500, so the cap of 1024 decides and the capacity becomes 21024.
    a.Add(nullptr);
    EXPECT_EQ(a.GetAllocSize(), 20000 + 1024);
    EXPECT_EQ(a.GetSize(), 20001);
}

TEST(ArrayGrowth, ExplicitGrowByIsHonoured)
{
    EXPECT_EQ(CapacitiesWhileAdding(10, 25), (std::vector<int>{1, 11, 21, 31}));
    CPtrArray a;
    a.SetSize(3, 16);
    EXPECT_EQ(a.GetAllocSize(), 3);
    // Index 3 is one past the last element, so the size becomes 4 and the capacity grows by one
    // step, 3 + 16 = 19.
    a.SetAtGrow(3, nullptr);
    EXPECT_EQ(a.GetAllocSize(), 19);
    // Asking for more than one step at once gives exactly what was asked.
    a.SetSize(100);
    // One step would reach 19 + 16 = 35, too few for 100, so the request itself sets the capacity.
    EXPECT_EQ(a.GetAllocSize(), 100);
}

TEST(ArrayGrowth, NewSlotsAreZeroAndSizeZeroFrees)
{
    CPtrArray a;
    // Setting index 5 of an empty array makes six elements; slots 0 to 4 were never assigned and
    // must read as null.
    a.SetAtGrow(5, &a);
    ASSERT_EQ(a.GetSize(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a[i], nullptr);
    EXPECT_EQ(a[5], &a);
    a.SetSize(2);
    // Shrinking to a size above zero keeps the storage; only size zero, further down, gives it
    // back.
    EXPECT_EQ(a.GetAllocSize(), 6);
    a.SetSize(4);
    EXPECT_EQ(a[2], nullptr); // slots given back are zeroed again
    a.SetSize(0);
    EXPECT_EQ(a.GetAllocSize(), 0);
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(ArrayEdit, InsertRemoveAndCopy)
{
    CStringArray a;
    a.Add("a");
    a.Add("d");
    a.InsertAt(1, "b", 2); // a b b d
    a.SetAt(2, "c");
    ASSERT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[0] + a[1] + a[2] + a[3], "abcd");
    // Two elements go from the front, which leaves "c" and "d".
    a.RemoveAt(0, 2);
    EXPECT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a[0], "c");
    // With size 2, index 5 leaves a gap at 2 to 4 that is filled with empty strings; "z" lands at
    // 5.
    a.InsertAt(5, "z"); // beyond the end: grows with empty strings
    EXPECT_EQ(a.GetSize(), 6);
    EXPECT_EQ(a[4], "");
    EXPECT_EQ(a.GetUpperBound(), 5);

    // An element of the array itself may be added while the array grows.
    CStringArray b;
    b.Add("self");
    for (int i = 0; i < 20; ++i)
        b.Add(b[0]);
    EXPECT_EQ(b[20], "self");

    CStringArray c;
    c.Copy(a);
    EXPECT_EQ(c.GetSize(), 6);
    // Append returns the index of the first element added, which is the old size 6; b holds 21
    // strings, so the size becomes 27.
    EXPECT_EQ(c.Append(b), 6);
    EXPECT_EQ(c.GetSize(), 27);
    c.RemoveAll();
    EXPECT_TRUE(c.IsEmpty());
    // Index 5 exists, but a count of 2 runs past the size of 6, so the whole range is checked and
    // not just its start.
    EXPECT_THROW(a.RemoveAt(5, 2), std::out_of_range);
    EXPECT_THROW(a.GetAt(6), std::out_of_range);
}

TEST(ArrayEdit, FreeExtraShrinksToSize)
{
    CUIntArray a;
    a.SetSize(10, 50);
    a.SetAtGrow(10, 7);
    // The array was full at 10, so the eleventh element added a whole step of 50.
    EXPECT_EQ(a.GetAllocSize(), 60);
    a.FreeExtra();
    EXPECT_EQ(a.GetAllocSize(), 11);
    EXPECT_EQ(a[10], 7u);
}

namespace {

struct Entry {
    CString book;
    int id = -1;
    int scope = 0;
};

} // namespace

TEST(List, StackOfValuesWithBlocksOfTen)
{
    CList<Entry, Entry&> stack(10);
    // Eleven entries at ten to a block need a second block, which is the smallest count that shows
    // a block being added.
    for (int i = 0; i < 11; ++i) {
        Entry e;
        e.book.Format("B%d", i);
        e.id = i;
        stack.AddTail(e);
    }
    EXPECT_EQ(stack.GetCount(), 11);
    EXPECT_EQ(stack.GetBlockCount(), 2);
    for (int i = 10; i >= 0; --i) {
        const Entry e = stack.RemoveTail();
        EXPECT_EQ(e.id, i);
        EXPECT_EQ(e.book, CString("B") + CString(std::to_string(i)));
    }
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetBlockCount(), 0); // the last removal frees every block
    EXPECT_THROW(stack.RemoveTail(), std::invalid_argument);
}

TEST(List, PositionsWalkInsertAndRemove)
{
    CStringList l;
    POSITION pb = l.AddTail("b");
    l.AddHead("a");
    l.InsertAfter(pb, "d");
    // The list is a, b, d at this point, so "c" goes in before "d".
    l.InsertBefore(l.Find("d"), "c");
    CString joined;
    // GetNext returns the element at pos and moves pos on, to null after the last one; that ends
    // the loop without a step of its own.
    for (POSITION pos = l.GetHeadPosition(); pos;)
        joined += l.GetNext(pos);
    EXPECT_EQ(joined, "abcd");
    joined.Empty();
    for (POSITION pos = l.GetTailPosition(); pos;)
        joined += l.GetPrev(pos);
    EXPECT_EQ(joined, "dcba");

    EXPECT_EQ(l.GetAt(l.FindIndex(2)), "c");
    EXPECT_EQ(l.FindIndex(4), nullptr);
    EXPECT_EQ(l.Find("x"), nullptr);
    l.AddTail("b");
    // The search begins after pb, so it skips the "b" standing there and finds the one just added
    // at the tail.
    EXPECT_EQ(l.Find("b", pb), l.GetTailPosition());

    // The first "b" goes and the later one stays, leaving a, c, d, b. pb no longer names an
    // element and must not be used again.
    l.RemoveAt(pb);
    l.SetAt(l.GetHeadPosition(), "A");
    joined.Empty();
    for (POSITION pos = l.GetHeadPosition(); pos;)
        joined += l.GetNext(pos);
    EXPECT_EQ(joined, "Acdb");
    EXPECT_EQ(l.RemoveHead(), "A");
    EXPECT_EQ(l.GetHead(), "c");
    EXPECT_EQ(l.GetTail(), "b");
    l.RemoveAll();
    EXPECT_EQ(l.GetHeadPosition(), nullptr);
}

TEST(List, PointerListsAndAppending)
{
    int x = 0, y = 0;
    CPtrList a, b;
    a.AddTail(&x);
    b.AddTail(&y);
    // Passing a list appends its elements, not its address. Adding a to its own head then doubles
    // x, y to x, y, x, y, so the copying must stop at the original count.
    a.AddTail(&b);
    a.AddHead(&a);
    EXPECT_EQ(a.GetCount(), 4);
    EXPECT_EQ(a.GetHead(), &x);
    EXPECT_EQ(a.GetTail(), &y);
}

TEST(Map, StringKeysLookupSetAndRemove)
{
    CMapStringToString m;
    m.SetAt("MAIN.NAV", "Main");
    m["TEST.NAV"] = "Test";
    CString v;
    EXPECT_TRUE(m.Lookup("MAIN.NAV", v));
    EXPECT_EQ(v, "Main");
    EXPECT_FALSE(m.Lookup("main.nav", v)); // keys are exact
    // Indexing an existing key overwrites its value, so the count stays at 2.
    m["MAIN.NAV"] = "Other";
    EXPECT_EQ(m.GetCount(), 2);
    EXPECT_TRUE(m.RemoveKey("MAIN.NAV"));
    EXPECT_FALSE(m.RemoveKey("MAIN.NAV"));
    EXPECT_EQ(m.GetCount(), 1);
    m.RemoveAll();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.GetStartPosition(), nullptr);
}

TEST(Map, IterationVisitsEveryEntryOnce)
{
    CMapWordToPtr m;
    // Fifty keys in seven buckets must collide, so the walk has to follow entries that share a
    // bucket.
    m.InitHashTable(7);
    for (WORD k = 0; k < 50; ++k)
        m[k] = reinterpret_cast<void*>(static_cast<uintptr_t>(k) + 1000);
    EXPECT_EQ(m.GetHashTableSize(), 7u);
    int seen[50] = {};
    POSITION pos = m.GetStartPosition();
    while (pos) {
        WORD k = 0;
        void* v = nullptr;
        m.GetNextAssoc(pos, k, v);
        // The key indexes seen below, so a wrong one has to stop the test before it writes outside
        // the array.
        ASSERT_LT(k, 50);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(v), k + 1000u);
        ++seen[k];
    }
    for (int n : seen)
        EXPECT_EQ(n, 1);
}

TEST(Map, PointerAndObjectMaps)
{
    int a = 0, b = 0;
    CMapPtrToPtr pp;
    pp[&a] = &b;
    void* v = nullptr;
    EXPECT_TRUE(pp.Lookup(&a, v));
    EXPECT_EQ(v, &b);
    EXPECT_FALSE(pp.Lookup(&b, v));

    CMapStringToPtr sp;
    sp.SetAt("k", &a);
    EXPECT_TRUE(sp.Lookup("k", v));
    EXPECT_EQ(v, &a);

    CMapStringToOb so;
    CObject* o = nullptr;
    EXPECT_FALSE(so.Lookup("none", o));
    CMapWordToOb wo;
    // A null value is still an entry: Lookup reports whether the key is present, not whether its
    // value is set.
    wo[3] = nullptr;
    EXPECT_TRUE(wo.Lookup(3, o));
}
