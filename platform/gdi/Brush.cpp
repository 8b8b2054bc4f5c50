/*
 * Builds brush records and hands them to CBrush objects or to plain HBRUSH handles. A CBrush
 * creation first makes a complete BrushRecord and only then attaches it, so a failed one leaves
 * the object empty. The free Create functions go through a temporary CBrush and detach its handle
 * before it is destroyed. System colours come from a fixed table, and their shared brushes are
 * made on first request under a lock.
 */
#include "platform/gdi/Brush.h"

#include "platform/gdi/GdiInternal.h"

#include <mutex>

using namespace platform;

IMPLEMENT_DYNAMIC(CBrush, CGdiObject)

namespace {

BrushRecord* NewSolid(COLORREF c)
{
    auto* rec = new BrushRecord;
    rec->style = BS_SOLID;
    rec->color = c;
    return rec;
}

BrushRecord* NewHatch(int hatch, COLORREF c)
{
    // Styles outside the HS_ range give null, which the callers turn into a failure before
    // anything is attached.
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
    auto* rec = new BrushRecord;
    rec->style = BS_HATCHED;
    rec->hatch = hatch;
    rec->color = c;
    return rec;
}

BrushRecord* NewPattern(HBITMAP hbm)
{
    BitmapRecord* bmp = LookupBitmap(hbm);
    if (!bmp || bmp->image.isNull()) return nullptr;
    // The program can write a DIB section's bits directly, so they are brought into the image
    // before it is read; without this the pattern could show old pixels.
    SyncSectionToImage(bmp);
    auto* rec = new BrushRecord;
    rec->style = BS_PATTERN;
    rec->pattern = bmp->image.convertToFormat(QImage::Format_RGB32);
    rec->monoPattern = bmp->mono;
    // Only the handle is kept and no reference is taken here; the brush has its pixels in its own
    // pattern image.
    rec->patternSource = hbm;
    return rec;
}

} // namespace

CBrush::CBrush(COLORREF crColor)
{
    CreateSolidBrush(crColor);
}

// A bad hatch style leaves the brush without a handle and nothing else reports it, so the caller
// has to test the handle.
CBrush::CBrush(int nIndex, COLORREF crColor)
{
    CreateHatchBrush(nIndex, crColor);
}

CBrush::CBrush(CBitmap* pBitmap)
{
    CreatePatternBrush(pBitmap);
}

CBrush* CBrush::FromHandle(HBRUSH hBrush)
{
    return static_cast<CBrush*>(CGdiObject::FromHandle(hBrush));
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    // A brush that already has a handle is refused rather than replaced, so its record cannot be
    // lost; the other Create methods keep the same rule.
    if (m_hObject) return FALSE;
    AttachRecord(*this, NewSolid(crColor));
    return TRUE;
}

BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor)
{
    if (m_hObject) return FALSE;
    BrushRecord* rec = NewHatch(nIndex, crColor);
    if (!rec) return FALSE;
    AttachRecord(*this, rec);
    return TRUE;
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush)
{
    if (m_hObject || !lpLogBrush) return FALSE;
    BrushRecord* rec = nullptr;
    switch (lpLogBrush->lbStyle) {
    case BS_SOLID: rec = NewSolid(lpLogBrush->lbColor); break;
    case BS_NULL: rec = new BrushRecord; rec->style = BS_NULL; break;
    // The meaning of lbHatch depends on the style: a hatch number here, a bitmap handle for the
    // pattern styles below.
    case BS_HATCHED: rec = NewHatch(static_cast<int>(lpLogBrush->lbHatch), lpLogBrush->lbColor); break;
    case BS_PATTERN:
    case BS_PATTERN8X8: rec = NewPattern(reinterpret_cast<HBITMAP>(lpLogBrush->lbHatch)); break;
    default: break;
    }
    if (!rec) return FALSE;
    AttachRecord(*this, rec);
    return TRUE;
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    if (m_hObject || !pBitmap) return FALSE;
    BrushRecord* rec = NewPattern(static_cast<HBITMAP>(*pBitmap));
    if (!rec) return FALSE;
    AttachRecord(*this, rec);
    return TRUE;
}

BOOL CBrush::CreateDIBPatternBrush(const void* lpPackedDIB, UINT nUsage)
{
    if (m_hObject || !lpPackedDIB) return FALSE;
    DibFormat fmt;
    if (!ParseDibHeader(lpPackedDIB, fmt, nUsage)) return FALSE;
    std::vector<QRgb> colors = DibColors(lpPackedDIB, fmt, nUsage, nullptr);
    // The bits follow the header and colour table directly: with a 40-byte header and 256
    // four-byte colours they start at byte 1064. No length is passed in, so the block must hold
    // all of fmt.imageBytes after that.
    const uint8_t* bits = static_cast<const uint8_t*>(lpPackedDIB) + fmt.headerSize + fmt.colorTableBytes;
    QImage img;
    bool skips = false;
    if (!DecodeDibBits(fmt, colors, bits, fmt.imageBytes, 0, fmt.height, img, skips)) return FALSE;
    auto* rec = new BrushRecord;
    rec->style = BS_PATTERN;
    rec->pattern = img.convertToFormat(QImage::Format_RGB32);
    AttachRecord(*this, rec);
    return TRUE;
}

BOOL CBrush::CreateSysColorBrush(int nIndex)
{
    if (m_hObject) return FALSE;
    return CreateSolidBrush(GetSysColor(nIndex));
}

int CBrush::GetLogBrush(LOGBRUSH* pLogBrush) const
{
    return ::GetObject(m_hObject, sizeof(LOGBRUSH), pLogBrush);
}

HBRUSH CreateSolidBrush(COLORREF crColor)
{
    CBrush b;
    b.CreateSolidBrush(crColor);
    // Detach takes the handle out of b, so its destructor does not delete the brush that the
    // caller now owns.
    return reinterpret_cast<HBRUSH>(b.Detach());
}

HBRUSH CreateHatchBrush(int fnStyle, COLORREF clrref)
{
    CBrush b;
    if (!b.CreateHatchBrush(fnStyle, clrref)) return nullptr;
    return reinterpret_cast<HBRUSH>(b.Detach());
}

HBRUSH CreatePatternBrush(HBITMAP hbmp)
{
    CBrush b;
    if (!b.CreatePatternBrush(CBitmap::FromHandle(hbmp))) return nullptr;
    return reinterpret_cast<HBRUSH>(b.Detach());
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lplb)
{
    CBrush b;
    if (!b.CreateBrushIndirect(lplb)) return nullptr;
    return reinterpret_cast<HBRUSH>(b.Detach());
}

namespace {

// The classic colour scheme: the program's look does not depend on the
// desktop theme.
COLORREF ClassicColor(int index)
{
    switch (index) {
    case COLOR_SCROLLBAR: return RGB(192, 192, 192);
    case COLOR_BACKGROUND: return RGB(0, 128, 128);
    case COLOR_ACTIVECAPTION: return RGB(0, 0, 128);
    case COLOR_INACTIVECAPTION: return RGB(128, 128, 128);
    case COLOR_MENU: return RGB(192, 192, 192);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(0, 0, 0);
    case COLOR_MENUTEXT: return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT: return RGB(255, 255, 255);
    case COLOR_ACTIVEBORDER: return RGB(192, 192, 192);
    case COLOR_INACTIVEBORDER: return RGB(192, 192, 192);
    case COLOR_APPWORKSPACE: return RGB(128, 128, 128);
    case COLOR_HIGHLIGHT: return RGB(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(192, 192, 192);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT: return RGB(192, 192, 192);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(0, 0, 0);
    case COLOR_3DLIGHT: return RGB(223, 223, 223);
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    case COLOR_HOTLIGHT: return RGB(0, 0, 255);
    case COLOR_GRADIENTACTIVECAPTION: return RGB(16, 132, 208);
    case COLOR_GRADIENTINACTIVECAPTION: return RGB(181, 181, 181);
    default: return 0;
    }
}

} // namespace

// An index without an entry gives 0, which is also the value for black, so the result cannot tell
// the two apart.
DWORD GetSysColor(int nIndex)
{
    return ClassicColor(nIndex);
}

HBRUSH GetSysColorBrush(int nIndex)
{
    // One brush per colour for the life of the program, like stock objects.
    static std::mutex m;
    static BrushRecord* brushes[32] = {};
    // The bound protects the array; an index inside it but without a colour in the table gets a
    // black brush.
    if (nIndex < 0 || nIndex >= 32) return nullptr;
    // The lock covers both the test and the creation, so two threads asking for the same colour
    // get one record and one handle.
    std::lock_guard<std::mutex> lock(m);
    if (!brushes[nIndex]) {
        brushes[nIndex] = NewSolid(ClassicColor(nIndex));
        brushes[nIndex]->stock = true;
        RegisterGdiRecord(brushes[nIndex]);
    }
    return reinterpret_cast<HBRUSH>(brushes[nIndex]->Handle());
}
