// The shared bitmap skin of dialogs, property pages, sheets and tab
// controls: nine pieces loaded once at start-up, painted as a tiled middle
// framed by tiled edges and four corners.
#pragma once

#include "foundation/PaletteBitmap.h"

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
