// A film's pictures come out right side up and in their colours whatever
// kind of picture its decoder gives (packed 4:2:2 in either order, grey,
// planar 4:2:0, planar 4:2:2 from the MPEG-2 decoder, and 8 bits a pixel
// with a palette, stored top row first) and at odd sizes
// (17x13, 17x9, 5x3, a single pixel, 4097 wide), with rows padded as the
// decoder keeps them. The fixtures show four quadrants, red top left, green
// top right, blue bottom left and white bottom right
// (tests/media/data/make_pictures.py and make_fixtures.sh).
// (A grey film of 17x9 with padded rows, and tiny 4:2:0 films, showed black
// or teal; a film with a palette stored top row first showed black.)
#include "media/AviWindow.h"
#include "media/MciWndBase.h"
#include "tests/media/ui/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using mediatest::Fixture;

namespace {

struct PictureCase {
    const char* file;
    int width, height;
    bool grey;
};

std::string Name(const ::testing::TestParamInfo<PictureCase>& info)
{
    std::string name = info.param.file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

const PictureCase kPictures[] = {
    {"quad-17x13-yuyv.avi", 17, 13, false},   {"quad-17x13-uyvy.avi", 17, 13, false},
    {"quad-17x13-y8.avi", 17, 13, true},      {"quad-17x13-i420.avi", 17, 13, false},
    {"quad-1x1-yuyv.avi", 1, 1, false},       {"quad-1x1-uyvy.avi", 1, 1, false},
    {"quad-1x1-y8.avi", 1, 1, true},          {"quad-1x1-i420.avi", 1, 1, false},
    {"quad-4097x8-yuyv.avi", 4097, 8, false}, {"quad-4097x8-uyvy.avi", 4097, 8, false},
    {"quad-4097x8-y8.avi", 4097, 8, true},    {"quad-4097x8-i420.avi", 4097, 8, false},
    {"quad-17x9-yuyv.avi", 17, 9, false},     {"quad-17x9-uyvy.avi", 17, 9, false},
    {"quad-17x9-y8.avi", 17, 9, true},        {"quad-17x9-i420.avi", 17, 9, false},
    {"quad-5x3-yuyv.avi", 5, 3, false},       {"quad-5x3-uyvy.avi", 5, 3, false},
    {"quad-5x3-y8.avi", 5, 3, true},          {"quad-5x3-i420.avi", 5, 3, false},
    {"quad-16x12-yuyv-ffmpeg.avi", 16, 12, false}, {"quad-16x12-uyvy-ffmpeg.avi", 16, 12, false},
    {"quad-17x13-yuv422p.avi", 17, 13, false}, {"quad-1x1-yuv422p.avi", 1, 1, false},
    {"quad-4097x8-yuv422p.avi", 4097, 8, false}, {"quad-16x12-pal8-ffmpeg.avi", 16, 12, false},
};

// Red, green, blue or white for a coloured picture; for a grey one, the
// quadrants' order of brightness (blue darkest, then red, green, white).
char Colour(COLORREF c)
{
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    if (r > 190 && g > 190 && b > 190)
        return 'W';
    if (r > 150 && g < 110 && b < 110)
        return 'R';
    if (g > 150 && r < 110 && b < 110)
        return 'G';
    if (b > 150 && r < 110 && g < 110)
        return 'B';
    return '?';
}
char Grey(COLORREF c)
{
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    if (std::abs(r - g) > 2 || std::abs(g - b) > 2)
        return '?';
    return g < 55 ? 'B' : g < 110 ? 'R' : g < 190 ? 'G' : 'W';
}

class FilmPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(FilmPicture, ShowsItsQuadrantsInPlace)
{
    const PictureCase& c = GetParam();
    mediatest::SilentAudio silent;
    mediatest::OwnerWnd owner;
    CMciWndBase wnd;
    ASSERT_EQ(wnd.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 266), &owner), 1);
    ASSERT_EQ(wnd.Open(Fixture(c.file).c_str()), 0);
    platform::MediaDevice* device = wnd.GetDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetSourceSize().cx, c.width);
    EXPECT_EQ(device->GetSourceSize().cy, c.height);
    struct Spot {
        int x, y;
        char colour;
    };
    // The corners: each quadrant's, with the last column and row after
    // the padding of the rows and the halved colour of odd sizes.
    const int right = c.width - 1, bottom = c.height - 1, left = 0, top = 0;
    std::vector<Spot> spots = {{left, top, 'R'}};
    if (c.width > 1)
        spots.insert(spots.end(), {{right, top, 'G'}, {left, bottom, 'B'}, {right, bottom, 'W'}});
    for (const Spot& spot : spots) {
        COLORREF pixel = 0;
        ASSERT_TRUE(device->FramePixel(spot.x, spot.y, pixel));
        EXPECT_EQ(spot.colour, c.grey ? Grey(pixel) : Colour(pixel))
            << spot.x << "," << spot.y << ": " << GetRValue(pixel) << " " << GetGValue(pixel) << " "
            << GetBValue(pixel);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FilmPicture, ::testing::ValuesIn(kPictures), Name);

// The film with a palette stored top row first shown in a picture (an
// image element's film window): its quadrants in place. (It showed black.)
TEST(FilmInAPicture, WithAPaletteStoredTopRowFirstShowsItsQuadrants)
{
    mediatest::SilentAudio silent;
    mediatest::OwnerWnd owner;
    CWnd element;
    ASSERT_TRUE(element.Create(nullptr, "Picture", WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 240), &owner, 1));
    CAviWindow film;
    ASSERT_TRUE(film.Open(&element, Fixture("quad-16x12-pal8-ffmpeg.avi").c_str()));
    ASSERT_TRUE(mediatest::RunUntil([&] { return !film.GetDevice() || !film.GetDevice()->IsLoading(); }, 20000));
    platform::MediaDevice* device = film.GetDevice();
    ASSERT_NE(device, nullptr);
    const struct {
        int x, y;
        char colour;
    } spots[] = {{0, 0, 'R'}, {15, 0, 'G'}, {0, 11, 'B'}, {15, 11, 'W'}};
    for (const auto& spot : spots) {
        COLORREF pixel = 0;
        ASSERT_TRUE(device->FramePixel(spot.x, spot.y, pixel));
        EXPECT_EQ(spot.colour, Colour(pixel)) << spot.x << "," << spot.y;
    }
    film.Close();
    element.DestroyWindow();
}

} // namespace
