/*
 * Loads the shared skin pieces and paints them behind windows. PaintSkinBackground lays down the
 * tiled middle, then the tiled edges, then the corners, each layer covering the overshoot of the
 * one before. TileSkinBackground covers a client area with a single piece through TileSkinRect.
 * All painting relies on SkinPieceSize reporting 0 by 0 for an absent piece, which is then
 * skipped. LoadSkinBitmaps has to run before the global pieces can be drawn.
 */
#include "foundation/ui/SkinBitmaps.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Palette.h"
#include "platform/ui/Wnd.h"

CPaletteBitmap g_bmpSkinTop;
CPaletteBitmap g_bmpSkinUpperRight;
CPaletteBitmap g_bmpSkinRight;
CPaletteBitmap g_bmpSkinLowerRight;
CPaletteBitmap g_bmpSkinBottom;
CPaletteBitmap g_bmpSkinLowerLeft;
CPaletteBitmap g_bmpSkinLeft;
CPaletteBitmap g_bmpSkinUpperLeft;
CPaletteBitmap g_bmpSkinMiddle;
CPaletteBitmap g_bmpSkinMiddlePalette;

BOOL LoadSkinBitmaps()
{
    struct Piece {
        CPaletteBitmap* pBitmap;
        const char* pszName;
        BOOL bPalette;
    };
    // BKG_MID is loaded twice, into separate objects, and only the second also builds a palette.
    const Piece pieces[] = {
        {&g_bmpSkinTop, "BKG_TOP", FALSE},       {&g_bmpSkinUpperRight, "BKG_UR", FALSE},
        {&g_bmpSkinRight, "BKG_RT", FALSE},      {&g_bmpSkinLowerRight, "BKG_LR", FALSE},
        {&g_bmpSkinBottom, "BKG_BOT", FALSE},    {&g_bmpSkinLowerLeft, "BKG_LL", FALSE},
        {&g_bmpSkinLeft, "BKG_LFT", FALSE},      {&g_bmpSkinUpperLeft, "BKG_UL", FALSE},
        {&g_bmpSkinMiddle, "BKG_MID", FALSE},    {&g_bmpSkinMiddlePalette, "BKG_MID", TRUE},
    };
    for (const Piece& piece : pieces) {
        // Pieces loaded before a failure stay loaded.
        if (!piece.pBitmap->LoadResourceBitmap(piece.pszName, piece.bPalette))
            return FALSE;
    }
    return TRUE;
}

CSize SkinPieceSize(CBitmap* pBitmap)
{
    BITMAP bm{};
    if (!pBitmap || !pBitmap->GetSafeHandle() || !pBitmap->GetBitmap(&bm))
        return CSize(0, 0);
    return CSize(bm.bmWidth, bm.bmHeight);
}

void PaintSkinBackground(CWnd* pWnd, CDC* pDC, CBitmap* pTop, CBitmap* pUpperRight, CBitmap* pRight,
                         CBitmap* pLowerRight, CBitmap* pBottom, CBitmap* pLowerLeft, CBitmap* pLeft,
                         CBitmap* pUpperLeft, CBitmap* pMiddle, CPalette* pPalette)
{
    if (!pWnd || !pDC)
        return;
    CDC mem;
    if (!mem.CreateCompatibleDC(pDC))
        return;
    // Remembers the context's original bitmap. The pieces selected later replace one another, and
    // this one goes back in at the end.
    CBitmap* pOldBitmap = pMiddle && pMiddle->GetSafeHandle() ? mem.SelectObject(pMiddle) : nullptr;
    // TRUE selects it as a background palette, so painting the skin does not claim the foreground
    // colours.
    CPalette* pOldPalette = pPalette && pPalette->GetSafeHandle() ? pDC->SelectPalette(pPalette, TRUE) : nullptr;

    CRect rcClient;
    pWnd->GetClientRect(&rcClient);
    const CSize corner = SkinPieceSize(pUpperLeft);
    CRect rcInner = rcClient;
    // The upper-left corner sets the margin on all four sides, less one pixel so that tiles reach
    // under the corners. With a 20 x 20 corner and a 200 x 100 client area the inner area runs
    // from 19 to 181 across and 19 to 81 down.
    rcInner.DeflateRect(corner.cx - 1, corner.cy - 1);

    auto blit = [&](CBitmap* pPiece, int x, int y) {
        CSize size = SkinPieceSize(pPiece);
        if (size.cx <= 0 || size.cy <= 0)
            return;
        mem.SelectObject(pPiece);
        pDC->BitBlt(x, y, size.cx, size.cy, &mem, 0, 0, SRCCOPY);
    };

    const CSize mid = SkinPieceSize(pMiddle);
    // A zero tile size would keep the loops from advancing, hence the size tests here and before
    // each edge.
    if (mid.cx > 0 && mid.cy > 0) {
        for (int x = rcInner.left; x < rcInner.right; x += mid.cx)
            for (int y = rcInner.top; y < rcInner.bottom; y += mid.cy)
                blit(pMiddle, x, y);
    }
    const CSize top = SkinPieceSize(pTop);
    // Edge strips start at the inner left and may run past the inner right; their other coordinate
    // is fixed to the window border.
    if (top.cx > 0)
        for (int x = rcInner.left; x < rcInner.right; x += top.cx)
            blit(pTop, x, 0);
    const CSize bottom = SkinPieceSize(pBottom);
    if (bottom.cx > 0)
        for (int x = rcInner.left; x < rcInner.right; x += bottom.cx)
            blit(pBottom, x, rcClient.bottom - bottom.cy);
    const CSize left = SkinPieceSize(pLeft);
    if (left.cy > 0)
        for (int y = rcInner.top; y < rcInner.bottom; y += left.cy)
            blit(pLeft, 0, y);
    const CSize right = SkinPieceSize(pRight);
    if (right.cy > 0)
        for (int y = rcInner.top; y < rcInner.bottom; y += right.cy)
            blit(pRight, rcClient.right - right.cx, y);

    // Corners come last because they must cover the ends of the edge strips.
    blit(pUpperLeft, 0, 0);
    blit(pUpperRight, rcClient.right - SkinPieceSize(pUpperRight).cx, 0);
    blit(pLowerLeft, 0, rcClient.bottom - SkinPieceSize(pLowerLeft).cy);
    const CSize lr = SkinPieceSize(pLowerRight);
    blit(pLowerRight, rcClient.right - lr.cx, rcClient.bottom - lr.cy);

    if (pOldBitmap)
        mem.SelectObject(pOldBitmap);
    if (pOldPalette)
        pDC->SelectPalette(pOldPalette, FALSE);
}

// Each tile is drawn at full size whatever the step: a smaller step overlaps tiles, a larger one
// leaves gaps. Tiles are not clipped to rc, so with a step and tile width of 64 a 150-wide area
// gets tiles at 0, 64 and 128, the last reaching 192.
BOOL TileSkinRect(CDC* pDC, const RECT& rc, CBitmap* pTile, int nStepX, int nStepY)
{
    const CSize tile = SkinPieceSize(pTile);
    if (!pDC || tile.cx <= 0 || tile.cy <= 0 || nStepX <= 0 || nStepY <= 0)
        return FALSE;
    CDC mem;
    if (!mem.CreateCompatibleDC(pDC))
        return FALSE;
    CBitmap* pOld = mem.SelectObject(pTile);
    for (int x = rc.left; x < rc.right; x += nStepX)
        for (int y = rc.top; y < rc.bottom; y += nStepY)
            pDC->BitBlt(x, y, tile.cx, tile.cy, &mem, 0, 0, SRCCOPY);
    if (pOld)
        mem.SelectObject(pOld);
    return TRUE;
}

BOOL TileSkinBackground(CWnd* pWnd, CDC* pDC, CBitmap* pTile, CPalette* pPalette)
{
    if (!pWnd || !pDC)
        return FALSE;
    CPalette* pOldPalette = pPalette && pPalette->GetSafeHandle() ? pDC->SelectPalette(pPalette, TRUE) : nullptr;
    CRect rcClient;
    pWnd->GetClientRect(&rcClient);
    const CSize tile = SkinPieceSize(pTile);
    // A missing tile yields steps of 0, which TileSkinRect refuses, so the palette is still
    // restored below.
    const BOOL bDone = TileSkinRect(pDC, rcClient, pTile, tile.cx, tile.cy);
    if (pOldPalette)
        pDC->SelectPalette(pOldPalette, FALSE);
    return bDone;
}

HBRUSH SkinLabelColors(CDC* pDC, BOOL bEnabled)
{
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(bEnabled ? RGB(255, 255, 255) : RGB(0, 0, 0));
    // The hollow brush leaves the label's background unpainted so the skin shows through. It is a
    // stock object and needs no deletion.
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

UINT RealizeSkinPalette(CWnd* pWnd, CPalette* pPalette)
{
    if (!pWnd || !pWnd->GetSafeHwnd() || !pPalette)
        return 0;
    CDC* pDC = pWnd->GetDC();
    if (!pDC)
        return 0;
    CPalette* pOld = pDC->SelectPalette(pPalette, TRUE);
    const UINT nMapped = pDC->RealizePalette();
    // The old palette goes back before the context is released, so the window's context does not
    // keep the skin palette selected.
    if (pOld)
        pDC->SelectPalette(pOld, FALSE);
    pWnd->ReleaseDC(pDC);
    return nMapped;
}
