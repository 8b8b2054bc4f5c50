// CPoint, CSize and CRect: value classes over POINT, SIZE and RECT with the
// platform's semantics (a rectangle includes its left/top edge and excludes
// its right/bottom edge; "empty" means no area).
#pragma once

#include "platform/core/Types.h"

#include <algorithm>

// Declared ahead because CPoint's operators return both types; the bodies follow once each class
// is complete.
class CSize;
class CRect;

class CPoint : public POINT {
public:
    CPoint() { x = 0; y = 0; }
    CPoint(int initX, int initY) { x = initX; y = initY; }
    CPoint(POINT pt) { x = pt.x; y = pt.y; }
    CPoint(SIZE size) { x = size.cx; y = size.cy; }
    // A point packed into a message parameter: low word x, high word y, signed.
    explicit CPoint(LPARAM dwPoint) { x = GET_X_LPARAM(dwPoint); y = GET_Y_LPARAM(dwPoint); }

    void Offset(int xOffset, int yOffset) { x += xOffset; y += yOffset; }
    void Offset(POINT pt) { x += pt.x; y += pt.y; }
    void Offset(SIZE size) { x += size.cx; y += size.cy; }
    void SetPoint(int X, int Y) { x = X; y = Y; }

    bool operator==(POINT pt) const { return x == pt.x && y == pt.y; }
    bool operator!=(POINT pt) const { return !(*this == pt); }
    void operator+=(SIZE size) { x += size.cx; y += size.cy; }
    void operator-=(SIZE size) { x -= size.cx; y -= size.cy; }
    void operator+=(POINT pt) { x += pt.x; y += pt.y; }
    void operator-=(POINT pt) { x -= pt.x; y -= pt.y; }
    CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
    CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint operator+(POINT pt) const { return CPoint(x + pt.x, y + pt.y); }
    // The difference of two points is a distance, hence a CSize: (10, 7) minus (4, 2) gives (6,
    // 5).
    inline CSize operator-(POINT pt) const;
    inline CRect operator+(const RECT* lpRect) const;
    inline CRect operator-(const RECT* lpRect) const;
};

class CSize : public SIZE {
public:
    CSize() { cx = 0; cy = 0; }
    CSize(int initCX, int initCY) { cx = initCX; cy = initCY; }
    CSize(SIZE size) { cx = size.cx; cy = size.cy; }
    CSize(POINT pt) { cx = pt.x; cy = pt.y; }
    // Low word is the width, high word the height, each sign-extended through short: 0xFFFF0005
    // gives cx 5 and cy -1.
    explicit CSize(DWORD dwSize) { cx = static_cast<short>(LOWORD(dwSize)); cy = static_cast<short>(HIWORD(dwSize)); }

    void SetSize(int CX, int CY) { cx = CX; cy = CY; }
    bool operator==(SIZE size) const { return cx == size.cx && cy == size.cy; }
    bool operator!=(SIZE size) const { return !(*this == size); }
    void operator+=(SIZE size) { cx += size.cx; cy += size.cy; }
    void operator-=(SIZE size) { cx -= size.cx; cy -= size.cy; }
    CSize operator+(SIZE size) const { return CSize(cx + size.cx, cy + size.cy); }
    CSize operator-(SIZE size) const { return CSize(cx - size.cx, cy - size.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    CPoint operator+(POINT pt) const { return CPoint(cx + pt.x, cy + pt.y); }
    // The point is taken from the size, not the reverse: size (5, 5) minus point (2, 1) gives (3,
    // 4).
    CPoint operator-(POINT pt) const { return CPoint(cx - pt.x, cy - pt.y); }
};

inline CSize CPoint::operator-(POINT pt) const { return CSize(x - pt.x, y - pt.y); }

// Edges are stored as given, so Width() and Height() can be negative until NormalizeRect swaps
// them. Until then IsRectEmpty, PtInRect and the set operations treat such a rectangle as holding
// nothing.
class CRect : public RECT {
public:
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT& rc) { left = rc.left; top = rc.top; right = rc.right; bottom = rc.bottom; }
    // Null gives the zero rectangle; CopyRect, IntersectRect, UnionRect and SubtractRect rely on
    // this for null sources.
    CRect(const RECT* lprc) { if (lprc) *this = CRect(*lprc); else left = top = right = bottom = 0; }
    CRect(POINT pt, SIZE size) { left = pt.x; top = pt.y; right = pt.x + size.cx; bottom = pt.y + size.cy; }
    CRect(POINT topLeft, POINT bottomRight) { left = topLeft.x; top = topLeft.y; right = bottomRight.x; bottom = bottomRight.y; }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // The reference aliases left and top, so writing through it moves that corner of the
    // rectangle. It rests on RECT keeping the two side by side, laid out as x and y are in POINT.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division rounds towards zero: edges 1 and 4 give 2, edges -4 and -1 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Empty: no area (width or height <= 0). Null: all four coordinates 0.
    BOOL IsRectEmpty() const { return left >= right || top >= bottom; }
    // Stricter than empty: (5, 5, 5, 5) is empty but not null.
    BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    // With left 0 and right 10, x = 9 is inside and x = 10 is not, so rectangles that share an
    // edge never both claim a point.
    BOOL PtInRect(POINT pt) const { return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom; }

    void SetRect(int x1, int y1, int x2, int y2) { left = x1; top = y1; right = x2; bottom = y2; }
    void SetRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    void CopyRect(LPCRECT lpSrcRect) { *this = CRect(lpSrcRect); }
    BOOL EqualRect(LPCRECT lpRect) const
    {
        return lpRect && left == lpRect->left && top == lpRect->top && right == lpRect->right && bottom == lpRect->bottom;
    }

    // Each edge moves by the full amount, so the width grows by 2 * x: (10, 10, 20, 20) inflated
    // by (2, 3) becomes (8, 7, 22, 23).
    void InflateRect(int x, int y) { left -= x; top -= y; right += x; bottom += y; }
    void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
    // The four fields of lpRect serve as amounts per side, not as coordinates; lpRect must not be
    // null.
    void InflateRect(LPCRECT lpRect) { left -= lpRect->left; top -= lpRect->top; right += lpRect->right; bottom += lpRect->bottom; }
    void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    // Nothing clamps the result: (0, 0, 10, 10) deflated by 6 becomes (6, 6, 4, 4), which has
    // reversed edges and counts as empty.
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
    void DeflateRect(LPCRECT lpRect) { left += lpRect->left; top += lpRect->top; right -= lpRect->right; bottom -= lpRect->bottom; }
    void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }

    void OffsetRect(int x, int y) { left += x; right += x; top += y; bottom += y; }
    void OffsetRect(POINT pt) { OffsetRect(pt.x, pt.y); }
    void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
    // right must be set first, because Width() still needs the old left. Moving edges 10 and 30 to
    // x = 5 gives right 25, then left 5.
    void MoveToX(int x) { right = Width() + x; left = x; }
    void MoveToY(int y) { bottom = Height() + y; top = y; }
    void MoveToXY(int x, int y) { MoveToX(x); MoveToY(y); }
    void MoveToXY(POINT pt) { MoveToXY(pt.x, pt.y); }

    // Swaps edges so that left <= right and top <= bottom.
    void NormalizeRect()
    {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }

    // Both return FALSE and set an empty (all zero) rectangle when the
    // result has no area; empty sources do not count in a union.
    BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2)
    {
        // Working on copies lets either source be this very rectangle, as operator&= needs.
        CRect a(lpRect1), b(lpRect2);
        // Sources that lie apart give reversed edges: spans 0 to 10 and 20 to 30 yield left 20 and
        // right 10. Spans that merely touch yield equal edges. Both count as empty below.
        CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
        if (a.IsRectEmpty() || b.IsRectEmpty() || r.IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        *this = r;
        return TRUE;
    }
    BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2)
    {
        CRect a(lpRect1), b(lpRect2);
        // Without the empty checks a zero rectangle would stretch the union to the origin: joined
        // with (50, 50, 60, 60) it must give that rectangle, not (0, 0, 60, 60).
        if (a.IsRectEmpty()) {
            if (b.IsRectEmpty()) {
                SetRectEmpty();
                return FALSE;
            }
            *this = b;
            return TRUE;
        }
        if (b.IsRectEmpty()) {
            *this = a;
            return TRUE;
        }
        // This is the bounding box, so it can cover points that lie in neither source.
        SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom));
        return TRUE;
    }
    // The smallest rectangle holding what is left of lpRect1 when lpRect2 is
    // taken away; lpRect1 itself unless lpRect2 covers a whole side.
    BOOL SubtractRect(LPCRECT lpRect1, LPCRECT lpRect2)
    {
        CRect a(lpRect1), b(lpRect2), i;
        *this = a;
        // An empty lpRect1 keeps its own coordinates here, whereas a fully covered one is set to
        // zeros below.
        if (a.IsRectEmpty())
            return FALSE;
        // Without overlap nothing is taken away, and *this already holds lpRect1.
        if (!i.IntersectRect(&a, &b))
            return TRUE;
        // The overlap spans the full width, so the top or bottom can be cut. From (0, 0, 100, 100)
        // take (-5, 60, 120, 200): the overlap is (0, 60, 100, 100) and bottom becomes 60.
        if (i.left <= a.left && i.right >= a.right) {
            if (i.top <= a.top && i.bottom >= a.bottom) {
                SetRectEmpty();
                return FALSE;
            }
            // A band through the middle matches neither branch; the strips on both sides of it
            // still need the full rectangle as their bounds.
            if (i.top <= a.top)
                top = i.bottom;
            else if (i.bottom >= a.bottom)
                bottom = i.top;
        } else if (i.top <= a.top && i.bottom >= a.bottom) {
            // The same for a full-height overlap: taking (0, -10, 30, 110) from (0, 0, 100, 100)
            // sets left to 30.
            if (i.left <= a.left)
                left = i.right;
            else if (i.right >= a.right)
                right = i.left;
        }
        return TRUE;
    }

    void operator=(const RECT& src) { left = src.left; top = src.top; right = src.right; bottom = src.bottom; }
    bool operator==(const RECT& rc) const { return EqualRect(&rc) != FALSE; }
    bool operator!=(const RECT& rc) const { return !(*this == rc); }
    void operator+=(POINT pt) { OffsetRect(pt); }
    void operator+=(SIZE size) { OffsetRect(size); }
    // A rectangle operand grows each side by its fields, whereas a point or size operand moves the
    // whole rectangle.
    void operator+=(LPCRECT lpRect) { InflateRect(lpRect); }
    void operator-=(POINT pt) { OffsetRect(-pt.x, -pt.y); }
    void operator-=(SIZE size) { OffsetRect(-size.cx, -size.cy); }
    void operator-=(LPCRECT lpRect) { DeflateRect(lpRect); }
    void operator&=(const RECT& rc) { IntersectRect(this, &rc); }
    void operator|=(const RECT& rc) { UnionRect(this, &rc); }
    CRect operator+(POINT pt) const { CRect r(*this); r.OffsetRect(pt); return r; }
    CRect operator-(POINT pt) const { CRect r(*this); r.OffsetRect(-pt.x, -pt.y); return r; }
    CRect operator+(SIZE size) const { CRect r(*this); r.OffsetRect(size); return r; }
    CRect operator-(SIZE size) const { CRect r(*this); r.OffsetRect(-size.cx, -size.cy); return r; }
    CRect operator+(LPCRECT lpRect) const { CRect r(*this); r.InflateRect(lpRect); return r; }
    CRect operator-(LPCRECT lpRect) const { CRect r(*this); r.DeflateRect(lpRect); return r; }
    CRect operator&(const RECT& rc) const { CRect r; r.IntersectRect(this, &rc); return r; }
    CRect operator|(const RECT& rc) const { CRect r; r.UnionRect(this, &rc); return r; }
};

// A null lpRect counts as the zero rectangle, so the result is (x, y, x, y), which has no area.
inline CRect CPoint::operator+(const RECT* lpRect) const { CRect r(lpRect); r.OffsetRect(x, y); return r; }
// The rectangle moves by the negated point: (3, 4) minus (10, 10, 20, 20) gives (7, 6, 17, 16).
inline CRect CPoint::operator-(const RECT* lpRect) const { CRect r(lpRect); r.OffsetRect(-x, -y); return r; }

// The plain functions over RECT that the program calls directly.
inline BOOL SetRect(LPRECT lprc, int l, int t, int r, int b) { if (!lprc) return FALSE; *lprc = CRect(l, t, r, b); return TRUE; }
inline BOOL SetRectEmpty(LPRECT lprc) { if (!lprc) return FALSE; *lprc = CRect(); return TRUE; }
// Unlike CRect::CopyRect, a null source leaves dst untouched and returns FALSE.
inline BOOL CopyRect(LPRECT dst, const RECT* src) { if (!dst || !src) return FALSE; *dst = *src; return TRUE; }
// A null pointer counts as empty.
inline BOOL IsRectEmpty(const RECT* lprc) { return !lprc || CRect(lprc).IsRectEmpty(); }
inline BOOL PtInRect(const RECT* lprc, POINT pt) { return lprc && CRect(lprc).PtInRect(pt); }
inline BOOL OffsetRect(LPRECT lprc, int dx, int dy) { if (!lprc) return FALSE; lprc->left += dx; lprc->right += dx; lprc->top += dy; lprc->bottom += dy; return TRUE; }
inline BOOL InflateRect(LPRECT lprc, int dx, int dy) { if (!lprc) return FALSE; lprc->left -= dx; lprc->right += dx; lprc->top -= dy; lprc->bottom += dy; return TRUE; }
inline BOOL EqualRect(const RECT* a, const RECT* b) { return a && b && CRect(a).EqualRect(b); }
// The result is built in a local and then copied, so dst may be a or b. When there is no overlap,
// dst is still written, with zeros.
inline BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) { if (!dst) return FALSE; CRect r; BOOL ok = r.IntersectRect(a, b); *dst = r; return ok; }
inline BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) { if (!dst) return FALSE; CRect r; BOOL ok = r.UnionRect(a, b); *dst = r; return ok; }
inline BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b) { if (!dst) return FALSE; CRect r; BOOL ok = r.SubtractRect(a, b); *dst = r; return ok; }
