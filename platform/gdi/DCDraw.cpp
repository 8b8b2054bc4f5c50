// CDC: lines, shapes, fills, pixels and block transfers.
#include "platform/gdi/DC.h"

#include "platform/gdi/GdiInternal.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <deque>

using namespace platform;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Without a selected pen the colour falls back to 0, which is black. The top byte is forced to
// 0xFF because the target pixels are written as opaque 32-bit values.
QRgb PenColor(const DCState& st)
{
    return 0xFF000000u | RgbFromColorRef(st.ResolveColor(st.a.pen ? st.a.pen->color : 0));
}

// A missing pen and a PS_NULL pen count as the same thing here. Callers test this before they
// stroke, since PenColor and PenDeviceWidth would still return black and one pixel for a missing
// pen.
bool PenIsNull(const DCState& st)
{
    return !st.a.pen || st.a.pen->Kind() == PS_NULL;
}

// Device width of the selected pen; 0 or 1 means one pixel.
int PenDeviceWidth(const DCState& st)
{
    // Widths of 0 and 1 are returned before any scaling, so a thin pen stays one pixel at every
    // mapping scale.
    if (!st.a.pen) return 1;
    int w = st.a.pen->width;
    if (w <= 1) return 1;
    int k = st.a.pen->Kind();
    // Styled pens are one pixel wide whatever width was asked for... only
    // when thin; wider ones draw solid at their width.
    (void)k;
    // Only the horizontal scale is used, for strokes in both directions, and its sign is dropped
    // because a mapping may flip the axis. A width of 3 at scale 2 gives 6; a width of 2 at scale
    // 0.2 rounds to 0 and is raised to 1.
    return std::max(1, static_cast<int>(std::lround(w * std::fabs(st.ScaleX()))));
}

// On/off lengths of the one-pixel styled pens.
const std::vector<int>& StylePattern(int kind)
{
    // An empty pattern stands for a solid line. Callers must test for it before calling StyleOn,
    // which divides by the sum of the entries. The other patterns alternate on and off lengths,
    // starting with on, and their sums are 24, 6, 24, 24 and 2.
    static const std::vector<int> none;
    static const std::vector<int> dash = {18, 6};
    static const std::vector<int> dot = {3, 3};
    static const std::vector<int> dashDot = {9, 6, 3, 6};
    static const std::vector<int> dashDotDot = {9, 3, 3, 3, 3, 3};
    static const std::vector<int> alternate = {1, 1};
    switch (kind) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    case PS_ALTERNATE: return alternate;
    default: return none;
    }
}

// Finds the run that holds a step and reports whether it is a dash (even index) or a gap (odd
// index). With {9, 6, 3, 6} step 40 becomes 40 % 24 = 16; taking off 9 and then 6 leaves 1, which
// falls in the run at index 2, so the pixel is on. The pattern must not be empty and the step must
// not be negative.
bool StyleOn(const std::vector<int>& pattern, int step)
{
    int total = 0;
    for (int v : pattern) total += v;
    int pos = step % total;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pos < pattern[i]) return (i % 2) == 0;
        pos -= pattern[i];
    }
    return true;
}

// A one-pixel line in device coordinates that leaves out its end point,
// with the pen's style and the context's ROP2.
void ThinLine(DCState& st, PixelTarget& t, QPoint p0, QPoint p1, QRect& touched)
{
    const int kind = st.a.pen ? st.a.pen->Kind() : PS_SOLID;
    const std::vector<int>& pattern = StylePattern(kind);
    QRgb pen = PenColor(st);
    QRgb bk = 0xFF000000u | RgbFromColorRef(st.ResolveColor(st.a.bkColor));
    // On a monochrome target both colours are reduced before the raster operation, so ROP2
    // combines values that are already in the target's own two colours.
    if (t.mono) {
        pen = ToMono(pen);
        bk = ToMono(bk);
    }
    // In OPAQUE mode the gaps of a styled pen are painted in the background colour; otherwise they
    // leave the destination alone.
    const bool opaqueGaps = st.a.bkMode == OPAQUE;
    // A line that reaches beyond the target is cut to it first (with a
    // margin, so the pixels at the edge stay where they were): a huge
    // coordinate then costs nothing. The style keeps its phase.
    const QRect area = t.bounds.translated(-t.origin).adjusted(-2, -2, 2, 2);
    if (!area.contains(p0) || !area.contains(p1)) {
        // The differences are taken in double because two distant int coordinates can differ by
        // more than an int holds. t0 and t1 mark the part of the line that is kept, as fractions
        // from p0 to p1.
        const double x0 = p0.x(), y0 = p0.y(), ddx = double(p1.x()) - x0, ddy = double(p1.y()) - y0;
        double t0 = 0, t1 = 1;
        // Handles one edge of the area. A negative p means the line enters across that edge and
        // can raise t0; a positive p means it leaves and can lower t1; p of 0 is a line parallel
        // to the edge, kept only if it lies inside. For x from -100 to 100 and a left edge at -2,
        // p = -200 and q = -98 give t0 = 0.49, so the line starts at x = -2.
        auto clip = [&](double p, double q) {
            if (p == 0) return q >= 0;
            const double r = q / p;
            if (p < 0) t0 = std::max(t0, r);
            else t1 = std::min(t1, r);
            return t0 <= t1;
        };
        const bool visible = clip(-ddx, x0 - area.left()) && clip(ddx, area.right() - x0) &&
                             clip(-ddy, y0 - area.top()) && clip(ddy, area.bottom() - y0);
        // The stepping loop below takes as many steps as the longer of the two axis distances, so
        // this is the number of style steps the uncut line would use.
        const long long total = std::max(std::llabs(p1.x() - (long long)p0.x()), std::llabs(p1.y() - (long long)p0.y()));
        // 65520 is a multiple of every style pattern's length.
        auto advance = [&](long long steps) { st.penStyleStep = int((st.penStyleStep + steps) % 65520); };
        // Nothing of the line can be seen, yet the style still moves on by its full length so that
        // the next joined segment starts at the right place in the pattern.
        if (!visible) {
            advance(total);
            return;
        }
        const QPoint c0(int(std::lround(x0 + t0 * ddx)), int(std::lround(y0 + t0 * ddy)));
        // An end that was not cut is taken over exactly instead of being recomputed, so rounding
        // cannot move the point at which the loop stops.
        const QPoint c1 = t1 >= 1 ? p1 : QPoint(int(std::lround(x0 + t1 * ddx)), int(std::lround(y0 + t1 * ddy)));
        // Skips the style steps that belong to the part cut off before c0.
        advance(std::max(std::llabs(c0.x() - (long long)p0.x()), std::llabs(c0.y() - (long long)p0.y())));
        p0 = c0;
        p1 = c1;
    }
    int x = p0.x(), y = p0.y();
    // Integer line stepping with one error term for all directions; dy is kept negative, so err
    // starts as dx + dy. From (0,0) to (3,1) the values are dx = 3, dy = -1, err = 2, and the loop
    // visits (0,0), (1,0) and (2,1), then stops on reaching (3,1) without drawing it.
    const long long dx = std::llabs(p1.x() - (long long)x), dy = -std::llabs(p1.y() - (long long)y);
    const int sx = x < p1.x() ? 1 : -1, sy = y < p1.y() ? 1 : -1;
    long long err = dx + dy;
    while (!(x == p1.x() && y == p1.y())) {
        // The step counter lives in the context and advances for each pixel walked, including
        // clipped pixels and gaps. That lets a pattern run on across the segments of a polyline
        // and across successive LineTo calls.
        bool on = pattern.empty() || StyleOn(pattern, st.penStyleStep);
        ++st.penStyleStep;
        if (on || opaqueGaps) {
            // Points are in device coordinates; adding the target's origin turns them into image
            // coordinates, which are also what Contains and the touched rectangle use.
            const int ix = x + t.origin.x(), iy = y + t.origin.y();
            if (t.Contains(ix, iy)) {
                QRgb* line = reinterpret_cast<QRgb*>(t.image->scanLine(iy));
                QRgb c = on ? pen : bk;
                // The raster operation works on the 24 colour bits only. Operations that invert
                // would otherwise disturb the alpha byte, so it is set to opaque again afterwards.
                line[ix] = 0xFF000000u | (Rop2(st.a.rop2, c & 0xFFFFFF, line[ix] & 0xFFFFFF) & 0xFFFFFF);
                touched |= QRect(ix, iy, 1, 1);
            }
        }
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Renders a coverage mask of what `paint` draws, over the device area
// `bounds` (clipped to the target), and applies it with the ROP2.
template <class Paint>
void MaskOp(DCState& st, QRect bounds, const BrushSampler* brush, QRgb solid, Paint paint)
{
    // There are two ways out. With a pixel target the mask is handed to ApplyMask, which combines
    // it using ROP2; without one, a context that has a device painter gets a coloured picture
    // drawn through it, and there ROP2 is not consulted. With neither, nothing is drawn.
    PixelTarget t;
    if (!MakeTarget(st, t)) {
        if (QPainter* p = st.DevicePainter()) {
            // Printers: draw straight through the painter, within the page.
            bounds &= QRect(QPoint(0, 0), st.DeviceSize()).adjusted(-2, -2, 2, 2);
            // The bounds were just cut to the page plus two pixels, which also limits the size of
            // the temporary image for shapes that reach far outside the page.
            if (bounds.isEmpty()) return;
            QImage m(bounds.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
            m.fill(0);
            QPainter mp(&m);
            mp.translate(-bounds.topLeft());
            paint(mp);
            mp.end();
            QImage colored(m.size(), QImage::Format_ARGB32);
            for (int y = 0; y < m.height(); ++y)
                for (int x = 0; x < m.width(); ++x) {
                    QRgb c = solid;
                    // The brush is sampled at device coordinates, not at mask coordinates, so its
                    // pattern does not depend on where the shape begins. Where At returns false
                    // the pixel stays transparent.
                    if (brush && !brush->At(bounds.left() + x, bounds.top() + y, c)) c = 0;
                    // Coverage is turned into a yes or no at half strength, so a pixel is either
                    // fully coloured or left out.
                    colored.setPixel(x, y, qAlpha(m.pixel(x, y)) >= 128 ? c : 0);
                }
            p->drawImage(bounds.topLeft(), colored);
        }
        return;
    }
    // The target's bounds are image coordinates; moving them back by the origin makes them
    // comparable with the shape's device bounds. The mask is then no larger than the part that can
    // be seen.
    QRect area = bounds & t.bounds.translated(-t.origin);
    if (area.isEmpty()) return;
    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(0);
    {
        // This inner block ends the painter before ApplyMask reads the mask image.
        QPainter p(&mask);
        // Without antialiasing each pixel is either covered or not. Partial coverage would have no
        // exact meaning for raster operations such as XOR.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-area.topLeft());
        paint(p);
    }
    ApplyMask(st, mask, area.topLeft(), brush, solid, st.a.rop2);
}

QPen MaskPen(const DCState& st, int width)
{
    QPen pen(Qt::white);
    // Width 0 is Qt's cosmetic pen, which is one pixel wide whatever the painter's transform.
    pen.setWidth(width <= 1 ? 0 : width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    // Only thin pens receive a dash pattern; wider ones stroke solid. The gaps are simply not
    // covered in the mask, so they leave the destination as it was.
    if (width <= 1 && st.a.pen) {
        const auto& pattern = StylePattern(st.a.pen->Kind());
        if (!pattern.empty()) {
            QVector<qreal> dashes;
            for (int v : pattern) dashes << v;
            pen.setDashPattern(dashes);
        }
    }
    return pen;
}

// Fills a path with the brush and strokes it with the pen (device coords).
void FillAndStroke(DCState& st, const QPainterPath& fill, const QPainterPath& stroke, bool fillIt)
{
    // The fill goes first and the stroke lies over it. Bounds come from the stroke path plus the
    // pen width and two pixels, which still takes in the fill when Ellipse has moved an
    // inside-frame stroke inwards by half the pen width.
    const int pw = PenDeviceWidth(st);
    QRect bounds = stroke.boundingRect().toAlignedRect().adjusted(-pw - 2, -pw - 2, pw + 2, pw + 2);
    if (fillIt && st.a.brush && st.a.brush->style != BS_NULL) {
        BrushSampler bs(st, st.a.brush);
        QPainterPath f = fill;
        f.setFillRule(st.a.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        // The brush supplies the colour for each pixel, so the solid colour argument is just 0
        // here. White in the mask means covered and never reaches the destination.
        MaskOp(st, bounds, &bs, 0, [&](QPainter& p) { p.fillPath(f, Qt::white); });
    }
    if (!PenIsNull(st)) {
        QPen pen = MaskPen(st, pw);
        MaskOp(st, bounds, nullptr, PenColor(st), [&](QPainter& p) {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(stroke);
        });
    }
}

// Polyline through device points with the current pen.
void DevicePolyline(DCState& st, const std::vector<QPoint>& pts, bool closed)
{
    // Takes device points and chooses between two routes. Thin pens go pixel by pixel through
    // ThinLine, which honours style and ROP2 exactly; wider pens become a path stroked by
    // FillAndStroke. Callers that want the dash pattern to start afresh must reset penStyleStep
    // first.
    if (pts.size() < 2 || PenIsNull(st)) return;
    const int pw = PenDeviceWidth(st);
    if (pw <= 1) {
        PixelTarget t;
        if (!MakeTarget(st, t)) {
            if (QPainter* p = st.DevicePainter()) {
                p->setPen(QPen(QColor(PenColor(st)), 0));
                QPolygon poly(static_cast<int>(pts.size()));
                for (size_t i = 0; i < pts.size(); ++i) poly[static_cast<int>(i)] = pts[i];
                if (closed) p->drawPolygon(poly);
                else p->drawPolyline(poly);
            }
            return;
        }
        QRect touched;
        // Each segment leaves out its end point and the next one draws it as its start, so a
        // shared vertex is written once. That matters with R2_XORPEN, where a second write would
        // restore the old pixel. The last point of an open line stays undrawn.
        for (size_t i = 0; i + 1 < pts.size(); ++i) ThinLine(st, t, pts[i], pts[i + 1], touched);
        if (closed) ThinLine(st, t, pts.back(), pts.front(), touched);
        // Reported once for the whole polyline, as the bounding rectangle of the pixels written.
        st.Touched(touched);
        return;
    }
    QPainterPath path;
    path.moveTo(pts[0]);
    for (size_t i = 1; i < pts.size(); ++i) path.lineTo(pts[i]);
    if (closed) path.closeSubpath();
    FillAndStroke(st, path, path, false);
}

// Fills through a brush record on the stack, so neither the selected brush nor the background
// colour changes. This is what sets it apart from FillSolidRect, which leaves clr behind as the
// background colour.
void FillSolidDevice(DCState& st, const QRect& r, COLORREF clr)
{
    BrushRecord solid;
    solid.style = BS_SOLID;
    solid.color = clr;
    FillDeviceRect(st, r, &solid, PATCOPY);
}

QRect DevRect(const DCState& st, const RECT& r)
{
    return st.ToDeviceRect(r.left, r.top, r.right, r.bottom);
}

// Angle in degrees (counter-clockwise on screen) of a point seen from the
// centre of a rectangle.
double AngleOf(const QRectF& r, QPointF p)
{
    // The offsets are cross-multiplied by height and width because arcTo measures angles on a
    // circle stretched to the rectangle. In a 200 x 100 rectangle a point 100 right of and 50
    // above the centre gives atan2(10000, 10000) = 45 degrees, where the plain geometric angle
    // would be about 27. The y offset is negated because device y grows downwards.
    QPointF c = r.center();
    double a = std::atan2(-(p.y() - c.y()) * r.width(), (p.x() - c.x()) * r.height()) * 180.0 / kPi;
    return a;
}

// Arc is an open curve and is not filled; Chord closes it with a straight line between its ends;
// Pie closes it through the centre.
enum class ArcKind { Arc, Pie, Chord };

// Region coordinates are logical units.
void FillLogicalRegion(DCState& st, const QRegion& region, BrushRecord* b)
{
    // QRect::right() and bottom() name the last pixel, so left + width and top + height are passed
    // to get the excluded edges. Each rectangle is mapped to device coordinates separately.
    for (const QRect& r : region)
        FillDeviceRect(st, st.ToDeviceRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()), b, PATCOPY);
}

void ArcShape(DCState& st, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, ArcKind kind)
{
    QRect box = st.ToDeviceRect(x1, y1, x2, y2);
    if (box.width() < 1 || box.height() < 1) return;
    // One is taken off each extent so that the outline runs through the last pixel inside the box:
    // a box 10 wide at 0 gives a curve from 0 to 9, leaving the right and bottom edges out.
    QRectF r(box.left(), box.top(), box.width() - 1, box.height() - 1);
    QPointF s = st.ToDeviceF(x3, y3), e = st.ToDeviceF(x4, y4);
    double a0 = AngleOf(r, s), a1 = AngleOf(r, e);
    // The arc runs counter-clockwise from start to end, so the sweep is brought into the range
    // above 0 up to 360. Start 90 and end 0 give -90, which becomes 270. Equal angles give 360,
    // the complete ellipse.
    double sweep = a1 - a0;
    while (sweep <= 0) sweep += 360.0;
    QPainterPath path;
    if (kind == ArcKind::Pie) {
        path.moveTo(r.center());
        path.arcTo(r, a0, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(r, a0);
        path.arcTo(r, a0, sweep);
        if (kind == ArcKind::Chord) path.closeSubpath();
    }
    FillAndStroke(st, path, path, kind != ArcKind::Arc);
}

// Fails only for a missing context. A box that maps to nothing still returns TRUE, although
// nothing was drawn.
BOOL ArcShape(DCState* st, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, ArcKind kind)
{
    if (!st) return FALSE;
    ArcShape(*st, x1, y1, x2, y2, x3, y3, x4, y4, kind);
    return TRUE;
}

} // namespace

// Lines.

CPoint CDC::GetCurrentPosition() const
{
    DCState* st = GetState();
    // The position is kept in logical units, so changing the mapping between MoveTo and LineTo
    // changes where the next line starts on the device.
    return st ? CPoint(st->a.curPos.x(), st->a.curPos.y()) : CPoint();
}

CPoint CDC::MoveTo(int x, int y)
{
    DCState* st = GetState();
    if (!st) return CPoint();
    CPoint old(st->a.curPos.x(), st->a.curPos.y());
    st->a.curPos = QPoint(x, y);
    // A new figure starts its dash pattern from the beginning. LineTo does not reset the counter,
    // so a chain of LineTo calls carries one continuous pattern.
    st->penStyleStep = 0;
    return old;
}

CPoint CDC::MoveTo(POINT point)
{
    return MoveTo(point.x, point.y);
}

BOOL CDC::LineTo(int x, int y)
{
    DCState* st = GetState();
    if (!st) return FALSE;
    QPoint p0 = st->ToDevice(st->a.curPos.x(), st->a.curPos.y());
    QPoint p1 = st->ToDevice(x, y);
    // The position moves whether or not anything gets drawn; with a null pen DevicePolyline
    // returns at once but the next LineTo still starts here.
    st->a.curPos = QPoint(x, y);
    DevicePolyline(*st, {p0, p1}, false);
    return TRUE;
}

BOOL CDC::LineTo(POINT point)
{
    return LineTo(point.x, point.y);
}

BOOL CDC::Polyline(const POINT* lpPoints, int nCount)
{
    DCState* st = GetState();
    if (!st || !lpPoints || nCount < 2) return FALSE;
    std::vector<QPoint> pts;
    for (int i = 0; i < nCount; ++i) pts.push_back(st->ToDevice(lpPoints[i].x, lpPoints[i].y));
    // The line has its own pattern start and neither reads nor moves the current position.
    st->penStyleStep = 0;
    DevicePolyline(*st, pts, false);
    return TRUE;
}

BOOL CDC::PolyPolyline(const POINT* lpPoints, const DWORD* lpPolyPoints, int nCount)
{
    if (!lpPoints || !lpPolyPoints) return FALSE;
    for (int i = 0; i < nCount; ++i) {
        // The result is ignored on purpose of the loop: a run of fewer than two points draws
        // nothing, yet the pointer still moves past it, so the following runs keep their own
        // points.
        Polyline(lpPoints, static_cast<int>(lpPolyPoints[i]));
        lpPoints += lpPolyPoints[i];
    }
    return TRUE;
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ArcShape(GetState(), x1, y1, x2, y2, x3, y3, x4, y4, ArcKind::Arc);
}

BOOL CDC::Arc(LPCRECT r, POINT s, POINT e)
{
    return r ? Arc(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y) : FALSE;
}

BOOL CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ArcShape(GetState(), x1, y1, x2, y2, x3, y3, x4, y4, ArcKind::Chord);
}

BOOL CDC::Chord(LPCRECT r, POINT s, POINT e)
{
    return r ? Chord(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y) : FALSE;
}

BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ArcShape(GetState(), x1, y1, x2, y2, x3, y3, x4, y4, ArcKind::Pie);
}

BOOL CDC::Pie(LPCRECT r, POINT s, POINT e)
{
    return r ? Pie(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y) : FALSE;
}

// Shapes.

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    DCState* st = GetState();
    if (!st) return FALSE;
    QRect box = st->ToDeviceRect(x1, y1, x2, y2);
    // An ellipse less than two device pixels wide or high draws nothing and still counts as
    // success.
    if (box.width() < 2 || box.height() < 2) return TRUE;
    QPainterPath fill, stroke;
    fill.addEllipse(QRectF(box.left(), box.top(), box.width() - 1, box.height() - 1));
    int pw = PenDeviceWidth(*st);
    QRectF sr(box.left(), box.top(), box.width() - 1, box.height() - 1);
    // PS_INSIDEFRAME keeps the stroke within the box by moving its centre line in by half the pen
    // width. With a pen of 4 and an outline from 0 to 19 the centre line runs from 2 to 17, so the
    // stroke reaches 0 and 19 again. The fill keeps the full size beneath it.
    if (pw > 1 && st->a.pen && st->a.pen->Kind() == PS_INSIDEFRAME)
        sr.adjust(pw / 2.0, pw / 2.0, -pw / 2.0, -pw / 2.0);
    stroke.addEllipse(sr);
    FillAndStroke(*st, fill, stroke, true);
    return TRUE;
}

BOOL CDC::Ellipse(LPCRECT r)
{
    return r ? Ellipse(r->left, r->top, r->right, r->bottom) : FALSE;
}

BOOL CDC::Polygon(const POINT* lpPoints, int nCount)
{
    // The address of the parameter serves as a one-element array of counts.
    return PolyPolygon(lpPoints, &nCount, 1);
}

BOOL CDC::PolyPolygon(const POINT* lpPoints, const int* lpPolyCounts, int nCount)
{
    DCState* st = GetState();
    if (!st || !lpPoints || !lpPolyCounts || nCount <= 0) return FALSE;
    QPainterPath fill;
    std::vector<std::vector<QPoint>> polys;
    const POINT* p = lpPoints;
    for (int k = 0; k < nCount; ++k) {
        // Drawing starts only after this loop, so one polygon with too few points makes the entire
        // call fail with no pixel changed.
        if (lpPolyCounts[k] < 2) return FALSE;
        std::vector<QPoint> pts;
        QPolygonF poly;
        for (int i = 0; i < lpPolyCounts[k]; ++i) {
            pts.push_back(st->ToDevice(p[i].x, p[i].y));
            poly << QPointF(pts.back());
        }
        // All polygons join one path so that the fill rule works across them: in alternate mode a
        // polygon inside another leaves a hole, which separate fills could not produce.
        fill.addPolygon(poly);
        fill.closeSubpath();
        polys.push_back(pts);
        p += lpPolyCounts[k];
    }
    if (st->a.brush && st->a.brush->style != BS_NULL) {
        BrushSampler bs(*st, st->a.brush);
        fill.setFillRule(st->a.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        QRect bounds = fill.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2);
        MaskOp(*st, bounds, &bs, 0, [&](QPainter& pt) { pt.fillPath(fill, Qt::white); });
    }
    // Outlines are drawn one by one after the common fill, each closed and each with its dash
    // pattern started anew.
    for (auto& pts : polys) {
        st->penStyleStep = 0;
        DevicePolyline(*st, pts, true);
    }
    return TRUE;
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    DCState* st = GetState();
    if (!st) return FALSE;
    QRect r = st->ToDeviceRect(x1, y1, x2, y2);
    const bool nullPen = PenIsNull(*st);
    const int pw = PenDeviceWidth(*st);
    if (st->a.brush && st->a.brush->style != BS_NULL) {
        // Without a pen the rectangle is one pixel smaller each way.
        QRect inner = nullPen ? r.adjusted(0, 0, -1, -1) : (pw <= 1 ? r.adjusted(1, 1, -1, -1) : r);
        // For a 10 x 6 device rectangle at (0,0), no pen gives a 9 x 5 fill, a thin pen gives the
        // 8 x 4 interior, and a wide pen gives the full 10 x 6 with the stroke laid over it. In
        // the thin case the brush never touches the border, so the pen's ROP2 meets the original
        // pixels there.
        if (!inner.isEmpty()) {
            BrushSampler bs(*st, st->a.brush);
            PixelTarget t;
            if (MakeTarget(*st, t)) {
                // Only the part that can be seen: a rectangle may be far
                // larger than the target.
                const QRect area = inner & t.bounds.translated(-t.origin);
                if (!area.isEmpty()) {
                    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
                    // Each pixel of the mask is covered, because the shape is the rectangle
                    // itself; the clip and the brush are left to ApplyMask.
                    mask.fill(0xFFFFFFFFu);
                    ApplyMask(*st, mask, area.topLeft(), &bs, 0, st->a.rop2);
                }
            } else if (QPainter* p = st->DevicePainter())
                p->fillRect(inner, QColor(RgbFromColorRef(st->ResolveColor(st->a.brush->color))));
        }
    }
    if (nullPen || r.width() < 1 || r.height() < 1) return TRUE;
    if (pw <= 1) {
        // These are the inclusive corners of the border: a rectangle from 0 with width 10 has its
        // right border in column 9.
        const int l = r.left(), t = r.top(), rr = r.left() + r.width() - 1, b = r.top() + r.height() - 1;
        st->penStyleStep = 0;
        // Every border pixel once, so that XOR frames undo themselves.
        if (rr == l || b == t) DevicePolyline(*st, {QPoint(l, t), QPoint(rr + 1, b + 1)}, false);
        else DevicePolyline(*st, {QPoint(l, t), QPoint(rr, t), QPoint(rr, b), QPoint(l, b)}, true);
        return TRUE;
    }
    QRectF sr(r.left(), r.top(), r.width() - 1, r.height() - 1);
    if (st->a.pen && st->a.pen->Kind() == PS_INSIDEFRAME) sr.adjust(pw / 2.0, pw / 2.0, -pw / 2.0, -pw / 2.0);
    QPainterPath path;
    path.addRect(sr);
    QRect bounds = r.adjusted(-pw - 1, -pw - 1, pw + 1, pw + 1);
    QPen pen = MaskPen(*st, pw);
    // MaskPen sets round joins, which would round off the corners of a wide rectangle.
    pen.setJoinStyle(Qt::MiterJoin);
    MaskOp(*st, bounds, nullptr, PenColor(*st), [&](QPainter& p) {
        p.setPen(pen);
        p.drawPath(path);
    });
    return TRUE;
}

BOOL CDC::Rectangle(LPCRECT r)
{
    return r ? Rectangle(r->left, r->top, r->right, r->bottom) : FALSE;
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    DCState* st = GetState();
    if (!st) return FALSE;
    QRect box = st->ToDeviceRect(x1, y1, x2, y2);
    if (box.width() < 2 || box.height() < 2) return TRUE;
    // x3 and y3 are the full width and height of the corner ellipse, so half of each is the
    // radius. Each uses the scale of its own axis, without the sign: x3 = 20 at a horizontal scale
    // of 1.5 gives a radius of 15.
    double rx = std::fabs(x3 * st->ScaleX()) / 2.0, ry = std::fabs(y3 * st->ScaleY()) / 2.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(box.left(), box.top(), box.width() - 1, box.height() - 1), rx, ry);
    FillAndStroke(*st, path, path, true);
    return TRUE;
}

BOOL CDC::RoundRect(LPCRECT r, POINT point)
{
    return r ? RoundRect(r->left, r->top, r->right, r->bottom, point.x, point.y) : FALSE;
}

// Fills.

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    DCState* st = GetState();
    if (!st || !lpRect || !pBrush) return;
    // The brush is looked up from the object passed in, so the brush selected into the context is
    // neither used nor changed. A handle with no brush record makes the call do nothing.
    BrushRecord* b = LookupBrush(pBrush->m_hObject);
    if (!b) return;
    FillDeviceRect(*st, DevRect(*st, *lpRect), b, PATCOPY);
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
    DCState* st = GetState();
    if (!st || !lpRect || !pBrush) return;
    BrushRecord* b = LookupBrush(pBrush->m_hObject);
    if (!b) return;
    QRect r = DevRect(*st, *lpRect);
    if (r.isEmpty()) return;
    // The frame is one device pixel thick at every mapping scale. For rows 0 to 9 the two
    // horizontal strips take rows 0 and 9 whole, and the vertical ones take only rows 1 to 8, so
    // the corners are painted once.
    FillDeviceRect(*st, QRect(r.left(), r.top(), r.width(), 1), b, PATCOPY);
    FillDeviceRect(*st, QRect(r.left(), r.bottom(), r.width(), 1), b, PATCOPY);
    FillDeviceRect(*st, QRect(r.left(), r.top() + 1, 1, r.height() - 2), b, PATCOPY);
    FillDeviceRect(*st, QRect(r.right(), r.top() + 1, 1, r.height() - 2), b, PATCOPY);
}

void CDC::InvertRect(LPCRECT lpRect)
{
    DCState* st = GetState();
    if (!st || !lpRect) return;
    // DSTINVERT needs no brush, hence the null. Inverting the same rectangle a second time
    // restores it.
    FillDeviceRect(*st, DevRect(*st, *lpRect), nullptr, DSTINVERT);
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    DCState* st = GetState();
    if (!st || !lpRect) return;
    // The new background colour stays in force after the call and affects later text and styled
    // lines drawn in OPAQUE mode.
    st->a.bkColor = clr;
    FillSolidDevice(*st, DevRect(*st, *lpRect), clr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    RECT r {x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    if (!lpRect) return;
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
               clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    // The top and left strips stop one unit short, leaving the top right and bottom left corners
    // to clrBottomRight. Since all four strips go through FillSolidRect, the background colour
    // ends up as clrBottomRight.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    // An extent of -1 runs back from the far edge. With x = 10 and cx = 20 the rectangle built has
    // left 30 and right 29, so this relies on ToDeviceRect accepting corners in swapped order.
    FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
    FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags)
{
    DCState* st = GetState();
    if (!st || !lpRect) return FALSE;
    RECT r = *lpRect;
    COLORREF saveBk = st->a.bkColor;
    // Draws one ring of the edge and then shrinks the rectangle on the sides that were asked for,
    // so a second call lands just inside the first. Strips are one device pixel thick, while the
    // shrinking is in logical units. The bottom and right strips own the corners they share with
    // the top and left ones.
    auto sides = [&](RECT& rc, COLORREF tl, COLORREF br) {
        QRect d = DevRect(*st, rc);
        if (d.isEmpty()) return;
        const int l = d.left(), t = d.top(), w = d.width(), h = d.height();
        if (nFlags & BF_TOP) FillSolidDevice(*st, QRect(l, t, w - 1, 1), tl);
        if (nFlags & BF_LEFT) FillSolidDevice(*st, QRect(l, t, 1, h - 1), tl);
        if (nFlags & BF_BOTTOM) FillSolidDevice(*st, QRect(l, t + h - 1, w, 1), br);
        if (nFlags & BF_RIGHT) FillSolidDevice(*st, QRect(l + w - 1, t, 1, h), br);
        if (nFlags & BF_LEFT) ++rc.left;
        if (nFlags & BF_TOP) ++rc.top;
        if (nFlags & BF_RIGHT) --rc.right;
        if (nFlags & BF_BOTTOM) --rc.bottom;
    };
    const COLORREF light = GetSysColor(COLOR_3DLIGHT), hilight = GetSysColor(COLOR_3DHILIGHT),
                   shadow = GetSysColor(COLOR_3DSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW),
                   frame = GetSysColor(COLOR_WINDOWFRAME);
    // nEdge carries the outer and the inner ring in separate bits, and either may be absent.
    // EDGE_RAISED holds both raised bits, so with BF_RECT and one unit per pixel a rectangle (0,
    // 0, 20, 10) shrinks to (2, 2, 18, 8) after the two rings.
    UINT outer = nEdge & BDR_OUTER, inner = nEdge & BDR_INNER;
    // Mono and flat edges use a single colour on all sides of a ring; if both flags are set,
    // BF_MONO decides the outer colour.
    if (nFlags & (BF_MONO | BF_FLAT)) {
        if (outer) sides(r, (nFlags & BF_MONO) ? frame : shadow, (nFlags & BF_MONO) ? frame : shadow);
        if (inner) sides(r, GetSysColor(COLOR_3DFACE), GetSysColor(COLOR_3DFACE));
    } else {
        if (outer == BDR_RAISEDOUTER) sides(r, (nFlags & BF_SOFT) ? hilight : light, dark);
        else if (outer == BDR_SUNKENOUTER) sides(r, (nFlags & BF_SOFT) ? dark : shadow, hilight);
        if (inner == BDR_RAISEDINNER) sides(r, (nFlags & BF_SOFT) ? light : hilight, shadow);
        else if (inner == BDR_SUNKENINNER) sides(r, (nFlags & BF_SOFT) ? shadow : dark, light);
    }
    // By now r is what the rings have left over, so the middle does not paint over them. BF_ADJUST
    // hands this same interior back to the caller.
    if (nFlags & BF_MIDDLE) FillSolidDevice(*st, DevRect(*st, r), GetSysColor(COLOR_3DFACE));
    if (nFlags & BF_ADJUST) *lpRect = r;
    st->a.bkColor = saveBk;
    return TRUE;
}

BOOL CDC::DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState)
{
    DCState* st = GetState();
    if (!st || !lpRect) return FALSE;
    CRect r(*lpRect);
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    const COLORREF text = (nState & DFCS_INACTIVE) ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT);
    COLORREF saveBk = st->a.bkColor;
    // Fills a polygon given in device coordinates. MaskOp applies the context's ROP2, so it is set
    // to R2_COPYPEN for the call and put back; without that, a control drawn while an XOR mode is
    // active would come out in the wrong colours.
    auto fillPoly = [&](std::vector<QPointF> pts, COLORREF c) {
        QPainterPath path;
        path.addPolygon(QPolygonF(QVector<QPointF>(pts.begin(), pts.end())));
        path.closeSubpath();
        QRect bounds = path.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2);
        int saveRop = st->a.rop2;
        st->a.rop2 = R2_COPYPEN;
        MaskOp(*st, bounds, nullptr, 0xFF000000u | RgbFromColorRef(c), [&](QPainter& p) {
            // White only marks coverage. The thin outline is drawn as well, so the pixels along
            // the polygon's edges belong to the shape.
            p.setPen(QPen(Qt::white, 0));
            p.setBrush(Qt::white);
            p.drawPath(path);
        });
        st->a.rop2 = saveRop;
    };
    if (nType == DFC_BUTTON) {
        if (nState & DFCS_BUTTONPUSH) {
            CRect rc = r;
            // A checked push button looks the same as one held down.
            if (nState & (DFCS_PUSHED | DFCS_CHECKED)) DrawEdge(&rc, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST);
            else DrawEdge(&rc, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
            if (nState & DFCS_ADJUSTRECT) *lpRect = rc;
        } else {
            // Check box or radio button: a 13 x 13 box centred vertically.
            int size = std::min(13, std::min(r.Width(), r.Height()));
            // In a rectangle 21 high and at least 13 wide, size is 13 and the box starts (21 - 13)
            // / 2 = 4 below the top. Smaller rectangles shrink the box to their shorter side.
            CRect box(r.left, r.top + (r.Height() - size) / 2, r.left + size, r.top + (r.Height() - size) / 2 + size);
            COLORREF well = (nState & (DFCS_PUSHED | DFCS_INACTIVE)) ? face : GetSysColor(COLOR_WINDOW);
            if (nState & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE)) {
                QRect d = DevRect(*st, box);
                QRectF e(d.left(), d.top(), d.width() - 1, d.height() - 1);
                auto ellipse = [&](QRectF er, COLORREF c) {
                    QPainterPath path;
                    path.addEllipse(er);
                    MaskOp(*st, d.adjusted(-1, -1, 1, 1), nullptr, 0xFF000000u | RgbFromColorRef(c), [&](QPainter& p) {
                        p.setPen(QPen(Qt::white, 0));
                        p.setBrush(Qt::white);
                        p.drawPath(path);
                    });
                };
                int saveRop = st->a.rop2;
                st->a.rop2 = R2_COPYPEN;
                // The rings are full ellipses painted from the outside in, each covering most of
                // the one before. Leaving one pixel free at the lower right and then at the upper
                // left makes the lit crescent and the shaded one, so the order of these calls
                // matters.
                ellipse(e, GetSysColor(COLOR_3DHILIGHT));
                ellipse(e.adjusted(0, 0, -1, -1), GetSysColor(COLOR_3DSHADOW));
                ellipse(e.adjusted(1, 1, -1, -1), GetSysColor(COLOR_3DLIGHT));
                ellipse(e.adjusted(1, 1, -2, -2), GetSysColor(COLOR_3DDKSHADOW));
                ellipse(e.adjusted(2, 2, -2, -2), well);
                if (nState & DFCS_CHECKED) {
                    QPointF c = e.center();
                    ellipse(QRectF(c.x() - 2, c.y() - 2, 4, 4), text);
                }
                st->a.rop2 = saveRop;
            } else {
                CRect rc = box;
                // The sunken edge shrinks rc, and both the well colour and the tick are then
                // placed relative to that interior.
                DrawEdge(&rc, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
                FillSolidDevice(*st, DevRect(*st, rc), well);
                if (nState & DFCS_CHECKED) {
                    QRect d = DevRect(*st, rc);
                    // The tick: a three-pixel-thick stroke from left-middle
                    // down to the bottom and up to the right.
                    int x = d.left() + 2, y = d.top() + 4;
                    for (int i = 0; i < 7; ++i) {
                        // Over the seven columns dy runs 0, 1, 2, 1, 0, -1, -2: three columns
                        // down, then four up. Counted from the interior's top left, the tick
                        // covers columns 2 to 8 and rows 2 to 8, which fits the 9 x 9 interior of
                        // a 13 pixel box.
                        int dy = i < 3 ? i : 4 - i;
                        FillSolidDevice(*st, QRect(x + i, y + dy, 1, 3), text);
                    }
                }
            }
        }
    } else if (nType == DFC_SCROLL) {
        CRect rc = r;
        if (nState & DFCS_PUSHED) DrawEdge(&rc, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST | BF_FLAT);
        else DrawEdge(&rc, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
        QRect d = DevRect(*st, rc);
        QPointF c = QRectF(d).center();
        // A pressed arrow moves one pixel right and down.
        if (nState & DFCS_PUSHED) c += QPointF(1, 1);
        // The arrow's half width is a quarter of the shorter side, and at least 2. A 16 x 16
        // interior gives s = 4, an up arrow 8 wide and 4 high.
        double s = std::max(2.0, std::min(d.width(), d.height()) / 4.0);
        // The low four bits select the arrow; state flags such as DFCS_PUSHED lie above them and
        // must be masked off before the comparison. An unlisted value leaves just the edge and the
        // face.
        switch (nState & 0x0F) {
        case DFCS_SCROLLUP: fillPoly({{c.x() - s, c.y() + s / 2}, {c.x() + s, c.y() + s / 2}, {c.x(), c.y() - s / 2}}, text); break;
        case DFCS_SCROLLDOWN:
        case DFCS_SCROLLCOMBOBOX:
            fillPoly({{c.x() - s, c.y() - s / 2}, {c.x() + s, c.y() - s / 2}, {c.x(), c.y() + s / 2}}, text);
            break;
        case DFCS_SCROLLLEFT: fillPoly({{c.x() + s / 2, c.y() - s}, {c.x() + s / 2, c.y() + s}, {c.x() - s / 2, c.y()}}, text); break;
        case DFCS_SCROLLRIGHT: fillPoly({{c.x() - s / 2, c.y() - s}, {c.x() - s / 2, c.y() + s}, {c.x() + s / 2, c.y()}}, text); break;
        default: break;
        }
    } else if (nType == DFC_CAPTION || nType == DFC_MENU) {
        CRect rc = r;
        if (nType == DFC_CAPTION) DrawEdge(&rc, (nState & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
        QRect d = DevRect(*st, rc);
        if (nType == DFC_CAPTION && (nState & 0x0F) == DFCS_CAPTIONCLOSE) {
            int saveRop = st->a.rop2;
            for (int i = 2; i < std::min(d.width(), d.height()) - 2; ++i) {
                // Draws the two diagonals of the cross as strips two pixels wide. In a 14 x 14
                // area at 0, row 2 gets columns 2 and 3 from this line and columns 10 and 11 from
                // the next, so the two strokes mirror each other.
                FillSolidDevice(*st, QRect(d.left() + i, d.top() + i, 2, 1), text);
                FillSolidDevice(*st, QRect(d.right() - i - 1, d.top() + i, 2, 1), text);
            }
            st->a.rop2 = saveRop;
        }
    } else {
        return FALSE;
    }
    st->a.bkColor = saveBk;
    return TRUE;
}

void CDC::DrawFocusRect(LPCRECT lpRect)
{
    DCState* st = GetState();
    if (!st || !lpRect) return;
    QRect r = DevRect(*st, *lpRect);
    if (r.isEmpty()) return;
    PixelTarget t;
    // The frame is made by inverting pixels in place, so a context without a pixel target draws
    // none.
    if (!MakeTarget(*st, t)) return;
    QRect touched;
    auto flip = [&](int x, int y) {
        // The dots follow a checkerboard fixed to device coordinates, not to the rectangle's
        // corner. The same rectangle therefore always selects the same pixels, which is what lets
        // a second call undo the first.
        if (((x + y) & 1) != 0) return;
        int ix = x + t.origin.x(), iy = y + t.origin.y();
        if (!t.Contains(ix, iy)) return;
        QRgb* line = reinterpret_cast<QRgb*>(t.image->scanLine(iy));
        line[ix] = 0xFF000000u | (~line[ix] & 0xFFFFFF);
        touched |= QRect(ix, iy, 1, 1);
    };
    const int l = r.left(), tp = r.top(), rr = r.left() + r.width() - 1, b = r.top() + r.height() - 1;
    for (int x = l; x <= rr; ++x) {
        flip(x, tp);
        // Guards against flipping a pixel twice when the frame is one pixel high; the test on rr
        // below does the same for one pixel wide. The vertical loop leaves out the first and last
        // row for the same reason, since the horizontal loop has already done the corners.
        if (b != tp) flip(x, b);
    }
    for (int y = tp + 1; y < b; ++y) {
        flip(l, y);
        if (rr != l) flip(rr, y);
    }
    st->Touched(touched);
}

BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush)
{
    DCState* st = GetState();
    RgnRecord* rgn = pRgn ? LookupRgn(pRgn->m_hObject) : nullptr;
    BrushRecord* b = pBrush ? LookupBrush(pBrush->m_hObject) : nullptr;
    // All three lookups are finished before anything is painted, so a null object or an unknown
    // handle fails without changing a pixel.
    if (!st || !rgn || !b) return FALSE;
    FillLogicalRegion(*st, rgn->region, b);
    return TRUE;
}

BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight)
{
    DCState* st = GetState();
    RgnRecord* rgn = pRgn ? LookupRgn(pRgn->m_hObject) : nullptr;
    BrushRecord* b = pBrush ? LookupBrush(pBrush->m_hObject) : nullptr;
    if (!st || !rgn || !b) return FALSE;
    // The frame: the region minus itself shrunk by the frame size.
    QRegion inner = rgn->region;
    QRegion shrunk = inner;
    // A point survives only if its neighbours up to nWidth left and right, and then up to nHeight
    // above and below, are also in the region. A 10 x 10 region with a frame size of 1 keeps
    // columns and rows 1 to 8, and the subtraction leaves a ring one unit thick. The sizes are
    // logical units, applied before mapping.
    for (int dx = -nWidth; dx <= nWidth; ++dx) shrunk &= inner.translated(dx, 0);
    for (int dy = -nHeight; dy <= nHeight; ++dy) shrunk &= inner.translated(0, dy);
    QRegion frame = inner - shrunk;
    FillLogicalRegion(*st, frame, b);
    return TRUE;
}

BOOL CDC::InvertRgn(CRgn* pRgn)
{
    DCState* st = GetState();
    RgnRecord* rgn = pRgn ? LookupRgn(pRgn->m_hObject) : nullptr;
    if (!st || !rgn) return FALSE;
    // The rectangles of a QRegion do not overlap, so no logical point is inverted twice.
    for (const QRect& r : rgn->region)
        FillDeviceRect(*st, st->ToDeviceRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()), nullptr,
                       DSTINVERT);
    return TRUE;
}

BOOL CDC::PaintRgn(CRgn* pRgn)
{
    DCState* st = GetState();
    // Uses the brush selected into the context, unlike FillRgn, which is given one; without a
    // selected brush the call fails.
    if (!st || !st->a.brush) return FALSE;
    RgnRecord* rgn = pRgn ? LookupRgn(pRgn->m_hObject) : nullptr;
    if (!rgn) return FALSE;
    for (const QRect& r : rgn->region)
        FillDeviceRect(*st, st->ToDeviceRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()),
                       st->a.brush, PATCOPY);
    return TRUE;
}

// Pixels.

COLORREF CDC::GetPixel(int x, int y) const
{
    DCState* st = GetState();
    if (!st) return CLR_INVALID;
    PixelTarget t;
    if (!MakeTarget(*st, t)) return CLR_INVALID;
    QPoint d = st->ToDevice(x, y);
    int ix = d.x() + t.origin.x(), iy = d.y() + t.origin.y();
    // A point the target does not contain gives CLR_INVALID, the same answer as for a context
    // without a pixel target.
    if (!t.Contains(ix, iy)) return CLR_INVALID;
    // constScanLine is used because scanLine on a shared QImage would first make a private copy,
    // which a read does not need.
    return ColorRefFromRgb(reinterpret_cast<const QRgb*>(t.image->constScanLine(iy))[ix]);
}

COLORREF CDC::GetPixel(POINT point) const
{
    return GetPixel(point.x, point.y);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor)
{
    DCState* st = GetState();
    if (!st) return CLR_INVALID;
    // The pixel is stored directly: neither ROP2 nor the pen takes part.
    COLORREF c = st->ResolveColor(crColor);
    QPoint d = st->ToDevice(x, y);
    PixelTarget t;
    if (!MakeTarget(*st, t)) return CLR_INVALID;
    int ix = d.x() + t.origin.x(), iy = d.y() + t.origin.y();
    if (!t.Contains(ix, iy)) return CLR_INVALID;
    QRgb v = 0xFF000000u | RgbFromColorRef(c);
    if (t.mono) v = ToMono(v);
    reinterpret_cast<QRgb*>(t.image->scanLine(iy))[ix] = v;
    st->Touched(QRect(ix, iy, 1, 1));
    // Returns the colour actually stored. On a monochrome target that is the reduced colour, which
    // may differ from the one asked for.
    return ColorRefFromRgb(v);
}

COLORREF CDC::SetPixel(POINT point, COLORREF crColor)
{
    return SetPixel(point.x, point.y, crColor);
}

BOOL CDC::SetPixelV(int x, int y, COLORREF crColor)
{
    return SetPixel(x, y, crColor) != CLR_INVALID;
}

BOOL CDC::SetPixelV(POINT point, COLORREF crColor)
{
    return SetPixelV(point.x, point.y, crColor);
}

BOOL CDC::FloodFill(int x, int y, COLORREF crColor)
{
    DCState* st = GetState();
    if (!st || !st->a.brush) return FALSE;
    PixelTarget t;
    if (!MakeTarget(*st, t)) return FALSE;
    QPoint d = st->ToDevice(x, y);
    QPoint start = d + t.origin;
    if (!t.Contains(start.x(), start.y())) return FALSE;
    // crColor is the colour of the border at which filling stops, not the colour to fill with;
    // that comes from the selected brush. The alpha byte is dropped because the comparison below
    // uses colour bits only.
    const QRgb border = RgbFromColorRef(st->ResolveColor(crColor)) & 0xFFFFFF;
    // Collect the area inside the border colour, then fill it with the brush.
    const QRect bounds = t.bounds;
    // One flag per pixel of the bounds. A pixel can be queued by each of its four neighbours, and
    // this flag makes sure it is handled just once, which also ends the loop.
    std::vector<uint8_t> seen(static_cast<size_t>(bounds.width()) * bounds.height(), 0);
    QImage mask(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(0);
    std::deque<QPoint> todo {start};
    while (!todo.empty()) {
        QPoint p = todo.front();
        todo.pop_front();
        // Must come before the index is computed, since neighbours are queued without a check and
        // may lie outside the bounds.
        if (!bounds.contains(p)) continue;
        // The index counts from the top left of the bounds. With bounds starting at (10, 5) and
        // 100 wide, the point (12, 7) gives 2 * 100 + 2 = 202.
        size_t k = static_cast<size_t>(p.y() - bounds.top()) * bounds.width() + (p.x() - bounds.left());
        if (seen[k]) continue;
        seen[k] = 1;
        if (!t.Contains(p.x(), p.y())) continue;
        if ((t.image->pixel(p) & 0xFFFFFF) == border) continue;
        mask.setPixel(p - bounds.topLeft(), 0xFFFFFFFFu);
        // Only the four direct neighbours are followed, so the fill does not slip through a border
        // that is joined diagonally.
        todo.push_back(p + QPoint(1, 0));
        todo.push_back(p + QPoint(-1, 0));
        todo.push_back(p + QPoint(0, 1));
        todo.push_back(p + QPoint(0, -1));
    }
    BrushSampler bs(*st, st->a.brush);
    // The search ran in image coordinates, while ApplyMask takes its position in device
    // coordinates, hence the subtraction. R2_COPYPEN is passed explicitly, so the context's own
    // ROP2 has no effect. If the start pixel already has the border colour, the mask is empty and
    // the call still succeeds.
    ApplyMask(*st, mask, bounds.topLeft() - t.origin, &bs, 0, R2_COPYPEN);
    return TRUE;
}

// Blocks.

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
{
    DCState* st = GetState();
    if (!st) return FALSE;
    // The sums are made in 64 bits so that a large origin plus a large extent does not overflow
    // int.
    QRect r = st->ToDeviceRect(x, y, x + (long long)nWidth, y + (long long)nHeight);
    PixelTarget t;
    if (!MakeTarget(*st, t)) {
        // A context without a pixel target takes the general transfer route with an empty source,
        // since a pattern operation reads none.
        BlitSource none;
        return BlitToDC(*st, r, none, dwRop) ? TRUE : FALSE;
    }
    FillDeviceRect(*st, r, st->a.brush, dwRop);
    return TRUE;
}

namespace platform {

// The pixels between two corners; a negative extent runs back from the
// first corner and includes it, as the platform mirrors.
QRect SpanRect(QPoint p1, QPoint p2)
{
    int x0 = p1.x(), x1 = p2.x(), y0 = p1.y(), y1 = p2.y();
    // After the swap both ends move up by one to keep the first corner and drop the second. From
    // 10 back to 5 the swap gives 5 and 10, then 6 and 11, so the span is pixels 6 to 10. Equal
    // coordinates give an empty span.
    if (x1 < x0) {
        std::swap(x0, x1);
        ++x0;
        ++x1;
    }
    if (y1 < y0) {
        std::swap(y0, y1);
        ++y0;
        ++y1;
    }
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

namespace {

// Whether two images' pixels lie in one buffer (a window's surface and a
// picture of part of it, or two contexts on one bitmap).
bool SharesPixels(const QImage& a, const QImage* b)
{
    if (!b || b->isNull())
        return false;
    // Compares the two address ranges as half-open intervals. The test is cautious: two pictures
    // lying side by side in one surface have interleaved rows and count as shared even when they
    // have no pixel in common.
    const uchar* pa = a.constBits();
    const uchar* pb = b->constBits();
    return pa < pb + b->sizeInBytes() && pb < pa + a.sizeInBytes();
}

} // namespace

// Cuts the source rectangle (device coordinates of the source context) out
// of a context's image; pixels outside it come back transparent. An opaque
// source wholly inside the image, which is not the destination's, is read
// where it lies, without a copy.
bool SourceFromDC(DCState& src, QRect rect, BlitSource& out, const QImage* pDestImage)
{
    QImage* img = src.TargetImage();
    if (!img || img->isNull()) return false;
    src.PrepareRead();
    QRect r = rect.translated(src.TargetOrigin());
    QRect inside = r & QRect(QPoint(0, 0), img->size());
    out.mono = src.TargetIsMono();
    out.bkColor = src.ResolveColor(src.a.bkColor);
    // Set when part of the wanted rectangle lies outside the image, so that those pixels can be
    // told apart from real ones.
    out.skipTransparent = inside != r;
    // Reading in place needs all three conditions: no missing pixels to stand in for, a format
    // whose pixels are opaque, and a buffer separate from the destination's. With a shared buffer,
    // an overlapping copy could read pixels it had already overwritten.
    if (inside == r && img->format() == QImage::Format_RGB32 && !SharesPixels(*img, pDestImage)) {
        const QImage& pixels = *img;
        // Wraps the existing rows without owning them: the start is moved by left * 4 bytes, so a
        // left of 10 skips 40, and the line length stays that of the full image. The source image
        // must therefore stay alive and unchanged until the caller has finished with out.
        out.image = QImage(pixels.constScanLine(r.top()) + static_cast<qsizetype>(r.left()) * 4, r.width(),
                           r.height(), pixels.bytesPerLine(), QImage::Format_RGB32);
        return true;
    }
    QImage cut = PooledImage(r.size(), QImage::Format_ARGB32);
    if (cut.isNull()) return false;
    // Clearing is needed only when the loop will not write each pixel. Whatever stays 0 is
    // transparent and marks the area outside the source.
    if (out.skipTransparent) cut.fill(0);
    for (int y = inside.top(); y <= inside.bottom() && !inside.isEmpty(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(img->constScanLine(y));
        auto* d = reinterpret_cast<QRgb*>(cut.scanLine(y - r.top()));
        // Forces the alpha to opaque, whatever the source stored there, so that only the area
        // outside the image counts as transparent.
        for (int x = inside.left(); x <= inside.right(); ++x) d[x - r.left()] = 0xFF000000u | s[x];
    }
    out.image = cut;
    return true;
}

} // namespace platform

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    // An operation that reads no source goes to PatBlt before pSrcDC is looked at, so a null
    // source is accepted for it.
    if (!RopUsesSource(dwRop)) return PatBlt(x, y, nWidth, nHeight, dwRop);
    // Passing the same extents does not rule out scaling: the two contexts may have different
    // mappings, so the device sizes are compared in StretchBlt.
    return StretchBlt(x, y, nWidth, nHeight, pSrcDC, xSrc, ySrc, nWidth, nHeight, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
    DCState* st = GetState();
    if (!st) return FALSE;
    if (!RopUsesSource(dwRop)) return PatBlt(x, y, nWidth, nHeight, dwRop);
    DCState* src = pSrcDC ? pSrcDC->GetState() : nullptr;
    if (!src) return FALSE;
    QPoint d1 = st->ToDevice(x, y), d2 = st->ToDevice(x + (long long)nWidth, y + (long long)nHeight);
    QPoint s1 = src->ToDevice(xSrc, ySrc), s2 = src->ToDevice(xSrc + (long long)nSrcWidth, ySrc + (long long)nSrcHeight);
    QRect dest = SpanRect(d1, d2);
    QRect srect = SpanRect(s1, s2);
    if (dest.isEmpty() || srect.isEmpty()) return TRUE;
    // The picture is mirrored only if exactly one side runs backwards. A destination width of -20
    // with a source width of 20 mirrors; if both are negative, the two reversals cancel.
    bool mirrorX = (d2.x() < d1.x()) != (s2.x() < s1.x());
    bool mirrorY = (d2.y() < d1.y()) != (s2.y() < s1.y());
    // A context that draws on a paint device (a printer, a picture) clips
    // as that device's painter does.
    if (!mirrorX && !mirrorY && dest.size() == srect.size() && st->TargetImage()) {
        // A copy without scaling reads only the source pixels that land
        // inside the clip, so a clipped copy of a large picture (a wedge of
        // a transition) costs what it draws.
        QRect visible = dest & st->TargetClip().boundingRect().translated(-st->TargetOrigin());
        if (visible.isEmpty()) return TRUE;
        // The source moves by the same offset as the visible part, which is valid only because
        // sizes match and nothing is mirrored. If the visible part starts 30 right and 40 down
        // inside dest and is 20 x 10, the source start moves by (30, 40) and its size becomes 20 x
        // 10.
        srect = QRect(srect.topLeft() + (visible.topLeft() - dest.topLeft()), visible.size());
        dest = visible;
    }
    BlitSource bs;
    // The destination image is passed along so that a copy within one buffer, such as scrolling,
    // reads from a separate copy of the source.
    if (!SourceFromDC(*src, srect, bs, st->TargetImage())) return FALSE;
    if (mirrorX || mirrorY) bs.image = bs.image.mirrored(mirrorX, mirrorY);
    return BlitToDC(*st, dest, bs, dwRop) ? TRUE : FALSE;
}

BOOL CDC::TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                         int nSrcWidth, int nSrcHeight, UINT clrTransparent)
{
    DCState* st = GetState();
    DCState* src = pSrcDC ? pSrcDC->GetState() : nullptr;
    // Extents must be positive here, so unlike StretchBlt this call cannot mirror.
    if (!st || !src || nDestWidth <= 0 || nDestHeight <= 0 || nSrcWidth <= 0 || nSrcHeight <= 0) return FALSE;
    QRect dest = st->ToDeviceRect(xDest, yDest, xDest + nDestWidth, yDest + nDestHeight);
    QRect srect = src->ToDeviceRect(xSrc, ySrc, xSrc + nSrcWidth, ySrc + nSrcHeight);
    BlitSource bs;
    if (!SourceFromDC(*src, srect, bs, st->TargetImage())) return FALSE;
    bs.transparentColor = true;
    // The key colour is resolved in the source context, because it is the source's pixels that it
    // has to match.
    bs.transparent = RgbFromColorRef(src->ResolveColor(clrTransparent));
    return BlitToDC(*st, dest, bs, SRCCOPY) ? TRUE : FALSE;
}
