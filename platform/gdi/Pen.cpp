/*
 * Makes pens either attached to a CPen or as bare handles detached from a temporary one. The brush
 * overload, the LOGPEN routes and the global functions all end in the colour overload of
 * CPen::CreatePen, which checks the style and fills the PenRecord, so a new limit on pens belongs
 * there.
 */
#include "platform/gdi/Pen.h"

#include "platform/gdi/GdiInternal.h"

using namespace platform;

IMPLEMENT_DYNAMIC(CPen, CGdiObject)

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor)
{
    CreatePen(nPenStyle, nWidth, crColor);
}

CPen::CPen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount, const DWORD* lpStyle)
{
    CreatePen(nPenStyle, nWidth, pLogBrush, nStyleCount, lpStyle);
}

CPen* CPen::FromHandle(HPEN hPen)
{
    return static_cast<CPen*>(CGdiObject::FromHandle(hPen));
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    if (m_hObject) return FALSE;
    int kind = nPenStyle & PS_STYLE_MASK;
    if (kind > PS_ALTERNATE) return FALSE;
    auto* rec = new PenRecord;
    rec->style = nPenStyle;
    // A negative width is stored as 0: -3 becomes 0.
    rec->width = nWidth < 0 ? 0 : nWidth;
    rec->color = crColor;
    AttachRecord(*this, rec);
    return TRUE;
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int, const DWORD*)
{
    if (!pLogBrush) return FALSE;
    // Only the style bits are swapped for PS_NULL; the other bits of nPenStyle stay.
    if (pLogBrush->lbStyle == BS_NULL) nPenStyle = (nPenStyle & ~PS_STYLE_MASK) | PS_NULL;
    return CreatePen(nPenStyle, nWidth, pLogBrush->lbColor);
}

BOOL CPen::CreatePenIndirect(LPLOGPEN lpLogPen)
{
    if (!lpLogPen) return FALSE;
    return CreatePen(static_cast<int>(lpLogPen->lopnStyle), lpLogPen->lopnWidth.x, lpLogPen->lopnColor);
}

int CPen::GetLogPen(LOGPEN* pLogPen) const
{
    return ::GetObject(m_hObject, sizeof(LOGPEN), pLogPen);
}

HPEN CreatePen(int fnPenStyle, int nWidth, COLORREF crColor)
{
    CPen pen;
    if (!pen.CreatePen(fnPenStyle, nWidth, crColor)) return nullptr;
    // Detach passes the handle to the caller before the local pen goes out of scope.
    return reinterpret_cast<HPEN>(pen.Detach());
}

HPEN CreatePenIndirect(const LOGPEN* lplgpn)
{
    if (!lplgpn) return nullptr;
    return CreatePen(static_cast<int>(lplgpn->lopnStyle), lplgpn->lopnWidth.x, lplgpn->lopnColor);
}
