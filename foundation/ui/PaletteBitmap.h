// CPaletteBitmap: a bitmap with an optional palette built from its colour
// table, loaded from a resource, a ".BMP" file or a file image in memory.
#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Palette.h"

#include <cstddef>
#include <vector>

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

// A bitmap's information header with its bit-field masks and colour table,
// copied out of file or resource bytes where it may lie at any alignment (in
// a ".BMP" file it starts at byte 14) into memory that may be read as a
// BITMAPINFO. Room for 256 colours is always there (zero past what the
// bytes held), so a reader of the table never leaves the copy.
class CDibInfoCopy {
public:
    // Copies from p, of which n bytes may be read; FALSE (holding nothing)
    // when they do not start with an information header that fits in n.
    BOOL Take(const void* p, size_t n);
    BOOL IsEmpty() const { return m_block.empty(); }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(m_block.data()); }
    BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(m_block.data()); }
    const BITMAPINFOHEADER& Header() const { return Info()->bmiHeader; }
    BITMAPINFOHEADER& Header() { return Info()->bmiHeader; }
    // The colour table that follows the header.
    const RGBQUAD* Table() const { return reinterpret_cast<const RGBQUAD*>(Bytes() + Header().biSize); }
    RGBQUAD* Table() { return reinterpret_cast<RGBQUAD*>(Bytes() + Header().biSize); }

private:
    const BYTE* Bytes() const { return reinterpret_cast<const BYTE*>(m_block.data()); }
    BYTE* Bytes() { return reinterpret_cast<BYTE*>(m_block.data()); }

    std::vector<DWORD> m_block;
};
