/*
 * Writes short plotter command texts to a temporary file, loads them with CPlt and draws them on a
 * memory canvas, then probes single pixels. The targets are 166 x 111 for a 16640 x 11042 plot, so
 * about 100 plotter units make one pixel.
 */
#include "images/Plt.h"

#include "ImageTestSupport.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

using namespace imagetest;
using imageuitest::Canvas;

namespace {

// Whether a pixel of the colour lies within one pixel of (x, y).
bool Near(Canvas& cv, int x, int y, COLORREF colour)
{
    // Tolerates rounding in the scaling: (83, 55) accepts columns 82 to 84 and rows 54 to 56.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (cv.At(x + dx, y + dy) == colour)
                return true;
    return false;
}

// The file name is the same on each call, so load one plot before writing the next.
std::string Plot(const std::string& text)
{
    std::string path = TempPath("plot.plt");
    WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
    return path;
}

TEST(Plt, DiagonalFromLowerLeftToUpperRight)
{
    CPlt plt;
    ASSERT_TRUE(plt.Load(Plot("IN;SP1;PU0,0;PD16640,11042;").c_str()));
    Canvas cv(166, 111);
    ASSERT_TRUE(plt.Draw(&cv.dc, 0, 0, 166, 111));
    EXPECT_TRUE(Near(cv, 83, 55, RGB(0, 0, 0)));
    // White, not the canvas's grey 128: drawing also fills the target's background.
    EXPECT_EQ(cv.At(10, 10), RGB(255, 255, 255));
    EXPECT_TRUE(Near(cv, 2, 109, RGB(0, 0, 0)));
}

TEST(Plt, PenColourAndRelativeMoves)
{
    CPlt plt;
    // The relative move runs from x 1000 to 6000, columns 10 to 60, so column 40 lies on the line.
    ASSERT_TRUE(plt.Load(Plot("SP2;PU1000,1000;PD;PR5000,0;").c_str()));
    Canvas cv(166, 111);
    ASSERT_TRUE(plt.Draw(&cv.dc, 0, 0, 166, 111));
    // Window y of plotter 1000: (11042 - 1000) / 100.
    EXPECT_TRUE(Near(cv, 40, 100, RGB(255, 0, 0)));
}

TEST(Plt, DrawsIntoAnOffsetRectangle)
{
    CPlt plt;
    ASSERT_TRUE(plt.Load(Plot("SP1;PU0,0;PD16640,11042;").c_str()));
    Canvas cv(200, 150);
    ASSERT_TRUE(plt.Draw(&cv.dc, 20, 30, 186, 141));
    // The middle (83, 55) shifted by the target's corner (20, 30).
    EXPECT_TRUE(Near(cv, 103, 85, RGB(0, 0, 0)));
    EXPECT_EQ(cv.At(190, 20), RGB(128, 128, 128)) << "nothing outside the target";
}

TEST(Plt, UnknownAndDamagedCommandsEndSafely)
{
    for (const char* text : {"pa100,100;SP1;PD;PA200,200;", "XX no semicolon", "PA", "PA1,", "SP", "AA5,5",
                             "LB never ends", "\x1B.@1234", "PD1,2,3,4,5,6,7,8,9"}) {
        CPlt plt;
        ASSERT_TRUE(plt.Load(Plot(text).c_str()));
        Canvas cv(50, 50);
        // Damaged text still loads and draws with success; only the never loaded object below
        // refuses to draw.
        EXPECT_TRUE(plt.Draw(&cv.dc, 0, 0, 50, 50)) << text;
    }
    CPlt empty;
    Canvas cv(5, 5);
    EXPECT_FALSE(empty.Draw(&cv.dc, 0, 0, 5, 5));
    EXPECT_FALSE(empty.Load(TempPath("missing.plt").c_str()));
}

} // namespace
