/*
 * Paints one marker in a fixed order: shape, wrapped text, arrow or digit, and last the tracker
 * when it is shown. OnPaint hands only the client size to PaintMarker, which takes the rest from
 * m_marker. MoveMarkerWindow keeps m_rcWindow in step with the window, because the scaled font
 * height is worked out from that rectangle and not from the size passed in.
 */
#include "images/TextMarkerWindow.h"

#include "platform/gdi/Brush.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/PaintDC.h"

#include <cmath>
#include <cstring>

namespace {

// The marker's picture over (0, 0, w, h): an arrow (1-8: up, down, right,
// left, up-right, down-right, down-left, up-left) or a digit (9-18: 0-9),
// drawn in the text colour.
void DrawSymbol(CDC& dc, int nBitmap, int w, int h, COLORREF colour)
{
    if (nBitmap <= 0 || nBitmap > 18 || w <= 0 || h <= 0)
        return;
    if (nBitmap >= 9) {
        LOGFONT lf{};
        // A negative height asks for the character height without the internal leading.
        lf.lfHeight = -h;
        lf.lfWeight = 700;
        std::strncpy(lf.lfFaceName, "Arial", sizeof lf.lfFaceName - 1);
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* pOld = dc.SelectObject(&font);
        const COLORREF old = dc.SetTextColor(colour);
        const int nMode = dc.SetBkMode(TRANSPARENT);
        // Picture 9 gives '0' and picture 18 gives '9'.
        char digit[2] = {static_cast<char>('0' + nBitmap - 9), 0};
        CRect rc(0, 0, w, h);
        dc.DrawText(digit, 1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        dc.SetBkMode(nMode);
        dc.SetTextColor(old);
        dc.SelectObject(pOld);
        return;
    }
    // An arrow pointing up in a unit square, turned to its direction.
    static const double shape[7][2] = {{0.5, 0.0}, {1.0, 0.5}, {0.7, 0.5}, {0.7, 1.0},
                                       {0.3, 1.0}, {0.3, 0.5}, {0.0, 0.5}};
    // Degrees by picture number; entry 0 only fills the place. With y growing downwards the turn
    // is clockwise: for picture 3 the tip (0, -0.5) turns by 90 to (0.5, 0), pointing right.
    static const double turns[9] = {0, 0, 180, 90, 270, 45, 135, 225, 315};
    const double a = turns[nBitmap] * 3.14159265358979 / 180.0;
    POINT points[7];
    for (int i = 0; i < 7; ++i) {
        const double x = shape[i][0] - 0.5, y = shape[i][1] - 0.5;
        const double rx = x * std::cos(a) - y * std::sin(a);
        const double ry = x * std::sin(a) + y * std::cos(a);
        // The 0.9 shrinks the arrow about its centre to leave a margin: with w = 100 the tip of a
        // right arrow lands at about 95.
        points[i].x = static_cast<LONG>((rx * 0.9 + 0.5) * w);
        points[i].y = static_cast<LONG>((ry * 0.9 + 0.5) * h);
    }
    CBrush brush;
    brush.CreateSolidBrush(colour);
    CBrush* pOld = dc.SelectObject(&brush);
    dc.Polygon(points, 7);
    dc.SelectObject(pOld);
}

} // namespace

CTextMarkerWindow::CTextMarkerWindow() = default;

CTextMarkerWindow::~CTextMarkerWindow()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CTextMarkerWindow::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    m_tracker.SetTrackerRect(1, 1, w - 1, h - 1);
    m_tracker.m_nHandleSize *= 2;
    m_tracker.m_nStyle = CElementTracker::dottedLine | CElementTracker::resizeInside;
    dwStyle |= WS_CHILD | WS_VISIBLE;
    // The border is read from m_marker, so that must be filled before this call. Its text need not
    // be: lpszText replaces it below, null giving an empty text.
    if (m_marker.m_bBorder)
        dwStyle |= WS_BORDER;
    m_pParentImage = pParentWnd;
    m_dwStyle = dwStyle;
    m_marker.m_strText = lpszText ? lpszText : "";
    // Only the marker's shape is painted: around an ellipse, a rounded box
    // or a line the picture shows through.
    return CWnd::CreateEx(WS_EX_TRANSPARENT, nullptr, lpszText, dwStyle, rect, pParentWnd, nID);
}

void CTextMarkerWindow::MoveMarkerWindow(const RECT* pRect, BOOL bRepaint)
{
    m_marker.m_rcWindow = *pRect;
    MoveWindow(pRect, bRepaint);
}

void CTextMarkerWindow::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    PaintMarker(dc, rc.Width(), rc.Height());
}

void CTextMarkerWindow::PaintMarker(CDC& dc, int w, int h)
{
    const CImageMarker& m = m_marker;
    LOGFONT lf = m.m_font.GetLogFont();
    const int pictureHeight = m.m_rect.Height();
    // A scaled height of 12 for a marker 40 high in m_rect, shown in a window 80 high, gives -24.
    // Without a scaled height, or with an m_rect of no height, which would divide by zero, the
    // font keeps its own height.
    if (m.m_dScaledFontHeight != 0.0 && pictureHeight != 0)
        lf.lfHeight = -static_cast<LONG>(m.m_dScaledFontHeight * m.m_rcWindow.Height() / pictureHeight);
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* pOldFont = dc.SelectObject(&font);
    dc.SetTextColor(m.m_crText);
    const int nOldMode = dc.SetBkMode(TRANSPARENT);

    auto drawLine = [&]() {
        // Directions four apart share a line, as it has no head. 1, 5 and any unlisted value take
        // the diagonal from top right to bottom left.
        switch (m.m_nDirection) {
        case 0:
        case 4:
            dc.MoveTo(0, 0);
            dc.LineTo(0, h);
            break;
        case 2:
        case 6:
            dc.MoveTo(0, 0);
            dc.LineTo(w, 0);
            break;
        case 3:
        case 7:
            dc.MoveTo(0, 0);
            dc.LineTo(w, h);
            break;
        default:
            dc.MoveTo(w, 0);
            dc.LineTo(0, h);
            break;
        }
    };
    // Declared out here because it stays selected until the old brush is put back near the end.
    CBrush brush;
    CBrush* pOldBrush = nullptr;
    if (m.m_bTransparent) {
        if (m.m_nShape == MARKER_SHAPE_LINE) {
            drawLine();
        } else if (m.m_nShape == MARKER_SHAPE_RECTANGLE) {
            // Four lines, since a GDI rectangle would also fill its inside with the selected
            // brush.
            dc.MoveTo(0, 0);
            dc.LineTo(w - 1, 0);
            dc.LineTo(w - 1, h - 1);
            dc.LineTo(0, h - 1);
            dc.LineTo(0, 0);
        } else if (m.m_nShape == MARKER_SHAPE_ELLIPSE) {
            // Equal start and end points make the arc a full ellipse, again without filling.
            dc.Arc(0, 0, w, h, w / 2, 0, w / 2, 0);
        }
    } else {
        brush.CreateSolidBrush(m.m_crBackground);
        pOldBrush = dc.SelectObject(&brush);
        dc.SetBkColor(m.m_crBackground);
        if (m.m_nShape == MARKER_SHAPE_NONE)
            dc.FillSolidRect(0, 0, w, h, m.m_crBackground);
        else if (m.m_nShape == MARKER_SHAPE_LINE)
            drawLine();
        else if (m.m_nShape == MARKER_SHAPE_RECTANGLE)
            dc.RoundRect(0, 0, w, h, 15, 15);
        else
            dc.Ellipse(0, 0, w, h);
    }
    CRect text(5, 0, w - 5, h);
    // Measuring changes the rectangle it is given, so it works on a copy and the text keeps the
    // full width to centre in.
    CRect measure = text;
    const UINT format = DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
    const int t = dc.DrawText(m.m_strText, &measure, format | DT_CALCRECT);
    // Centred by hand, as DT_VCENTER works for single lines only. With h = 100 and t = 40 the text
    // starts at 30; text taller than the window starts at 0.
    text.top = std::max(0, h / 2 - t / 2);
    dc.DrawText(m.m_strText, &text, format);
    dc.SelectObject(pOldFont);
    if (pOldBrush)
        dc.SelectObject(pOldBrush);
    dc.SetBkMode(nOldMode);
    // A marker no wider than 10 gets no symbol, as DrawSymbol refuses a width of zero or less.
    DrawSymbol(dc, m.m_nBitmap, w - 10, h, m.m_crText);
    if (m_bShowTracker)
        m_tracker.Draw(&dc);
}
