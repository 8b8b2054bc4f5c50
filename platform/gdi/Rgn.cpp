#include "platform/gdi/Rgn.h"

#include "platform/gdi/GdiInternal.h"

#include <QPolygon>

#include <cmath>
#include <vector>

using namespace platform;

IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace {

int RegionType(const QRegion& r)
{
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

QRect NormRect(int x1, int y1, int x2, int y2)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

// Qt's polygon region code gives up on polygons taller than 100000 rows
// (and leaks its edge table when it does), which a metafile's clip path
// with coordinates near the ends of int reaches. No drawing surface is
// larger than 32768 pixels a side, so a polygon reaching beyond a square of
// kRegionLimit around the origin is cut to it first (Sutherland-Hodgman):
// inside the square it covers the same points with the same winding.
constexpr double kRegionLimit = 40000;

QPolygon LimitedPolygon(const POINT* p, int n)
{
    bool inside = true;
    for (int i = 0; i < n && inside; ++i)
        inside = p[i].x >= -kRegionLimit && p[i].x <= kRegionLimit && p[i].y >= -kRegionLimit && p[i].y <= kRegionLimit;
    QPolygon poly;
    if (inside) {
        for (int i = 0; i < n; ++i) poly << QPoint(p[i].x, p[i].y);
        return poly;
    }
    struct Pt {
        double x, y;
    };
    std::vector<Pt> points;
    points.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) points.push_back({double(p[i].x), double(p[i].y)});
    // One side of the square at a time: axis 0 is x, 1 is y; sign +1 keeps
    // values up to the limit, -1 values down to minus the limit.
    for (int edge = 0; edge < 4 && !points.empty(); ++edge) {
        const int axis = edge / 2;
        const double sign = edge % 2 ? -1.0 : 1.0;
        auto value = [axis](const Pt& q) { return axis ? q.y : q.x; };
        auto in = [&](const Pt& q) { return sign * value(q) <= kRegionLimit; };
        std::vector<Pt> out;
        for (size_t i = 0; i < points.size(); ++i) {
            const Pt& a = points[i];
            const Pt& b = points[(i + 1) % points.size()];
            if (in(a))
                out.push_back(a);
            if (in(a) != in(b)) {
                const double t = (sign * kRegionLimit - value(a)) / (value(b) - value(a));
                out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
            }
        }
        points.swap(out);
    }
    for (const Pt& q : points) poly << QPoint(int(std::lround(q.x)), int(std::lround(q.y)));
    return poly;
}

QRegion PolygonRegion(const POINT* pts, const int* counts, int nPolys, int mode)
{
    QRegion result;
    if (!pts || !counts || nPolys <= 0) return result;
    const POINT* p = pts;
    if (mode == WINDING) {
        QPolygon all;
        for (int k = 0; k < nPolys; ++k) {
            if (counts[k] < 0 || counts[k] > 1000000) return QRegion();
            result = result.united(QRegion(LimitedPolygon(p, counts[k]), Qt::WindingFill));
            p += counts[k];
        }
        return result;
    }
    for (int k = 0; k < nPolys; ++k) {
        if (counts[k] < 0 || counts[k] > 1000000) return QRegion();
        result = result.xored(QRegion(LimitedPolygon(p, counts[k]), Qt::OddEvenFill));
        p += counts[k];
    }
    return result;
}

HRGN NewRgn(const QRegion& r)
{
    auto* rec = new RgnRecord;
    rec->region = r;
    RegisterGdiRecord(rec);
    return reinterpret_cast<HRGN>(rec->Handle());
}

BOOL AttachRgn(CRgn& rgn, const QRegion& r)
{
    if (rgn.m_hObject) return FALSE;
    auto* rec = new RgnRecord;
    rec->region = r;
    AttachRecord(rgn, rec);
    return TRUE;
}

QRegion EllipseRegion(int x1, int y1, int x2, int y2)
{
    QRect r = NormRect(x1, y1, x2, y2);
    if (r.width() < 1 || r.height() < 1) return QRegion();
    return QRegion(r, QRegion::Ellipse);
}

QRegion RoundRectRegion(int x1, int y1, int x2, int y2, int w, int h)
{
    QRect r = NormRect(x1, y1, x2, y2);
    if (r.isEmpty()) return QRegion();
    w = std::min(std::abs(w), r.width());
    h = std::min(std::abs(h), r.height());
    if (w < 2 || h < 2) return QRegion(r);
    QRegion reg(r.adjusted(w / 2, 0, -w / 2, 0));
    reg = reg.united(QRegion(r.adjusted(0, h / 2, 0, -h / 2)));
    reg = reg.united(QRegion(QRect(r.left(), r.top(), w, h), QRegion::Ellipse));
    reg = reg.united(QRegion(QRect(r.right() + 1 - w, r.top(), w, h), QRegion::Ellipse));
    reg = reg.united(QRegion(QRect(r.left(), r.bottom() + 1 - h, w, h), QRegion::Ellipse));
    reg = reg.united(QRegion(QRect(r.right() + 1 - w, r.bottom() + 1 - h, w, h), QRegion::Ellipse));
    return reg;
}

} // namespace

CRgn* CRgn::FromHandle(HRGN hRgn)
{
    return static_cast<CRgn*>(CGdiObject::FromHandle(hRgn));
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    return AttachRgn(*this, QRegion(NormRect(x1, y1, x2, y2)));
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect)
{
    return lpRect ? CreateRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : FALSE;
}

BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    return AttachRgn(*this, EllipseRegion(x1, y1, x2, y2));
}

BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT lpRect)
{
    return lpRect ? CreateEllipticRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : FALSE;
}

BOOL CRgn::CreatePolygonRgn(LPPOINT lpPoints, int nCount, int nMode)
{
    if (!lpPoints || nCount < 2) return FALSE;
    return AttachRgn(*this, PolygonRegion(lpPoints, &nCount, 1, nMode));
}

BOOL CRgn::CreatePolyPolygonRgn(LPPOINT lpPoints, int* lpPolyCounts, int nCount, int nPolyFillMode)
{
    if (!lpPoints || !lpPolyCounts || nCount <= 0) return FALSE;
    return AttachRgn(*this, PolygonRegion(lpPoints, lpPolyCounts, nCount, nPolyFillMode));
}

BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3)
{
    return AttachRgn(*this, RoundRectRegion(x1, y1, x2, y2, x3, y3));
}

void CRgn::SetRectRgn(int x1, int y1, int x2, int y2)
{
    ::SetRectRgn(*this, x1, y1, x2, y2);
}

void CRgn::SetRectRgn(LPCRECT lpRect)
{
    if (lpRect) SetRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

int CRgn::CombineRgn(CRgn* pRgn1, CRgn* pRgn2, int nCombineMode)
{
    return ::CombineRgn(*this, pRgn1 ? static_cast<HRGN>(*pRgn1) : nullptr,
                        pRgn2 ? static_cast<HRGN>(*pRgn2) : nullptr, nCombineMode);
}

int CRgn::CopyRgn(CRgn* pRgnSrc)
{
    return CombineRgn(pRgnSrc, nullptr, RGN_COPY);
}

BOOL CRgn::EqualRgn(CRgn* pRgn) const
{
    return pRgn ? ::EqualRgn(*this, *pRgn) : FALSE;
}

int CRgn::OffsetRgn(int x, int y)
{
    return ::OffsetRgn(*this, x, y);
}

int CRgn::OffsetRgn(POINT point)
{
    return OffsetRgn(point.x, point.y);
}

int CRgn::GetRgnBox(LPRECT lpRect) const
{
    return ::GetRgnBox(*this, lpRect);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return ::PtInRegion(*this, x, y);
}

BOOL CRgn::PtInRegion(POINT point) const
{
    return PtInRegion(point.x, point.y);
}

BOOL CRgn::RectInRegion(LPCRECT lpRect) const
{
    return ::RectInRegion(*this, lpRect);
}

HRGN CreateRectRgn(int nLeftRect, int nTopRect, int nRightRect, int nBottomRect)
{
    return NewRgn(QRegion(NormRect(nLeftRect, nTopRect, nRightRect, nBottomRect)));
}

HRGN CreateRectRgnIndirect(const RECT* lprc)
{
    return lprc ? CreateRectRgn(lprc->left, lprc->top, lprc->right, lprc->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int nLeftRect, int nTopRect, int nRightRect, int nBottomRect)
{
    return NewRgn(EllipseRegion(nLeftRect, nTopRect, nRightRect, nBottomRect));
}

HRGN CreateEllipticRgnIndirect(const RECT* lprc)
{
    return lprc ? CreateEllipticRgn(lprc->left, lprc->top, lprc->right, lprc->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h)
{
    return NewRgn(RoundRectRegion(x1, y1, x2, y2, w, h));
}

HRGN CreatePolygonRgn(const POINT* lppt, int cPoints, int fnPolyFillMode)
{
    if (!lppt || cPoints < 2) return nullptr;
    return NewRgn(PolygonRegion(lppt, &cPoints, 1, fnPolyFillMode));
}

HRGN CreatePolyPolygonRgn(const POINT* lppt, const INT* lpPolyCounts, int nCount, int fnPolyFillMode)
{
    if (!lppt || !lpPolyCounts || nCount <= 0) return nullptr;
    return NewRgn(PolygonRegion(lppt, lpPolyCounts, nCount, fnPolyFillMode));
}

int CombineRgn(HRGN hrgnDest, HRGN hrgnSrc1, HRGN hrgnSrc2, int fnCombineMode)
{
    RgnRecord* dst = LookupRgn(hrgnDest);
    RgnRecord* a = LookupRgn(hrgnSrc1);
    if (!dst || !a) return ERROR;
    if (fnCombineMode == RGN_COPY) {
        dst->region = a->region;
        return RegionType(dst->region);
    }
    RgnRecord* b = LookupRgn(hrgnSrc2);
    if (!b) return ERROR;
    QRegion r;
    switch (fnCombineMode) {
    case RGN_AND: r = a->region.intersected(b->region); break;
    case RGN_OR: r = a->region.united(b->region); break;
    case RGN_XOR: r = a->region.xored(b->region); break;
    case RGN_DIFF: r = a->region.subtracted(b->region); break;
    default: return ERROR;
    }
    dst->region = r;
    return RegionType(r);
}

BOOL EqualRgn(HRGN hSrcRgn1, HRGN hSrcRgn2)
{
    RgnRecord* a = LookupRgn(hSrcRgn1);
    RgnRecord* b = LookupRgn(hSrcRgn2);
    return a && b && a->region == b->region;
}

int OffsetRgn(HRGN hrgn, int nXOffset, int nYOffset)
{
    RgnRecord* r = LookupRgn(hrgn);
    if (!r) return ERROR;
    r->region.translate(nXOffset, nYOffset);
    return RegionType(r->region);
}

int GetRgnBox(HRGN hrgn, LPRECT lprc)
{
    RgnRecord* r = LookupRgn(hrgn);
    if (!r || !lprc) return ERROR;
    QRect b = r->region.boundingRect();
    if (r->region.isEmpty()) *lprc = RECT {0, 0, 0, 0};
    else *lprc = RECT {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return RegionType(r->region);
}

BOOL PtInRegion(HRGN hrgn, int X, int Y)
{
    RgnRecord* r = LookupRgn(hrgn);
    return r && r->region.contains(QPoint(X, Y));
}

BOOL RectInRegion(HRGN hrgn, const RECT* lprc)
{
    RgnRecord* r = LookupRgn(hrgn);
    if (!r || !lprc) return FALSE;
    return r->region.intersects(NormRect(lprc->left, lprc->top, lprc->right, lprc->bottom));
}

BOOL SetRectRgn(HRGN hrgn, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect)
{
    RgnRecord* r = LookupRgn(hrgn);
    if (!r) return FALSE;
    r->region = QRegion(NormRect(nLeftRect, nTopRect, nRightRect, nBottomRect));
    return TRUE;
}
