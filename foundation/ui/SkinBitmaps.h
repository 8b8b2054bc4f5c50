// The shared bitmap skin of dialogs, property pages, sheets and tab
// controls: nine pieces loaded once at start-up, painted as a tiled middle
// framed by tiled edges and four corners.
#pragma once

#include "foundation/ui/PaletteBitmap.h"

class CDC;
class CWnd;

extern CPaletteBitmap g_bmpSkinTop;
extern CPaletteBitmap g_bmpSkinUpperRight;
extern CPaletteBitmap g_bmpSkinRight;
extern CPaletteBitmap g_bmpSkinLowerRight;
extern CPaletteBitmap g_bmpSkinBottom;
extern CPaletteBitmap g_bmpSkinLowerLeft;
extern CPaletteBitmap g_bmpSkinLeft;
extern CPaletteBitmap g_bmpSkinUpperLeft;
// Middle tile of property pages and tab controls.
extern CPaletteBitmap g_bmpSkinMiddle;
// Middle tile of dialogs and sheets; its palette is the skin palette.
extern CPaletteBitmap g_bmpSkinMiddlePalette;

// Loads the ten pieces in order and stops at the first that fails.
BOOL LoadSkinBitmaps();

// Paints the nine pieces over the window's client area on pDC.
void PaintSkinBackground(CWnd* pWnd, CDC* pDC, CBitmap* pTop, CBitmap* pUpperRight, CBitmap* pRight,
                         CBitmap* pLowerRight, CBitmap* pBottom, CBitmap* pLowerLeft, CBitmap* pLeft,
                         CBitmap* pUpperLeft, CBitmap* pMiddle, CPalette* pPalette);

// Tiles one piece over the client rectangle from its top-left corner, with
// the palette selected as a background palette; FALSE when no memory
// context could be made (nothing is painted then).
BOOL TileSkinBackground(CWnd* pWnd, CDC* pDC, CBitmap* pTile, CPalette* pPalette);
// The size of a piece; 0 by 0 for none.
CSize SkinPieceSize(CBitmap* pBitmap);
// Tiles pTile over rc stepping by nStepX x nStepY (the tab control's tiles).
BOOL TileSkinRect(CDC* pDC, const RECT& rc, CBitmap* pTile, int nStepX, int nStepY);

// Sets a label up to be drawn over the skin: transparent, white text
// (black when disabled). Returns the brush for OnCtlColor to give back.
HBRUSH SkinLabelColors(CDC* pDC, BOOL bEnabled = TRUE);

// Realizes the skin palette on the window's context as a background
// palette; returns the number of colours mapped.
UINT RealizeSkinPalette(CWnd* pWnd, CPalette* pPalette);
