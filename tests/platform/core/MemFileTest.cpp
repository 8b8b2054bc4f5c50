/*
 * Checks how an in-memory file keeps length, position and contents in step, whether it grows its
 * own buffer, works in a fixed one or starts from an attached one. Reads and writes share one
 * position, so each test depends on its order of calls.
 */
#include "platform/core/MemFile.h"
#include "platform/core/MemoryException.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

TEST(MemFile, GrowsInStepsAndReadsBack)
{
    CMemFile f(16);
    f.Write("abc", 3);
    EXPECT_EQ(f.GetLength(), 3u);
    char big[40];
    std::memset(big, 'z', sizeof big);
    f.Write(big, sizeof big);
    EXPECT_EQ(f.GetLength(), 43u);
    f.SeekToBegin();
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 3), 3u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(f.Seek(-1, CFile::end), 42);
    // Position 42 of 43 leaves one byte: a short read, then 0 at the end, without an exception.
    EXPECT_EQ(f.Read(buf, 8), 1u);
    EXPECT_EQ(f.Read(buf, 8), 0u);
}

TEST(MemFile, WritingPastTheEndZeroesTheGap)
{
    CMemFile f;
    f.Seek(4, CFile::begin);
    f.Write("x", 1);
    ASSERT_EQ(f.GetLength(), 5u);
    EXPECT_EQ(std::memcmp(f.GetBufferPtr(), "\0\0\0\0x", 5), 0);
    // The position stood at 5 after the write; cutting the length to 2 pulls it back too.
    f.SetLength(2);
    EXPECT_EQ(f.GetLength(), 2u);
    EXPECT_EQ(f.GetPosition(), 2u);
}

TEST(MemFile, FixedBufferCannotGrow)
{
    BYTE buf[4] = {1, 2, 3, 4};
    CMemFile f(buf, sizeof buf);
    EXPECT_EQ(f.GetLength(), 4u); // a fixed buffer is all content
    f.Write("ab", 2);
    EXPECT_EQ(buf[0], 'a');
    try {
        // The position is 2, so this needs 2 + 3 = 5 bytes and the buffer has 4.
        f.Write("abc", 3);
        ADD_FAILURE() << "no exception";
    } catch (CMemoryException* e) {
        e->Delete();
    }
}

TEST(MemFile, GrowableAttachCopiesAndDetachHandsOver)
{
    BYTE buf[2] = {'p', 'q'};
    CMemFile f;
    f.Attach(buf, sizeof buf, 8);
    EXPECT_EQ(f.GetLength(), 0u);
    f.Write("12345", 5);
    EXPECT_EQ(buf[0], 'p'); // the caller's buffer was too small and is left alone
    // Read before Detach, which resets the length to 0.
    const DWORD n = f.GetLength();
    BYTE* p = f.Detach();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(std::memcmp(p, "12345", 5), 0);
    EXPECT_EQ(f.GetLength(), 0u);
    std::free(p);
}
