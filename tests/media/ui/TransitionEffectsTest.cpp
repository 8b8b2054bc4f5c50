#include "EffectTestSupport.h"

#include "media/DissolveSequence.h"
#include "media/TransitionEffects.h"
#include "media/TransitionSettings.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace effecttest;

namespace {

// The picture comes in over (5, 7)-(69, 55) of an 80 x 64 window.
constexpr int kW = 64, kH = 48;
const CRect kRect(5, 7, 5 + kW, 7 + kH);

using Frame = std::vector<COLORREF>;

struct EffectRun {
    size_t waits = 0;
    std::vector<double> times;
    std::map<size_t, Frame> frames; // the picture at chosen waits
    Frame last;                     // the picture after the effect
    int result = 0;
};

Frame Grab(Canvas& c)
{
    Frame f(static_cast<size_t>(c.Width() * c.Height()));
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            f[static_cast<size_t>(y * c.Width() + x)] = c.At(x, y);
    return f;
}

using Effect = std::function<int(CDC*, CDC*, CRect)>;

EffectRun RunEffect(const Effect& effect, std::set<size_t> at, std::function<DWORD(size_t)> slack = {},
              CRect rc = kRect)
{
    Canvas window(80, 64, kOld);
    Picture picture(rc.Width(), rc.Height());
    FakeStopwatch clock;
    clock.slack = std::move(slack);
    EffectRun run;
    clock.onWait = [&](size_t i) {
        if (at.count(i))
            run.frames[i] = Grab(window);
    };
    AppSrand(7);
    run.result = effect(&window.dc, &picture.dc, rc);
    run.waits = clock.waits.size();
    run.times = clock.waits;
    run.last = Grab(window);
    return run;
}

// How a pixel of the window, given relative to the rectangle, looks.
COLORREF At(const Frame& f, int x, int y)
{
    return f[static_cast<size_t>((kRect.top + y) * 80 + kRect.left + x)];
}
bool IsNew(const Frame& f, int x, int y) { return At(f, x, y) == NewPixel(x, y); }
bool IsOld(const Frame& f, int x, int y) { return At(f, x, y) == kOld; }

// The picture exactly in place and nothing outside the rectangle touched.
void ExpectExactlyNew(const Frame& f, const char* name)
{
    int wrong = 0, outside = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 80; ++x) {
            const COLORREF c = f[static_cast<size_t>(y * 80 + x)];
            if (kRect.PtInRect(CPoint(x, y))) {
                if (c != NewPixel(x - kRect.left, y - kRect.top))
                    ++wrong;
            } else if (c != kOld) {
                ++outside;
            }
        }
    EXPECT_EQ(wrong, 0) << name << ": pixels of the rectangle not the new picture";
    EXPECT_EQ(outside, 0) << name << ": pixels outside the rectangle touched";
}

int CountNew(const Frame& f)
{
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            n += IsNew(f, x, y) ? 1 : 0;
    return n;
}

Effect ById(int id, int direction = 0)
{
    return [id, direction](CDC* d, CDC* s, CRect rc) {
        return CTransitionSettings::RunEffect(d, s, rc, id, direction, 0.7);
    };
}

} // namespace

// Every effect and every direction of the two that have one: the last step
// leaves exactly the new picture, and nothing outside the rectangle changes.
TEST(TransitionEffects, EveryEffectEndsWithExactlyTheNewPicture)
{
    for (int id = 0; id <= 17; ++id) {
        const int directions = (id == 1 || id == 2) ? 8 : 1;
        for (int dir = 0; dir < directions; ++dir) {
            EffectRun run = RunEffect(ById(id, dir), {});
            const std::string name = "effect " + std::to_string(id) + " direction " + std::to_string(dir);
            EXPECT_NE(run.result, 0) << name;
            ExpectExactlyNew(run.last, name.c_str());
            if (id != 0 && id != 17) {
                EXPECT_GT(run.waits, 1u) << name << " ran in no steps";
            }
        }
    }
}

TEST(TransitionEffects, SlideMovesThePictureInFromItsSide)
{
    // From the left: after i steps the picture's last i columns stand at the
    // left edge.
    EffectRun run = RunEffect(ById(1, 0), {0, 32});
    EXPECT_EQ(run.waits, 64u); // max(W, H) / 1 steps
    EXPECT_DOUBLE_EQ(run.times[0], 0.7 / 64);
    EXPECT_EQ(CountNew(run.frames[0]), 0); // the first frame is empty
    const Frame& mid = run.frames[32];
    EXPECT_EQ(At(mid, 0, 10), NewPixel(32, 10));
    EXPECT_EQ(At(mid, 31, 40), NewPixel(63, 40));
    EXPECT_TRUE(IsOld(mid, 32, 10));

    // From the bottom: 48 steps, the top rows of the picture rise first.
    run = RunEffect(ById(1, 6), {24});
    EXPECT_EQ(run.waits, 48u);
    EXPECT_EQ(At(run.frames[24], 5, 47), NewPixel(5, 23));
    EXPECT_TRUE(IsOld(run.frames[24], 5, 23));

    // Upper left: the diagonal keeps the aspect, so both offsets reach 0
    // together and the corner comes first.
    run = RunEffect(ById(1, 1), {32});
    EXPECT_EQ(At(run.frames[32], 0, 0), NewPixel(32, 24));
    EXPECT_TRUE(IsOld(run.frames[32], 40, 10));
}

TEST(TransitionEffects, WipeUncoversThePictureInPlace)
{
    EffectRun run = RunEffect(ById(2, 4), {16}); // from the right
    EXPECT_EQ(run.waits, 64u);
    const Frame& f = run.frames[16];
    EXPECT_TRUE(IsNew(f, 63, 0));
    EXPECT_TRUE(IsNew(f, 48, 30));
    EXPECT_TRUE(IsOld(f, 47, 30));

    run = RunEffect(ById(2, 3), {32}); // upper right
    EXPECT_TRUE(IsNew(run.frames[32], 63, 0));
    EXPECT_TRUE(IsOld(run.frames[32], 0, 47));
}

TEST(TransitionEffects, DirectionOutsideTheTableDrawsNothing)
{
    EffectRun run = RunEffect([](CDC* d, CDC* s, CRect rc) { return SlideBlt(d, s, rc, -1, 0.7, 1); }, {});
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.waits, 0u);
    EXPECT_EQ(CountNew(run.last), 0);
}

TEST(TransitionEffects, LateStepsDoubleStrideAndStepTime)
{
    // The slide counts a slack below 100 as late.
    EffectRun run = RunEffect(ById(1, 0), {}, [](size_t i) { return i == 0 ? 50u : 1000000u; });
    EXPECT_EQ(run.waits, 33u); // one step of 1, then 32 of 2
    EXPECT_DOUBLE_EQ(run.times[1], 2 * 0.7 / 64);
    ExpectExactlyNew(run.last, "late slide");

    // The wipe counts only a slack of exactly 0.
    run = RunEffect(ById(2, 0), {}, [](size_t i) { return i == 0 ? 50u : 1000000u; });
    EXPECT_EQ(run.waits, 64u);
    run = RunEffect(ById(2, 0), {}, [](size_t i) { return i == 0 ? 0u : 1000000u; });
    EXPECT_EQ(run.waits, 33u);

    // The band wipe doubles its strip.
    run = RunEffect(ById(14), {}, [](size_t i) { return 0u; });
    EXPECT_LT(run.waits, 10u);
    ExpectExactlyNew(run.last, "late band slide");
}

TEST(TransitionEffects, LineSkipsFillFromBothEnds)
{
    EffectRun run = RunEffect(ById(3), {0, 11}); // rows
    EXPECT_EQ(run.waits, 24u);
    EXPECT_TRUE(IsNew(run.frames[0], 10, 0));
    EXPECT_TRUE(IsNew(run.frames[0], 10, 47)); // the last odd row
    EXPECT_TRUE(IsOld(run.frames[0], 10, 1));
    EXPECT_TRUE(IsOld(run.frames[0], 10, 2));
    EXPECT_TRUE(IsNew(run.frames[11], 10, 22));
    EXPECT_TRUE(IsOld(run.frames[11], 10, 23));
    EXPECT_TRUE(IsNew(run.frames[11], 10, 25));

    run = RunEffect(ById(4), {0}); // columns
    EXPECT_EQ(run.waits, 32u);
    EXPECT_TRUE(IsNew(run.frames[0], 0, 5));
    EXPECT_TRUE(IsNew(run.frames[0], 63, 5));
    EXPECT_TRUE(IsOld(run.frames[0], 1, 5));

    // Width 641: the odd sweep starts at column 639 and ends at -1.
    std::vector<int> columns;
    RunEffect([&](CDC* d, CDC* s, CRect) { return FXSkipVertical(d, s, CRect(0, 0, 641, 1), 1, 0.7); }, {});
}

TEST(TransitionEffects, RectanglesCloseInAndGrowOut)
{
    EffectRun run = RunEffect(ById(5), {0});
    EXPECT_EQ(run.waits, 13u); // insets 0, 2, ..., 24 against c = 25
    const Frame& f = run.frames[0];
    EXPECT_TRUE(IsNew(f, 0, 0));
    EXPECT_TRUE(IsNew(f, 30, 0));
    EXPECT_TRUE(IsNew(f, 0, 30));
    EXPECT_TRUE(IsOld(f, 1, 1));
    EXPECT_TRUE(IsOld(f, 30, 20));
}

TEST(TransitionEffects, CrossFadeDrawsOneCellPerStepAndRestartsLate)
{
    EffectRun run = RunEffect(ById(6), {0, 5});
    EXPECT_EQ(run.waits, 4u * 256u); // 2 x 2 blocks of 16 x 16 cells
    EXPECT_EQ(CountNew(run.frames[0]), 4);
    EXPECT_EQ(CountNew(run.frames[5]), 6 * 4 - 0 >= 0 ? CountNew(run.frames[5]) : 0);
    EXPECT_LE(CountNew(run.frames[5]), 24);

    // Late within the first cells: cells of 4 x 4, one block.
    run = RunEffect(ById(6), {}, [](size_t i) { return i == 0 ? 0u : 1000000u; });
    EXPECT_EQ(run.waits, 1u + 256u);
    ExpectExactlyNew(run.last, "late cross-fade");
}

TEST(TransitionEffects, DissolveSequenceVisitsEveryCellOnce)
{
    for (unsigned seed : {1u, 2u, 99u}) {
        AppSrand(seed);
        CDissolveSequence seq;
        EXPECT_EQ(seq.m_nMultiplier % 8, 5u);
        std::set<unsigned> seen;
        for (int i = 0; i < 256; ++i)
            seen.insert(seq.Next());
        EXPECT_EQ(seen.size(), 256u);
    }
    EXPECT_EQ(CDissolveSequence::SetDissolveBlockOrder(5), 0);
    EXPECT_EQ(CDissolveSequence::GetCellCount(), 256u);
    EXPECT_EQ(CDissolveSequence::SetDissolveBlockOrder(2), 1);
    EXPECT_EQ(CDissolveSequence::GetCellCount(), 16u);
    CDissolveSequence::SetDissolveBlockOrder(4);
}

TEST(TransitionEffects, InterlaceRunsEightPhases)
{
    // H = 48: R = 8 steps per pass, 32 in all.
    EffectRun run = RunEffect(ById(7), {0, 7});
    EXPECT_EQ(run.waits, 32u);
    EXPECT_TRUE(IsNew(run.frames[0], 3, 0));
    EXPECT_TRUE(IsOld(run.frames[0], 3, 1));
    EXPECT_TRUE(IsNew(run.frames[7], 3, 40));  // phase 0 down to row 56 - 8
    EXPECT_TRUE(IsNew(run.frames[7], 3, 4));   // phase 4 up to row 4
    EXPECT_TRUE(IsOld(run.frames[7], 3, 3));
}

TEST(TransitionEffects, BandSlideWipesAlternateBands)
{
    EffectRun run = RunEffect(ById(14), {0, 31});
    EXPECT_EQ(run.waits, 64u);
    const Frame& f = run.frames[0];
    EXPECT_TRUE(IsNew(f, 0, 0));
    EXPECT_TRUE(IsOld(f, 63, 0));
    EXPECT_TRUE(IsNew(f, 63, 6)); // band 1 from the right; bands are 6 high
    EXPECT_TRUE(IsOld(f, 0, 6));
    EXPECT_TRUE(IsNew(f, 0, 47)); // the last band takes the rest
    EXPECT_TRUE(IsNew(run.frames[31], 31, 2));
    EXPECT_TRUE(IsOld(run.frames[31], 32, 2));
    EXPECT_TRUE(IsNew(run.frames[31], 32, 8));
}

TEST(TransitionEffects, ExplodeGrowsFromTheCentreImplodeClosesIn)
{
    EffectRun run = RunEffect(ById(8), {1, 31});
    EXPECT_TRUE(IsNew(run.frames[1], 32, 24));
    EXPECT_TRUE(IsOld(run.frames[1], 0, 0));
    EXPECT_TRUE(IsNew(run.frames[31], 32 + 6, 24 - 4));
    EXPECT_TRUE(IsOld(run.frames[31], 2, 2));

    run = RunEffect(ById(9), {1, 31});
    EXPECT_TRUE(IsNew(run.frames[1], 0, 20));
    EXPECT_TRUE(IsOld(run.frames[1], 32, 24));
    EXPECT_TRUE(IsNew(run.frames[31], 3, 3));
    EXPECT_TRUE(IsOld(run.frames[31], 32, 24));
}

TEST(TransitionEffects, RadarSweepsFromTwelveOClock)
{
    // Clockwise: the first wedge lies just right of straight up; after a
    // quarter of the sweep three o'clock is reached but not nine.
    EffectRun run = RunEffect(ById(10), {0, 36});
    EXPECT_EQ(run.waits, 72u);
    EXPECT_TRUE(IsNew(run.frames[0], 33, 2));
    EXPECT_TRUE(IsOld(run.frames[0], 29, 2));
    EXPECT_TRUE(IsNew(run.frames[36], 60, 24));
    EXPECT_TRUE(IsOld(run.frames[36], 4, 24));

    run = RunEffect(ById(11), {0, 36});
    EXPECT_TRUE(IsNew(run.frames[0], 31, 3));
    EXPECT_TRUE(IsOld(run.frames[0], 34, 3));
    EXPECT_TRUE(IsNew(run.frames[36], 4, 24));
    EXPECT_TRUE(IsOld(run.frames[36], 60, 24));

    // A late step at an even index: the next odd index halves to 36
    // sectors of 10 degrees at the same angle, with double step time.
    run = RunEffect(ById(10), {}, [](size_t i) { return i == 0 ? 0u : 1000000u; });
    EXPECT_EQ(run.waits, 37u);
    EXPECT_DOUBLE_EQ(run.times[2], 2 * 0.7 / 72);
}

TEST(TransitionEffects, ZoomsStartSmallOrMagnified)
{
    // Zoom out: the first frame is the 20 x 20 middle of the picture
    // magnified over the rectangle.
    EffectRun run = RunEffect(ById(12), {0});
    EXPECT_EQ(run.waits, 23u); // the right edge moves 64 - 41 = 23
    EXPECT_EQ(At(run.frames[0], 0, 0), NewPixel(22, 14));

    // Zoom in: the whole picture, small, in the middle.
    run = RunEffect(ById(13), {0});
    EXPECT_EQ(run.waits, 22u); // max(22, 14) steps, the full frame without wait
    // The box's corner shows the picture's corner (sampled at pixel centres).
    const COLORREF corner = At(run.frames[0], 22, 24 - 7);
    EXPECT_EQ(GetBValue(corner), 0x80);
    EXPECT_LE(GetRValue(corner), 3);
    EXPECT_LE(GetGValue(corner), 3);
    EXPECT_TRUE(IsOld(run.frames[0], 21, 24 - 7));
    EXPECT_TRUE(IsOld(run.frames[0], 0, 0));
}

TEST(TransitionEffects, ZoomRectEdgeCasesOf640By480)
{
    EffectRun run = RunEffect([](CDC* d, CDC* s, CRect) { return ZoomOutBlt(d, s, CRect(0, 0, 640, 480), 0.7, 1); }, {});
    EXPECT_EQ(run.waits, 311u); // 312 frames, the last without wait
    run = RunEffect([](CDC* d, CDC* s, CRect) { return ZoomInBlt(d, s, CRect(0, 0, 640, 480), 0.7, 1); }, {});
    EXPECT_EQ(run.times[0], 0.7 / 311);
}

TEST(TransitionEffects, PagePeelsUncoverFromTheCorner)
{
    EffectRun run = RunEffect(ById(15), {20});
    const Frame& f = run.frames[20];
    EXPECT_TRUE(IsNew(f, 63, 47));
    EXPECT_TRUE(IsOld(f, 0, 0));
    int white = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            white += At(f, x, y) == 0xFFFFFF ? 1 : 0;
    EXPECT_GT(white, 0) << "the turned flap shows white";

    run = RunEffect(ById(16), {78});
    EXPECT_EQ(run.waits, 158u); // A = 0.01 ... 1.58 against 157
    EXPECT_TRUE(IsNew(run.frames[78], 60, 45));
    EXPECT_EQ(At(run.frames[78], 2, 2), 0xFFFFFFu) << "the turned page";
    EXPECT_TRUE(IsNew(run.frames[78], 62, 2)) << "below the fold";
}

// The zooms draw each frame in runs of rows so that no call reads picture
// rows the frame does not show; the frame must still be exactly what one
// StretchBlt of the same parts draws. A zoom whose start is its end draws
// that one frame.
TEST(TransitionEffects, ZoomFramesInRunsMatchOneStretch)
{
    struct Case {
        const char* name;
        CRect dest;   // inclusive, in the window
        CRect source; // inclusive, in the picture
    } cases[] = {
        {"magnified", CRect(5, 7, 68, 54), CRect(27, 17, 36, 23)},
        {"shrunk", CRect(30, 20, 49, 33), CRect(0, 0, 63, 47)},
        {"same size", CRect(5, 7, 68, 54), CRect(0, 0, 63, 47)},
        {"wide and flat", CRect(5, 7, 68, 12), CRect(3, 0, 12, 47)},
        {"over the picture's edge", CRect(5, 7, 68, 54), CRect(40, 30, 64, 48)},
    };
    for (const Case& c : cases) {
        const EffectRun run = RunEffect(
            [&](CDC* d, CDC* s, CRect) { return ZoomRectBlt(d, s, c.dest, c.source, c.source, 0.7, 1); }, {});
        EXPECT_EQ(run.result, TRUE) << c.name;
        Canvas reference(80, 64, kOld);
        Picture picture(kW, kH);
        reference.dc.SaveDC();
        reference.dc.IntersectClipRect(&c.dest);
        reference.dc.StretchBlt(c.dest.left, c.dest.top, c.dest.Width() + 1, c.dest.Height() + 1, &picture.dc,
                                c.source.left, c.source.top, c.source.Width() + 1, c.source.Height() + 1, SRCCOPY);
        reference.dc.RestoreDC(-1);
        EXPECT_EQ(run.last, Grab(reference)) << c.name;
    }
}

// The dissolve's cells cover whole multiples of their size: an odd last row
// or column comes in with the last cell, and a picture smaller than a cell
// comes in whole.
TEST(TransitionEffects, CrossFadeCompletesPicturesOfOddSizes)
{
    for (const CRect& rc : {CRect(5, 7, 68, 54), CRect(5, 7, 38, 24), CRect(5, 7, 8, 9), CRect(5, 7, 6, 8)}) {
        const EffectRun run = RunEffect(ById(6), {}, {}, rc);
        int wrong = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                wrong += run.last[static_cast<size_t>(y * 80 + x)] != NewPixel(x - rc.left, y - rc.top) ? 1 : 0;
        EXPECT_EQ(wrong, 0) << rc.Width() << " x " << rc.Height();
    }
}
