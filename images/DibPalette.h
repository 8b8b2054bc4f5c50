// Palettes for pictures: on a display with a hardware palette a picture
// looks right only with a logical palette made for it. Pictures of 1 to 8
// bits get one from their colour table; pictures of 16, 24 and 32 bits one
// of at most 236 colours found by octree quantisation, leaving the 20 static
// colours of the system palette free. No palette is made on displays
// without one (display palette size 0).
#pragma once

#include "platform/core/Types.h"

#include <functional>
#include <vector>

class CDC;

// The display's palette size, measured once at start-up (0: no palette).
extern int g_nDisplayPaletteSize;

// SIZEPALETTE of the main window's display when it has a palette, else 0.
int GetDisplayPaletteSize();

// By bit count: 1-8 the colour-table (or reduced) palette, 16/24/32 an
// octree palette of 236 colours; null without a display palette, for a null
// DIB and for other depths. The caller deletes the palette.
HPALETTE CreateDibPalette(const void* pDib, CDC* pDC, BOOL bReduce);
HPALETTE CreateColorTablePalette(const void* pDib);
// At most 236 colours of the table, the least used dropped.
HPALETTE CreateReducedPalette(const void* pDib);
HPALETTE CreateOctreePalette(const void* pDib, UINT nMaxColours, UINT nColourBits);
// The colours of nPixels RGB triples (red first) reduced by octree
// quantisation to at most nMaxColours entries, as RGB triples.
// The colours are counted in one pass: a picture of no more colours than
// that gets exactly its own; others are counted in cells of 5 bits a
// channel, which the octree reduces, so the time grows with the pixels and
// not with the colours.
std::vector<BYTE> OctreeColours(const BYTE* pRgb, size_t nPixels, UINT nMaxColours);
// The same colours (at most 256) for an RGB picture of nWidth x nHeight
// (rows top down), and each pixel's entry written into the row rowOut
// gives for row y. Linear in the pixels: each cell of colours is matched
// to its nearest entry once.
std::vector<BYTE> ReduceRgbRows(const BYTE* pRgb, int nWidth, int nHeight, UINT nMaxColours,
                                const std::function<BYTE*(int)>& rowOut);
