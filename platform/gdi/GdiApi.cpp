// The handle-level calls on device contexts. Each forwards to the CDC of the
// context (its owner or a wrapper).
#include "platform/gdi/Gdi.h"

#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Surface.h"

#include <cstring>
#include <strings.h>

using namespace platform;

namespace {

// Gives the CDC through which the calls below work. Callers must test the result: null means no
// context stands behind the handle, and each call then returns its own failure value.
CDC* Dc(HDC h)
{
    return CDC::FromHandle(h);
}

// A brush handle may also be a system colour index plus one.
CBrush* BrushArg(HBRUSH h)
{
    auto v = reinterpret_cast<uintptr_t>(h);
    if (v > 0 && v <= 64) h = GetSysColorBrush(static_cast<int>(v - 1));
    return CBrush::FromHandle(h);
}

// Makes a call on the context behind a handle: FALSE when there is none.
template <class F>
BOOL WithDC(HDC hdc, F call)
{
    CDC* dc = Dc(hdc);
    if (!dc) return FALSE;
    // The outcome of the call itself is not passed on, so TRUE says just that the context was
    // found. It suits CDC methods whose result the caller does not need.
    call(*dc);
    return TRUE;
}

// Sets a value of the context and hands back the one before when asked.
template <class T, class F>
BOOL SetKeepingOld(HDC hdc, T* pOld, F set)
{
    CDC* dc = Dc(hdc);
    if (!dc) return FALSE;
    // The setter does both jobs: it changes the context and returns the value it replaced. T comes
    // from the type of pOld, so the result is converted to the plain struct (POINT or SIZE) the
    // caller passed. The change is made even when pOld is null.
    const T old = set(*dc);
    if (pOld) *pOld = old;
    return TRUE;
}

} // namespace

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObject)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->SelectObject(hObject) : nullptr;
}

// Reads the attribute slot of the state directly, without going through a CDC. Types other than
// the five listed, an empty slot and a dead context all give null.
HGDIOBJ GetCurrentObject(HDC hdc, UINT uObjectType)
{
    DCState* st = DCState::Lookup(hdc);
    if (!st) return nullptr;
    GdiRecord* rec = nullptr;
    switch (uObjectType) {
    case OBJ_PEN: rec = st->a.pen; break;
    case OBJ_BRUSH: rec = st->a.brush; break;
    case OBJ_FONT: rec = st->a.font; break;
    case OBJ_BITMAP: rec = st->a.bitmap; break;
    case OBJ_PAL: rec = st->a.palette; break;
    default: break;
    }
    return rec ? rec->Handle() : nullptr;
}

// Puts a palette into the context and returns the handle of the one it replaces. Both handles must
// be live and hpal must really be a palette, otherwise nothing changes. The BOOL argument
// (background or foreground) has no effect.
HPALETTE SelectPalette(HDC hdc, HPALETTE hpal, BOOL)
{
    DCState* st = DCState::Lookup(hdc);
    PaletteRecord* rec = LookupPalette(hpal);
    if (!st || !rec) return nullptr;
    PaletteRecord* old = st->a.palette;
    // The handle has to be taken before Select, because Select drops the context's reference to
    // the old palette, and a record already marked for deletion is freed with its last reference.
    HGDIOBJ oldHandle = old ? old->Handle() : nullptr;
    st->Select(st->a.palette, rec);
    // The old record may be gone by now, so its handle is looked up as a plain value and not
    // dereferenced. A palette that was deleted while selected therefore comes back as null, not as
    // a stale handle.
    return LookupGdiRecord(oldHandle) ? reinterpret_cast<HPALETTE>(oldHandle) : nullptr;
}

UINT RealizePalette(HDC hdc)
{
    // A true-colour display maps no palette entries.
    return DCState::Lookup(hdc) ? 0 : GDI_ERROR;
}

COLORREF GetNearestColor(HDC hdc, COLORREF crColor)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->GetNearestColor(crColor) : CLR_INVALID;
}

// The argument is not used: every context made here is a memory context in its default state,
// whatever it should be compatible with. The caller owns it and ends it with DeleteDC.
HDC CreateCompatibleDC(HDC)
{
    auto* st = new DCState(DCState::Kind::Memory);
    return st->Handle();
}

HDC CreateDC(LPCTSTR lpszDriver, LPCTSTR lpszDevice, LPCTSTR, const void*)
{
    // The device name counts as a request for the screen only when no driver is given. Case does
    // not matter. Anything else is taken as a printer, with lpszDevice naming it.
    if ((lpszDriver && strcasecmp(lpszDriver, "DISPLAY") == 0) || (!lpszDriver && lpszDevice &&
                                                                   strcasecmp(lpszDevice, "DISPLAY") == 0))
        return CreateScreenDC();
    DCState* st = CreatePrinterState(lpszDevice);
    return st ? st->Handle() : nullptr;
}

// Frees the context's state, after which the handle is dead. A handle that is not live gives
// FALSE.
BOOL DeleteDC(HDC hdc)
{
    DCState* st = DCState::Lookup(hdc);
    if (!st) return FALSE;
    // A CDC object of the program may still hold this handle. Both its handles are cleared before
    // the state goes, so that it does not keep pointing at freed memory.
    if (st->owner) {
        st->owner->m_hDC = nullptr;
        st->owner->m_hAttribDC = nullptr;
        st->owner = nullptr;
    }
    delete st;
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int nIndex)
{
    DCState* st = DCState::Lookup(hdc);
    if (!st) {
        // No context: the screen's capabilities.
        DCState screen(DCState::Kind::Screen);
        // The temporary state exists for this one query and is destroyed on return; it is not
        // handed out as a handle.
        return screen.Caps(nIndex);
    }
    return st->Caps(nIndex);
}

int SaveDC(HDC hdc)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->SaveDC() : 0;
}

BOOL RestoreDC(HDC hdc, int nSavedDC)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->RestoreDC(nSavedDC) : FALSE;
}

COLORREF SetTextColor(HDC hdc, COLORREF c)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->SetTextColor(c) : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF c)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->SetBkColor(c) : CLR_INVALID;
}

COLORREF GetTextColor(HDC hdc)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->GetTextColor() : CLR_INVALID;
}

COLORREF GetBkColor(HDC hdc)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->GetBkColor() : CLR_INVALID;
}

int SetBkMode(HDC hdc, int iBkMode)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->SetBkMode(iBkMode) : 0;
}

int SetROP2(HDC hdc, int fnDrawMode)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->SetROP2(fnDrawMode) : 0;
}

int SetStretchBltMode(HDC hdc, int iStretchMode)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->SetStretchBltMode(iStretchMode) : 0;
}

int SetMapMode(HDC hdc, int fnMapMode)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->SetMapMode(fnMapMode) : 0;
}

// Only the destination is checked here. The source is passed on as looked up, since raster
// operations such as PATCOPY need none.
BOOL BitBlt(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int xs, int ys, DWORD rop)
{
    CDC* dc = Dc(hdcDest);
    return dc ? dc->BitBlt(x, y, w, h, Dc(hdcSrc), xs, ys, rop) : FALSE;
}

BOOL StretchBlt(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int xs, int ys, int ws, int hs, DWORD rop)
{
    CDC* dc = Dc(hdcDest);
    return dc ? dc->StretchBlt(x, y, w, h, Dc(hdcSrc), xs, ys, ws, hs, rop) : FALSE;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->PatBlt(x, y, w, h, rop) : FALSE;
}

// Resolves the brush first, so a system colour index plus one works as well as a handle. A null
// rectangle or a missing brush gives 0 before the context is looked at.
int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    CBrush* b = BrushArg(hbr);
    return lprc && b ? WithDC(hDC, [&](CDC& dc) { dc.FillRect(lprc, b); }) : 0;
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    CBrush* b = BrushArg(hbr);
    return lprc && b ? WithDC(hDC, [&](CDC& dc) { dc.FrameRect(lprc, b); }) : 0;
}

BOOL InvertRect(HDC hDC, const RECT* lprc)
{
    return lprc ? WithDC(hDC, [&](CDC& dc) { dc.InvertRect(lprc); }) : FALSE;
}

BOOL DrawFocusRect(HDC hDC, const RECT* lprc)
{
    return lprc ? WithDC(hDC, [&](CDC& dc) { dc.DrawFocusRect(lprc); }) : FALSE;
}

BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->DrawEdge(qrc, edge, grfFlags) : FALSE;
}

BOOL DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->DrawFrameControl(lprc, uType, uState) : FALSE;
}

int DrawText(HDC hDC, LPCTSTR lpString, int nCount, LPRECT lpRect, UINT uFormat)
{
    CDC* dc = Dc(hDC);
    return dc ? dc->DrawText(lpString, nCount, lpRect, uFormat) : 0;
}

BOOL TextOut(HDC hdc, int x, int y, LPCTSTR lpString, int cbString)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->TextOut(x, y, lpString, cbString) : FALSE;
}

BOOL ExtTextOut(HDC hdc, int X, int Y, UINT fuOptions, const RECT* lprc, LPCTSTR lpString, UINT cbCount,
                const INT* lpDx)
{
    CDC* dc = Dc(hdc);
    // The cast only fits the spacing array to the parameter type of the CDC method.
    return dc ? dc->ExtTextOut(X, Y, fuOptions, lprc, lpString, cbCount, const_cast<int*>(lpDx)) : FALSE;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCTSTR lpString, int c, SIZE* lpSize)
{
    CDC* dc = Dc(hdc);
    // lpSize is written through below, so a null pointer has to be turned away together with a
    // missing context.
    if (!dc || !lpSize) return FALSE;
    *lpSize = dc->GetTextExtent(lpString, c);
    return TRUE;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* lptm)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->GetTextMetrics(lptm) : FALSE;
}

COLORREF SetPixel(HDC hdc, int X, int Y, COLORREF crColor)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->SetPixel(X, Y, crColor) : CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int X, int Y)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->GetPixel(X, Y) : CLR_INVALID;
}

// The previous position goes to lpPoint, which may be null when the caller has no use for it.
BOOL MoveToEx(HDC hdc, int X, int Y, LPPOINT lpPoint)
{
    return SetKeepingOld(hdc, lpPoint, [&](CDC& dc) { return dc.MoveTo(X, Y); });
}

BOOL LineTo(HDC hdc, int nXEnd, int nYEnd)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->LineTo(nXEnd, nYEnd) : FALSE;
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->Rectangle(l, t, r, b) : FALSE;
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->Ellipse(l, t, r, b) : FALSE;
}

BOOL Polygon(HDC hdc, const POINT* lpPoints, int nCount)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->Polygon(lpPoints, nCount) : FALSE;
}

BOOL Polyline(HDC hdc, const POINT* lppt, int cPoints)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->Polyline(lppt, cPoints) : FALSE;
}

int SelectClipRgn(HDC hdc, HRGN hrgn)
{
    CDC* dc = Dc(hdc);
    // A null region is not wrapped but passed on as null, which in GDI means removing the clip
    // region. ERROR is the region result code for failure, used by the clip calls that follow as
    // well.
    return dc ? dc->SelectClipRgn(hrgn ? CRgn::FromHandle(hrgn) : nullptr) : ERROR;
}

int IntersectClipRect(HDC hdc, int l, int t, int r, int b)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->IntersectClipRect(l, t, r, b) : ERROR;
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->ExcludeClipRect(l, t, r, b) : ERROR;
}

int GetClipBox(HDC hdc, LPRECT lprc)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->GetClipBox(lprc) : ERROR;
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr)
{
    CDC* dc = Dc(hdc);
    // The brush goes through BrushArg, so a colour index plus one is accepted here and in FrameRgn
    // just as in FillRect.
    return dc ? dc->FillRgn(CRgn::FromHandle(hrgn), BrushArg(hbr)) : FALSE;
}

BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int nWidth, int nHeight)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->FrameRgn(CRgn::FromHandle(hrgn), BrushArg(hbr), nWidth, nHeight) : FALSE;
}

BOOL InvertRgn(HDC hdc, HRGN hrgn)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->InvertRgn(CRgn::FromHandle(hrgn)) : FALSE;
}

BOOL PaintRgn(HDC hdc, HRGN hrgn)
{
    CDC* dc = Dc(hdc);
    return dc ? dc->PaintRgn(CRgn::FromHandle(hrgn)) : FALSE;
}

// Converts the points in place. The result tells whether there was a context, not how the
// conversion went.
BOOL LPtoDP(HDC hdc, LPPOINT lpPoints, int nCount)
{
    return WithDC(hdc, [&](CDC& dc) { dc.LPtoDP(lpPoints, nCount); });
}

BOOL DPtoLP(HDC hdc, LPPOINT lpPoints, int nCount)
{
    return WithDC(hdc, [&](CDC& dc) { dc.DPtoLP(lpPoints, nCount); });
}

BOOL SetWindowOrgEx(HDC hdc, int X, int Y, LPPOINT lpPoint)
{
    return SetKeepingOld(hdc, lpPoint, [&](CDC& dc) { return dc.SetWindowOrg(X, Y); });
}

BOOL SetViewportOrgEx(HDC hdc, int X, int Y, LPPOINT lpPoint)
{
    return SetKeepingOld(hdc, lpPoint, [&](CDC& dc) { return dc.SetViewportOrg(X, Y); });
}

BOOL SetBrushOrgEx(HDC hdc, int X, int Y, LPPOINT lpPoint)
{
    return SetKeepingOld(hdc, lpPoint, [&](CDC& dc) { return dc.SetBrushOrg(X, Y); });
}

// Brushes are tiled from the context's brush origin when they are used,
// so there is nothing to reset.
BOOL UnrealizeObject(HGDIOBJ h)
{
    return h ? TRUE : FALSE;
}

BOOL SetWindowExtEx(HDC hdc, int nXExtent, int nYExtent, LPSIZE lpSize)
{
    return SetKeepingOld(hdc, lpSize, [&](CDC& dc) { return dc.SetWindowExt(nXExtent, nYExtent); });
}

BOOL SetViewportExtEx(HDC hdc, int nXExtent, int nYExtent, LPSIZE lpSize)
{
    return SetKeepingOld(hdc, lpSize, [&](CDC& dc) { return dc.SetViewportExt(nXExtent, nYExtent); });
}

BOOL GdiFlush()
{
    return TRUE;
}

// DIBs onto a context.

namespace {

// The part of a decoded DIB (top row first) that a source rectangle given
// in DIB coordinates covers; y counts from the bottom of a bottom-up DIB.
// Pixels outside the DIB, and those the DIB's bits leave out (hasSkips),
// leave the destination as it is.
BlitSource DibSource(const QImage& img, const DibFormat& fmt, int xs, int ys, int ws, int hs, bool hasSkips,
                     bool& mirrorX, bool& mirrorY)
{
    // A negative source size asks for a mirrored picture. The flags are only reported here; the
    // caller weighs them against a mirrored destination before it flips anything.
    mirrorX = ws < 0;
    mirrorY = hs < 0;
    QRect span = SpanRect(QPoint(xs, ys), QPoint(xs + ws, ys + hs));
    // Turns the rectangle into rows counted from the top, as the decoded image has them. In a
    // bottom-up DIB 100 rows high, ys = 10 and hs = 20 cover the rows 10 to 29 from the bottom, so
    // top is 100 - (10 + 20) = 70.
    int top = fmt.topDown ? span.top() : fmt.height - (span.top() + span.height());
    QRect r(span.left(), top, span.width(), span.height());
    BlitSource bs;
    // The whole picture is used as decoded, without a copy.
    bs.image = r == img.rect() ? img : img.copy(r); // outside the DIB: transparent
    // Copying beyond the image yields zero pixels, whose alpha is 0. Without this flag they would
    // be drawn over the destination as black.
    bs.skipTransparent = hasSkips || !img.rect().contains(r);
    return bs;
}

// Pictures of more pixels than this are drawn from the pixels the
// destination samples only (SampledDraw).
constexpr qint64 kSampledDrawPixels = qint64 {1} << 20;

// Draws a DIB stretched to dest (device pixels, not mirrored) from the
// source pixels that the visible destination pixels sample, as the blit
// samples them (pixel centres), decoding one source row at a time: a large
// picture drawn small, or mostly outside the clip, is never decoded whole.
// The pixels drawn are those the whole decoding gives (pixels run-length
// data leaves out leave the destination as it is). FALSE when the drawing
// is not one it can take (then nothing was drawn).
bool SampledDraw(DCState& st, const DibFormat& fmt, const std::vector<QRgb>& colors, const uint8_t* bits,
                 const QRect& dest, int xs, int ys, int ws, int hs, DWORD rop)
{
    const bool rle = fmt.compression == BI_RLE8 || fmt.compression == BI_RLE4;
    if (!rle && fmt.compression != BI_RGB && fmt.compression != BI_BITFIELDS) return false;
    // The run-length walk delivers rows from the bottom up, and the matching below is built on
    // that order.
    if (rle && fmt.topDown) return false;
    // HALFTONE averages source pixels, so one sample for each destination pixel would give a
    // different picture. Negative source sizes mean mirroring, which is left to the full decoding.
    if (st.a.stretchMode == HALFTONE || !RopUsesSource(rop) || dest.isEmpty() || ws <= 0 || hs <= 0) return false;
    // The source must lie wholly inside the picture, because the columns and rows computed below
    // index decoded data without further checks. The sums are made in 64 bits so that a large
    // offset plus a size cannot wrap past the test.
    if (xs < 0 || ys < 0 || xs + static_cast<qint64>(ws) > fmt.width || ys + static_cast<qint64>(hs) > fmt.height)
        return false;
    const qint64 picture = static_cast<qint64>(fmt.width) * fmt.height;
    // The limit is 1,048,576 pixels: a picture of 1024 x 1024 is still decoded whole, one of 1024
    // x 1025 may be sampled.
    if (picture <= kSampledDrawPixels) return false;
    QImage* target = st.TargetImage();
    if (!target || target->isNull()) return false;
    // TargetClip is in image coordinates, so it is shifted back by the origin to meet dest in
    // device coordinates. The bounding box is enough here, as it only decides which pixels are
    // worth sampling.
    const QRect visible = dest & st.TargetClip().boundingRect().translated(-st.TargetOrigin());
    // Nothing visible counts as done. Returning false would make the caller decode the whole
    // picture for no result.
    if (visible.isEmpty()) return true;
    // Sampling at least as many pixels as the picture holds would save nothing over decoding it
    // whole.
    if (static_cast<qint64>(visible.width()) * visible.height() >= picture) return false;
    // The source rectangle's top row in the picture, rows from the top.
    const int top = fmt.topDown ? ys : fmt.height - (ys + hs);
    const qint64 dw = dest.width(), dh = dest.height();
    std::vector<int> columns(static_cast<size_t>(visible.width()));
    // Each visible column takes the source pixel under its centre, (i + 0.5) * ws / dw rounded
    // down, kept in integers by doubling. With ws = 10 and dw = 4 the columns are 1, 3, 6 and 8.
    // The offset is counted from dest, not from visible, so clipping does not shift the picture.
    // The result stays below xs + ws.
    for (int i = 0; i < visible.width(); ++i)
        columns[static_cast<size_t>(i)] =
            xs + static_cast<int>((2 * static_cast<qint64>(visible.left() - dest.left() + i) + 1) * ws / (2 * dw));
    // The picture's row (from the top) each visible row samples.
    std::vector<int> sources(static_cast<size_t>(visible.height()));
    // The same centre rule for rows. The values do not decrease as j grows, and repeat when the
    // picture is enlarged; both decoding branches below rely on that.
    for (int j = 0; j < visible.height(); ++j)
        sources[static_cast<size_t>(j)] =
            top + static_cast<int>((2 * static_cast<qint64>(visible.top() - dest.top() + j) + 1) * hs / (2 * dh));
    QImage sampled(visible.size(), QImage::Format_ARGB32);
    if (sampled.isNull()) return false;
    // Starts fully transparent, so that rows and pixels the run-length data passes over keep alpha
    // 0 and can be recognised afterwards.
    sampled.fill(0);
    auto sample = [&](int j, const QRgb* row) {
        auto* line = reinterpret_cast<QRgb*>(sampled.scanLine(j));
        for (int i = 0; i < visible.width(); ++i) line[i] = row[static_cast<size_t>(columns[static_cast<size_t>(i)])];
    };
    BlitSource bs;
    if (rle) {
        // The data runs from the bottom row up; the visible rows sample
        // rows from the top down, so the last visible rows come first.
        int next = visible.height() - 1;
        // Matches two descending sequences in one pass. With height 4 and sources 1, 1, 3, the
        // bottom row r = 0 is y = 3 and fills visible row 2; y = 2 is sampled by none; y = 1 fills
        // visible rows 1 and 0.
        ForEachRleRow(fmt, colors, bits, fmt.imageBytes, [&](int r, const QRgb* row) {
            const int y = fmt.height - 1 - r;
            while (next >= 0 && sources[static_cast<size_t>(next)] > y) --next;
            // Several visible rows can sample the same picture row, so all of them are filled from
            // it. next itself stays put; the loop above moves it on when a higher row arrives.
            for (int j = next; j >= 0 && sources[static_cast<size_t>(j)] == y; --j) sample(j, row);
        });
        // Transparency is needed only if a sampled pixel was left out, so the finished samples are
        // searched, not the whole picture. The first hit ends both loops: break leaves the inner
        // one, the flag stops the outer one.
        for (int j = 0; j < sampled.height() && !bs.skipTransparent; ++j) {
            const auto* line = reinterpret_cast<const QRgb*>(sampled.constScanLine(j));
            for (int i = 0; i < sampled.width(); ++i)
                if (qAlpha(line[i]) == 0) {
                    bs.skipTransparent = true;
                    break;
                }
        }
    } else {
        std::vector<QRgb> row(static_cast<size_t>(fmt.width));
        // Remembers which row the buffer holds. Equal sources stand next to each other, so an
        // enlarged picture decodes each of its rows once.
        int decoded = -1;
        for (int j = 0; j < visible.height(); ++j) {
            const int sy = sources[static_cast<size_t>(j)];
            if (sy != decoded) {
                // Bottom-up bits store the last row first: in a picture 100 rows high, row 70 from
                // the top is stored row 29. The offset is computed in size_t because a large
                // picture can exceed 32 bits.
                const int stored = fmt.topDown ? sy : fmt.height - 1 - sy;
                DecodeDibRow(fmt, colors, bits + static_cast<size_t>(stored) * fmt.rowBytes, row.data());
                decoded = sy;
            }
            sample(j, row.data());
        }
    }
    bs.image = sampled;
    // The samples match the visible rectangle pixel for pixel, so this blit has no stretching left
    // to do.
    return BlitToDC(st, visible, bs, rop);
}

} // namespace

// Draws a part of a DIB scaled into a logical rectangle. It first tries to sample a large picture
// directly and otherwise decodes all of it, cuts out the source, flips it as needed and blits.
// Returns the number of source rows, or 0 when an argument, the header, the decoding or the blit
// fails.
int StretchDIBits(HDC hdc, int XDest, int YDest, int nDestWidth, int nDestHeight, int XSrc, int YSrc, int nSrcWidth,
                  int nSrcHeight, const void* lpBits, const BITMAPINFO* lpBitsInfo, UINT iUsage, DWORD dwRop)
{
    DCState* st = DCState::Lookup(hdc);
    if (!st || !lpBits || !lpBitsInfo) return 0;
    DibFormat fmt;
    if (!ParseDibHeader(lpBitsInfo, fmt, iUsage)) return 0;
    // With DIB_PAL_COLORS the table holds palette indices, which is why the context's selected
    // palette is passed along.
    std::vector<QRgb> colors = DibColors(lpBitsInfo, fmt, iUsage, st->a.palette);
    if (nSrcWidth == 0 || nSrcHeight == 0 || nDestWidth == 0 || nDestHeight == 0) return 0;
    {
        const QPoint d1 = st->ToDevice(XDest, YDest);
        // The far corner is summed in 64 bits, since a position plus a width given as int could
        // overflow.
        const QPoint d2 = st->ToDevice(XDest + (long long)nDestWidth, YDest + (long long)nDestHeight);
        // Sampling handles no mirroring, so both source sizes must be positive and the destination
        // must run right and down in device pixels. The mapping mode can reverse an axis too,
        // hence the test on the mapped points and not on the sizes passed in.
        if (nSrcWidth > 0 && nSrcHeight > 0 && d2.x() > d1.x() && d2.y() > d1.y() &&
            SampledDraw(*st, fmt, colors, static_cast<const uint8_t*>(lpBits), SpanRect(d1, d2), XSrc, YSrc,
                        nSrcWidth, nSrcHeight, dwRop))
            return nSrcHeight;
    }
    QImage img;
    bool skips = false;
    if (!DecodeDibBits(fmt, colors, static_cast<const uint8_t*>(lpBits), fmt.imageBytes, 0, fmt.height, img, skips))
        return 0;
    if (nSrcWidth == 0 || nSrcHeight == 0 || nDestWidth == 0 || nDestHeight == 0) return 0;
    bool mx = false, my = false;
    BlitSource bs = DibSource(img, fmt, XSrc, YSrc, nSrcWidth, nSrcHeight, skips, mx, my);
    QPoint d1 = st->ToDevice(XDest, YDest), d2 = st->ToDevice(XDest + (long long)nDestWidth, YDest + (long long)nDestHeight);
    // The picture is flipped when exactly one side runs backwards; two reversals cancel out. A
    // source width of -10 onto a rightward destination gives mx = true, onto a leftward one false.
    if ((d2.x() < d1.x()) != mx) mx = true;
    else mx = false;
    if ((d2.y() < d1.y()) != my) my = true;
    else my = false;
    if (mx || my) bs.image = bs.image.mirrored(mx, my);
    QRect dest = SpanRect(d1, d2);
    if (!BlitToDC(*st, dest, bs, dwRop)) return 0;
    return std::abs(nSrcHeight);
}

// Copies a DIB, or a band of its rows, without scaling. The source rectangle refers to the whole
// DIB even when lpvBits holds just a band of it.
int SetDIBitsToDevice(HDC hdc, int XDest, int YDest, DWORD dwWidth, DWORD dwHeight, int XSrc, int YSrc,
                      UINT uStartScan, UINT cScanLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT fuColorUse)
{
    DCState* st = DCState::Lookup(hdc);
    if (!st || !lpvBits || !lpbmi) return 0;
    DibFormat fmt;
    if (!ParseDibHeader(lpbmi, fmt, fuColorUse)) return 0;
    // Bounds the rectangle before DibSource has to make a copy of that size. For a picture 640
    // pixels wide, widths up to 640 * 2 + 65536 = 66816 pass.
    if (dwWidth > static_cast<DWORD>(fmt.width) * 2 + 65536 || dwHeight > static_cast<DWORD>(fmt.height) * 2 + 65536)
        return 0;
    std::vector<QRgb> colors = DibColors(lpbmi, fmt, fuColorUse, st->a.palette);
    const bool rle = fmt.compression == BI_RLE8 || fmt.compression == BI_RLE4;
    // Keeps the unsigned subtraction below from wrapping when the band starts beyond the picture.
    if (!rle && uStartScan >= static_cast<UINT>(fmt.height)) return 0;
    // Run-length rows have no fixed size, so a band cannot be located and the data is decoded
    // whole. Otherwise the band is cut at the picture's end: height 100, start 90 and 20 lines
    // give 10.
    UINT lines = rle ? static_cast<UINT>(fmt.height)
                     : std::min<UINT>(cScanLines, static_cast<UINT>(fmt.height) - uStartScan);
    size_t bitsSize = rle ? fmt.imageBytes : static_cast<size_t>(lines) * fmt.rowBytes;
    QImage img;
    bool skips = false;
    // The image has the full DIB size, but only the band's rows are filled in. The rest count as
    // skipped and leave the destination alone, so a picture can be delivered in several calls.
    if (!DecodeDibBits(fmt, colors, static_cast<const uint8_t*>(lpvBits), bitsSize, rle ? 0 : static_cast<int>(uStartScan),
                       static_cast<int>(lines), img, skips))
        return 0;
    bool mx = false, my = false;
    BlitSource bs = DibSource(img, fmt, XSrc, YSrc, static_cast<int>(dwWidth), static_cast<int>(dwHeight), skips, mx, my);
    // Only the origin goes through the mapping; width and height are device pixels already.
    QRect dest(st->ToDevice(XDest, YDest), QSize(static_cast<int>(dwWidth), static_cast<int>(dwHeight)));
    if (!BlitToDC(*st, dest, bs, SRCCOPY)) return 0;
    // For run-length data the caller's own line count is returned, as lines then stands for the
    // full height.
    return static_cast<int>(rle ? cScanLines : lines);
}
