// Moving pictures between device-dependent bitmaps, packed DIBs in global
// memory blocks and BMP files, and the 8-bit run-length compression of a
// DIB. The caller owns every block, bitmap and palette returned.
#pragma once

#include "platform/core/Types.h"
#include "platform/gdi/Dib.h"

void InitBitmapInfoHeader(BITMAPINFOHEADER* pHeader, int nWidth, int nHeight, int nBits);
// Colour-table bytes of a DIB header, and its pixel rows.
WORD DibPaletteSize(const void* pHeader);
BYTE* DibBits(void* pHeader);

HGLOBAL BitmapToDib(HBITMAP hBitmap, HPALETTE hPalette);
HGLOBAL BitmapToDibWithHeader(BITMAPINFOHEADER header, HBITMAP hBitmap);
HBITMAP DibToBitmap(HGLOBAL hDib, HPALETTE hPalette);
HPALETTE CreateDibPaletteFromTable(HGLOBAL hDib);
// A new 8-bit BI_RLE8 copy of the DIB; the source stays the caller's.
HGLOBAL ConvertDibToRle8(HGLOBAL hDib);
// Writes a BMP file beside the target and moves it into place, so that a
// failed write leaves an existing file as it was.
BOOL SaveDibAsBmp(const char* pszPath, HGLOBAL hDib);

// A rectangle of the screen (screen pixels, clipped to the screen), made
// from the program's own windows; null for an empty rectangle.
HBITMAP CopyScreenToBitmap(const RECT* pRect);
// Null: the displays the program runs on have no hardware palette.
HPALETTE GetSystemPaletteCopy();
HGLOBAL CaptureScreenRectToDib(const RECT* pRect);
// Captures the rectangle into a BMP file, optionally as an 8-bit RLE DIB.
BOOL SaveScreenRectToBmp(const char* pszPath, int left, int top, int right, int bottom, BOOL bCompress);
BOOL CaptureScreenToBmp(const char* pszPath, int left, int top, int right, int bottom, BOOL bCompress);
