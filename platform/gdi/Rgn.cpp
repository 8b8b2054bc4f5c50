/*
 * Builds, combines and queries regions, each a QRegion held in a RgnRecord behind a handle.
 * Creation first works out the QRegion, with PolygonRegion scan-converting polygons row by row,
 * and then AttachRgn binds it to an empty CRgn or NewRgn registers it and returns a bare handle.
 * The remaining operations look the record up from its handle and read or change its region in
 * place, so a change is seen by every user of that handle. CRgn's operations forward to the global
 * functions, which hold the actual logic.
 */
#include "platform/gdi/Rgn.h"

#include "platform/gdi/GdiInternal.h"

#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace platform;

IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace {

int RegionType(const QRegion& r)
{
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Takes the corners in either order and leaves out the right and bottom edges: (10, 0) and (2, 5)
// give 8 by 5 pixels from (2, 0).
QRect NormRect(int x1, int y1, int x2, int y2)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

// Polygon regions are scan-converted here rather than by Qt, whose polygon
// region code grows far faster than the rows and rectangles it makes (a
// triangle 40000 rows tall takes it minutes) and gives up on polygons taller
// than 100000 rows. Each pixel row is sampled at its top: a pixel is inside
// when its left edge lies inside the polygon, left edges of the polygon
// included and right edges not, the rule Qt's regions follow.
//
// No drawing surface is larger than 32768 pixels a side, so rows and
// columns beyond kRegionLimit of the origin are left out. The work is
// bounded: every row an edge crosses is one step (kRegionWork in all), and
// the rectangles made are at most kRegionRects. A region past either bound
// is left empty, so that what it clips draws nothing: a damaged metafile's
// clip path zigzagging between coordinates near the ends of int asks for
// hundreds of millions of steps.
constexpr double kRegionLimit = 40000;
constexpr uint64_t kRegionWork = uint64_t(1) << 23;
constexpr size_t kRegionRects = size_t(1) << 20;
// This limits the points of all polygons in one call together, not just those of each.
constexpr int kRegionPoints = 1000000;

// A polygon side stored from its upper to its lower end, so yTop is always less than yBottom;
// slope is the change in x per row, and dir remembers which way the side ran for the winding rule.
struct ScanEdge {
    double yTop, yBottom, xTop, slope;
    int dir; // +1 running down, -1 up
};

// Gathers the sides as edges, sizes up the work, then walks the rows from top to bottom, turning
// crossings into spans and equal rows into rectangles. Bad counts, exceeded bounds and shapes
// without area all come back as an empty region, which callers cannot tell apart.
QRegion PolygonRegion(const POINT* pts, const int* counts, int nPolys, int mode)
{
    if (!pts || !counts || nPolys <= 0) return QRegion();
    // The edges of all the polygons, each closed: the fill rule runs across
    // all of them together (their combined winding, or odd-even).
    std::vector<ScanEdge> edges;
    double top = kRegionLimit, bottom = -kRegionLimit;
    uint64_t total = 0;
    const POINT* p = pts;
    for (int k = 0; k < nPolys; ++k) {
        const int n = counts[k];
        // Checked before any point of this polygon is read. total is 64 bits wide, so the sum
        // cannot wrap.
        if (n < 0 || n > kRegionPoints || total + uint64_t(n) > uint64_t(kRegionPoints)) return QRegion();
        total += uint64_t(n);
        // A polygon of fewer than three points adds no edges, but p still moves past its points
        // below, so the next polygon starts at the right place.
        for (int i = 0; i < n && n >= 3; ++i) {
            const POINT& a = p[i];
            const POINT& b = p[(i + 1) % n];
            // A level side lies between no two rows and would divide by zero in the slope.
            if (a.y == b.y) continue;
            const POINT& t = a.y < b.y ? a : b;
            const POINT& u = a.y < b.y ? b : a;
            // The differences are taken in double, as coordinates near both ends of int would
            // overflow an int subtraction.
            edges.push_back({double(t.y), double(u.y), double(t.x), (double(u.x) - t.x) / (double(u.y) - t.y),
                             a.y < b.y ? 1 : -1});
            top = std::min(top, double(t.y));
            bottom = std::max(bottom, double(u.y));
        }
        p += n;
    }
    // Rows run from y0 up to but not including y1; a shape wholly outside the limit ends with y1
    // <= y0.
    const double y0 = std::max(std::ceil(top), -kRegionLimit), y1 = std::min(std::ceil(bottom), kRegionLimit);
    if (edges.empty() || y1 <= y0) return QRegion();
    // Each edge steps through the rows it covers inside the limit.
    uint64_t work = uint64_t(y1 - y0);
    // The steps are counted before any are taken, so a costly shape is refused at once. A
    // rectangle 100 rows tall counts 100 rows plus 100 for each of its two upright sides, 300 in
    // all.
    for (const ScanEdge& e : edges) {
        const double from = std::max(std::ceil(e.yTop), y0), to = std::min(std::ceil(e.yBottom), y1);
        if (to > from) work += uint64_t(to - from);
        if (work > kRegionWork) return QRegion();
    }
    // With the edges in order of their tops, next only ever moves forward, and each edge becomes
    // active once.
    std::sort(edges.begin(), edges.end(), [](const ScanEdge& a, const ScanEdge& b) { return a.yTop < b.yTop; });

    const bool winding = mode == WINDING;
    // A crossing within a millionth of a pixel of a column counts as on it:
    // the rounding of a slope over two billion rows stays below that.
    auto column = [](double x) { return int(std::clamp(std::ceil(x - 1e-6), -kRegionLimit, kRegionLimit)); };
    std::vector<QRect> rects;
    std::vector<const ScanEdge*> active;
    std::vector<std::pair<double, int>> crossings;
    std::vector<std::pair<int, int>> spans, band; // [left, right) of the current row, of the current band
    int bandTop = int(y0);
    // Turns the current band, a run of rows with identical spans, into one rectangle per span
    // reaching down to yEnd, which is not included.
    auto flush = [&](int yEnd) {
        for (const auto& s : band) rects.push_back(QRect(s.first, bandTop, s.second - s.first, yEnd - bandTop));
    };
    size_t next = 0;
    for (int y = int(y0); y < int(y1); ++y) {
        while (next < edges.size() && edges[next].yTop <= y) active.push_back(&edges[next++]);
        // An edge covers yTop but not yBottom. Where one edge ends and another begins at row 5,
        // only the lower one is counted there; counting both would switch inside and outside once
        // too often.
        active.erase(std::remove_if(active.begin(), active.end(), [y](const ScanEdge* e) { return e->yBottom <= y; }),
                     active.end());
        crossings.clear();
        // x is worked out afresh from the edge's top on each row, so rounding errors do not add up
        // on the way down.
        for (const ScanEdge* e : active) crossings.push_back({e->xTop + (y - e->yTop) * e->slope, e->dir});
        std::sort(crossings.begin(), crossings.end(),
                  [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first < b.first; });
        spans.clear();
        // The state left of the first crossing. Under WINDING it is the sum of directions,
        // otherwise it flips between 0 and 1; in both cases 0 means outside. Two nested squares
        // running the same way reach 2 and stay filled, while odd-even leaves a hole.
        int inside = 0;
        for (const auto& [x, dir] : crossings) {
            const int before = inside;
            inside = winding ? inside + dir : inside ^ 1;
            if (before == 0 && inside != 0) {
                // The span opens with no width, and its right end is set when the count returns to
                // 0.
                spans.push_back({column(x), column(x)});
            } else if (before != 0 && inside == 0) {
                spans.back().second = column(x);
                // A span narrower than a column step vanishes, and one that touches its neighbour
                // is joined to it: [2, 5) and [5, 9) become [2, 9). Without this, equal shapes
                // could yield different spans and break a band.
                if (spans.back().second <= spans.back().first) spans.pop_back();
                else if (spans.size() >= 2 && spans[spans.size() - 2].second >= spans.back().first) {
                    spans[spans.size() - 2].second = spans.back().second;
                    spans.pop_back();
                }
            }
        }
        // A span left without a closing crossing still has no width and is dropped.
        if (!spans.empty() && spans.back().second <= spans.back().first) spans.pop_back();
        // Rows with the same spans just extend the band, so an upright rectangle 10 rows tall
        // makes one QRect rather than ten.
        if (spans != band) {
            flush(y);
            // Tested as each band closes, so the list stops growing soon after the bound is
            // passed.
            if (rects.size() > kRegionRects) return QRegion();
            band = spans;
            bandTop = y;
        }
    }
    flush(int(y1));
    if (rects.empty() || rects.size() > kRegionRects) return QRegion();
    QRegion result;
    // setRects takes the list as it is and relies on its order: from top to bottom, left to right
    // within a band, one height per band, nothing overlapping or touching sideways. The band and
    // merge steps above provide just that.
    result.setRects(rects.data(), int(rects.size()));
    return result;
}

HRGN NewRgn(const QRegion& r)
{
    auto* rec = new RgnRecord;
    rec->region = r;
    RegisterGdiRecord(rec);
    return reinterpret_cast<HRGN>(rec->Handle());
}

// An object that already has a handle is left as it is and FALSE returned. The region has been
// computed by then, as it is an argument.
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

// Joins an upright bar, a level bar and four corner ellipses. w and h are the full width and
// height of a corner's ellipse, so each corner curves over half of that.
QRegion RoundRectRegion(int x1, int y1, int x2, int y2, int w, int h)
{
    QRect r = NormRect(x1, y1, x2, y2);
    if (r.isEmpty()) return QRegion();
    // The sign is ignored, and an ellipse larger than the rectangle is cut to its size, so that
    // the bars never get a negative width.
    w = std::min(std::abs(w), r.width());
    h = std::min(std::abs(h), r.height());
    // Below 2 pixels, half the size rounds to 0 and there is no curve to draw: the plain rectangle
    // is returned.
    if (w < 2 || h < 2) return QRegion(r);
    // For a rectangle 100 wide from x = 0 with w = 20, this bar covers columns 10 to 89 at full
    // height.
    QRegion reg(r.adjusted(w / 2, 0, -w / 2, 0));
    reg = reg.united(QRegion(r.adjusted(0, h / 2, 0, -h / 2)));
    reg = reg.united(QRegion(QRect(r.left(), r.top(), w, h), QRegion::Ellipse));
    // right() is the last column inside, so the + 1 puts the ellipse flush with the edge: 99 + 1 -
    // 20 = 80, covering 80 to 99.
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
    // Two points are accepted although they enclose nothing: the call succeeds with an empty
    // region.
    if (!lpPoints || nCount < 2) return FALSE;
    return AttachRgn(*this, PolygonRegion(lpPoints, &nCount, 1, nMode));
}

BOOL CRgn::CreatePolyPolygonRgn(LPPOINT lpPoints, int* lpPolyCounts, int nCount, int nPolyFillMode)
{
    if (!lpPoints || !lpPolyCounts || nCount <= 0) return FALSE;
    // TRUE says that a region was attached, not that it has any area; PolygonRegion may have
    // returned an empty one.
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

// A null rectangle leaves the region unchanged.
void CRgn::SetRectRgn(LPCRECT lpRect)
{
    if (lpRect) SetRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

// This object receives the result and must already have a region, since the global function writes
// to an existing record. It may also be one of the sources.
int CRgn::CombineRgn(CRgn* pRgn1, CRgn* pRgn2, int nCombineMode)
{
    return ::CombineRgn(*this, pRgn1 ? static_cast<HRGN>(*pRgn1) : nullptr,
                        pRgn2 ? static_cast<HRGN>(*pRgn2) : nullptr, nCombineMode);
}

int CRgn::CopyRgn(CRgn* pRgnSrc)
{
    // The second source may be null, because RGN_COPY returns before it is looked up.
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

// Returns the kind of the resulting region, or ERROR for a handle without a record or an unknown
// mode, in which case the destination keeps its old region.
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
    // The result is built apart and stored at the end, so the destination may be the same handle
    // as either source. RGN_DIFF depends on the order: it is the first region less the second.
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
    // A failed lookup makes the answer FALSE, even when both handles are the same.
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
    // RECT leaves out its right and bottom edges while QRect counts its last pixel in, so the
    // width and height are added: pixels 10 to 19 give left 10 and right 20.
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
    // Any shared pixel is enough; the rectangle need not lie wholly inside. Its corners may come
    // in either order, as for creation.
    return r->region.intersects(NormRect(lprc->left, lprc->top, lprc->right, lprc->bottom));
}

BOOL SetRectRgn(HRGN hrgn, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect)
{
    RgnRecord* r = LookupRgn(hrgn);
    if (!r) return FALSE;
    // The old shape is replaced whatever it was, while the handle stays valid.
    r->region = QRegion(NormRect(nLeftRect, nTopRect, nRightRect, nBottomRect));
    return TRUE;
}
