/*
 * Checks that embedded bitmaps load by name and that an unknown name fails.
 */
#include "GdiTestSupport.h"

#include "platform/resources/EmbeddedFiles.h"

#include <gtest/gtest.h>

namespace {

class ResourceImages : public ::testing::Test {
protected:
    // Registration comes before each test's first LoadBitmap.
    void SetUp() override { RegisterEmbeddedResources(); }
};

TEST_F(ResourceImages, BitmapsLoadByName)
{
    CBitmap bmp;
    ASSERT_TRUE(bmp.LoadBitmap("BKG_TOP"));
    BITMAP bm {};
    // GetBitmap returns the bytes it stored.
    ASSERT_EQ(bmp.GetBitmap(&bm), static_cast<int>(sizeof bm));
    EXPECT_GT(bm.bmWidth, 0);
    EXPECT_GT(bm.bmHeight, 0);
    CBitmap missing;
    EXPECT_FALSE(missing.LoadBitmap("NO_SUCH_BITMAP"));
}

} // namespace
