/*
 * Keeps each palette as a PaletteRecord, a vector of entries found through its handle. The
 * CPalette methods that read or change entries mostly forward to the global functions, which look
 * up the record and clamp the requested range to its size. Creation runs the other way: the global
 * creators fill a temporary CPalette and detach its handle for the caller. Changes are refused on
 * records marked stock.
 */
#include "platform/gdi/Palette.h"

#include "platform/gdi/GdiInternal.h"

#include <climits>

using namespace platform;

IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

namespace platform {

// Built once on first use and shared by reference; HalftonePaletteEntries relies on there being
// twenty entries to split in half.
const std::vector<PALETTEENTRY>& DefaultPaletteEntries()
{
    // The twenty static colours of the display palette.
    static const std::vector<PALETTEENTRY> entries = {
        {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
        {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
        {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
        {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
    };
    return entries;
}

// Gives 10 + 216 + 20 + 10 = 256 entries, so every index fits in 8 bits. The static colours keep
// the two ends of the table, as in a Windows system palette.
std::vector<PALETTEENTRY> HalftonePaletteEntries()
{
    // The first and last ten static colours around a 6 x 6 x 6 colour cube
    // and a ramp of greys.
    const auto& stat = DefaultPaletteEntries();
    std::vector<PALETTEENTRY> e(stat.begin(), stat.begin() + 10);
    // Six levels in steps of 51 run from 0 to 5 * 51 = 255.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                e.push_back({static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(b * 51), 0});
    for (int i = 1; i <= 20; ++i) {
        // The greys run from 12 (255 / 21) to 242 (5100 / 21), leaving out black and white, which
        // the cube already has.
        BYTE v = static_cast<BYTE>(i * 255 / 21);
        e.push_back({v, v, v, 0});
    }
    e.insert(e.end(), stat.begin() + 10, stat.end());
    return e;
}

// Compares by squared distance in RGB. The strict comparison lets the lowest index win a tie, so
// black in the halftone palette gives 0 and not the cube's 10. An empty table also gives 0, so
// callers must check for that first.
int NearestIndex(const std::vector<PALETTEENTRY>& entries, COLORREF c)
{
    int best = 0;
    long bestDist = LONG_MAX;
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    for (size_t i = 0; i < entries.size(); ++i) {
        long dr = entries[i].peRed - r, dg = entries[i].peGreen - g, db = entries[i].peBlue - b;
        long d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = static_cast<int>(i);
            if (d == 0) break;
        }
    }
    return best;
}

} // namespace platform

CPalette* CPalette::FromHandle(HPALETTE hPalette)
{
    return static_cast<CPalette*>(CGdiObject::FromHandle(hPalette));
}

BOOL CPalette::CreatePalette(LPLOGPALETTE lpLogPalette)
{
    // An object that already holds a handle is refused, so its palette is not replaced. palVersion
    // is not checked.
    if (m_hObject || !lpLogPalette || lpLogPalette->palNumEntries == 0) return FALSE;
    auto* rec = new PaletteRecord;
    rec->entries.assign(lpLogPalette->palPalEntry, lpLogPalette->palPalEntry + lpLogPalette->palNumEntries);
    AttachRecord(*this, rec);
    return TRUE;
}

BOOL CPalette::CreateHalftonePalette(CDC*)
{
    if (m_hObject) return FALSE;
    auto* rec = new PaletteRecord;
    rec->entries = HalftonePaletteEntries();
    AttachRecord(*this, rec);
    return TRUE;
}

void CPalette::AnimatePalette(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors)
{
    ::AnimatePalette(*this, nStartIndex, nNumEntries, lpPaletteColors);
}

UINT CPalette::GetNearestPaletteIndex(COLORREF crColor) const
{
    return ::GetNearestPaletteIndex(*this, crColor);
}

BOOL CPalette::ResizePalette(UINT nNumEntries)
{
    return ::ResizePalette(*this, nNumEntries);
}

int CPalette::GetEntryCount()
{
    PaletteRecord* rec = LookupPalette(m_hObject);
    return rec ? static_cast<int>(rec->entries.size()) : 0;
}

UINT CPalette::GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const
{
    return ::GetPaletteEntries(*this, nStartIndex, nNumEntries, lpPaletteColors);
}

UINT CPalette::SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors)
{
    return ::SetPaletteEntries(*this, nStartIndex, nNumEntries, lpPaletteColors);
}

HPALETTE CreatePalette(const LOGPALETTE* lplgpl)
{
    CPalette p;
    if (!p.CreatePalette(const_cast<LPLOGPALETTE>(lplgpl))) return nullptr;
    // Detach passes the handle to the caller; otherwise p would delete the palette when it goes
    // out of scope.
    return reinterpret_cast<HPALETTE>(p.Detach());
}

HPALETTE CreateHalftonePalette(HDC)
{
    CPalette p;
    // The result needs no check: this fails only when a handle is already attached, and p is new.
    p.CreateHalftonePalette(nullptr);
    return reinterpret_cast<HPALETTE>(p.Detach());
}

UINT GetPaletteEntries(HPALETTE hpal, UINT iStartIndex, UINT nEntries, PALETTEENTRY* lppe)
{
    PaletteRecord* rec = LookupPalette(hpal);
    if (!rec) return 0;
    UINT size = static_cast<UINT>(rec->entries.size());
    // A null buffer asks for the size of the whole table, whatever the start index.
    if (!lppe) return size;
    if (iStartIndex >= size) return 0;
    // With 256 entries, a start of 250 and 10 wanted, n is 6. The check above keeps the
    // subtraction from wrapping.
    UINT n = std::min(nEntries, size - iStartIndex);
    for (UINT i = 0; i < n; ++i) lppe[i] = rec->entries[iStartIndex + i];
    return n;
}

UINT SetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, const PALETTEENTRY* lppe)
{
    PaletteRecord* rec = LookupPalette(hpal);
    if (!rec || !lppe || rec->stock) return 0;
    UINT size = static_cast<UINT>(rec->entries.size());
    if (iStart >= size) return 0;
    UINT n = std::min(cEntries, size - iStart);
    for (UINT i = 0; i < n; ++i) rec->entries[iStart + i] = lppe[i];
    return n;
}

// Succeeds even when no entry in the range is animatable. A changed entry takes its new flags too,
// so one replaced without PC_RESERVED stays fixed in later calls.
BOOL AnimatePalette(HPALETTE hpal, UINT iStartIndex, UINT cEntries, const PALETTEENTRY* ppe)
{
    PaletteRecord* rec = LookupPalette(hpal);
    if (!rec || !ppe || rec->stock) return FALSE;
    UINT size = static_cast<UINT>(rec->entries.size());
    if (iStartIndex >= size) return FALSE;
    UINT n = std::min(cEntries, size - iStartIndex);
    // Only entries made animatable (PC_RESERVED) change.
    for (UINT i = 0; i < n; ++i)
        if (rec->entries[iStartIndex + i].peFlags & PC_RESERVED) rec->entries[iStartIndex + i] = ppe[i];
    return TRUE;
}

UINT GetNearestPaletteIndex(HPALETTE hpal, COLORREF crColor)
{
    PaletteRecord* rec = LookupPalette(hpal);
    // Index 0 is a valid answer, so failure needs CLR_INVALID.
    if (!rec || rec->entries.empty()) return CLR_INVALID;
    return static_cast<UINT>(NearestIndex(rec->entries, crColor & 0xFFFFFF));
}

BOOL ResizePalette(HPALETTE hpal, UINT nEntries)
{
    PaletteRecord* rec = LookupPalette(hpal);
    if (!rec || rec->stock || nEntries == 0 || nEntries > 1024) return FALSE;
    // Growing adds black entries with no flags; shrinking drops entries from the end. The rest
    // keep their index.
    rec->entries.resize(nEntries, PALETTEENTRY {0, 0, 0, 0});
    return TRUE;
}

UINT GetSystemPaletteEntries(HDC, UINT, UINT, PALETTEENTRY*)
{
    // A true-colour display has no system palette.
    return 0;
}

UINT GetSystemPaletteUse(HDC)
{
    return SYSPAL_STATIC;
}

UINT SetSystemPaletteUse(HDC, UINT)
{
    // Reports the same fixed use as GetSystemPaletteUse and ignores the requested one.
    return SYSPAL_STATIC;
}
