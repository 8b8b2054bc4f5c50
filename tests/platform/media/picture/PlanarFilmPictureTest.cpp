// The conversion of a film's pictures to images, fed planar 4:2:2 pictures
// made by ffmpeg (data/make_fixtures.sh) at odd sizes: four quadrants (red
// top left, green top right, blue bottom left, white bottom right; a single
// pixel is red) and ffmpeg's colour bars across 4097 pixels. Each is given
// with its planes' rows as ffmpeg writes them (unpadded) and as GStreamer
// lays out a decoded planar 4:2:2 picture (Y42B: brightness rows padded to
// 4 bytes, colour rows to half the width rounded up to 8). The pixels come
// out in place and in their colours: corners, both sides of the middle
// lines, and each bar.
#include "platform/media/FilmPictureInternal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

using F = QVideoFrameFormat;

struct Spot {
    int x, y;
    QRgb colour;
    const char* name;
};

const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255), kWhite = qRgb(255, 255, 255);

struct Fixture {
    const char* file;
    int width, height;
    std::vector<Spot> spots;
};

const Fixture kFixtures[] = {
    {"quad-17x13-yuv422p.yuv", 17, 13,
     {{0, 0, kRed, "red"}, {16, 0, kGreen, "green"}, {0, 12, kBlue, "blue"}, {16, 12, kWhite, "white"},
      {8, 6, kRed, "red"}, {10, 6, kGreen, "green"}, {8, 7, kBlue, "blue"}, {10, 7, kWhite, "white"}}},
    {"quad-1x1-yuv422p.yuv", 1, 1, {{0, 0, kRed, "red"}}},
    {"quad-4097x4-yuv422p.yuv", 4097, 4,
     {{0, 0, kRed, "red"}, {4096, 0, kGreen, "green"}, {0, 3, kBlue, "blue"}, {4096, 3, kWhite, "white"},
      {2048, 1, kRed, "red"}, {2050, 1, kGreen, "green"}, {2048, 2, kBlue, "blue"}, {2050, 2, kWhite, "white"}}},
    // The bars are of 75%, 586 pixels wide (the last 581); 100% white lies
    // under the second and third in the bottom row.
    {"smptebars-4097x4-yuv422p.yuv", 4097, 4,
     {{0, 0, qRgb(191, 191, 191), "grey"},
      {879, 0, qRgb(191, 191, 0), "yellow"},
      {1465, 0, qRgb(0, 191, 191), "cyan"},
      {2051, 1, qRgb(0, 191, 0), "green"},
      {2637, 0, qRgb(191, 0, 191), "magenta"},
      {3223, 1, qRgb(191, 0, 0), "red"},
      {4096, 0, qRgb(0, 0, 191), "blue"},
      {1000, 3, kWhite, "white"}}},
};

// How the rows of a plane w pixels wide are laid out: bytes per row.
struct Layout {
    const char* name;
    int (*luma)(int w);
    int (*chroma)(int w);
};

const Layout kLayouts[] = {
    {"AsWritten", [](int w) { return w; }, [](int w) { return (w + 1) / 2; }},
    {"AsGStreamerDecodes", [](int w) { return (w + 3) / 4 * 4; }, [](int w) { return (w + 7) / 8 * 8 / 2; }},
};

void PrintTo(const Fixture& fixture, std::ostream* out)
{
    *out << fixture.file;
}
void PrintTo(const Layout& layout, std::ostream* out)
{
    *out << layout.name;
}

std::vector<uchar> Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PlanarFilmPicture : public ::testing::TestWithParam<std::tuple<Fixture, Layout>> {};

TEST_P(PlanarFilmPicture, ShowsItsColoursInPlace)
{
    const auto& [fixture, layout] = GetParam();
    const int w = fixture.width, h = fixture.height, cw = (w + 1) / 2;
    const std::vector<uchar> file = Read(std::string(FILM_PICTURE_DATA) + "/" + fixture.file);
    ASSERT_EQ(file.size(), size_t(w) * h + 2 * size_t(cw) * h) << fixture.file;

    // The planes one after another, each row at its layout's stride, the
    // padding of no colour the picture holds.
    const int strides[3] = {layout.luma(w), layout.chroma(w), layout.chroma(w)};
    const int widths[3] = {w, cw, cw};
    std::vector<uchar> buffer(size_t(strides[0]) * h + 2 * size_t(strides[1]) * h, 0);
    platform::media::FilmPlanes planes;
    size_t from = 0, to = 0;
    for (int i = 0; i < 3; ++i) {
        planes.bits[i] = buffer.data() + to;
        planes.stride[i] = strides[i];
        for (int y = 0; y < h; ++y, from += widths[i], to += strides[i])
            std::copy_n(file.begin() + from, widths[i], buffer.begin() + to);
    }

    const QImage image = platform::media::FilmPlanesImage(F(QSize(w, h), F::Format_YUV422P), planes);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(w, h));
    for (const Spot& s : fixture.spots) {
        const QRgb p = image.pixel(s.x, s.y);
        const bool near = std::abs(qRed(p) - qRed(s.colour)) <= 6 && std::abs(qGreen(p) - qGreen(s.colour)) <= 6 &&
                          std::abs(qBlue(p) - qBlue(s.colour)) <= 6;
        EXPECT_TRUE(near) << s.x << "," << s.y << " should be " << s.name << ": " << qRed(p) << " " << qGreen(p) << " "
                          << qBlue(p);
    }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Fixture, Layout>>& info)
{
    std::string name = std::get<0>(info.param).file;
    name = name.substr(0, name.find('.'));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, PlanarFilmPicture,
                         ::testing::Combine(::testing::ValuesIn(kFixtures), ::testing::ValuesIn(kLayouts)), CaseName);

} // namespace
