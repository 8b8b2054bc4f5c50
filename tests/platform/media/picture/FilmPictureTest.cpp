// The conversion of a film's pictures to images, fed pictures made here in
// the kinds it reads (planar 4:2:0 both ways round, NV12 and NV21, packed
// 4:2:2 in both orders, packed 4:4:4 with alpha, grey) at odd sizes: four quadrants,
// red top left, green top right, blue bottom left and white bottom right
// (a single pixel is red), each plane's rows as long as the picture gives
// them. The corners come out in place and in their colours.
#include "platform/media/FilmPictureInternal.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using F = QVideoFrameFormat;
using Yuv = std::array<int, 3>;

// BT.601, video range.
constexpr Yuv kRed{81, 90, 240}, kGreen{145, 54, 34}, kBlue{41, 240, 110}, kWhite{235, 128, 128};

Yuv At(int x, int y, int w, int h)
{
    const bool left = 2 * x < w, top = 2 * y < h;
    return top ? (left ? kRed : kGreen) : (left ? kBlue : kWhite);
}

// The picture in the kind, each sample taken from the quadrant of the
// first pixel it covers.
QVideoFrame Picture(F::PixelFormat format, int w, int h)
{
    QVideoFrame frame(F(QSize(w, h), format));
    EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    auto row = [&](int plane, int y) { return frame.bits(plane) + size_t(y) * frame.bytesPerLine(plane); };
    if (format == F::Format_YUYV || format == F::Format_UYVY) {
        const bool yFirst = format == F::Format_YUYV;
        for (int y = 0; y < h; ++y)
            for (int p = 0; p < cw; ++p) {
                const Yuv a = At(2 * p, y, w, h), b = At(std::min(2 * p + 1, w - 1), y, w, h);
                uchar* q = row(0, y) + 4 * p;
                const uchar bytes[4] = {uchar(yFirst ? a[0] : a[1]), uchar(yFirst ? a[1] : a[0]),
                                        uchar(yFirst ? b[0] : a[2]), uchar(yFirst ? a[2] : b[0])};
                std::copy(bytes, bytes + 4, q);
            }
    } else if (format == F::Format_AYUV) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Yuv c = At(x, y, w, h);
                const uchar bytes[4] = {255, uchar(c[0]), uchar(c[1]), uchar(c[2])};
                std::copy(bytes, bytes + 4, row(0, y) + 4 * x);
            }
    } else {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                row(0, y)[x] = uchar(At(x, y, w, h)[0]);
    }
    const bool halfDown = format != F::Format_YUV422P;
    const int rows = halfDown ? ch : h;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cw; ++x) {
            const Yuv c = At(2 * x, halfDown ? 2 * y : y, w, h);
            switch (format) {
            case F::Format_NV12:
            case F::Format_NV21:
                row(1, y)[2 * x] = uchar(format == F::Format_NV12 ? c[1] : c[2]);
                row(1, y)[2 * x + 1] = uchar(format == F::Format_NV12 ? c[2] : c[1]);
                break;
            case F::Format_YUV420P:
            case F::Format_YUV422P:
                row(1, y)[x] = uchar(c[1]);
                row(2, y)[x] = uchar(c[2]);
                break;
            case F::Format_YV12:
                row(1, y)[x] = uchar(c[2]);
                row(2, y)[x] = uchar(c[1]);
                break;
            default:
                break;
            }
        }
    frame.unmap();
    return frame;
}

char Colour(QRgb p, bool grey)
{
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    if (grey) {
        if (std::abs(r - g) > 2 || std::abs(g - b) > 2)
            return '?';
        return g < 55 ? 'B' : g < 110 ? 'R' : g < 190 ? 'G' : 'W';
    }
    if (r > 240 && g > 240 && b > 240)
        return 'W';
    if (r > 240 && g < 15 && b < 15)
        return 'R';
    if (g > 240 && r < 15 && b < 15)
        return 'G';
    if (b > 240 && r < 15 && g < 15)
        return 'B';
    return '?';
}

struct Kind {
    F::PixelFormat format;
    const char* name;
};

class FilmPictureImage : public ::testing::TestWithParam<std::tuple<Kind, QSize>> {};

TEST_P(FilmPictureImage, ShowsTheCornersInPlace)
{
    const auto& [kind, size] = GetParam();
    const int w = size.width(), h = size.height();
    bool known = false;
    const QImage image = platform::media::FilmPictureImage(Picture(kind.format, w, h), known);
    EXPECT_TRUE(known);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), size);
    const bool grey = kind.format == F::Format_Y8;
    struct Spot {
        int x, y;
        char colour;
    };
    std::vector<Spot> spots = {{0, 0, 'R'}};
    if (w > 1 && h > 1)
        spots.insert(spots.end(), {{w - 1, 0, 'G'}, {0, h - 1, 'B'}, {w - 1, h - 1, 'W'}});
    for (const Spot& s : spots) {
        const QRgb p = image.pixel(s.x, s.y);
        EXPECT_EQ(s.colour, Colour(p, grey)) << s.x << "," << s.y << ": " << qRed(p) << " " << qGreen(p) << " "
                                             << qBlue(p);
    }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Kind, QSize>>& info)
{
    const QSize size = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).name) + "_" + std::to_string(size.width()) + "x" +
           std::to_string(size.height());
}

INSTANTIATE_TEST_SUITE_P(OddSizes, FilmPictureImage,
                         ::testing::Combine(::testing::Values(Kind{F::Format_NV12, "NV12"}, Kind{F::Format_NV21, "NV21"},
                                                              Kind{F::Format_YUYV, "YUYV"}, Kind{F::Format_UYVY, "UYVY"},
                                                              Kind{F::Format_Y8, "Grey"}, Kind{F::Format_AYUV, "AYUV"}),
                                            ::testing::Values(QSize(17, 13), QSize(1, 1), QSize(4097, 8), QSize(5, 3),
                                                              QSize(16, 12))),
                         CaseName);

// Qt's own pictures in memory round the colour planes of 4:2:0 down at odd
// sizes (a column or row short), so these are made at even sizes (at least
// two colour samples a side); the films of the media tests bring odd sizes
// of 4:2:0 through the decoder. (Qt's memory pictures of planar 4:2:2 have
// colour planes of a quarter width, so that kind is made by ffmpeg and read
// from its planes: PlanarFilmPictureTest.cpp.)
INSTANTIATE_TEST_SUITE_P(ThreePlanes, FilmPictureImage,
                         ::testing::Combine(::testing::Values(Kind{F::Format_YUV420P, "I420"},
                                                              Kind{F::Format_YV12, "YV12"}),
                                            ::testing::Values(QSize(16, 12), QSize(4, 4), QSize(4096, 8), QSize(18, 14))),
                         CaseName);

// A kind it does not read is left to Qt's conversion.
TEST(FilmPictureImageKinds, OtherKindsAreLeftToQt)
{
    bool known = true;
    EXPECT_TRUE(platform::media::FilmPictureImage(QVideoFrame(F(QSize(4, 4), F::Format_P010)), known).isNull());
    EXPECT_FALSE(known);
}

} // namespace
