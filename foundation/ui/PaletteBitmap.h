// CPaletteBitmap: a bitmap with an optional palette built from its colour
// table, loaded from a resource, a ".BMP" file or a file image in memory.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Palette.h"

class CPaletteBitmap : public CBitmap {
public:
    CPaletteBitmap() = default;
    ~CPaletteBitmap() override;

    BOOL LoadResourceBitmap(LPCTSTR lpszResourceName, BOOL bWithPalette);
    BOOL LoadResourceBitmap(UINT nResourceId, BOOL bWithPalette);
    BOOL LoadBmpFile(LPCTSTR lpszPath, BOOL bWithPalette);
    // A whole ".BMP" file image (file header first). The image is trusted to
    // hold the size its header declares; prefer the sized form.
    BOOL CreateFromDib(const void* pFileImage, BOOL bWithPalette);
    // The same, reading no further than nImageSize bytes: a header that
    // claims more pixel bytes than there are, or than the section holds,
    // copies only what fits.
    BOOL CreateFromDib(const void* pFileImage, DWORD nImageSize, BOOL bWithPalette);

    CPalette* GetPalette() { return &m_palette; }

    CPalette m_palette;
};

// Builds a palette from the colour table after a bitmap information header;
// FALSE (palette left empty) for more than 8 bits per pixel.
BOOL CreatePaletteFromColorTable(const BITMAPINFOHEADER* pHeader, CPalette* pPalette);
