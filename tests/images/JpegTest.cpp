#include "images/Jpeg.h"
#include "images/DecodedPictures.h"
#include "images/PictureBudget.h"
#include "images/PictureProblems.h"

#include "ImageTestSupport.h"
#include "store/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace imagetest;

namespace {

TEST(Jpeg, ColourGreyAndProgressiveGiveEightBitDibs)
{
    for (const char* file : {"jpeg_colour.jpg", "jpeg_progressive.jpg"}) {
        CJpeg jpeg;
        ASSERT_TRUE(jpeg.Read(Fixture(file).c_str())) << file;
        EXPECT_EQ(jpeg.m_nBitCount, 8);
        EXPECT_EQ(DibNumColors(jpeg.m_pDib), 256);
        EXPECT_EQ(FindDibBits(jpeg.m_pDib), jpeg.m_pDib + 1064);
        ExpectQuad(jpeg.m_pDib, 40, file);
    }
    CJpeg grey;
    ASSERT_TRUE(grey.Read(Fixture("jpeg_grey.jpg").c_str()));
    Rgb c = Probe(grey.m_pDib, 2, 2);
    EXPECT_TRUE(c.r == c.g && c.g == c.b) << c;
    EXPECT_TRUE(Near(Probe(grey.m_pDib, 12, 6), kWhite, 12));
}

TEST(Jpeg, InksAreMadeColourLikeImageMagicksDecode)
{
    // YCCK as ImageMagick writes ink pictures, and plain CMYK with Adobe's
    // inverted inks as Pillow writes them; beside each, ImageMagick's own
    // decode of it.
    for (const char* name : {"jpeg_ycck_im", "jpeg_cmyk_pil"}) {
        CJpeg jpeg;
        ASSERT_TRUE(jpeg.Read(Fixture((std::string(name) + ".jpg").c_str()).c_str())) << name;
        EXPECT_EQ(jpeg.m_nBitCount, 8) << name;
        const Decoded expected = ReadNetpbm(Fixture((std::string(name) + ".ppm").c_str()));
        ASSERT_EQ(expected.width, DibWidth(jpeg.m_pDib)) << name;
        ASSERT_EQ(expected.height, DibHeight(jpeg.m_pDib)) << name;
        int wrong = 0;
        for (int y = 0; y < expected.height; ++y)
            for (int x = 0; x < expected.width; ++x)
                if (!Near(Probe(jpeg.m_pDib, x, y), expected.At(x, y), 24)) {
                    ++wrong;
                    ADD_FAILURE() << name << " at " << x << "," << y << ": " << Probe(jpeg.m_pDib, x, y)
                                  << " against " << expected.At(x, y);
                }
        EXPECT_EQ(wrong, 0) << name;
    }
}

TEST(Jpeg, RowsArePaddedAndDensityKept)
{
    CJpeg jpeg;
    ASSERT_TRUE(jpeg.Read(Fixture("jpeg_101wide.jpg").c_str()));
    EXPECT_EQ(DibWidth(jpeg.m_pDib), 101);
    EXPECT_EQ(jpeg.GetDibSize(), 40 + 1024 + 104 * 3);
    CJpeg dense;
    ASSERT_TRUE(dense.Read(Fixture("jpeg_colour.jpg").c_str()));
    EXPECT_EQ(GetLE32(dense.m_pDib + 24), 7200);
    EXPECT_EQ(GetLE32(dense.m_pDib + 28), 7200);
}

TEST(Jpeg, DamagedFiles)
{
    {
        std::string path = TempPath("empty.jpg");
        WriteBytes(path, {});
        MessageRecorder messages;
        CJpeg jpeg;
        EXPECT_FALSE(jpeg.Read(path.c_str()));
        // One message, naming the file.
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0].rfind("[" + path + "] is not a valid JPG file.", 0), 0u) << messages.texts[0];
    }
    {
        MessageRecorder messages;
        CJpeg jpeg;
        EXPECT_FALSE(jpeg.Read(TempPath("missing.jpg").c_str()));
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0].rfind("JPEG :\nCan't open ", 0), 0u);
    }
    {
        // Cut in the middle: the library fills the rest, and the reader
        // says that only part of the picture is shown.
        auto bytes = ReadBytes(Fixture("jpeg_colour.jpg"));
        bytes.resize(bytes.size() - 12);
        std::string path = TempPath("cut.jpg");
        WriteBytes(path, bytes);
        MessageRecorder messages;
        CJpeg jpeg;
        EXPECT_TRUE(jpeg.Read(path.c_str()));
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], "[" + path + "] ends before its picture does: only the part the file holds is shown.");
    }
    {
        // A header announcing 65000 x 65000 pixels is refused before
        // anything is allocated for it.
        auto bytes = ReadBytes(Fixture("jpeg_colour.jpg"));
        for (size_t i = 0; i + 8 < bytes.size(); ++i)
            if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
                bytes[i + 5] = 0xFD;
                bytes[i + 6] = 0xE8;
                bytes[i + 7] = 0xFD;
                bytes[i + 8] = 0xE8;
                break;
            }
        std::string path = TempPath("huge.jpg");
        WriteBytes(path, bytes);
        MessageRecorder messages;
        CJpeg jpeg;
        EXPECT_FALSE(jpeg.Read(path.c_str()));
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], "JpegFile :\nOut of memory");
    }
}

// The offset of the frame header's height (then width) in a JPEG's bytes.
size_t FrameSizeAt(const std::vector<unsigned char>& bytes)
{
    for (size_t i = 2; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC1 || bytes[i + 1] == 0xC2))
            return i + 5;
    ADD_FAILURE() << "no frame header";
    return 0;
}

// Where the coded data of a JPEG's first scan begins.
size_t FirstScanData(const std::vector<unsigned char>& bytes)
{
    for (size_t i = 2; i + 3 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA)
            return i + 2 + (size_t {bytes[i + 2]} << 8 | bytes[i + 3]);
    ADD_FAILURE() << "no scan";
    return bytes.size();
}

std::string ClaimedText(const std::string& path, unsigned width, unsigned height, uint64_t nBytes)
{
    return "[" + path + "] cannot be shown: its header claims a picture of " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels, more than the " + std::to_string(nBytes) + " bytes of the file can hold.";
}

// Headers that claim more blocks of 8 x 8 than their file's data can code:
// ImageMagick's JPEG of 791 bytes and Pillow's CMYK one of 413 with their
// frame's size changed in place to 8000 x 8000 and 2000 x 2000
// (damaged/lying*.jpg), and ImageMagick's progressive file changed here to
// 3000 x 3000. Each is refused with its size before any of its picture is
// asked for: read alone, the reader says so naming the file; on a page the
// refusal is the page's to tell, with its size and the file's; a probe of
// its header refuses it alike, and nothing is charged. (They were shown as
// grey pictures of the size claimed, without a word, the CMYK one taking
// seconds to reduce its colours at each showing.)
TEST(Jpeg, AHeaderClaimingMoreThanItsDataCanCodeIsRefusedWithItsSize)
{
    auto progressive = ReadBytes(Fixture("jpeg_progressive.jpg"));
    const size_t at = FrameSizeAt(progressive);
    for (size_t k = 0; k < 4; k += 2) {
        progressive[at + k] = 3000 >> 8;
        progressive[at + k + 1] = 3000 & 0xFF;
    }
    const std::string madeProgressive = TempPath("lying_progressive.jpg");
    WriteBytes(madeProgressive, progressive);
    const struct {
        std::string path;
        unsigned width, height;
    } cases[] = {
        {Fixture("damaged/lying.jpg"), 8000, 8000},
        {Fixture("damaged/lying_cmyk.jpg"), 2000, 2000},
        {madeProgressive, 3000, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const uint64_t nBytes = std::filesystem::file_size(c.path);
        images::ForgetDecodedPictures();
        {
            MessageRecorder messages;
            CJpeg jpeg;
            EXPECT_FALSE(jpeg.Read(c.path.c_str()));
            EXPECT_EQ(jpeg.m_pDib, nullptr);
            ASSERT_EQ(messages.texts.size(), 1u);
            EXPECT_EQ(messages.texts[0], ClaimedText(c.path, c.width, c.height, nBytes));
        }
        for (bool bProbe : {true, false}) {
            const int holder = 0;
            images::CPictureBudgetScope budget(&holder);
            images::CPictureProblemScope problems;
            std::optional<images::CPictureSizeProbe> probe;
            if (bProbe)
                probe.emplace();
            CJpeg jpeg;
            EXPECT_FALSE(jpeg.Read(c.path.c_str())) << bProbe;
            EXPECT_TRUE(budget.Refused()) << bProbe;
            const images::PictureRefusal why = budget.Refusal();
            EXPECT_EQ(why.limit, images::PictureRefusal::Limit::Data) << bProbe;
            EXPECT_EQ(why.nWidth, c.width);
            EXPECT_EQ(why.nHeight, c.height);
            EXPECT_EQ(why.nFileBytes, nBytes);
            EXPECT_EQ(images::ChargedPictureBytes(&holder), 0u);
        }
    }
}

// The plainest files ImageMagick writes, 800 x 800 in one grey, spend the
// fewest bits on a block that a coder can: 2 with tables made for the
// picture, 1 in each progressive scan of first coefficients. Whole, each is
// shown; cut inside its (first) scan to 60% of that scan's data, shown in
// part and told so; cut to 40%, too little to code half of the picture its
// header claims, refused with its size.
TEST(Jpeg, WhatAFilesDataCanCodeBoundsThePictureItMayClaim)
{
    for (const char* name : {"jpeg_plain_grey.jpg", "jpeg_plain_progressive.jpg"}) {
        SCOPED_TRACE(name);
        const auto whole = ReadBytes(Fixture(name));
        const size_t start = FirstScanData(whole);
        size_t end = start;
        while (end + 1 < whole.size() && !(whole[end] == 0xFF && whole[end + 1] != 0x00))
            ++end;
        {
            images::ForgetDecodedPictures();
            MessageRecorder messages;
            CJpeg jpeg;
            ASSERT_TRUE(jpeg.Read(Fixture(name).c_str()));
            EXPECT_TRUE(messages.texts.empty()) << messages.texts[0];
            EXPECT_EQ(DibWidth(jpeg.m_pDib), 800);
            EXPECT_TRUE(Near(Probe(jpeg.m_pDib, 400, 400), Rgb {128, 128, 128}, 4)) << Probe(jpeg.m_pDib, 400, 400);
        }
        for (int percent : {60, 40}) {
            SCOPED_TRACE(percent);
            const std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<long>(start + (end - start) * percent / 100));
            const std::string path = TempPath((std::to_string(percent) + name).c_str());
            WriteBytes(path, cut);
            images::ForgetDecodedPictures();
            MessageRecorder messages;
            CJpeg jpeg;
            const BOOL bRead = jpeg.Read(path.c_str());
            ASSERT_EQ(messages.texts.size(), 1u);
            if (percent == 60) {
                EXPECT_TRUE(bRead);
                EXPECT_EQ(messages.texts[0],
                          "[" + path + "] ends before its picture does: only the part the file holds is shown.");
            } else {
                EXPECT_FALSE(bRead);
                EXPECT_EQ(messages.texts[0], ClaimedText(path, 800, 800, cut.size()));
            }
        }
    }
}

} // namespace

// A colour picture is reduced to 256 colours in two passes over a 24-bit
// copy of it. Read with less and less room left on its page: first as with
// all the room it wants; then, without room for the copy, with colours
// taken from the picture decoded at an eighth of its size and the rows
// decoded straight into the picture, close to the first; then refused.
TEST(Jpeg, WithoutRoomForItsColourCopyAPictureTakesItsColoursFromAnEighthOfIt)
{
    const std::string path = Fixture("jpeg_rose.jpg");
    images::ForgetDecodedPictures();
    CJpeg whole;
    ASSERT_TRUE(whole.Read(path.c_str()));
    const int size = whole.GetDibSize();
    const int w = DibWidth(whole.m_pDib), h = DibHeight(whole.m_pDib);
    enum Stage { kSame, kReduced, kRefused };
    std::vector<Stage> stages;
    double worstMean = 0;
    const int holder = 0;
    for (uint64_t room = uint64_t {4} << 20; room > 0; room -= std::min<uint64_t>(room, 8192)) {
        images::ForgetDecodedPictures();
        images::ChargePicture(&holder, images::kPagePictureBytes - room);
        Stage stage = kRefused;
        {
            images::CPictureBudgetScope budget(&holder);
            images::CPictureProblemScope problems; // a refusal is the page's to tell
            CJpeg jpeg;
            const BOOL read = jpeg.Read(path.c_str());
            EXPECT_EQ(read, !budget.Refused()) << room;
            if (read) {
                ASSERT_EQ(jpeg.GetDibSize(), size);
                stage = std::memcmp(jpeg.m_pDib, whole.m_pDib, static_cast<size_t>(size)) == 0 ? kSame : kReduced;
            }
            if (stage == kReduced) {
                long long difference = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const Rgb a = Probe(jpeg.m_pDib, x, y), b = Probe(whole.m_pDib, x, y);
                        difference += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
                    }
                worstMean = std::max(worstMean, static_cast<double>(difference) / (3.0 * w * h));
            }
        }
        images::RefundPicture(&holder, images::kPagePictureBytes - room);
        if (stages.empty() || stages.back() != stage)
            stages.push_back(stage);
        if (stage == kRefused)
            break;
    }
    EXPECT_EQ(stages, (std::vector<Stage> {kSame, kReduced, kRefused}));
    EXPECT_LT(worstMean, 12.0) << "mean difference of a colour channel";
    EXPECT_EQ(images::ChargedPictureBytes(&holder), 0u);
}
