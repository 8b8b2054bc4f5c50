/*
 * Follows global memory blocks through their handles: a block is allocated, locked to reach its
 * bytes, unlocked and freed. Refusals show in the return values alone: null from GlobalAlloc and
 * GlobalLock, zero from GlobalSize, FALSE from GlobalUnlock, and the handle itself from
 * GlobalFree.
 */
#include "platform/core/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(GlobalMemory, BlocksStartZeroedAndKeepTheirBytes)
{
    // No zero-fill flag is passed, yet the block is expected to start as zeros.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 64);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 64u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(p[i], 0) << i;
    std::memcpy(p, "data", 4);
    // Locks nest; the last unlock reports FALSE.
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(std::memcmp(GlobalLock(h), "data", 4), 0);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, StaleAndForeignHandlesAreRefused)
{
    HGLOBAL h = GlobalAlloc(GHND, 8);
    ASSERT_EQ(GlobalFree(h), nullptr);
    int local = 0;
    // A freed handle, an address that never came from GlobalAlloc, and null must all be recognised
    // without being used as a block.
    for (HGLOBAL bad : {h, static_cast<HGLOBAL>(&local), static_cast<HGLOBAL>(nullptr)}) {
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_EQ(GlobalSize(bad), 0u);
        EXPECT_FALSE(GlobalUnlock(bad));
        EXPECT_EQ(GlobalFree(bad), bad);
    }
    // An empty block still has an address.
    HGLOBAL empty = GlobalAlloc(GHND, 0);
    EXPECT_NE(GlobalLock(empty), nullptr);
    EXPECT_EQ(GlobalSize(empty), 0u);
    GlobalUnlock(empty);
    GlobalFree(empty);
}

TEST(GlobalMemory, SizesBeyondReachGiveNull)
{
    // A size read from a damaged file must not end the program.
    for (SIZE_T size : {SIZE_MAX, SIZE_MAX / 2 + 1, SIZE_T(PTRDIFF_MAX) + 1}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(GlobalAlloc(GHND, size), nullptr);
    }
}

} // namespace
