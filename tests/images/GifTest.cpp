#include "images/Gif.h"

#include "GifBytes.h"
#include "ImageTestSupport.h"
#include "images/PackedDib.h"
#include "store/LittleEndian.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

using namespace imagetest;

namespace {

BOOL Step(CGif& gif)
{
    if (gif.m_nFrameCounter == 0)
        gif.m_nFrameCounter = 1;
    gif.m_bStepForward = TRUE;
    gif.m_bStepBack = FALSE;
    return gif.Load(gif.m_szPath);
}

TEST(Gif, DepthFollowsTheColourCount)
{
    struct Case {
        const char* file;
        int bits;
        int colours;
    } cases[] = {{"gif_2colours.gif", 1, 2}, {"gif_4colours.gif", 4, 16}, {"gif_64colours.gif", 8, 256}};
    for (const Case& c : cases) {
        CGif gif;
        ASSERT_TRUE(gif.Load(Fixture(c.file).c_str())) << c.file;
        EXPECT_EQ(DibBitCount(gif.m_pDib), c.bits) << c.file;
        EXPECT_EQ(DibNumColors(gif.m_pDib), c.colours) << c.file;
        EXPECT_EQ(gif.m_nBitCount, c.bits);
    }
}

TEST(Gif, PixelsOfStillPictures)
{
    CGif quad;
    ASSERT_TRUE(quad.Load(Fixture("gif_quad.gif").c_str()));
    ExpectQuad(quad.m_pDib, 0, "gif_quad");
    EXPECT_EQ(quad.m_nLoopCount, 0); // a still picture does not loop

    CGif mono;
    ASSERT_TRUE(mono.Load(Fixture("gif_2colours.gif").c_str()));
    EXPECT_EQ(Probe(mono.m_pDib, 0, 0), kBlack);
    EXPECT_EQ(Probe(mono.m_pDib, 15, 0), kWhite);
    EXPECT_EQ(Probe(mono.m_pDib, 0, 7), kWhite);

    CGif many;
    ASSERT_TRUE(many.Load(Fixture("gif_64colours.gif").c_str()));
    for (int y = 0; y < 16; y += 3)
        for (int x = 0; x < 16; x += 5) {
            int i = (y / 2) * 8 + (x / 2);
            EXPECT_EQ(Probe(many.m_pDib, x, y), (Rgb {(i * 4) % 256, (i * 16) % 256, 255 - i * 4})) << x << "," << y;
        }
}

TEST(Gif, LongStringsRunAcrossRowEnds)
{
    // Bands repeat every row shifted by one: the encoder's strings grow
    // long and cross the ends of the 37-pixel rows.
    const Rgb bands[7] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0},
                          {0, 255, 255}, {255, 0, 255}, {255, 255, 255}};
    CGif gif;
    ASSERT_TRUE(gif.Load(Fixture("gif_strings.gif").c_str()));
    ASSERT_EQ(DibWidth(gif.m_pDib), 37);
    ASSERT_EQ(DibHeight(gif.m_pDib), 23);
    int wrong = 0;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            if (!(Probe(gif.m_pDib, x, y) == bands[((x / 3) + y) % 7]))
                ++wrong;
    EXPECT_EQ(wrong, 0);
}

TEST(Gif, InterlacedGivesTheSamePicture)
{
    CGif plain, interlaced;
    ASSERT_TRUE(plain.Load(Fixture("gif_quad.gif").c_str()));
    ASSERT_TRUE(interlaced.Load(Fixture("gif_interlaced.gif").c_str()));
    ExpectQuad(interlaced.m_pDib, 0, "interlaced");
}

TEST(Gif, AnimationStepsThroughFramesWithLocalTables)
{
    CGif gif;
    ASSERT_TRUE(gif.Load(Fixture("gif_anim_local_loop3.gif").c_str()));
    EXPECT_EQ(Probe(gif.m_pDib, 3, 3), kRed);
    EXPECT_EQ(gif.m_nDelay, 10u);
    EXPECT_EQ(gif.m_nLoopCount, 4); // three repeats: four plays
    EXPECT_EQ(gif.m_nLoopCounter, 4);
    EXPECT_FALSE(gif.m_bInfinite);
    ASSERT_TRUE(Step(gif));
    EXPECT_EQ(Probe(gif.m_pDib, 3, 3), kGreen);
    EXPECT_EQ(gif.m_nDelay, 20u);
    ASSERT_TRUE(Step(gif));
    EXPECT_EQ(Probe(gif.m_pDib, 3, 3), kBlue);
    EXPECT_EQ(gif.m_nDelay, 30u);
    ASSERT_TRUE(Step(gif)); // past the last frame: the first again
    EXPECT_EQ(Probe(gif.m_pDib, 3, 3), kRed);
}

TEST(Gif, TransparencyDisposalAndEndlessLoop)
{
    CGif gif;
    ASSERT_TRUE(gif.Load(Fixture("gif_anim_transparent_forever.gif").c_str()));
    EXPECT_EQ(gif.m_nLoopCount, 0xFFFF);
    EXPECT_TRUE(gif.m_bInfinite);
    // The writer made the first frame's colour the transparent index: its
    // table entry shows grey, and the later frame keeps it where it is
    // transparent itself.
    const Rgb grey {160, 160, 164};
    EXPECT_EQ(Probe(gif.m_pDib, 1, 1), grey);
    ASSERT_TRUE(Step(gif));
    EXPECT_EQ(Probe(gif.m_pDib, 2, 2), kBlue);
    EXPECT_EQ(Probe(gif.m_pDib, 1, 1), grey) << "a transparent pixel keeps what lies below";
    EXPECT_EQ(Probe(gif.m_pDib, 6, 6), grey);
    // The transparent entry of the table is shown grey.
    bool greyEntry = false;
    for (int i = 0; i < DibNumColors(gif.m_pDib); ++i) {
        const BYTE* e = gif.m_pDib + 40 + 4 * i;
        greyEntry = greyEntry || (e[0] == 164 && e[1] == 160 && e[2] == 160);
    }
    EXPECT_TRUE(greyEntry);

    CGif im;
    ASSERT_TRUE(im.Load(Fixture("gif_anim_im_dispose.gif").c_str()));
    EXPECT_EQ(Probe(im.m_pDib, 4, 4), kRed);
    ASSERT_TRUE(Step(im));
    EXPECT_EQ(Probe(im.m_pDib, 4, 4), kGreen);
}

TEST(Gif, LaterFrameWithMoreColoursFitsTheFrameBuffer)
{
    // A 2-colour screen, then a 256-colour image drawn over it in one call:
    // the frame buffer grows its depth and keeps every line in its row.
    auto g = Header(20, 10, 1);
    Image(g, 0, 0, 20, 10, 0, std::vector<BYTE>(200, 1), 2);
    std::vector<BYTE> pixels(300);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<BYTE>(i % 256);
    Image(g, 5, 2, 30, 10, 8, pixels, 8); // wider and taller than the screen
    g.push_back(0x3B);
    std::string path = TempPath("depth.gif");
    WriteBytes(path, g);
    CGif gif;
    ASSERT_TRUE(gif.Load(path.c_str()));
    EXPECT_EQ(DibWidth(gif.m_pDib), 20);
    EXPECT_EQ(DibHeight(gif.m_pDib), 10);
    EXPECT_LE(static_cast<size_t>(gif.GetDibSize()), images::CheckedDibSize(20, 10, 8, 256));
}

TEST(Gif, ImageOffsetAndBackground)
{
    auto g = Header(8, 8, 2);
    g[11] = 3; // background index
    Image(g, 2, 3, 2, 2, 0, {1, 1, 1, 1}, 2);
    g.push_back(0x3B);
    std::string path = TempPath("offset.gif");
    WriteBytes(path, g);
    CGif gif;
    ASSERT_TRUE(gif.Load(path.c_str()));
    EXPECT_EQ(Probe(gif.m_pDib, 2, 3), (Rgb {80, 40, 20}));
    EXPECT_EQ(Probe(gif.m_pDib, 3, 4), (Rgb {80, 40, 20}));
    EXPECT_EQ(Probe(gif.m_pDib, 0, 0), (Rgb {240, 120, 60}));
    EXPECT_EQ(Probe(gif.m_pDib, 4, 4), (Rgb {240, 120, 60}));
}

TEST(Gif, DamagedFiles)
{
    {
        // A header and a trailer, no image: nothing to show, no message.
        MessageRecorder messages;
        auto g = Header(8, 8, 2, false);
        g.push_back(0x3B);
        std::string path = TempPath("noimage.gif");
        WriteBytes(path, g);
        CGif gif;
        EXPECT_FALSE(gif.Load(path.c_str()));
        EXPECT_TRUE(messages.texts.empty());
    }
    {
        MessageRecorder messages;
        CGif gif;
        EXPECT_FALSE(gif.Load(Fixture("jpeg_colour.jpg").c_str()));
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_NE(messages.texts[0].find("is not a valid GIF file."), std::string::npos);
    }
    {
        // A code size of 9 gives no picture.
        auto g = Header(4, 4, 2);
        Image(g, 0, 0, 4, 4, 0, std::vector<BYTE>(16, 1), 2);
        g.push_back(0x3B);
        g[Header(4, 4, 2).size() + 10] = 9;
        std::string path = TempPath("codesize9.gif");
        WriteBytes(path, g);
        CGif gif;
        EXPECT_FALSE(gif.Load(path.c_str()));
    }
    {
        // A file that ends inside the image data shows what came before.
        auto bytes = ReadBytes(Fixture("gif_64colours.gif"));
        bytes.resize(bytes.size() * 2 / 3);
        std::string path = TempPath("truncated.gif");
        WriteBytes(path, bytes);
        CGif gif;
        ASSERT_TRUE(gif.Load(path.c_str()));
        EXPECT_EQ(Probe(gif.m_pDib, 0, 0), (Rgb {0, 0, 255}));
    }
    {
        // A damaged extension before any image: no picture, rather than an
        // empty block passed off as one.
        auto g = Header(4, 4, 2);
        const std::vector<BYTE> badExtension {0x21, 0xF9, 0xFF, 0x00, 0x00};
        g.insert(g.end(), badExtension.begin(), badExtension.end());
        Image(g, 0, 0, 4, 4, 0, std::vector<BYTE>(16, 1), 2);
        g.push_back(0x3B);
        std::string path = TempPath("badextension.gif");
        WriteBytes(path, g);
        CGif gif;
        EXPECT_FALSE(gif.Load(path.c_str()));
        EXPECT_EQ(gif.GetDibSize(), 0);
    }
    {
        MessageRecorder messages;
        CGif gif;
        EXPECT_FALSE(gif.Load(""));
        EXPECT_FALSE(gif.Load(TempPath("missing.gif").c_str()));
        EXPECT_TRUE(messages.texts.empty());
    }
}

TEST(Gif, InterlacedRowOrder)
{
    // Rows of an interlaced 1 x 10 image come in the order 0, 8, 4, 2, 6, 1,
    // 3, 5, 7, 9; each carries its own index.
    auto g = Header(1, 10, 4);
    const int order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    std::vector<BYTE> pixels;
    for (int r : order)
        pixels.push_back(static_cast<BYTE>(r));
    g.push_back(0x2C);
    Put16(g, 0);
    Put16(g, 0);
    Put16(g, 1);
    Put16(g, 10);
    g.push_back(0x40);
    auto data = LzwLiteral(pixels, 4);
    g.insert(g.end(), data.begin(), data.end());
    g.push_back(0x3B);
    std::string path = TempPath("interlace.gif");
    WriteBytes(path, g);
    CGif gif;
    ASSERT_TRUE(gif.Load(path.c_str()));
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(Probe(gif.m_pDib, 0, row), (Rgb {(row * 80) % 256, (row * 40) % 256, row * 20})) << row;
}

TEST(Gif, OnlyLocalTablesAreEnough)
{
    // No global table: each frame brings its own two colours; the second
    // covers a corner only, the rest keeps the first frame's colour.
    auto g = Header(8, 8, 1, false);
    Control(g, 10, 1, -1);
    Image(g, 0, 0, 8, 8, 1, std::vector<BYTE>(64, 0), 2); // entry 0 of a local table: (255, 0, 0)
    Control(g, 10, 1, -1);
    Image(g, 0, 0, 4, 4, 1, std::vector<BYTE>(16, 1), 2); // entry 1: (254, 1, 0)
    g.push_back(0x3B);
    std::string path = TempPath("localonly.gif");
    WriteBytes(path, g);
    MessageRecorder messages;
    CGif gif;
    ASSERT_TRUE(gif.Load(path.c_str()));
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(Probe(gif.m_pDib, 6, 6), (Rgb {255, 0, 0}));
    ASSERT_TRUE(Step(gif));
    EXPECT_EQ(Probe(gif.m_pDib, 1, 1), (Rgb {254, 1, 0}));
    EXPECT_EQ(Probe(gif.m_pDib, 6, 6), (Rgb {255, 0, 0}));
}

// The colour shown where ImageMagick leaves a pixel transparent: the global
// table's background entry.
Rgb BackgroundOf(const std::vector<BYTE>& file)
{
    const int index = file[11];
    const BYTE* entry = file.data() + 13 + 3 * index;
    return Rgb {entry[0], entry[1], entry[2]};
}

void ExpectFrameLike(const CGif& gif, const Decoded& expected, const Rgb& background, const std::string& what)
{
    ASSERT_EQ(DibWidth(gif.m_pDib), expected.width) << what;
    ASSERT_EQ(DibHeight(gif.m_pDib), expected.height) << what;
    int wrong = 0;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            const Rgb want = expected.Transparent(x, y) ? background : expected.At(x, y);
            if (!(Probe(gif.m_pDib, x, y) == want) && ++wrong <= 3)
                ADD_FAILURE() << what << " at " << x << "," << y << ": " << Probe(gif.m_pDib, x, y) << " against "
                              << want;
        }
    EXPECT_EQ(wrong, 0) << what;
}

TEST(Gif, EveryFrameLooksAsImageMagickDecodesIt)
{
    // Pictures ImageMagick made, and beside each its own decode of every
    // frame (coalesced): local colour tables on partial frames, disposal to
    // the background and to the previous picture, transparency, interlace.
    const struct {
        const char* name;
        int frames;
    } cases[] = {{"gif_anim_im_local", 3},    {"gif_anim_im_background", 3}, {"gif_anim_im_previous", 3},
                 {"gif_anim_im_dispose", 2},  {"gif_2colours", 1},           {"gif_4colours", 1},
                 {"gif_quad", 1},             {"gif_interlaced", 1},         {"gif_strings", 1},
                 // A 256-colour picture, then a whole frame with its own
                 // table of 32, and one with its own table of 256 colours.
                 {"gif_anim_im_local32", 2},  {"gif_anim_im_local256", 2},
                 // Eight 2 x 2 frames of local tables after 256 colours
                 // disposed of.
                 {"gif_anim_im_dots", 9}};
    for (const auto& c : cases) {
        const std::string file = Fixture((std::string(c.name) + ".gif").c_str());
        const Rgb background = BackgroundOf(ReadBytes(file));
        std::vector<Decoded> frames;
        for (int i = 0; i < c.frames; ++i)
            frames.push_back(ReadNetpbm(Fixture((std::string(c.name) + "_" + std::to_string(i) + ".pam").c_str())));
        CGif gif;
        ASSERT_TRUE(gif.Load(file.c_str())) << c.name;
        ExpectFrameLike(gif, frames[0], background, std::string(c.name) + " frame 0");
        if (c.frames == 1)
            continue;
        for (int i = 1; i < c.frames; ++i) {
            ASSERT_TRUE(Step(gif)) << c.name;
            ExpectFrameLike(gif, frames[static_cast<size_t>(i)], background,
                            std::string(c.name) + " frame " + std::to_string(i));
        }
        // Back one frame, then on to the end and round to the first again.
        gif.m_bStepBack = TRUE;
        gif.m_bStepForward = FALSE;
        ASSERT_TRUE(gif.Load(gif.m_szPath)) << c.name;
        ExpectFrameLike(gif, frames[static_cast<size_t>(c.frames - 2)], background,
                        std::string(c.name) + " back to frame " + std::to_string(c.frames - 2));
        ASSERT_TRUE(Step(gif));
        ExpectFrameLike(gif, frames[static_cast<size_t>(c.frames - 1)], background,
                        std::string(c.name) + " on to the last frame");
        ASSERT_TRUE(Step(gif));
        ExpectFrameLike(gif, frames[0], background, std::string(c.name) + " round to frame 0");
    }
}

TEST(Gif, AnImageWithItsOwnTableOf256ColoursKeepsEveryColour)
{
    // A still picture whose only image brings its own table of 256
    // colours, over a screen with a global table of 4: every pixel shows
    // its own colour from that table.
    auto g = Header(32, 8, 2);
    std::vector<BYTE> pixels(256);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<BYTE>(i);
    Image(g, 0, 0, 32, 8, 8, pixels, 8);
    g.push_back(0x3B);
    std::string path = TempPath("local256.gif");
    WriteBytes(path, g);
    CGif gif;
    ASSERT_TRUE(gif.Load(path.c_str()));
    int wrong = 0;
    for (int i = 0; i < 256; ++i)
        if (!(Probe(gif.m_pDib, i % 32, i / 32) == (Rgb {255 - i, i, i / 2})))
            ++wrong;
    EXPECT_EQ(wrong, 0);
}

} // namespace

namespace {

// The whole picture against the colour each pixel should show.
template <typename Expected>
int WrongPixels(const CGif& gif, Expected expected)
{
    int wrong = 0;
    for (int y = 0; y < DibHeight(gif.m_pDib); ++y)
        for (int x = 0; x < DibWidth(gif.m_pDib); ++x)
            if (!(Probe(gif.m_pDib, x, y) == expected(x, y)))
                ++wrong;
    return wrong;
}

} // namespace

TEST(Gif, EachFrameWritesOnlyWhatItChanged)
{
    // The patches' frames, and round to the first frame: each step tells
    // the part of the picture it changed; every pixel is right after each.
    const Rgb c1 {80, 40, 20}, c2 {160, 80, 40}, c3 {240, 120, 60};
    const std::string path = TempPath("patches.gif");
    WriteBytes(path, PatchesGif());

    const CRect patch(10, 5, 14, 8), corner(30, 20, 32, 22);
    auto in = [](const CRect& r, int x, int y) { return r.PtInRect(CPoint(x, y)) != FALSE; };
    auto first = [&](int, int) { return c1; };
    auto withPatch = [&](int x, int y) { return in(patch, x, y) ? c2 : c1; };
    auto withBoth = [&](int x, int y) { return in(corner, x, y) ? c3 : withPatch(x, y); };
    struct Expect {
        const char* frame;
        CRect changed;
        std::function<Rgb(int, int)> pixels;
    };
    const Expect steps[] = {
        {"first frame", CRect(0, 0, 40, 30), first},
        {"patch", patch, withPatch},
        {"the same patch again", CRect(), withPatch},
        {"corner", corner, withBoth},
        {"round to the first frame", CRect(10, 5, 32, 22), first},
        {"patch on the second time round", patch, withPatch},
    };
    CGif gif;
    ASSERT_TRUE(gif.Load(path.c_str()));
    uint64_t version = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Expect& e = steps[i];
        if (i > 0)
            ASSERT_TRUE(Step(gif)) << e.frame;
        EXPECT_TRUE(gif.GetChangedRect().EqualRect(&e.changed) || (e.changed.IsRectEmpty() && gif.GetChangedRect().IsRectEmpty()))
            << e.frame << ": " << gif.GetChangedRect().left << "," << gif.GetChangedRect().top << " "
            << gif.GetChangedRect().right << "," << gif.GetChangedRect().bottom;
        EXPECT_EQ(WrongPixels(gif, e.pixels), 0) << e.frame;
        // The version tells a drawing of the picture whether it is still right.
        EXPECT_EQ(gif.GetOutputVersion() == version, e.changed.IsRectEmpty()) << e.frame;
        version = gif.GetOutputVersion();
    }
}

TEST(Gif, AFrameWithMoreColoursThanTheDepthHoldsIsWrittenWhole)
{
    // Two colours, then a patch in an eight-colour table of its own: the
    // picture's depth grows and every pixel keeps its colour.
    auto g = Header(16, 8, 1);
    Loop(g);
    Control(g, 10, 1, -1);
    Image(g, 0, 0, 16, 8, 0, std::vector<BYTE>(128, 1), 2);
    Control(g, 10, 1, -1);
    Image(g, 4, 2, 3, 1, 3, {5, 6, 7}, 3);
    g.push_back(0x3B);
    const std::string path = TempPath("deeper.gif");
    WriteBytes(path, g);
    CGif gif;
    ASSERT_TRUE(gif.Load(path.c_str()));
    EXPECT_EQ(DibBitCount(gif.m_pDib), 1);
    ASSERT_TRUE(Step(gif));
    EXPECT_EQ(DibBitCount(gif.m_pDib), 4);
    EXPECT_TRUE(gif.GetChangedRect().EqualRect(CRect(0, 0, 16, 8)));
    const Rgb c1 {80, 40, 20};
    EXPECT_EQ(WrongPixels(gif,
                          [&](int x, int y) {
                              if (y == 2 && x >= 4 && x < 7)
                                  return Rgb {255 - (x + 1), x + 1, (x + 1) / 2};
                              return c1;
                          }),
              0);
}

namespace {

// The colour of entry i of frame f's own table of 256 colours: none of
// them is in the global table Header makes.
Rgb DotColour(int frame, int i)
{
    return Rgb {(i * 5 + frame * 31 + 1) % 256, (255 - i + frame * 17) % 256, 3 + frame * 7};
}

// A screen of entry 1 of a global table of 256 colours, then eight 2 x 2
// frames, each with its own table of 256 colours, 20 ms apart, left in
// place, playing for ever.
const CRect kDots[8] = {CRect(3, 4, 5, 6),     CRect(60, 2, 62, 4),   CRect(110, 70, 112, 72), CRect(5, 140, 7, 142),
                        CRect(190, 145, 192, 147), CRect(100, 100, 102, 102), CRect(150, 10, 152, 12), CRect(61, 3, 63, 5)};

std::vector<BYTE> LocalDotsGif()
{
    auto g = Header(200, 150, 8);
    Loop(g);
    Control(g, 2, 1, -1);
    Image(g, 0, 0, 200, 150, 0, std::vector<BYTE>(200 * 150, 1), 8);
    for (int f = 0; f < 8; ++f) {
        std::vector<BYTE> table;
        for (int i = 0; i < 256; ++i) {
            const Rgb c = DotColour(f, i);
            table.insert(table.end(), {static_cast<BYTE>(c.r), static_cast<BYTE>(c.g), static_cast<BYTE>(c.b)});
        }
        Control(g, 2, 1, -1);
        ImageWithTable(g, kDots[f].left, kDots[f].top, 2, 2, table,
                       {static_cast<BYTE>(f), static_cast<BYTE>(f + 40), static_cast<BYTE>(f + 80),
                        static_cast<BYTE>(f + 120)});
    }
    g.push_back(0x3B);
    return g;
}

} // namespace

TEST(Gif, AFrameWithItsOwnTableWritesOnlyWhatItChanged)
{
    // The screen's global table fills the palette; each small frame brings
    // colours of its own table: only its 2 x 2 pixels are written, and
    // every pixel shows its colour, the second time round too.
    const std::string path = TempPath("localdots.gif");
    WriteBytes(path, LocalDotsGif());
    const Rgb ground {80, 40, 20};
    auto expected = [&](int shown) {
        return [shown, ground](int x, int y) {
            Rgb c = ground;
            for (int f = 0; f < shown; ++f)
                if (kDots[f].PtInRect(CPoint(x, y))) {
                    const int k = (y - kDots[f].top) * 2 + (x - kDots[f].left);
                    c = DotColour(f, f + 40 * k);
                }
            return c;
        };
    };
    CGif gif;
    ASSERT_TRUE(gif.Load(path.c_str()));
    EXPECT_EQ(WrongPixels(gif, expected(0)), 0);
    for (int round = 0; round < 2; ++round) {
        for (int f = 0; f < 8; ++f) {
            ASSERT_TRUE(Step(gif)) << "frame " << f + 1;
            const CRect changed = gif.GetChangedRect();
            EXPECT_TRUE(changed.EqualRect(&kDots[f]))
                << "round " << round << " frame " << f + 1 << ": " << changed.left << "," << changed.top << " "
                << changed.right << "," << changed.bottom;
            EXPECT_EQ(WrongPixels(gif, expected(f + 1)), 0) << "round " << round << " frame " << f + 1;
        }
        ASSERT_TRUE(Step(gif));
        EXPECT_EQ(WrongPixels(gif, expected(0)), 0) << "round " << round << " back to the first frame";
    }
}

TEST(Gif, MoreColoursAtOnceThanAPaletteHoldsStillWriteOnlyTheFrame)
{
    // 256 colours shown, then 2 x 2 frames of colours none of them has:
    // the frame's pixels take the nearest colours shown, and nothing
    // outside the frame is written again.
    auto g = Header(16, 16, 8);
    Loop(g);
    std::vector<BYTE> all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<size_t>(i)] = static_cast<BYTE>(i);
    std::vector<BYTE> table;
    for (int i = 0; i < 256; ++i)
        table.insert(table.end(), {static_cast<BYTE>(i), static_cast<BYTE>((i * 7) % 256), static_cast<BYTE>(255 - i)});
    Control(g, 2, 1, -1);
    ImageWithTable(g, 0, 0, 16, 16, table, all);
    for (int f = 0; f < 3; ++f) {
        Control(g, 2, 1, -1);
        Image(g, 2 + 4 * f, 3, 2, 2, 8, {static_cast<BYTE>(f), static_cast<BYTE>(f + 1), 9, 200}, 8);
    }
    g.push_back(0x3B);
    const std::string path = TempPath("manydots.gif");
    WriteBytes(path, g);
    CGif gif;
    ASSERT_TRUE(gif.Load(path.c_str()));
    for (int f = 0; f < 3; ++f) {
        ASSERT_TRUE(Step(gif));
        const CRect frame(2 + 4 * f, 3, 4 + 4 * f, 5);
        const CRect changed = gif.GetChangedRect();
        CRect outside;
        outside.UnionRect(&changed, &frame);
        EXPECT_TRUE(outside.EqualRect(&frame)) << "frame " << f + 1;
        // Outside the frames every pixel keeps its colour.
        for (int y = 8; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const int i = y * 16 + x;
                ASSERT_EQ(Probe(gif.m_pDib, x, y), (Rgb {i, (i * 7) % 256, 255 - i})) << x << "," << y;
            }
    }
}
