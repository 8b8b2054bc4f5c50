/*
 * Paints a property sheet's background from shared skin bitmaps. OnInitDialog passes the global
 * pieces to SetSkinBitmaps, which stores them only as a usable set. From then on the stored
 * palette marks that a skin is present, and OnEraseBkgnd falls back to the base class without it.
 * The sheet holds plain pointers, so the bitmaps and palette must outlive their use here.
 */
#include "foundation/AppPropertySheet.h"

#include "foundation/SkinBitmaps.h"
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
    // Keeps the background painting out of the child windows' areas, so the skin is not drawn over
    // the controls.
    ModifyStyle(0, WS_CLIPCHILDREN);
    return 0;
}

BOOL CAppPropertySheet::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    SetSkinBitmaps(&g_bmpSkinTop, &g_bmpSkinUpperRight, &g_bmpSkinRight, &g_bmpSkinLowerRight, &g_bmpSkinBottom,
                   &g_bmpSkinLowerLeft, &g_bmpSkinLeft, &g_bmpSkinUpperLeft, &g_bmpSkinMiddlePalette,
                   &g_bmpSkinMiddle, g_bmpSkinMiddlePalette.GetPalette());
    if (CTabCtrl* pTab = GetTabControl()) {
        // Subclassing routes the tab control's messages through m_tabCtrl; the test avoids
        // attaching that member to its own window a second time.
        if (pTab != &m_tabCtrl)
            m_tabCtrl.SubclassWindow(pTab->GetSafeHwnd());
    }
    return TRUE;
}

BOOL CAppPropertySheet::SetSkinBitmaps(CBitmap* pTop, CBitmap* pUpperRight, CBitmap* pRight, CBitmap* pLowerRight,
                                       CBitmap* pBottom, CBitmap* pLowerLeft, CBitmap* pLeft, CBitmap* pUpperLeft,
                                       CBitmap* pMiddlePalette, CBitmap* pMiddle, CPalette* pPalette)
{
    CBitmap* pieces[] = {pTop,     pUpperRight, pRight,    pLowerRight,    pBottom,
                         pLowerLeft, pLeft,     pUpperLeft, pMiddlePalette, pMiddle};
    if (!pPalette)
        return FALSE;
    // All pieces are checked before the first assignment, so a refused call leaves the earlier
    // skin unchanged.
    for (CBitmap* p : pieces) {
        if (!p || !p->GetSafeHandle())
            return FALSE;
    }
    m_pSkinTop = pTop;
    m_pSkinUpperRight = pUpperRight;
    m_pSkinRight = pRight;
    m_pSkinLowerRight = pLowerRight;
    m_pSkinBottom = pBottom;
    m_pSkinLowerLeft = pLowerLeft;
    m_pSkinLeft = pLeft;
    m_pSkinUpperLeft = pUpperLeft;
    m_pSkinMiddlePalette = pMiddlePalette;
    m_pSkinMiddle = pMiddle;
    m_pSkinPalette = pPalette;
    return TRUE;
}

BOOL CAppPropertySheet::OnEraseBkgnd(CDC* pDC)
{
    if (!m_pSkinPalette)
        return CPropertySheet::OnEraseBkgnd(pDC);
    PaintSkinBackground(this, pDC, m_pSkinTop, m_pSkinUpperRight, m_pSkinRight, m_pSkinLowerRight, m_pSkinBottom,
                        m_pSkinLowerLeft, m_pSkinLeft, m_pSkinUpperLeft, m_pSkinMiddlePalette, m_pSkinPalette);
    // TRUE tells Windows that the background is already erased.
    return TRUE;
}

HBRUSH CAppPropertySheet::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_STATIC) {
        // Transparent text and a null brush let the skin show behind static controls; a stock
        // brush needs no deletion.
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(RGB(255, 255, 255));
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    return CPropertySheet::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CAppPropertySheet::OnPaletteChanged(CWnd* pFocusWnd)
{
    // Realizing a palette can itself send this message, so the sheet ignores changes it caused.
    if (pFocusWnd == this || !GetSafeHwnd() || !m_pSkinPalette)
        return;
    if (RealizeSkinPalette(this, m_pSkinPalette) > 0) {
        Invalidate(TRUE);
        // The tab control needs its own call, because invalidating a parent with WS_CLIPCHILDREN
        // does not repaint its children.
        if (m_tabCtrl.GetSafeHwnd())
            m_tabCtrl.Invalidate(TRUE);
    }
}

BOOL CAppPropertySheet::OnQueryNewPalette()
{
    RealizeSkinPalette(this, m_pSkinPalette);
    return TRUE;
}
