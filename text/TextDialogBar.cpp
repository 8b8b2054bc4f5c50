/*
 * Runs a dialog bar that hosts a text window and paints its own frame and the background of its
 * static controls. Create builds the bar first and the text window as its child second, then
 * passes the client size to OnSize, which keeps the frame rectangle and the child's place in step
 * with the bar. OnPaint draws from that rectangle, and OnCtlColor hands out the brush made by the
 * constructor or by SetBrushColor.
 */
#include "text/TextDialogBar.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Pen.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WindowApi.h"

namespace {

constexpr UINT kTextWindowId = 7000;
constexpr int kInset = 10;
constexpr int kDefaultHandleSize = 4;
// Dotted outline, resized from inside.
constexpr UINT kTrackerDotted = 0x2;
constexpr UINT kTrackerResizeInside = 0x8;

} // namespace

CTextDialogBar::CTextDialogBar()
{
    MapCommand(kTextWindowId, &CTextDialogBar::OnTextWindowCommand);
    m_brush.CreateSolidBrush(m_crBrush);
}

CTextDialogBar::~CTextDialogBar() = default;

BOOL CTextDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
    return Create(pParentWnd, MAKEINTRESOURCE(nIDTemplate), nStyle, nID);
}

BOOL CTextDialogBar::Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID)
{
    m_rcTracker.SetRect(0, 0, 200, 115);
    m_nTrackerHandleSize = 2 * kDefaultHandleSize;
    m_nTrackerStyle = kTrackerDotted | kTrackerResizeInside;
    if (!CDialogBar::Create(pParentWnd, lpszTemplateName, nStyle, nID))
        return FALSE;
    // The extended style is set only here, so the flag has to be set before Create; OnCtlColor
    // reads it again at each request.
    if (m_bTransparent)
        ModifyStyleEx(0, WS_EX_TRANSPARENT);
    if (!m_ter.Create(0, CRect(10, 10, 100, 100), this, kTextWindowId))
        return FALSE;
    m_ter.ShowWindow(SW_SHOW);
    CRect rc;
    GetClientRect(&rc);
    // OnSize skips the text window while it has no handle, so any sizing during the bar's own
    // creation missed it. This call replaces the provisional rectangle given above.
    OnSize(0, rc.Width(), rc.Height());
    return TRUE;
}

void CTextDialogBar::SetBrushColor(COLORREF cr)
{
    m_crBrush = cr;
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(cr);
}

void CTextDialogBar::OnSize(UINT nType, int cx, int cy)
{
    CDialogBar::OnSize(nType, cx, cy);
    m_rcFrame.SetRect(1, 1, cx - 1, cy - 1);
    if (m_ter.GetSafeHwnd())
        m_ter.MoveWindow(kInset, kInset, cx - 2 * kInset, cy - 2 * kInset);
}

void CTextDialogBar::OnPaint()
{
    CPaintDC dc(this);
    if (!m_bFrame)
        return;
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* pOld = dc.SelectObject(&white);
    // A rectangle's right and bottom lie just outside it, hence the - 1. LineTo leaves out its end
    // point, so the closing black line stops short of the bottom left pixel and that corner stays
    // white.
    dc.MoveTo(m_rcFrame.left, m_rcFrame.bottom - 1);
    dc.LineTo(m_rcFrame.left, m_rcFrame.top);
    dc.LineTo(m_rcFrame.right - 1, m_rcFrame.top);
    dc.SelectObject(&black);
    dc.LineTo(m_rcFrame.right - 1, m_rcFrame.bottom - 1);
    dc.LineTo(m_rcFrame.left, m_rcFrame.bottom - 1);
    dc.SelectObject(pOld);
}

HBRUSH CTextDialogBar::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (nCtlColor != CTLCOLOR_STATIC)
        return CDialogBar::OnCtlColor(pDC, pWnd, nCtlColor);
    if (m_bTransparent) {
        pDC->SetBkMode(TRANSPARENT);
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    return static_cast<HBRUSH>(m_brush);
}

BOOL CTextDialogBar::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct)
{
    // A message without data makes the text read-only.
    if (!pCopyDataStruct || !pCopyDataStruct->lpData) {
        m_ter.SetReadOnly(TRUE);
        return TRUE;
    }
    return CDialogBar::OnCopyData(pWnd, pCopyDataStruct);
}

void CTextDialogBar::OnTextWindowCommand()
{
    MessageBeep(MB_OK);
}
