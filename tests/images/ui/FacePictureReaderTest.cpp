// Button face pictures: a picture file of any format the readers know
// comes back as a bitmap stretched to the face; what gives no pixels comes
// back as nothing.
#include "images/FacePictureReader.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

std::string Fixture(const char* pszName)
{
    return std::string(IMAGES_TEST_DATA) + "/" + pszName;
}

COLORREF PixelOf(HBITMAP hBitmap, int x, int y)
{
    CBitmap* pBitmap = CBitmap::FromHandle(hBitmap);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* pOld = dc.SelectObject(pBitmap);
    const COLORREF c = dc.GetPixel(x, y);
    dc.SelectObject(pOld);
    return c;
}

TEST(FacePictureReaderTest, PicturesOfEveryReaderAreStretchedToTheFace)
{
    // quad: red, green / blue, white quadrants of 16 x 8 pixels.
    for (const char* pszFile : {"quad.png", "bmp_24bit.bmp", "gif_quad.gif", "tiff_lzw.tif", "pcx_24bit.pcx"}) {
        HBITMAP hFace = ReadFacePicture(Fixture(pszFile).c_str(), nullptr, 64, 40);
        ASSERT_NE(hFace, nullptr) << pszFile;
        BITMAP bm{};
        CBitmap::FromHandle(hFace)->GetBitmap(&bm);
        EXPECT_EQ(bm.bmWidth, 64) << pszFile;
        EXPECT_EQ(bm.bmHeight, 40) << pszFile;
        EXPECT_EQ(PixelOf(hFace, 5, 5), RGB(255, 0, 0)) << pszFile;
        EXPECT_EQ(PixelOf(hFace, 58, 5), RGB(0, 255, 0)) << pszFile;
        EXPECT_EQ(PixelOf(hFace, 5, 35), RGB(0, 0, 255)) << pszFile;
        EXPECT_EQ(PixelOf(hFace, 58, 35), RGB(255, 255, 255)) << pszFile;
        ::DeleteObject(hFace);
    }
}

TEST(FacePictureReaderTest, NoPictureGivesNothing)
{
    EXPECT_EQ(ReadFacePicture("", nullptr, 10, 10), nullptr);
    EXPECT_EQ(ReadFacePicture(Fixture("quad.png").c_str(), nullptr, 0, 10), nullptr);
    // A file that is no picture: whatever the reader says, no face comes
    // back.
    testsupport::TempDir dir;
    std::ofstream(dir.file("bad.png")) << "not a picture at all";
    testsupport::ScopedModalHook hook([](platform::ModalStep& step) -> std::optional<int> {
        return step.kind == platform::ModalKind::MessageBox ? std::optional<int>(IDOK) : std::nullopt;
    });
    EXPECT_EQ(ReadFacePicture(dir.file("bad.png").c_str(), nullptr, 10, 10), nullptr);
}

} // namespace
