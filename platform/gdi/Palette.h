// CPalette: a colour table. The display is true colour, so selecting and
// realising a palette maps nothing; the table matters for DIBs that index
// it (DIB_PAL_COLORS), PALETTEINDEX colours and GetDIBits at 8 bits.
#pragma once

#include "platform/gdi/GdiObject.h"

class CDC;

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
typedef PALETTEENTRY* LPPALETTEENTRY;

struct LOGPALETTE {
    WORD palVersion; // 0x300
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
typedef LOGPALETTE* LPLOGPALETTE;

class CPalette : public CGdiObject {
    DECLARE_DYNAMIC(CPalette)
    CPalette() = default;

    static CPalette* FromHandle(HPALETTE hPalette);
    operator HPALETTE() const { return reinterpret_cast<HPALETTE>(m_hObject); }

    BOOL CreatePalette(LPLOGPALETTE lpLogPalette);
    BOOL CreateHalftonePalette(CDC* pDC);
    void AnimatePalette(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors);
    UINT GetNearestPaletteIndex(COLORREF crColor) const;
    BOOL ResizePalette(UINT nNumEntries);
    int GetEntryCount();
    UINT GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const;
    UINT SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors);
};
