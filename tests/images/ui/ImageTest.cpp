// The image element: its record, drawing modes (pixel probes on a memory
// canvas), the mapping between picture and window pixels, hot-spot clicks
// and loading by extension.
#include "GifBytes.h"
#include "ImageTestSupport.h"
#include "UiTestSupport.h"
#include "images/DecodedPictures.h"
#include "images/Image.h"
#include "images/PictureBudget.h"
#include "images/PackedDib.h"
#include "images/TextMarkerWindow.h"
#include "store/model/PageHost.h"
#include "platform/gdi/Dib.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/PaintDC.h"
#include "tests/support/WindowPixels.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <vector>

using imageuitest::Canvas;

namespace {

// A 24-bit picture of one colour.
std::vector<BYTE> SolidDib(int w, int h, COLORREF colour)
{
    return imageuitest::Dib24(w, h, [&](int, int) { return colour; });
}

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);

struct Options {
    BOOL stretch = FALSE, aspect = FALSE, center = FALSE, tile = FALSE;
    int margin = 0;
};

void Configure(CImage& image, int W, int H, int pw, int ph, const Options& o)
{
    image.m_nWidth = W;
    image.m_nHeight = H;
    image.m_nPictureWidth = pw;
    image.m_nPictureHeight = ph;
    image.m_bStretchToFit = o.stretch;
    image.m_bMaintainAspect = o.aspect;
    image.m_bCenter = o.center;
    image.m_bTile = o.tile;
    image.m_nMargin = o.margin;
}

void Draw(CImage& image, Canvas& cv, const std::vector<BYTE>& dib, int W, int H)
{
    image.DrawDib(&cv.dc, dib.data(), CRect(0, 0, W, H));
}

// A red picture drawn in each mode onto grey: the pixels at the edges of
// where it must land, and the drawn rectangle the element records.
TEST(ImageDraw, EveryModeDrawsThePictureWhereItBelongs)
{
    struct Probe {
        int x, y;
        COLORREF colour;
    };
    struct Case {
        const char* name;
        int W, H, pw, ph;
        Options o;
        std::vector<Probe> probes;
        CRect drawn; // left, top, width, height recorded; empty: not checked
    };
    const Case cases[] = {
        {"plain: lower-left corner", 200, 200, 100, 50, {},
         {{0, 150, kRed}, {99, 199, kRed}, {100, 150, kGrey}, {0, 149, kGrey}}, {}},
        {"centred", 200, 200, 100, 50, {FALSE, FALSE, TRUE},
         {{50, 75, kRed}, {149, 124, kRed}, {49, 75, kGrey}, {50, 74, kGrey}}, {}},
        {"in proportion, centred", 300, 100, 100, 100, {TRUE, TRUE, TRUE},
         {{100, 50, kRed}, {199, 50, kRed}, {99, 50, kGrey}, {200, 50, kGrey}}, CRect(100, 0, 100, 100)},
        {"stretched", 120, 80, 30, 10, {TRUE}, {{0, 0, kRed}, {119, 79, kRed}}, {}},
        {"tiles cut at half the margin", 100, 60, 40, 60, {FALSE, FALSE, FALSE, TRUE, 10},
         {{9, 20, kGrey}, {10, 20, kRed}, {94, 20, kRed}, {95, 20, kGrey}}, {}},
        {"exact size with a margin", 50, 40, 50, 40, {FALSE, FALSE, FALSE, FALSE, 3}, {{3, 3, kRed}},
         CRect(3, 3, 44, 34)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImage image;
        Configure(image, c.W, c.H, c.pw, c.ph, c.o);
        Canvas cv(c.W, c.H);
        auto dib = SolidDib(c.pw, c.ph, kRed);
        Draw(image, cv, dib, c.W, c.H);
        for (const Probe& p : c.probes)
            EXPECT_EQ(cv.At(p.x, p.y), p.colour) << p.x << "," << p.y;
        if (!c.drawn.IsRectNull()) {
            EXPECT_EQ(image.m_nDrawnX, c.drawn.left);
            EXPECT_EQ(image.m_nDrawnY, c.drawn.top);
            EXPECT_EQ(image.m_nDrawnWidth, c.drawn.right);
            EXPECT_EQ(image.m_nDrawnHeight, c.drawn.bottom);
        }
    }
    // A hot-spot outline at picture (0, 0) of the plain picture is drawn
    // where that corner is.
    CImage plain;
    Configure(plain, 200, 200, 100, 50, {});
    EXPECT_EQ(plain.PictureToWindow(CPoint(0, 0)), CPoint(0, 150));
}

TEST(ImageDraw, PlainModeShowsTheBottomRowsOfATallPicture)
{
    // Top half red, bottom half blue (bottom-up rows: the first rows are
    // the bottom ones).
    auto dib = SolidDib(20, 40, kRed);
    const int row = static_cast<int>(DibRowBytes(20, 24));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            BYTE* p = dib.data() + 40 + y * row + 3 * x;
            p[0] = 255;
            p[1] = 0;
            p[2] = 0;
        }
    CImage image;
    Configure(image, 20, 20, 20, 40, {});
    Canvas cv(20, 20);
    Draw(image, cv, dib, 20, 20);
    EXPECT_EQ(cv.At(5, 0), RGB(0, 0, 255));
    EXPECT_EQ(cv.At(5, 19), RGB(0, 0, 255));
}

// Every drawing mode: a point mapped to the window and back is the same
// picture pixel (the picture is shown at least 1:1), and a click on the
// drawn outline of a rectangular region lands inside it.
TEST(ImageMapping, WindowToPictureUndoesPictureToWindowInEveryMode)
{
    struct Case {
        const char* name;
        int W, H, pw, ph;
        Options o;
    };
    const Case cases[] = {
        {"plain", 200, 200, 100, 50, {}},
        {"plain, taller picture", 100, 40, 60, 80, {}},
        {"centre", 200, 200, 100, 50, {FALSE, FALSE, TRUE}},
        {"centre, taller picture", 100, 40, 60, 80, {FALSE, FALSE, TRUE}},
        {"stretch", 300, 170, 100, 50, {TRUE}},
        {"proportion", 300, 170, 100, 50, {TRUE, TRUE}},
        {"proportion, centred across", 300, 100, 100, 100, {TRUE, TRUE, TRUE}},
        {"proportion, centred down", 150, 400, 100, 100, {TRUE, TRUE, TRUE}},
        {"tile", 200, 200, 40, 30, {FALSE, FALSE, FALSE, TRUE}},
        {"exact", 64, 48, 64, 48, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImage image;
        Configure(image, c.W, c.H, c.pw, c.ph, c.o);
        for (int py = 0; py < c.ph; py += 7)
            for (int px = 0; px < c.pw; px += 9) {
                const CPoint back = image.WindowToPicture(image.PictureToWindow(CPoint(px, py)));
                ASSERT_EQ(back, CPoint(px, py)) << px << "," << py;
            }
        CPointArray region;
        region.Add(10, 10);
        region.Add(30, 10);
        region.Add(30, 30);
        region.Add(10, 30);
        image.m_hotspots.Add(region);
        int fired = 0;
        auto previous = CImage::SetActionRunner([&](CImage&, CFunctionAction&) { ++fired; });
        for (const CPoint corner : {CPoint(10, 10), CPoint(10, 29), CPoint(29, 10)}) {
            image.HandleHotspotClick(HOTSPOT_LBUTTON, image.PictureToWindow(corner));
        }
        CImage::SetActionRunner(previous);
        EXPECT_EQ(fired, 3);
    }
}

struct RunnerScope {
    explicit RunnerScope(CImage::ActionRunner runner) : previous(CImage::SetActionRunner(std::move(runner))) {}
    ~RunnerScope() { CImage::SetActionRunner(previous); }
    CImage::ActionRunner previous;
};

TEST(ImageHotspots, TriggerFlagsMustMatchExactly)
{
    CImage image;
    Configure(image, 100, 100, 100, 100, {});
    CPointArray first;
    first.Add(0, 0);
    first.Add(50, 0);
    first.Add(50, 50);
    first.Add(0, 50);
    first.m_action.m_nFunction = 258;
    image.m_hotspots.Add(first);
    CPointArray second;
    second.Add(0, 0);
    second.Add(80, 0);
    second.Add(80, 80);
    second.Add(0, 80);
    second.m_nFlags = HOTSPOT_LBUTTON | HOTSPOT_DOUBLECLICK;
    second.m_action.m_nFunction = 256;
    image.m_hotspots.Add(second);
    std::vector<int> codes;
    RunnerScope scope([&](CImage&, CFunctionAction& action) { codes.push_back(action.m_nFunction); });

    image.HandleHotspotClick(HOTSPOT_LBUTTON, CPoint(10, 10));                   // first wins the overlap
    image.HandleHotspotClick(HOTSPOT_LBUTTON | HOTSPOT_SHIFT, CPoint(10, 10));   // shift: no match
    image.HandleHotspotClick(HOTSPOT_LBUTTON | HOTSPOT_DOUBLECLICK, CPoint(10, 10)); // hit is the first: mismatch
    image.HandleHotspotClick(HOTSPOT_LBUTTON | HOTSPOT_DOUBLECLICK, CPoint(70, 70)); // only the second
    image.HandleHotspotClick(HOTSPOT_LBUTTON, CPoint(90, 90));                   // outside every region
    EXPECT_EQ(codes, (std::vector<int>{258, 256}));
    EXPECT_EQ(image.m_action.m_nFunction, 256);
}

TEST(ImageRecord, RoundTripKeepsEveryField)
{
    CImage a;
    a.m_nX = 11;
    a.m_nY = 22;
    a.m_nWidth = 333;
    a.m_nHeight = 144;
    a.m_nMargin = 4;
    a.m_nStretchMode = 2;
    a.m_bStretchToFit = TRUE;
    a.m_bCenter = TRUE;
    a.m_bMaintainAspect = TRUE;
    a.m_bTile = TRUE;
    a.m_bAutoResize = FALSE;
    a.m_bPlayContinuously = TRUE;
    a.m_strFileName = "picture.gif";
    a.m_effects.transition.nEffect = 7;
    a.m_effects.transition.dDuration = 1.25;
    a.m_effects.animation.nStartDelay = 1500;
    a.m_effects.animation.nStep = 9;
    CPointArray region;
    region.Add(1, 2);
    region.Add(3, 4);
    region.Add(5, 6);
    region.m_action.m_nFunction = 0;
    a.m_hotspots.Add(region);
    // A marker without a window is part of the image all the same.
    CImageMarker marker;
    marker.m_rect = CRect(5, 6, 70, 80);
    marker.m_strText = "Look here";
    marker.m_nShape = MARKER_SHAPE_ELLIPSE;
    marker.m_bBlink = TRUE;
    a.m_markers.Add(marker);
    ASSERT_TRUE(a.UpdateDataChunk(1));

    CImage b;
    b.m_Record = a.m_Record;
    ASSERT_TRUE(b.UpdateDataChunk(0));
    EXPECT_EQ(b.m_nX, 11);
    EXPECT_EQ(b.m_nY, 22);
    EXPECT_EQ(b.m_nWidth, 333);
    EXPECT_EQ(b.m_nHeight, 144);
    EXPECT_EQ(b.m_nMargin, 4);
    EXPECT_EQ(b.m_nStretchMode, 2);
    EXPECT_TRUE(b.m_bStretchToFit && b.m_bCenter && b.m_bMaintainAspect && b.m_bTile && b.m_bPlayContinuously);
    EXPECT_FALSE(b.m_bAutoResize);
    EXPECT_EQ(b.m_strFileName, CString("picture.gif"));
    EXPECT_EQ(b.m_effects.transition.nEffect, 7);
    EXPECT_DOUBLE_EQ(b.m_effects.transition.dDuration, 1.25);
    EXPECT_EQ(b.m_effects.animation.nStartDelay, 1500);
    EXPECT_EQ(b.m_effects.animation.nStep, 9);
    ASSERT_EQ(b.m_hotspots.GetSize(), 1);
    EXPECT_EQ(b.m_hotspots.GetAt(0)->GetSize(), 3);
    EXPECT_EQ(b.m_hotspots.GetAt(0)->m_action.m_nFunction, 0);
    ASSERT_EQ(b.m_markers.GetSize(), 1);
    EXPECT_EQ(b.m_markers.GetAt(0).m_strText, CString("Look here"));
    EXPECT_EQ(b.m_markers.GetAt(0).m_rect, CRect(5, 6, 70, 80));
    EXPECT_EQ(b.m_markers.GetAt(0).m_nShape, MARKER_SHAPE_ELLIPSE);
    EXPECT_TRUE(b.m_markers.GetAt(0).m_bBlink);
}

TEST(ImageRecord, MissingVariablesKeepTheMembers)
{
    CImage image;
    CPointArray region;
    region.Add(0, 0);
    region.Add(9, 0);
    region.Add(9, 9);
    image.m_hotspots.Add(region);
    image.m_bAutoResize = TRUE;
    image.m_Record.SetInt(0, 40); // only the left edge is stored
    ASSERT_TRUE(image.UpdateDataChunk(0));
    EXPECT_EQ(image.m_nX, 40);
    EXPECT_TRUE(image.m_bAutoResize);
    EXPECT_EQ(image.m_hotspots.GetSize(), 1);
    EXPECT_EQ(image.m_effects.transition.dDuration, 0.7);
    EXPECT_EQ(image.m_Record.GetName(), CString("IMAGE"));
}

TEST(ImageRecord, FewerMarkersDropTheOldNestedRecords)
{
    CImage image;
    image.m_markers.Add(CImageMarker());
    image.m_markers.Add(CImageMarker());
    image.UpdateDataChunk(1);
    image.m_markers.RemoveAt(1);
    image.UpdateDataChunk(1);
    CImage back;
    back.m_Record = image.m_Record;
    back.UpdateDataChunk(0);
    EXPECT_EQ(back.m_markers.GetSize(), 1);
    std::unique_ptr<CDataChunk> stale(image.m_Record.GetSubChunk(19201));
    EXPECT_EQ(stale, nullptr);
}

// A damaged record whose marker count claims far more markers than it holds
// saves at once, and keeps the picture's other settings (whose ids lie past
// the markers').
TEST(ImageRecord, ADamagedMarkerCountIsNotFollowedWhenSaved)
{
    for (int nCount : {190000, INT_MAX}) {
        SCOPED_TRACE(nCount);
        CImage image;
        image.m_effects.transition.nEffect = 7;
        image.m_effects.animation.nStartDelay = 1500;
        image.m_markers.Add(CImageMarker());
        ASSERT_TRUE(image.UpdateDataChunk(1));
        image.m_Record.SetInt(19001, nCount);
        CImage read;
        read.m_Record = image.m_Record;
        ASSERT_TRUE(read.UpdateDataChunk(0));
        ASSERT_TRUE(read.UpdateDataChunk(1));
        CImage back;
        back.m_Record = read.m_Record;
        ASSERT_TRUE(back.UpdateDataChunk(0));
        EXPECT_EQ(back.m_markers.GetSize(), 1);
        EXPECT_EQ(back.m_effects.transition.nEffect, 7);
        EXPECT_EQ(back.m_effects.animation.nStartDelay, 1500);
    }
}

TEST(ImageLoad, EveryFormatByItsExtension)
{
    struct Case {
        const char* file;
        int w, h;
    };
    const Case cases[] = {
        {"bmp_24bit.bmp", 0, 0}, {"gif_quad.gif", 0, 0},  {"jpeg_colour.jpg", 0, 0},
        {"png_rgb8.png", 0, 0},  {"tiff_lzw.tif", 0, 0},  {"pcx_8bit.pcx", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CImage image;
        ASSERT_TRUE(image.SetImageFile(imagetest::Fixture(c.file).c_str()));
        EXPECT_TRUE(image.HasImage());
        ASSERT_NE(image.GetDib(), nullptr);
        EXPECT_GT(image.GetDibSize(), 40);
        EXPECT_EQ(image.m_nPictureWidth, DibWidth(image.GetDib()));
        CRect rc;
        image.GetImageRect(&rc);
        EXPECT_EQ(rc.Width(), image.m_nPictureWidth);
        image.FreeImage();
        EXPECT_FALSE(image.HasImage());
    }
}

TEST(ImageLoad, ASecondPictureOfOneKindIsRefusedAndUnknownKindsLoadNothing)
{
    CImage image;
    ASSERT_TRUE(image.SetImageFile(imagetest::Fixture("jpeg_colour.jpg").c_str()));
    const BYTE* pFirst = image.GetDib();
    EXPECT_FALSE(image.SetImageFile(imagetest::Fixture("jpeg_grey.jpg").c_str()));
    EXPECT_EQ(image.GetDib(), pFirst);
    CImage other;
    {
        // A file of a kind no reader takes is told, naming the file.
        imagetest::MessageRecorder messages;
        EXPECT_FALSE(other.SetImageFile("notes.txt"));
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_NE(messages.texts[0].find("[notes.txt]"), std::string::npos) << messages.texts[0];
    }
    EXPECT_FALSE(other.SetImageFile(""));
    CRect rc;
    other.GetImageRect(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 320, 240));
}

TEST(ImageLoad, CopyDibFromCopiesTheWholeGifPicture)
{
    CImage source;
    ASSERT_TRUE(source.SetImageFile(imagetest::Fixture("gif_quad.gif").c_str()));
    CImage copy;
    ASSERT_TRUE(copy.CopyDibFrom(&source));
    ASSERT_EQ(copy.GetDibSize(), source.GetDibSize());
    EXPECT_EQ(0, std::memcmp(copy.GetDib(), source.GetDib(), static_cast<size_t>(source.GetDibSize())));
}

} // namespace

namespace {

// A view that records the jumps queued with it.
class JumpHost : public CPageHost {
public:
    BOOL IsReaderMode() const override { return TRUE; }
    BOOL RequestJump(int nKind, const CGuidValue& pageGuid, const CString& strName, int nBookId, int nScope) override
    {
        kind = nKind;
        guid = pageGuid;
        bookId = nBookId;
        ++requests;
        return TRUE;
    }
    void PostJumpCommand() override { ++posts; }
    void OnSavePage() override { ++saves; }
    int kind = -1, bookId = -1, requests = 0, posts = 0, saves = 0;
    CGuidValue guid;
};

TEST(ImageHotspots, AClickRunsTheRegionsJumpThroughTheExecutor)
{
    JumpHost host;
    CImage image;
    image.m_pHost = &host;
    Configure(image, 100, 100, 100, 100, {});
    CPointArray region;
    region.Add(0, 0);
    region.Add(50, 0);
    region.Add(50, 50);
    region.Add(0, 50);
    region.m_action.m_nFunction = FA_JUMP;
    region.m_action.m_nJumpBookId = 3;
    region.m_action.m_JumpPageGuid.SetDWords(1, 2, 3, 4);
    image.m_hotspots.Add(region);

    image.HandleHotspotClick(HOTSPOT_LBUTTON, CPoint(60, 60)); // outside: nothing
    EXPECT_EQ(host.requests, 0);
    image.HandleHotspotClick(HOTSPOT_LBUTTON, CPoint(10, 10));
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(host.requests, 1);
    EXPECT_EQ(host.posts, 1);
    EXPECT_EQ(host.kind, 0);
    EXPECT_EQ(host.bookId, 3);
    DWORD d[4];
    host.guid.GetDWords(d[0], d[1], d[2], d[3]);
    EXPECT_EQ(d[3], 4u);
    // The region's own action stays as stored; the element ran a copy.
    EXPECT_EQ(image.m_hotspots.GetAt(0)->m_action.m_pView, nullptr);
}

// Whether a picture may go on a page, asked before any of it is written
// into the course: each damaged, empty or foreign file (tests/images/data/
// damaged, made by ImageMagick and cut or changed) is kept off with the text
// its loading tells, naming the file; a file cut inside its picture, shown
// in part, may go; one too large, or whose header claims more than its file
// holds, is kept off with its size and the limit; true pictures may go.
// Nothing is told while asking, and nothing stays charged. (Only a picture
// too large was kept off: the others were placed as grey elements.)
TEST(ImageLoad, APictureThatCannotBeShownIsKeptOffThePage)
{
    using Result = CImage::PlacingCheck::Result;
    using Limit = images::PictureRefusal::Limit;
    const struct {
        const char* file;
        Result result;
        Limit limit;
    } cases[] = {
        {"damaged/empty.png", Result::Damaged, Limit::None},
        {"damaged/halfway.png", Result::Damaged, Limit::None},
        {"damaged/halfway.tif", Result::Damaged, Limit::None},
        {"damaged/flipped.png", Result::Damaged, Limit::None},
        {"damaged/cut.jpg", Result::Damaged, Limit::None},
        {"damaged/flipped.gif", Result::Damaged, Limit::None},
        {"damaged/header.bmp", Result::Damaged, Limit::None},
        {"damaged/cut.pcx", Result::Damaged, Limit::None},
        {"damaged/cut.wmf", Result::Damaged, Limit::None},
        {"damaged/cut.plt", Result::Damaged, Limit::None},
        {"damaged/notes.xyz", Result::Damaged, Limit::None},
        {"damaged/partly.jpg", Result::Fits, Limit::None},
        {"damaged/partly.gif", Result::Fits, Limit::None},
        {"damaged/partly.bmp", Result::Fits, Limit::None},
        {"damaged/lying.jpg", Result::TooLarge, Limit::Data},
        {"damaged/lying_cmyk.jpg", Result::TooLarge, Limit::Data},
        {"damaged/lying.bmp", Result::TooLarge, Limit::Data},
        {"big/png_9000x9000.png", Result::TooLarge, Limit::Pixels},
        {"jpeg_colour.jpg", Result::Fits, Limit::None},
        {"png_rgb8.png", Result::Fits, Limit::None},
        {"tiff_lzw.tif", Result::Fits, Limit::None},
        {"gif_quad.gif", Result::Fits, Limit::None},
        {"bmp_24bit.bmp", Result::Fits, Limit::None},
    };
    JumpHost host;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = imagetest::Fixture(c.file);
        images::ForgetDecodedPictures();
        CImage::PlacingCheck check;
        {
            imagetest::MessageRecorder messages;
            check = CImage::CheckForPage(CString(path.c_str()), nullptr, &host);
            EXPECT_TRUE(messages.texts.empty()) << messages.texts[0];
        }
        EXPECT_EQ(check.result, c.result);
        EXPECT_EQ(check.why.limit, c.limit);
        EXPECT_EQ(images::ChargedPictureBytes(&host), 0u);
        CImage loaded;
        loaded.m_pHost = &host;
        loaded.SetHolderTellsRefusal(TRUE);
        std::string told;
        loaded.SetProblemTeller([&told](const CString& strText) { told = strText.GetString(); });
        loaded.SetImageFile(path.c_str());
        EXPECT_EQ(loaded.WasUnshown() != FALSE, c.result == Result::Damaged);
        EXPECT_EQ(loaded.WasRefusedForMemory() != FALSE, c.result == Result::TooLarge);
        if (c.result == Result::Damaged) {
            EXPECT_NE(check.strText.Find(path.c_str()), -1) << check.strText.GetString();
            EXPECT_EQ(told, std::string(check.strText.GetString()));
        }
        loaded.FreeImage();
    }
}

// A GIF's frames are drawn on a canvas of its whole screen, four bytes a
// pixel. The page's budget counts it while an animation plays; a still
// picture gives it back once complete and counts its picture only.
// Whether a picture is too large for a page is told from its header and
// what decoding it would take: the asking decodes nothing (a picture
// decoded is kept for its next reading, and none is), and the answer is
// the one loading the picture gives, with its size.
TEST(ImageLoad, AskingWhetherAPictureFitsDecodesNothing)
{
    const char* const files[] = {"bmp_24bit.bmp", "gif_quad.gif", "jpeg_colour.jpg", "png_rgb8.png", "tiff_lzw.tif"};
    JumpHost host;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::string path = imagetest::Fixture(file);
        images::ForgetDecodedPictures();
        images::PictureRefusal why;
        EXPECT_FALSE(CImage::IsTooLargeForPage(CString(path.c_str()), nullptr, &host, &why));
        EXPECT_EQ(why.limit, images::PictureRefusal::Limit::None);
        const int nFound = images::DecodedPicturesFound();
        CImage image;
        ASSERT_TRUE(image.SetImageFile(path.c_str()));
        EXPECT_EQ(images::DecodedPicturesFound(), nFound) << "the question decoded the picture";
        image.FreeImage();

        // With any room left on the page, from none to plenty, the answer
        // is the loading's: the question stops no earlier than the last
        // of the reader's checks.
        const uint64_t nFile = std::filesystem::file_size(path);
        const uint64_t rooms[] = {0, nFile / 2, nFile + 100, nFile + 1000, nFile + 4000, nFile + 16000,
                                  nFile + 64000, nFile + 256000, nFile + 1000000,
                                  nFile + 4000000, nFile + 16000000};
        int nRefused = 0;
        for (const uint64_t room : rooms) {
            SCOPED_TRACE(testing::Message() << "room " << room);
            const uint64_t nTaken = images::kPagePictureBytes - room;
            images::ChargePicture(&host, nTaken);
            const BOOL bAsked = CImage::IsTooLargeForPage(CString(path.c_str()), nullptr, &host, &why);
            CImage loaded;
            loaded.m_pHost = &host;
            // As a page's element holds it: the refusal is its holder's to tell.
            loaded.SetHolderTellsRefusal(TRUE);
            const BOOL bLoaded = loaded.SetImageFile(path.c_str());
            EXPECT_EQ(bAsked, loaded.WasRefusedForMemory());
            EXPECT_EQ(bAsked, !bLoaded);
            EXPECT_EQ(why.limit, bAsked ? images::PictureRefusal::Limit::Budget : images::PictureRefusal::Limit::None);
            nRefused += bAsked ? 1 : 0;
            loaded.FreeImage();
            images::RefundPicture(&host, nTaken);
        }
        // Both answers were given.
        EXPECT_GT(nRefused, 0);
        EXPECT_LT(nRefused, static_cast<int>(std::size(rooms)));
    }
}

TEST(ImageLoad, AGifCountsItsCanvasWhileItPlaysAndItsPictureOnlyOnceComplete)
{
    JumpHost host;
    {
        CImage still;
        still.m_pHost = &host;
        ASSERT_TRUE(still.SetImageFile(imagetest::Fixture("big/gif_screen_4000x4000.gif").c_str()));
        const uint64_t charged = images::ChargedPictureBytes(&host);
        EXPECT_GE(charged, static_cast<uint64_t>(still.GetDibSize()));
        EXPECT_LT(charged, uint64_t {4000} * 4000 * 4) << "no canvas";
    }
    EXPECT_EQ(images::ChargedPictureBytes(&host), 0u);
    {
        CImage playing;
        playing.m_pHost = &host;
        ASSERT_TRUE(playing.SetImageFile(imagetest::Fixture("gif_anim_im_local.gif").c_str()));
        ASSERT_GT(playing.m_nGifLoopCount, 0);
        CRect rc;
        playing.GetImageRect(&rc);
        EXPECT_GE(images::ChargedPictureBytes(&host),
                  static_cast<uint64_t>(playing.GetDibSize()) + uint64_t(rc.Width()) * uint64_t(rc.Height()) * 4);
    }
    EXPECT_EQ(images::ChargedPictureBytes(&host), 0u);
}

} // namespace

// An animated picture drawn in proportion into a wider window: the bands
// beside it keep the background colour after the animation steps, as on
// the first draw (the memory canvas of every draw starts black).
TEST(ImageDraw, TheLetterboxOfAnAnimationKeepsItsColourWhenItSteps)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CImage image;
    image.m_bReaderMode = TRUE;
    ASSERT_TRUE(image.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 40), &parent, 6000));
    ASSERT_TRUE(image.SetImageFile(imagetest::Fixture("gif_anim_im_local.gif").c_str()));
    image.m_bStretchToFit = TRUE;
    image.m_bMaintainAspect = TRUE;
    image.m_bCenter = TRUE;
    const COLORREF letterbox = RGB(128, 128, 128);
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        Canvas cv(120, 40, RGB(1, 2, 3));
        image.DrawImage(&cv.dc);
        EXPECT_EQ(cv.At(5, 20), letterbox);
        EXPECT_EQ(cv.At(114, 20), letterbox);
        EXPECT_EQ(cv.At(60, 35), RGB(255, 255, 255)); // the picture's white quarter, in the middle
        image.StepGifAnimation(TRUE, TRUE);
    }
}

// An animation over a large screen changes a few pixels a frame: a step
// repaints the part of the element its frame changed, and a frame that
// changes nothing repaints nothing. What the window shows after each step
// is what a whole drawing shows.
TEST(ImageDraw, AnAnimationStepRepaintsWhatItsFrameChanged)
{
    using namespace imagetest;
    const std::string path = TempPath("patches.gif");
    WriteBytes(path, PatchesGif());

    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CImage image;
    ASSERT_TRUE(image.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 90), &parent, 6000));
    image.m_bStretchToFit = TRUE; // three window pixels a picture pixel
    ASSERT_TRUE(image.SetImageFile(path.c_str()));
    image.UpdateWindow();
    // Where a step must repaint: the changed pixels, scaled, and two pixels
    // around for the scaling's rounding.
    const struct {
        const char* frame;
        CRect repainted;
    } steps[] = {{"patch", CRect(28, 13, 44, 26)}, {"the same patch again", CRect()}, {"corner", CRect(88, 58, 98, 68)}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.frame);
        image.StepGifAnimation(FALSE, TRUE);
        CRect update;
        image.GetUpdateRect(&update);
        EXPECT_TRUE(update.EqualRect(&step.repainted) || (update.IsRectEmpty() && step.repainted.IsRectEmpty()))
            << update.left << "," << update.top << " " << update.right << "," << update.bottom;
        image.UpdateWindow();
        Canvas whole(120, 90, RGB(1, 2, 3));
        image.DrawImage(&whole.dc);
        CClientDC shown(&image);
        int wrong = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
                wrong += (shown.GetPixel(x, y) & 0xFFFFFF) != (whole.At(x, y) & 0xFFFFFF);
        EXPECT_EQ(wrong, 0);
    }
}

namespace {

// A page that paints itself one colour, as a picture under a marker does.
class GreenPage : public CWnd {
protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(0, 160, 0));
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

} // namespace

// An opaque ellipse marker fills its ellipse; around it, in the corners of
// its window, the picture under it shows, not a grey box.
TEST(ImageMarkers, AroundAnEllipseThePictureShows)
{
    GreenPage page;
    ASSERT_TRUE(page.CreateEx(0, nullptr, "picture", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 120), nullptr, 0));
    CTextMarkerWindow marker;
    marker.m_marker.m_nShape = MARKER_SHAPE_ELLIPSE;
    marker.m_marker.m_bTransparent = FALSE;
    marker.m_marker.m_crBackground = RGB(255, 255, 0);
    ASSERT_TRUE(marker.Create("Look here", WS_CHILD | WS_VISIBLE, CRect(20, 20, 180, 100), &page, 1));
    AfxPumpPendingMessages();
    const testpixels::WindowPixels drawn = testpixels::DrawnPixels(page, 200, 120);
    ASSERT_FALSE(drawn.Empty());
    EXPECT_EQ(drawn.At(100, 30), RGB(255, 255, 0)) << "inside the ellipse";
    for (const CPoint corner : {CPoint(22, 22), CPoint(177, 22), CPoint(22, 97), CPoint(177, 97)})
        EXPECT_EQ(drawn.At(corner.x, corner.y), RGB(0, 160, 0)) << corner.x << "," << corner.y;
    page.DestroyWindow();
}
