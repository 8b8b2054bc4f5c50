/*
 * Paints a property sheet with a skin frame and puts the program's own tab control in place of the
 * standard one. OnInitDialog does the setting up after the base class has made the sheet's
 * controls: margin first, then skin, then the tab control. The erase and palette handlers ask
 * m_skin for its palette and leave the work to the base class, or do nothing, while there is none.
 */
#include "foundation/ui/AppPropertySheet.h"

#include "foundation/ui/SkinBitmaps.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Palette.h"

CAppPropertySheet::CAppPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage)
{
}

CAppPropertySheet::CAppPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage)
{
}

CAppPropertySheet::~CAppPropertySheet()
{
    // The window goes while the tab-control member still exists.
    if (GetSafeHwnd())
        DestroyWindow();
}

int CAppPropertySheet::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CPropertySheet::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Keeps the skin painted in OnEraseBkgnd from being drawn over the tabs, pages and buttons,
    // which would flicker.
    ModifyStyle(0, WS_CLIPCHILDREN);
    return 0;
}

BOOL CAppPropertySheet::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    // The skin's frame runs round the sheet: tabs, pages and buttons stand
    // inside it, as a dialog's controls stand inside its grown margin.
    SetFrameMargin(10);
    SetSkinBitmaps(&g_bmpSkinTop, &g_bmpSkinUpperRight, &g_bmpSkinRight, &g_bmpSkinLowerRight, &g_bmpSkinBottom,
                   &g_bmpSkinLowerLeft, &g_bmpSkinLeft, &g_bmpSkinUpperLeft, &g_bmpSkinMiddlePalette,
                   &g_bmpSkinMiddle, g_bmpSkinMiddlePalette.GetPalette());
    if (CTabCtrl* pTab = GetTabControl()) {
        // Attaches the member to the tab window the sheet already has, which lets CAppTabCtrl set
        // up its drawing. The test avoids attaching it a second time.
        if (pTab != &m_tabCtrl)
            m_tabCtrl.SubclassWindow(pTab->GetSafeHwnd());
    }
    return TRUE;
}

BOOL CAppPropertySheet::SetSkinBitmaps(CBitmap* pTop, CBitmap* pUpperRight, CBitmap* pRight, CBitmap* pLowerRight,
                                       CBitmap* pBottom, CBitmap* pLowerLeft, CBitmap* pLeft, CBitmap* pUpperLeft,
                                       CBitmap* pMiddlePalette, CBitmap* pMiddle, CPalette* pPalette)
{
    // The middle tile is checked before m_skin is touched, and m_pSkinMiddle changes only after
    // m_skin has accepted its pieces.
    if (!CSkinFrame::IsLoaded(pMiddle) ||
        !m_skin.Set(pTop, pUpperRight, pRight, pLowerRight, pBottom, pLowerLeft, pLeft, pUpperLeft, pMiddlePalette,
                    pPalette))
        return FALSE;
    m_pSkinMiddle = pMiddle;
    return TRUE;
}

BOOL CAppPropertySheet::OnEraseBkgnd(CDC* pDC)
{
    if (!m_skin.GetPalette())
        return CPropertySheet::OnEraseBkgnd(pDC);
    m_skin.Paint(this, pDC);
    return TRUE;
}

HBRUSH CAppPropertySheet::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_STATIC)
        return SkinLabelColors(pDC);
    return CPropertySheet::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CAppPropertySheet::OnPaletteChanged(CWnd* pFocusWnd)
{
    if (pFocusWnd == this || !GetSafeHwnd() || !m_skin.GetPalette())
        return;
    if (RealizeSkinPalette(this, m_skin.GetPalette()) > 0) {
        Invalidate(TRUE);
        // The sheet clips its children, so invalidating it does not repaint the tab control, which
        // needs a call of its own.
        if (m_tabCtrl.GetSafeHwnd())
            m_tabCtrl.Invalidate(TRUE);
    }
}

BOOL CAppPropertySheet::OnQueryNewPalette()
{
    RealizeSkinPalette(this, m_skin.GetPalette());
    return TRUE;
}
