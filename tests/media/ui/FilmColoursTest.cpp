// Motion JPEG films show the picture ffmpeg decodes from them, in 4:4:4,
// 4:2:2 and 4:2:0 (the sample course's test card is 4:4:4), in the media
// window, in a video element and in a picture. The fixtures are ffmpeg's
// test pattern (sharp edges in every colour, a gradient that moves from one
// picture to the next) and the reference is ffmpeg's own decode of the
// first two pictures as raw RGB (tests/media/data/make_fixtures.sh): the
// media window at rest shows the first or, now and then, the second.
// (GStreamer's own Motion JPEG decoder garbled the left edge and a colour
// band of 4:4:4 pictures: 12% of the pixels wrong, and some of 4:2:2.)
#include "media/AviWindow.h"
#include "media/MciWndBase.h"
#include "media/VideoElementWnd.h"
#include "store/DataChunk.h"
#include "tests/media/ui/MediaTestSupport.h"
#include "tests/support/ModalScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using mediatest::Fixture;
using mediatest::RunUntil;

namespace {

constexpr int kWidth = 160, kHeight = 120;

struct ColourFilm {
    const char* name;
    const char* film;      // beside the fixtures
    const char* reference; // ffmpeg's first two pictures, 160x120 RGB bytes each
};

const ColourFilm kFilms[] = {
    {"yuvj444p", "testcard-444.avi", "testcard-444.rgb"},
    {"yuvj422p", "testcard-422.avi", "testcard-422.rgb"},
    {"yuvj420p", "testcard-420.avi", "testcard-420.rgb"},
    {"sample", "../../../resources/sample/media/media-testcard.avi", "sample-testcard.rgb"},
};

std::string Name(const ::testing::TestParamInfo<ColourFilm>& info)
{
    return info.param.name;
}

std::vector<unsigned char> Reference(const char* file)
{
    std::ifstream in(Fixture(file), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// The pixels the device shows that are further than a rounding step from
// the reference in any colour, with the first few named.
int PixelsOff(platform::MediaDevice* device, const std::vector<unsigned char>& reference, std::string& where)
{
    std::ostringstream first;
    int off = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            COLORREF c = 0;
            if (!device->FramePixel(x, y, c)) {
                ++off;
                continue;
            }
            const unsigned char* want = &reference[static_cast<size_t>(3 * (y * kWidth + x))];
            const int shown[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
            int worst = 0;
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(shown[k] - want[k]));
            if (worst > 24 && ++off <= 3)
                first << " (" << x << "," << y << ") shows " << shown[0] << " " << shown[1] << " " << shown[2]
                      << " for " << int(want[0]) << " " << int(want[1]) << " " << int(want[2]) << ";";
        }
    where = first.str();
    return off;
}

// At most this many pixels a little off (a rounding apart at an edge).
constexpr int kAllowedOff = kWidth * kHeight / 500;

class FilmColours : public ::testing::TestWithParam<ColourFilm> {
protected:
    void SetUp() override
    {
        reference = Reference(GetParam().reference);
        ASSERT_EQ(reference.size(), size_t(2 * kWidth * kHeight * 3));
    }
    void ExpectShown(platform::MediaDevice* device)
    {
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->GetSourceSize().cx, kWidth);
        ASSERT_EQ(device->GetSourceSize().cy, kHeight);
        const size_t picture = size_t(kWidth * kHeight * 3);
        std::string where, whereSecond;
        const std::vector<unsigned char> first(reference.begin(), reference.begin() + picture);
        const std::vector<unsigned char> second(reference.begin() + picture, reference.end());
        const int off = PixelsOff(device, first, where), offSecond = PixelsOff(device, second, whereSecond);
        EXPECT_LE(std::min(off, offSecond), kAllowedOff) << where;
    }
    std::vector<unsigned char> reference;
    mediatest::SilentAudio silent;
    testsupport::ModalScript script; // any message box fails the test
};

TEST_P(FilmColours, InTheMediaWindow)
{
    mediatest::OwnerWnd owner;
    CMciWndBase wnd;
    ASSERT_EQ(wnd.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 266), &owner), 1);
    ASSERT_EQ(wnd.Open(Fixture(GetParam().film).c_str()), 0);
    ExpectShown(wnd.GetDevice());
}

TEST_P(FilmColours, InAVideoElement)
{
    mediatest::OwnerWnd owner;
    CDataChunk record;
    mediatest::MakeVideoRecord(record, Fixture(GetParam().film), 0);
    CVideoElementWnd video;
    ASSERT_TRUE(mediatest::MakeVideoElement(video, record, owner));
    ASSERT_EQ(video.OpenMedia(), 0);
    ASSERT_TRUE(RunUntil([&] { return !video.GetDevice() || !video.GetDevice()->IsLoading(); }, 20000));
    ExpectShown(video.GetDevice());
}

TEST_P(FilmColours, InAPicture)
{
    mediatest::OwnerWnd owner;
    CWnd element;
    ASSERT_TRUE(element.Create(nullptr, "Picture", WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 240), &owner, 1));
    CAviWindow film;
    ASSERT_EQ(film.Open(&element, Fixture(GetParam().film).c_str()), 1);
    ASSERT_TRUE(RunUntil([&] { return !film.GetDevice() || !film.GetDevice()->IsLoading(); }, 20000));
    ExpectShown(film.GetDevice());
    film.Close();
    element.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Films, FilmColours, ::testing::ValuesIn(kFilms), Name);

} // namespace
