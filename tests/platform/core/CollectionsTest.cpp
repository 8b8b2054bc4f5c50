#include "platform/core/Collections.h"
#include "platform/core/MemFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Capacities an array passes through when grown one element at a time.
std::vector<int> CapacitiesWhileAdding(int nGrowBy, int nCount)
{
    CDWordArray a;
    if (nGrowBy >= 0)
        a.SetSize(0, nGrowBy);
    std::vector<int> caps;
    for (int i = 0; i < nCount; ++i) {
        a.Add(static_cast<DWORD>(i));
        if (caps.empty() || caps.back() != a.GetAllocSize())
            caps.push_back(a.GetAllocSize());
    }
    return caps;
}

} // namespace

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
    a.SetAtGrow(3, nullptr);
    EXPECT_EQ(a.GetAllocSize(), 19);
    // Asking for more than one step at once gives exactly what was asked.
    a.SetSize(100);
    EXPECT_EQ(a.GetAllocSize(), 100);
}

TEST(ArrayGrowth, NewSlotsAreZeroAndSizeZeroFrees)
{
    CPtrArray a;
    a.SetAtGrow(5, &a);
    ASSERT_EQ(a.GetSize(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a[i], nullptr);
    EXPECT_EQ(a[5], &a);
    a.SetSize(2);
    EXPECT_EQ(a.GetAllocSize(), 6);
    a.SetSize(4);
    EXPECT_EQ(a[2], nullptr); // slots given back are zeroed again
    a.SetSize(0);
    EXPECT_EQ(a.GetAllocSize(), 0);
    EXPECT_EQ(a.GetData(), nullptr);
}
