// Pictures read again from the same bytes come back from the kept decoded
// pictures, byte for byte as decoded; other bytes under the same name, or
// the same bytes through another reader, are decoded afresh.
#include "images/DecodedPictures.h"
#include "images/Jpeg.h"
#include "images/Png.h"

#include "ImageTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

using namespace imagetest;

namespace {

// A copy of what a reader produced, which stays usable after the reader is gone. When the read
// fails, dib stays empty.
struct Picture {
    bool read = false;
    std::vector<BYTE> dib;
};

struct ReaderCase {
    const char* name;
    const char* first;
    const char* second;
    std::function<Picture(const std::string&)> read;
};

// Each call uses a new reader, so a picture found again cannot come from state inside the reader.
// The bytes are copied out before the reader is destroyed at the end of the function.
template <typename Reader>
Picture ReadWith(const std::string& path)
{
    Reader reader;
    Picture picture;
    picture.read = reader.Read(path.c_str()) != FALSE;
    if (picture.read)
        picture.dib.assign(reader.m_pDib, reader.m_pDib + reader.GetDibSize());
    return picture;
}

TEST(DecodedPictures, TheSameBytesAreDecodedOnceAndOtherBytesAgain)
{
    const ReaderCase cases[] = {
        {"JPEG", "jpeg_colour.jpg", "jpeg_grey.jpg", &ReadWith<CJpeg>},
        {"PNG", "png_rgb8.png", "png_pal8bit.png", &ReadWith<CPng>},
    };
    for (const ReaderCase& c : cases) {
        // Empties the store, so the first read of this case has nothing to find.
        images::ForgetDecodedPictures();
        testsupport::TempDir dir;
        const std::string path = dir.file(std::string("picture") + (c.name[0] == 'J' ? ".jpg" : ".png"));
        std::filesystem::copy_file(Fixture(c.first), path);
        const Picture first = c.read(path);
        ASSERT_TRUE(first.read) << c.name;
        // Taken after the first read; the checks below compare against this count and do not
        // depend on its absolute value.
        const int nFound = images::DecodedPicturesFound();
        const Picture again = c.read(path);
        ASSERT_TRUE(again.read) << c.name;
        EXPECT_EQ(images::DecodedPicturesFound(), nFound + 1) << c.name << ": decoded again";
        EXPECT_EQ(again.dib, first.dib) << c.name;

        // Another picture under the same name is decoded, not taken from
        // what was kept.
        std::filesystem::copy_file(Fixture(c.second), path, std::filesystem::copy_options::overwrite_existing);
        const Picture other = c.read(path);
        ASSERT_TRUE(other.read) << c.name;
        // An unchanged count shows that this read was decoded. It has to be checked before the
        // next line, which reads the same bytes again and may itself be served from the store.
        EXPECT_EQ(images::DecodedPicturesFound(), nFound + 1) << c.name;
        EXPECT_EQ(other.dib, c.read(Fixture(c.second)).dib) << c.name;
        // Makes sure the two fixtures really differ, as otherwise the check above would prove
        // little.
        EXPECT_NE(other.dib, first.dib) << c.name;
    }
}

TEST(DecodedPictures, AReaderDoesNotTakeAnotherReadersPicture)
{
    images::ForgetDecodedPictures();
    // The bytes need not form a picture, since nothing is decoded here: they only go into the key,
    // and the two bytes of dib are kept as the result.
    const std::vector<BYTE> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const BYTE dib[] = {42, 43};
    images::KeepDecodedPicture(images::KeyOfBytes(images::PictureReader::Png, bytes), dib, 2);
    BYTE* pDib = nullptr;
    int nSize = 0;
    EXPECT_FALSE(images::FindDecodedPicture(images::KeyOfBytes(images::PictureReader::Jpeg, bytes), &pDib, &nSize));
    ASSERT_TRUE(images::FindDecodedPicture(images::KeyOfBytes(images::PictureReader::Png, bytes), &pDib, &nSize));
    ASSERT_EQ(nSize, 2);
    EXPECT_EQ(pDib[0], 42);
    // The picture found is the caller's to free, with delete[].
    delete[] pDib;
    images::ForgetDecodedPictures();
}

} // namespace
