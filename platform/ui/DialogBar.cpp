/*
 * Puts the controls of a dialog template on a bar that a frame window lays out. Create finds the
 * template, makes the bar hidden, adds font and controls with the helpers it shares with CDialog,
 * and only then joins the frame and asks for a new layout. CalcFixedLayout answers from the size
 * Create stored, and commands and notifications that the bar leaves unhandled go to its parent.
 */
#include "platform/ui/DialogBar.h"

#include "platform/resources/Resources.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWnd.h"

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

CDialogBar::CDialogBar() = default;

CDialogBar::~CDialogBar()
{
    // Out of the frame's layout while the bar still knows its frame.
    if (CFrameWnd* frame = GetDockingFrame())
        frame->RemoveControlBar(this);
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
    return Create(pParentWnd, MAKEINTRESOURCE(nIDTemplate), nStyle, nID);
}

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID)
{
    if (!pParentWnd || !pParentWnd->GetSafeHwnd() || !lpszTemplateName)
        return FALSE;
    const platform::DialogTemplate* t =
        IS_INTRESOURCE(lpszTemplateName)
            ? platform::FindDialogTemplate(
                  platform::ResourceId(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszTemplateName))))
            : platform::FindDialogTemplate(platform::ResourceId::FromPointer(lpszTemplateName));
    if (!t)
        return FALSE;
    platform::RegisterCommonControls();
    m_dwStyle = nStyle & (CBRS_ALIGN_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC | CBRS_GRIPPER);
    // A bar created without an edge goes to the top.
    if (!(m_dwStyle & CBRS_ALIGN_ANY))
        m_dwStyle |= CBRS_ALIGN_TOP;
    m_sizeDefault = CSize(platform::DialogUnitsToPixelsX(t->cx), platform::DialogUnitsToPixelsY(t->cy));
    // The bar's window styles are its own; the template gives the controls.
    const DWORD style = (nStyle & 0xFFFF0000u & ~CBRS_GRIPPER) | WS_CHILD;
    // Created hidden, so that it does not appear without its controls; style keeps the WS_VISIBLE
    // bit for the test below.
    if (!CreateEx(0, nullptr, t->caption, style & ~WS_VISIBLE, 0, 0, m_sizeDefault.cx,
                  m_sizeDefault.cy, pParentWnd->GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID))))
        return FALSE;
    platform::CreateTemplateFont(m_font, *t);
    SetFont(&m_font, FALSE);
    platform::CreateTemplateControls(this, *t, &m_font);
    // Under any other kind of parent the bar is a plain child window that nobody lays out.
    if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd))
        frame->AddControlBar(this);
    if (style & WS_VISIBLE)
        ShowWindow(SW_SHOWNA);
    if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd))
        frame->RecalcLayout();
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    if (!bStretch)
        return m_sizeDefault;
    // 32767 asks for all the length the frame can give: a template of 300 by 26 pixels answers
    // 32767 by 26 along the top and 300 by 32767 along a side.
    return bHorz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd*, BOOL bDisableIfNoHndler)
{
    // Through the bar's own routing, so that a button the bar handles
    // itself stays enabled.
    UpdateDialogControls(this, bDisableIfNoHndler);
}

BOOL CDialogBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // The bar's own handlers first, then the frame's routing (view,
    // document, frame, application).
    if (CControlBar::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWnd* owner = GetParent();
    return owner ? owner->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

BOOL CDialogBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (CControlBar::OnNotify(wParam, lParam, pResult))
        return TRUE;
    CWnd* owner = GetParent();
    if (!owner || !owner->GetSafeHwnd())
        return FALSE;
    *pResult = owner->SendMessage(WM_NOTIFY, wParam, lParam);
    // Once passed to the parent, a notification counts as handled whatever the answer was.
    return TRUE;
}
