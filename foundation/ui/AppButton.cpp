/*
 * Draws a group box as an etched frame of two one-pixel lines, with the caption in a gap of the
 * top one. Both ways in, OnPaint and the owner-draw call DrawItem, end in PaintGroupBox, which
 * gets the caption's place from CalcCaptionRect and breaks the top line around it. PaintGroupBox
 * fills no area, so what lies behind the box stays visible.
 */
#include "foundation/ui/AppButton.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/PaintDC.h"

CAppButton::CAppButton()
{
    m_penHighlight.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    m_penShadow.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
}

CAppButton::~CAppButton() = default;

// The text is measured with the font selected in pDC, so the caller selects the control's font
// first.
CRect CAppButton::CalcCaptionRect(CDC* pDC, const CRect& rcClient)
{
    CString text;
    if (GetSafeHwnd())
        GetWindowText(text);
    CSize size(0, 0);
    if (pDC && !text.IsEmpty())
        size = pDC->GetTextExtent(text, text.GetLength());
    CRect rc(rcClient.left, rcClient.top, rcClient.left + size.cx, rcClient.top + size.cy);
    if (rc.Width() > rcClient.Width())
        rc.right = rc.left + rcClient.Width();
    if (rc.Height() > rcClient.Height())
        rc.bottom = rc.top + rcClient.Height();
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so the masked value is compared whole. With a
    // client 200 wide and a caption 60 wide, the offset is 70 centred, 129 right-aligned and 10
    // otherwise.
    const DWORD align = GetStyle() & BS_CENTER;
    if (align == BS_CENTER)
        rc.OffsetRect((rcClient.Width() - rc.Width()) / 2, 0);
    else if (align == BS_RIGHT)
        rc.OffsetRect(rcClient.Width() - rc.Width() - 11, 0);
    else
        rc.OffsetRect(10, 0);
    return rc;
}

void CAppButton::PaintGroupBox(CDC* pDC, const CRect& c)
{
    CFont* pOldFont = nullptr;
    if (CFont* pFont = GetFont())
        pOldFont = pDC->SelectObject(pFont);
    // The owner sets the caption's colour and mode (white, transparent in
    // the skinned dialogs); its brush is not used.
    if (CWnd* pOwner = GetParent())
        pOwner->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(pDC->GetSafeHdc()),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
    CRect rcText = CalcCaptionRect(pDC, c);
    CString text;
    GetWindowText(text);
    pDC->DrawText(text, &rcText, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    if (pOldFont)
        pDC->SelectObject(pOldFont);

    // The top line runs through the middle of the caption: a caption 16 high puts it 8 below the
    // top.
    const int y = c.top + rcText.Height() / 2;
    CPen* pOldPen = pDC->SelectObject(&m_penHighlight);
    auto line = [pDC](int x1, int y1, int x2, int y2) {
        pDC->MoveTo(x1, y1);
        pDC->LineTo(x2, y2);
    };
    line(c.left + 1, y + 1, rcText.left - 2, y + 1);
    line(rcText.right + 2, y + 1, c.right - 2, y + 1);
    line(c.right - 1, y, c.right - 1, c.bottom);
    // LineTo leaves out its end point, so a line to c.left - 1 still paints the pixel at c.left.
    line(c.right - 1, c.bottom - 1, c.left - 1, c.bottom - 1);
    line(c.left + 1, c.bottom - 3, c.left + 1, y);
    // Each shadow line lies one pixel above or left of its highlight partner, which gives the
    // etched look.
    pDC->SelectObject(&m_penShadow);
    line(c.left, y, rcText.left - 2, y);
    line(rcText.right + 2, y, c.right - 1, y);
    line(c.right - 2, y, c.right - 2, c.bottom - 1);
    line(c.right - 2, c.bottom - 2, c.left - 1, c.bottom - 2);
    line(c.left, c.bottom - 2, c.left, y - 1);
    pDC->SelectObject(pOldPen);
}

void CAppButton::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    PaintGroupBox(&dc, rc);
}

void CAppButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct)
        return;
    if (CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC))
        PaintGroupBox(pDC, CRect(lpDrawItemStruct->rcItem));
}
