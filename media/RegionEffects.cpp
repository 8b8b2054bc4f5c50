// Explode, implode, radar, the zooms and the page peels.
#include "media/TransitionEffects.h"

#include "media/TransitionPacing.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Rgn.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr double kPi = 3.1415;
constexpr double kPeelAngleStep = 0.01;
constexpr double kQuarterTurn = 1.57075;
constexpr COLORREF kFlapColour = 0xFFFFFF;

BOOL CopyWhole(CDC* pDest, CDC* pSrc, const CRect& rc)
{
    return CopyInStrips(pDest, rc.left, rc.top, rc.Width(), rc.Height(), pSrc, 0, 0);
}

void Clamp(CRect& box, const CRect& rc)
{
    box.left = std::max(box.left, rc.left);
    box.top = std::max(box.top, rc.top);
    box.right = std::min(box.right, rc.right);
    box.bottom = std::min(box.bottom, rc.bottom);
}

// The late rule most routines share: a step with no time left doubles the
// stride and the step time.
BOOL LateStep(DWORD slack)
{
    if (slack != 0)
        return FALSE;
    CTransitionPacing::Get().m_dStepTime *= 2.0;
    return TRUE;
}

// Rows per copy where a step copies a large or slanted area: a copy reads
// the whole box it is given, so a thin slanted band copied at once would
// read (and page in) most of the picture for a few of its pixels.
constexpr int kStripRows = TRANSITION_STRIP_ROWS;

// Copies the new picture through the region, strip by strip, each strip
// only as wide as the region's part of it; then selects no clip region.
void CopyThroughRegion(CDC* pDest, CDC* pSrc, const CRect& rc, CRgn& region)
{
    pDest->SelectClipRgn(&region);
    CRect box;
    region.GetRgnBox(&box);
    box.IntersectRect(&box, &rc);
    CRgn strip, part;
    strip.CreateRectRgn(0, 0, 0, 0);
    part.CreateRectRgn(0, 0, 0, 0);
    for (int y = box.top; y < box.bottom; y += kStripRows) {
        strip.SetRectRgn(box.left, y, box.right, std::min(y + kStripRows, static_cast<int>(box.bottom)));
        if (part.CombineRgn(&region, &strip, RGN_AND) == NULLREGION)
            continue;
        CRect r;
        part.GetRgnBox(&r);
        pDest->BitBlt(r.left, r.top, r.Width(), r.Height(), pSrc, r.left - rc.left, r.top - rc.top, SRCCOPY);
    }
    pDest->SelectClipRgn(nullptr);
}

// Copies the part of the new picture that the region newly uncovers (the
// region minus what earlier steps uncovered) and remembers the region; the
// band is no longer white where a flap had whitened it.
void CopyNewBand(CDC* pDest, CDC* pSrc, const CRect& rc, CRgn& rect, CRgn& shape, CRgn& previous, CRgn& whitened)
{
    CRgn uncovered, band;
    uncovered.CreateRectRgn(0, 0, 0, 0);
    band.CreateRectRgn(0, 0, 0, 0);
    uncovered.CombineRgn(&rect, &shape, RGN_AND);
    band.CombineRgn(&uncovered, &previous, RGN_DIFF);
    previous.CopyRgn(&uncovered);
    CopyThroughRegion(pDest, pSrc, rc, band);
    whitened.CombineRgn(&whitened, &band, RGN_DIFF);
}

// One StretchBlt (SRCCOPY, no mirroring) drawn in runs of rows: a run of
// destination rows that show rows of the source that follow each other
// (at most a strip of them), or that all show the same source row. Each
// destination row shows the source row under its centre, as the whole
// StretchBlt would, but no call reads source rows it does not show: the
// first frames of the zooms show a few rows of the source, shrunk into a
// box of a few pixels or stretched over the whole rectangle.
BOOL StretchInRuns(CDC* pDest, int x, int y, int dw, int dh, CDC* pSrc, int sx, int sy, int sw, int sh)
{
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return TRUE;
    auto sourceRow = [&](int j) { return static_cast<int>((2LL * j + 1) * sh / (2LL * dh)); };
    for (int j = 0; j < dh;) {
        const int first = sourceRow(j);
        int n = 1;
        if (j + 1 < dh && sourceRow(j + 1) == first) {
            while (j + n < dh && sourceRow(j + n) == first)
                ++n;
            if (!pDest->StretchBlt(x, y + j, dw, n, pSrc, sx, sy + first, sw, 1, SRCCOPY))
                return FALSE;
        } else {
            while (j + n < dh && n < kStripRows && sourceRow(j + n) == first + n)
                ++n;
            if (!pDest->StretchBlt(x, y + j, dw, n, pSrc, sx, sy + first, sw, n, SRCCOPY))
                return FALSE;
        }
        j += n;
    }
    return TRUE;
}

// The polygon cut to a box (Sutherland-Hodgman): a region is made row by
// row over the polygon's whole height, and near a quarter turn a corner of
// the twisting peel's flap lies tens of thousands of rows above the page.
// The box lies well outside the rectangle that is drawn, so the edges that
// cross the rectangle stay where they were.
std::vector<POINT> ClipPolygon(const POINT* pts, int n, const CRect& box)
{
    struct P {
        double x, y;
    };
    std::vector<P> poly;
    for (int i = 0; i < n; ++i)
        poly.push_back({double(pts[i].x), double(pts[i].y)});
    const auto clip = [&poly](auto inside, auto cross) {
        std::vector<P> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const P& a = poly[i];
            const P& b = poly[(i + 1) % poly.size()];
            if (inside(a))
                out.push_back(a);
            if (inside(a) != inside(b))
                out.push_back(cross(a, b));
        }
        poly = out;
    };
    const auto atX = [](double x) {
        return [x](const P& a, const P& b) { return P{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    const auto atY = [](double y) {
        return [y](const P& a, const P& b) { return P{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    clip([&](const P& a) { return a.x >= box.left; }, atX(box.left));
    clip([&](const P& a) { return a.x <= box.right; }, atX(box.right));
    clip([&](const P& a) { return a.y >= box.top; }, atY(box.top));
    clip([&](const P& a) { return a.y <= box.bottom; }, atY(box.bottom));
    std::vector<POINT> result;
    for (const P& q : poly)
        result.push_back({static_cast<LONG>(std::lround(q.x)), static_cast<LONG>(std::lround(q.y))});
    return result;
}

// Whitens the flap within the rectangle. Only what is not white already is
// filled: a brush fill costs every pixel, and most of a large flap was
// whitened by the step before.
void FillFlap(CDC* pDest, CRgn& rect, POINT* pts, CBrush& white, CRgn& whitened)
{
    CRect bounds;
    rect.GetRgnBox(&bounds);
    const int margin = std::max(bounds.Width(), bounds.Height());
    bounds.InflateRect(margin, margin);
    std::vector<POINT> clipped = ClipPolygon(pts, 3, bounds);
    if (clipped.size() < 3)
        return;
    CRgn flap, inside;
    flap.CreatePolygonRgn(clipped.data(), static_cast<int>(clipped.size()), WINDING);
    inside.CreateRectRgn(0, 0, 0, 0);
    inside.CombineRgn(&rect, &flap, RGN_AND);
    CRgn todo;
    todo.CreateRectRgn(0, 0, 0, 0);
    if (todo.CombineRgn(&inside, &whitened, RGN_DIFF) != NULLREGION)
        pDest->FillRgn(&todo, &white);
    whitened.CombineRgn(&whitened, &inside, RGN_OR);
}

// Copies a part of the picture in place (destination coordinates) and adds
// what lands inside the rectangle to the drawn region.
void CopyMarked(CDC* pDest, CDC* pSrc, const CRect& rc, int x, int y, int w, int h, CRgn& drawn, CRgn& piece)
{
    if (w <= 0 || h <= 0)
        return;
    pDest->BitBlt(x, y, w, h, pSrc, x - rc.left, y - rc.top, SRCCOPY);
    CRect r(x, y, x + w, y + h);
    if (!r.IntersectRect(&r, &rc))
        return;
    piece.SetRectRgn(&r);
    drawn.CombineRgn(&drawn, &piece, RGN_OR);
}

// Completes the picture: copies what the steps left undrawn and what a flap
// left white, and no more (a copy of the whole picture would cost more than
// a step, after the effect's time is up).
// The regions are freed here too: freeing a region of many bands takes
// time that belongs to the last step, not to after the effect's end.
void CopyRest(CDC* pDest, CDC* pSrc, const CRect& rc, CRgn& rect, CRgn& drawn, CRgn* pWhitened = nullptr)
{
    CRgn rest;
    rest.CreateRectRgn(0, 0, 0, 0);
    rest.CombineRgn(&rect, &drawn, RGN_DIFF);
    if (pWhitened)
        rest.CombineRgn(&rest, pWhitened, RGN_OR);
    if (rest.CombineRgn(&rest, &rect, RGN_AND) != NULLREGION)
        CopyThroughRegion(pDest, pSrc, rc, rest);
    rest.DeleteObject();
    drawn.DeleteObject();
    rect.DeleteObject();
    if (pWhitened)
        pWhitened->DeleteObject();
}

// The explode and the implode go in rounds of two steps: the bands above
// and below the part drawn so far, then the strips beside it, which also
// move the part on and tell when it is done. A late step doubles both
// strides; a step with no time left ends the rounds. The last step
// completes the picture.
struct Strides {
    int sx, sy;
};
using CopyPart = std::function<void(int x, int y, int w, int h)>;

int RunBandsAndStrips(CDC* pDest, CDC* pSrc, const CRect& rc, double dDuration, int step, Strides& s,
                      const std::function<void(const CopyPart&)>& bands,
                      const std::function<BOOL(const CopyPart&)>& strips)
{
    CTransitionPacing& pacing = CTransitionPacing::Get();
    pacing.m_nStepCount = static_cast<unsigned>(rc.Width() / step);
    pacing.m_dDuration = dDuration;
    pacing.PrepareSteps();
    CRgn rect, drawn, piece;
    rect.CreateRectRgnIndirect(&rc);
    drawn.CreateRectRgn(0, 0, 0, 0);
    piece.CreateRectRgn(0, 0, 0, 0);
    const CopyPart copy = [&](int x, int y, int w, int h) { CopyMarked(pDest, pSrc, rc, x, y, w, h, drawn, piece); };
    // TRUE while there is time for another step.
    const auto wait = [&] {
        if (LateStep(pacing.EndStep())) {
            s.sx *= 2;
            s.sy *= 2;
        }
        return !pacing.m_bOutOfTime;
    };
    for (;;) {
        pacing.StartStep();
        bands(copy);
        if (!wait() || strips(copy) || !wait())
            break;
    }
    // The rounds leave gaps (the explode's left side lags a step behind its
    // right; the implode's bands and strips need not meet in the middle),
    // and steps with no time left were skipped: complete the picture.
    CopyRest(pDest, pSrc, rc, rect, drawn);
    pacing.EndLastStep();
    return 1;
}

// What a page peel keeps from step to step: the rectangle, what earlier
// steps uncovered, what a flap has whitened, and the flap's brush.
struct PeelRegions {
    explicit PeelRegions(const CRect& rc) : white(kFlapColour)
    {
        rect.CreateRectRgnIndirect(&rc);
        previous.CreateRectRgn(0, 0, 0, 0);
        whitened.CreateRectRgn(0, 0, 0, 0);
    }
    void Uncover(CDC* pDest, CDC* pSrc, const CRect& rc, CRgn& shape)
    {
        CopyNewBand(pDest, pSrc, rc, rect, shape, previous, whitened);
    }
    void Whiten(CDC* pDest, POINT* pts) { FillFlap(pDest, rect, pts, white, whitened); }
    // The flap's and the fold's edges round apart, so a later flap can
    // whiten a pixel an earlier band uncovered: the last step copies that
    // too, and what the last band left.
    void Complete(CDC* pDest, CDC* pSrc, const CRect& rc) { CopyRest(pDest, pSrc, rc, rect, previous, &whitened); }

    CRgn rect, previous, whitened;
    CBrush white;
};

} // namespace

int ExplodeBlt(CDC* pDest, CDC* pSrc, CRect rc, double dDuration, int nStep)
{
    const int step = nStep <= 0 ? 1 : nStep;
    if (rc.Width() <= 0 || rc.Height() <= 0)
        return 1;
    const int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
    const double k = CTransitionPacing::GetAspectRatio(rc);
    int hx = 0, hy = 0, ph = 0;
    Strides s{step, step};
    CRect bound(cx, cy, cx, cy);
    return RunBandsAndStrips(
        pDest, pSrc, rc, dDuration, step, s,
        [&](const CopyPart& copy) {
            copy(cx - hx, cy - hy, 2 * hx, hy - ph);
            copy(cx - hx, cy + ph, 2 * hx, hy - ph);
        },
        [&](const CopyPart& copy) {
            copy(cx + hx, cy - hy, s.sx, 2 * hy + s.sy);
            copy(cx - hx, cy - hy, s.sx, 2 * hy);
            hx += s.sx;
            ph = hy;
            hy = CTransitionPacing::ScaleToInt(k, hx);
            bound.left -= s.sx;
            bound.right += s.sx;
            bound.top = cy - hy;
            bound.bottom = cy + hy;
            Clamp(bound, rc);
            return bound.left == rc.left && bound.top == rc.top;
        });
}

int ImplodeBlt(CDC* pDest, CDC* pSrc, CRect rc, double dDuration, int nStep)
{
    const int step = nStep <= 0 ? 1 : nStep;
    const int W = rc.Width(), H = rc.Height();
    if (W <= 0 || H <= 0)
        return 1;
    const int cx = (rc.left + rc.right) / 2;
    const double k = CTransitionPacing::GetAspectRatio(rc);
    int ix = 0, iy = 0, py = 0;
    Strides s{step, step};
    int bl = rc.left, br = rc.right;
    return RunBandsAndStrips(
        pDest, pSrc, rc, dDuration, step, s,
        [&](const CopyPart& copy) {
            const int bandWidth = W - 2 * ix + 1;
            copy(rc.left + ix, rc.top + py, bandWidth, iy - py);
            copy(rc.left + ix, rc.top + H - iy + 1, bandWidth, iy - py);
        },
        [&](const CopyPart& copy) {
            copy(rc.left + W - ix, rc.top + py, s.sx, H - 2 * py + 1);
            copy(rc.left + ix, rc.top + py, s.sx, H - 2 * py + 1);
            ix += s.sx;
            py = iy;
            iy = CTransitionPacing::ScaleToInt(k, ix);
            bl = std::min(bl + s.sx, cx);
            br = std::max(br - s.sx, cx);
            return bl == cx && br == cx;
        });
}

double DegreesToRadians(int nDegrees)
{
    return nDegrees * (kPi / 180.0);
}

void MakeRadarWedge(CRgn& rgn, const CRect& rc, int i, int nSectors, BOOL bClockwise)
{
    const int n = nSectors >= 1 ? nSectors : 1;
    const int d = 360 / n;
    const int W = rc.Width(), H = rc.Height();
    const int hw = W / 2, hh = H / 2;
    const int R = static_cast<int>(2.0 * std::sqrt(static_cast<double>(hw) * hw + static_cast<double>(hh) * hh));
    int a1, a2;
    if (bClockwise) {
        a1 = 270 + d * i;
        a2 = 270 + d * (i + 1);
        if (a1 > 360)
            a1 -= 360;
        if (a2 > 360)
            a2 -= 360;
    } else {
        a1 = 270 - d * i;
        a2 = 270 - d * (i + 1);
        if (a1 < 0)
            a1 += 360;
        if (a2 < 0)
            a2 += 360;
    }
    const int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
    POINT pts[3];
    pts[0] = {cx, cy};
    pts[1] = {cx + static_cast<int>(std::cos(DegreesToRadians(a1)) * R),
              cy + static_cast<int>(std::sin(DegreesToRadians(a1)) * R)};
    pts[2] = {cx + static_cast<int>(std::cos(DegreesToRadians(a2)) * R),
              cy + static_cast<int>(std::sin(DegreesToRadians(a2)) * R)};
    rgn.DeleteObject();
    rgn.CreatePolygonRgn(pts, 3, WINDING);
}

int RadarBlt(CDC* pDest, CDC* pSrc, CRect rc, double dDuration, int nSectors, BOOL bClockwise)
{
    CTransitionPacing& pacing = CTransitionPacing::Get();
    int n = nSectors >= 1 ? nSectors : 1;
    pacing.m_nStepCount = static_cast<unsigned>(n);
    pacing.m_dDuration = dDuration;
    pacing.PrepareSteps();
    BOOL bPending = FALSE;
    for (int i = 0; i < n; ++i) {
        pacing.StartStep();
        CRgn wedge;
        MakeRadarWedge(wedge, rc, i, n, bClockwise);
        CopyThroughRegion(pDest, pSrc, rc, wedge);
        wedge.DeleteObject();
        const DWORD slack = pacing.EndStep();
        if (slack == 0 || bPending) {
            if (i % 2 == 1) {
                // Halving both keeps the beam's angle and doubles the wedge.
                n >>= 1;
                i >>= 1;
                pacing.m_dStepTime *= 2.0;
                bPending = FALSE;
            } else {
                bPending = TRUE;
            }
        }
    }
    // The wedges meet on slanted edges, where whole-degree angles and
    // rounding can leave single pixels of the old picture.
    CopyWhole(pDest, pSrc, rc);
    CTransitionPacing::Present();
    return 1;
}

int ZoomOutBlt(CDC* pDest, CDC* pSrc, CRect rc, double dDuration, int nStep)
{
    return ZoomFromCenterBlt(pDest, pSrc, rc, rc, CSize(20, 20), dDuration, nStep);
}

int ZoomFromCenterBlt(CDC* pDest, CDC* pSrc, CRect rcDest, CRect rcSrcEnd, CSize startSize, double dDuration,
                      int nStep)
{
    CRect end(0, 0, rcSrcEnd.Width(), rcSrcEnd.Height());
    CRect start;
    start.left = (end.left + end.right + 1 - startSize.cx) / 2;
    start.right = start.left + startSize.cx - 1;
    start.top = (end.top + end.bottom + 1 - startSize.cy) / 2;
    start.bottom = start.top + startSize.cy - 1;
    return ZoomRectBlt(pDest, pSrc, rcDest, start, end, dDuration, nStep);
}

int ZoomRectBlt(CDC* pDest, CDC* pSrc, CRect rcDest, CRect rcSrcStart, CRect rcSrcEnd, double dDuration, int nStep)
{
    CTransitionPacing& pacing = CTransitionPacing::Get();
    const int step = nStep <= 0 ? 1 : nStep;
    const int D = std::max({std::abs(rcSrcEnd.left - rcSrcStart.left), std::abs(rcSrcEnd.top - rcSrcStart.top),
                            std::abs(rcSrcEnd.right - rcSrcStart.right),
                            std::abs(rcSrcEnd.bottom - rcSrcStart.bottom)});
    const int u = (D + step - 1) / step;
    int f = u + 1;
    pacing.m_nStepCount = static_cast<unsigned>(f);
    pacing.m_dDuration = dDuration;
    pacing.PrepareSteps();
    double L = rcSrcStart.left + 0.5, T = rcSrcStart.top + 0.5, R = rcSrcStart.right + 0.5,
           B = rcSrcStart.bottom + 0.5;
    double iL = 0, iT = 0, iR = 0, iB = 0;
    if (f >= 2) {
        iL = double(rcSrcEnd.left - rcSrcStart.left) / u;
        iT = double(rcSrcEnd.top - rcSrcStart.top) / u;
        iR = double(rcSrcEnd.right - rcSrcStart.right) / u;
        iB = double(rcSrcEnd.bottom - rcSrcStart.bottom) / u;
    }
    const int dw = rcDest.Width() + 1, dh = rcDest.Height() + 1;
    // The rectangles count their right and bottom edges: keep that extra
    // column and row from drawing outside the destination rectangle.
    const int nSaved = pDest->SaveDC();
    pDest->IntersectClipRect(&rcDest);
    struct Restore {
        CDC* pDC;
        int n;
        ~Restore() { pDC->RestoreDC(n); }
    } restore{pDest, nSaved};
    for (;;) {
        pacing.StartStep();
        // The last frame is taken from the end rectangle itself, so that no
        // sum of real increments can leave it a pixel short.
        const int l = f == 1 ? rcSrcEnd.left : static_cast<int>(L);
        const int t = f == 1 ? rcSrcEnd.top : static_cast<int>(T);
        const int r = f == 1 ? rcSrcEnd.right : static_cast<int>(R);
        const int b = f == 1 ? rcSrcEnd.bottom : static_cast<int>(B);
        if (!StretchInRuns(pDest, rcDest.left, rcDest.top, dw, dh, pSrc, l, t, r - l + 1, b - t + 1))
            return FALSE;
        if (f == 1) {
            CTransitionPacing::Present();
            return TRUE;
        }
        const DWORD slack = f == 2 ? pacing.EndStepBeforeLast() : pacing.EndStep();
        int rest = f - 1;
        if (pacing.m_bOutOfTime) {
            rest = 1; // no time for the frames left: the end rectangle next
        } else if (slack == 0 && rest > 1) {
            pacing.m_dStepTime *= 2.0;
            rest = f >> 1;
            iL = (rcSrcEnd.left + 0.5 - L) / rest;
            iT = (rcSrcEnd.top + 0.5 - T) / rest;
            iR = (rcSrcEnd.right + 0.5 - R) / rest;
            iB = (rcSrcEnd.bottom + 0.5 - B) / rest;
        }
        f = rest;
        L += iL;
        T += iT;
        R += iR;
        B += iB;
    }
}

int ZoomInBlt(CDC* pDest, CDC* pSrc, CRect rc, double dDuration, int nStep)
{
    CTransitionPacing& pacing = CTransitionPacing::Get();
    const int step = nStep <= 0 ? 1 : nStep;
    const int W = rc.Width(), H = rc.Height();
    if (W <= 0 || H <= 0)
        return 1;
    const int e = std::max(std::abs((W - 20) / 2), std::abs((H - 20) / 2));
    pacing.m_nStepCount = static_cast<unsigned>(e / step + 1);
    pacing.m_dDuration = dDuration;
    pacing.PrepareSteps();
    pacing.RaiseThreadPriority();

    int g = step;
    const double k = CTransitionPacing::GetAspectRatio(rc);
    int hw = 10;
    int hh = CTransitionPacing::ScaleToInt(k, 20) / 2;
    const int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
    CRect box(cx - hw, cy - hh, cx + hw, cy + hh);
    Clamp(box, rc);
    // The box grown by a growth, and its new half width.
    const auto grown = [&](int growth, int& nHalfWidth) {
        nHalfWidth = hw + growth;
        const int h = CTransitionPacing::ScaleToInt(k, nHalfWidth);
        CRect next(box.left - growth, cy - h, box.right + growth, cy + h);
        Clamp(next, rc);
        return next;
    };
    pDest->SetStretchBltMode(COLORONCOLOR);
    for (;;) {
        pacing.StartStep();
        StretchInRuns(pDest, box.left, box.top, box.Width(), box.Height(), pSrc, 0, 0, W, H);
        if (box == rc) {
            // The full picture, drawn exactly once.
            CTransitionPacing::Present();
            break;
        }
        int nextHw;
        const BOOL bNextLast = grown(g, nextHw) == rc;
        if (LateStep(bNextLast ? pacing.EndStepBeforeLast() : pacing.EndStep()))
            g *= 2;
        if (pacing.m_bOutOfTime) {
            box = rc; // no time for the growth left: the full picture next
            continue;
        }
        box = grown(g, hw);
    }
    pacing.RestoreThreadPriority();
    return 1;
}

int PagePeelBlt(CDC* pDest, CDC* pSrc, CRect rc, double dDuration, int nStep)
{
    CTransitionPacing& pacing = CTransitionPacing::Get();
    int step = nStep <= 0 ? 1 : nStep;
    const int W = rc.Width(), H = rc.Height();
    if (W <= 0 || H <= 0)
        return 1;
    const int m = std::min(W, H);
    const double limit = 2.0 * m;
    const double ratio = double(std::max(W, H)) / double(m);
    // The fold stops only once past the limit: one step more than 2m / step.
    pacing.m_nStepCount = static_cast<unsigned>(2 * m / step + 1);
    pacing.m_dDuration = dDuration;
    pacing.PrepareSteps();
    double d = 0.0;
    PeelRegions peel(rc);
    for (;;) {
        pacing.StartStep();
        d += step;
        if (d > limit || pacing.m_bOutOfTime) {
            // Past the limit the corner covers the whole rectangle and the
            // flap lies outside it: the last step only completes the
            // picture, as does a step with no time left.
            peel.Complete(pDest, pSrc, rc);
            pacing.EndLastStep();
            return 1;
        }
        int a, b;
        if (H > W) {
            a = static_cast<int>(d * ratio);
            b = static_cast<int>(d);
        } else {
            a = static_cast<int>(d);
            b = static_cast<int>(d * ratio);
        }
        POINT corner[3] = {{rc.right, rc.bottom}, {rc.right, rc.bottom - a}, {rc.right - b, rc.bottom}};
        CRgn triangle;
        triangle.CreatePolygonRgn(corner, 3, WINDING);
        peel.Uncover(pDest, pSrc, rc, triangle);
        POINT flap[3] = {{rc.right - b, rc.bottom - a}, {rc.right, rc.bottom - a}, {rc.right - b, rc.bottom}};
        peel.Whiten(pDest, flap);
        if (LateStep(pacing.EndStep()))
            step *= 2;
    }
}

int TwistingPagePeelBlt(CDC* pDest, CDC* pSrc, CRect rc, double dDuration, int nStep)
{
    CTransitionPacing& pacing = CTransitionPacing::Get();
    int step = nStep <= 0 ? 1 : nStep;
    const int W = rc.Width(), H = rc.Height();
    if (W <= 0 || H <= 0)
        return 1;
    // The turn stops only once past a quarter: one step more than it counts.
    pacing.m_nStepCount = static_cast<unsigned>(static_cast<int>(kQuarterTurn / kPeelAngleStep) / step + 1);
    pacing.m_dDuration = dDuration;
    pacing.PrepareSteps();
    double A = 0.0;
    const int Lr = W + H;
    const POINT pivot = {rc.left, rc.bottom};
    PeelRegions peel(rc);
    for (;;) {
        pacing.StartStep();
        if (pacing.m_bOutOfTime) {
            // No time left for the turn: complete the picture.
            peel.Complete(pDest, pSrc, rc);
            pacing.EndLastStep();
            return 1;
        }
        A += step * kPeelAngleStep;
        POINT flap[3] = {{rc.right, rc.bottom - static_cast<int>(W * std::tan(A))},
                         {rc.left + static_cast<int>(W * std::cos(2 * A)), rc.bottom - static_cast<int>(W * std::sin(2 * A))},
                         pivot};
        peel.Whiten(pDest, flap);
        const int c = static_cast<int>(Lr * std::cos(A));
        const int s = static_cast<int>(Lr * std::sin(A));
        POINT sector[3] = {{rc.left + Lr, rc.bottom}, {rc.left + c, rc.bottom - s}, pivot};
        CRgn shape;
        shape.CreatePolygonRgn(sector, 3, WINDING);
        peel.Uncover(pDest, pSrc, rc, shape);
        if (c < 0) {
            // The last sector only just reaches the far corner.
            shape.DeleteObject();
            peel.Complete(pDest, pSrc, rc);
            pacing.EndLastStep();
            return 1;
        }
        if (LateStep(pacing.EndStep()))
            step *= 2;
    }
}
