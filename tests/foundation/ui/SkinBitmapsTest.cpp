// The shared skin: the ten pieces loaded from the program's resources, and
// the nine-piece painting over a window's client area.
#include "foundation/ui/SkinBitmaps.h"

#include "platform/gdi/DC.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives (0, 0) for a bitmap without a handle or one that cannot be queried, so a piece that did
// not load shows up as a wrong size.
CSize SizeOf(CBitmap& bitmap)
{
    BITMAP bm{};
    if (!bitmap.GetSafeHandle() || !bitmap.GetBitmap(&bm))
        return CSize(0, 0);
    return CSize(bm.bmWidth, bm.bmHeight);
}

// The order matters: the missing-piece test expects the first two entries loaded and the rest
// empty, so it has to follow the order in which LoadSkinBitmaps fills the pieces.
CPaletteBitmap* const kPieces[] = {&g_bmpSkinTop,      &g_bmpSkinUpperRight, &g_bmpSkinRight,        &g_bmpSkinLowerRight,
                                   &g_bmpSkinBottom,   &g_bmpSkinLowerLeft,  &g_bmpSkinLeft,         &g_bmpSkinUpperLeft,
                                   &g_bmpSkinMiddle,   &g_bmpSkinMiddlePalette};

class SkinBitmapsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
    }
    // The pieces are globals, so what one test does to them would reach the next. The script is
    // set before the reload because LoadSkinBitmaps finds the pieces through it.
    void TearDown() override
    {
        platform::SetResourceScriptForTesting(std::string());
        LoadSkinBitmaps(); // leave the skin as the program has it
    }
};

TEST_F(SkinBitmapsTest, LoadsTheTenPiecesAndOnlyTheLastCarriesThePalette)
{
    ASSERT_TRUE(LoadSkinBitmaps());
    const struct {
        CPaletteBitmap* piece;
        int cx, cy;
    } sizes[] = {
        {&g_bmpSkinTop, 117, 40},        {&g_bmpSkinUpperRight, 41, 41}, {&g_bmpSkinRight, 40, 108},
        {&g_bmpSkinLowerRight, 41, 41},  {&g_bmpSkinBottom, 117, 40},    {&g_bmpSkinLowerLeft, 41, 41},
        {&g_bmpSkinLeft, 40, 108},       {&g_bmpSkinUpperLeft, 41, 41},  {&g_bmpSkinMiddle, 161, 158},
        {&g_bmpSkinMiddlePalette, 161, 158},
    };
    for (size_t i = 0; i < std::size(sizes); ++i) {
        EXPECT_EQ(SizeOf(*sizes[i].piece), CSize(sizes[i].cx, sizes[i].cy)) << i;
        const bool last = sizes[i].piece == &g_bmpSkinMiddlePalette;
        // The handle, not the pointer from GetPalette(), tells whether a piece carries a palette.
        EXPECT_EQ(sizes[i].piece->GetPalette()->GetSafeHandle() != nullptr, last) << i;
    }
    // A 4-bit picture: sixteen colours, taken from its colour table.
    EXPECT_EQ(g_bmpSkinMiddlePalette.GetPalette()->GetEntryCount(), 16);
}

TEST_F(SkinBitmapsTest, AMissingPieceLeavesItAndEveryLaterPieceEmpty)
{
    const platform::EmbeddedFile* rc = platform::FindEmbeddedFile("brevalincoursia.rc");
    ASSERT_NE(rc, nullptr);
    std::string script(reinterpret_cast<const char*>(rc->data), rc->size);
    // The trailing space keeps the search from stopping at a longer name that begins with BKG_RT.
    const size_t line = script.find("BKG_RT ");
    ASSERT_NE(line, std::string::npos);
    // Cuts from the name up to the newline but not the newline itself, so the following script
    // lines stay whole.
    script.erase(line, script.find('\n', line) - line);
    platform::SetResourceScriptForTesting(script);

    // Emptied first, so that a handle found after the failed load can only come from that load and
    // not from an earlier one.
    for (CPaletteBitmap* piece : kPieces)
        piece->DeleteObject();
    EXPECT_FALSE(LoadSkinBitmaps());
    // The removed line belongs to index 2, g_bmpSkinRight: 0 and 1 are loaded, 2 to 9 have no
    // handle.
    for (size_t i = 0; i < std::size(kPieces); ++i)
        EXPECT_EQ(kPieces[i]->GetSafeHandle() != nullptr, i < 2) << i;
}

// Nine pieces of one colour each, sized as the program's own.
class SkinPaintingTest : public ::testing::Test {
protected:
    // The values index both m_pieces and the size table in SetUp, so the three have to keep one
    // order, with Count last.
    enum Piece { Top, UpperRight, Right, LowerRight, Bottom, LowerLeft, Left, UpperLeft, Middle, Count };

    // Gives each piece a colour of its own, so that PieceAt can turn a pixel back into a piece:
    // Top (0) is RGB(10, 200, 0), Middle (8) is RGB(170, 80, 56). None equals the white that Paint
    // lays down first.
    static COLORREF ColourOf(int piece) { return RGB(10 + piece * 20, 200 - piece * 15, 7 * piece); }

    void SetUp() override
    {
        platform::EnsureGuiApplication();
        const CSize sizes[Count] = {{117, 40}, {41, 41}, {40, 108}, {41, 41}, {117, 40},
                                    {41, 41},  {40, 108}, {41, 41}, {161, 158}};
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        for (int i = 0; i < Count; ++i) {
            // At 32 bits a pixel the colours are kept exactly, which the comparison in PieceAt
            // needs.
            ASSERT_TRUE(m_pieces[i].CreateBitmap(sizes[i].cx, sizes[i].cy, 1, 32, nullptr));
            CBitmap* pOld = dc.SelectObject(&m_pieces[i]);
            dc.FillSolidRect(0, 0, sizes[i].cx, sizes[i].cy, ColourOf(i));
            // A bitmap can be selected into only one DC at a time, so each has to leave this one
            // before it is painted from.
            dc.SelectObject(pOld);
        }
    }

    // Paints a window of the size into a bitmap and answers the piece whose
    // colour each asked pixel shows (-1: none, the background stayed).
    void Paint(int cx, int cy)
    {
        CWnd wnd;
        // A popup without border or caption has a client area as large as the window, so the
        // coordinates in the tests are those of the painted picture.
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "skin", WS_POPUP, 0, 0, cx, cy, nullptr, nullptr));
        CRect rc;
        wnd.GetClientRect(&rc);
        ASSERT_EQ(rc.Size(), CSize(cx, cy));
        ASSERT_TRUE(m_dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(m_target.CreateBitmap(cx, cy, 1, 32, nullptr));
        // The DC and its target are members because PieceAt reads from them after Paint has
        // returned; the old bitmap is kept for TearDown.
        m_pOld = m_dc.SelectObject(&m_target);
        m_dc.FillSolidRect(0, 0, cx, cy, RGB(255, 255, 255));
        PaintSkinBackground(&wnd, &m_dc, &m_pieces[Top], &m_pieces[UpperRight], &m_pieces[Right],
                            &m_pieces[LowerRight], &m_pieces[Bottom], &m_pieces[LowerLeft], &m_pieces[Left],
                            &m_pieces[UpperLeft], &m_pieces[Middle], nullptr);
        wnd.DestroyWindow();
    }
    int PieceAt(int x, int y) const
    {
        const COLORREF c = m_dc.GetPixel(x, y);
        for (int i = 0; i < Count; ++i)
            if (ColourOf(i) == c)
                return i;
        return -1;
    }
    // m_target is declared after m_dc and so is destroyed first; it has to be out of the DC by
    // then. The test for a DC covers a Paint that stopped before making one.
    void TearDown() override
    {
        if (m_dc.GetSafeHdc())
            m_dc.SelectObject(m_pOld);
    }

    CBitmap m_pieces[Count];
    CDC m_dc;
    CBitmap m_target;
    CBitmap* m_pOld = nullptr;
};

TEST_F(SkinPaintingTest, CornersLieOverEdgesAndEdgesOverTheMiddle)
{
    Paint(300, 200);
    // At 300 x 200 the upper-left corner covers 0 to 40 both ways, so (40, 40) is still corner and
    // (41, 41) is Middle. The right corners begin at 300 - 41 = 259 and the lower ones at 200 - 41
    // = 159, each one pixel before the edge pieces at 260 and 160.
    const struct {
        int x, y;
        int piece;
    } cases[] = {
        // The inner rectangle is (40, 40) to (260, 160): the corner's size less one.
        {0, 0, UpperLeft},      {40, 40, UpperLeft},   {41, 41, Middle},     {200, 100, Middle},
        {258, 158, Middle},     {100, 0, Top},         {100, 39, Top},       {100, 40, Middle},
        {100, 160, Bottom},     {100, 199, Bottom},    {0, 100, Left},       {39, 100, Left},
        {260, 100, Right},      {299, 100, Right},     {299, 0, UpperRight}, {259, 40, UpperRight},
        {0, 199, LowerLeft},    {40, 159, LowerLeft},  {299, 199, LowerRight}, {259, 159, LowerRight},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PieceAt(c.x, c.y), c.piece) << c.x << "," << c.y;
}

TEST_F(SkinPaintingTest, SmallAreasShowOverlappingCornersOnly)
{
    // 60 x 60: no room inside; the four corners overlap, the last drawn on top.
    Paint(60, 60);
    // The right and lower corners begin at 60 - 41 = 19. So (10, 10) lies in the upper-left corner
    // alone, (30, 10) in both upper ones, and (30, 30) in all four, where the lower-right one
    // wins.
    EXPECT_EQ(PieceAt(10, 10), UpperLeft);
    EXPECT_EQ(PieceAt(30, 10), UpperRight);
    EXPECT_EQ(PieceAt(10, 30), LowerLeft);
    EXPECT_EQ(PieceAt(30, 30), LowerRight);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            // Two corners span 82 pixels, more than the 60 there are, so no pixel may show an
            // edge, the middle or the background.
            const int piece = PieceAt(x, y);
            ASSERT_TRUE(piece == UpperLeft || piece == UpperRight || piece == LowerLeft || piece == LowerRight)
                << x << "," << y;
        }
}

TEST_F(SkinPaintingTest, EightyPixelsWideHasNoMiddleTopOrBottom)
{
    Paint(80, 200);
    // The inner rectangle would run from x = 40 to 80 - 40 = 40 and so has no width: the left side
    // takes 0 to 39, the right side 40 to 79, and nothing may stay unpainted between them.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 80; ++x) {
            const int piece = PieceAt(x, y);
            ASSERT_NE(piece, -1) << x << "," << y;
            ASSERT_NE(piece, Middle) << x << "," << y;
            ASSERT_NE(piece, Top) << x << "," << y;
            ASSERT_NE(piece, Bottom) << x << "," << y;
        }
    // Row 100 lies below the upper corners, which end at 40, and above the lower ones, which begin
    // at 159, so the edge pieces themselves show.
    EXPECT_EQ(PieceAt(20, 100), Left);
    EXPECT_EQ(PieceAt(60, 100), Right);
}

} // namespace
