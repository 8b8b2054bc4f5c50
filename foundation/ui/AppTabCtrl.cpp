/*
 * Draws tabs over a skin tile and, where the control has child windows, switches between them as
 * pages. Both ways of getting a window, creation and attaching, lead to SetUpOwnerDraw, after
 * which each tab is painted by DrawItem through the reflected draw message. Colours, fonts and
 * skin are members that DrawItem reads on each call. Page switching rests on the order of the
 * child windows matching the order of the tabs.
 */
#include "foundation/ui/AppTabCtrl.h"

#include "foundation/ui/SkinBitmaps.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Palette.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/WindowApi.h"

#include <cstring>

CAppTabCtrl::CAppTabCtrl() = default;

CAppTabCtrl::~CAppTabCtrl()
{
    m_fontSelected.DeleteObject();
    m_fontNormal.DeleteObject();
}

int CAppTabCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CTabCtrl::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetUpOwnerDraw();
    return 0;
}

void CAppTabCtrl::PreSubclassWindow()
{
    CTabCtrl::PreSubclassWindow();
    // A control attached to an existing window gets no OnCreate, so the setup is done here as
    // well. Running it twice for one window gives the same result.
    SetUpOwnerDraw();
}

void CAppTabCtrl::SetUpOwnerDraw()
{
    ModifyStyle(0, TCS_OWNERDRAWFIXED);
    SetSkinBitmaps(&g_bmpSkinMiddle, &g_bmpSkinMiddlePalette, g_bmpSkinMiddlePalette.GetPalette());
}

BOOL CAppTabCtrl::SetSkinBitmaps(CBitmap* pTabTile, CBitmap* pBackgroundTile, CPalette* pPalette)
{
    // Checks everything before storing anything, so a refused call keeps the old skin. The control
    // does not own the bitmaps or the palette.
    if (!pTabTile || !pBackgroundTile || !pPalette || !pTabTile->GetSafeHandle() ||
        !pBackgroundTile->GetSafeHandle())
        return FALSE;
    m_pTabTile = pTabTile;
    m_pBackgroundTile = pBackgroundTile;
    m_pPalette = pPalette;
    return TRUE;
}

LONG CAppTabCtrl::InsertItem(int nItem, TCITEM* pTabCtrlItem)
{
    return CTabCtrl::InsertItem(nItem, pTabCtrlItem);
}

LONG CAppTabCtrl::AddTab(LPCTSTR lpszText, int nIndex, LPARAM lParam, int nImage, UINT nExtraMask)
{
    char szText[80] = {};
    // The zeroed buffer and the limit of one less than its size keep the text terminated: of 100
    // characters the first 79 are kept.
    if (lpszText)
        std::strncpy(szText, lpszText, sizeof(szText) - 1);
    TCITEM item{};
    // TCIF_IMAGE is not included here, so nImage takes effect only when the caller passes that
    // flag in nExtraMask.
    item.mask = nExtraMask | TCIF_TEXT | TCIF_PARAM;
    item.pszText = szText;
    item.iImage = nImage;
    item.lParam = lParam;
    if (nIndex == -1)
        nIndex = GetItemCount();
    return InsertItem(nIndex, &item);
}

void CAppTabCtrl::SetTabColors(COLORREF crSelected, COLORREF crNormal)
{
    m_crSelected = crSelected;
    m_crNormal = crNormal;
    if (GetSafeHwnd())
        Invalidate();
}

void CAppTabCtrl::SetTabFonts(CFont* pSelectedFont, CFont* pNormalFont)
{
    // The font objects must be empty before new fonts are created in them. A null argument leaves
    // its font empty, and DrawItem then uses the font already in the device context.
    m_fontSelected.DeleteObject();
    m_fontNormal.DeleteObject();
    LOGFONT lfSelected{};
    LOGFONT lfNormal{};
    if (pSelectedFont && pSelectedFont->GetLogFont(&lfSelected))
        m_fontSelected.CreateFontIndirect(&lfSelected);
    if (pNormalFont && pNormalFont->GetLogFont(&lfNormal))
        m_fontNormal.CreateFontIndirect(&lfNormal);
    // The control takes the font of the taller tabs.
    if (GetSafeHwnd())
        SetFont(lfNormal.lfHeight < lfSelected.lfHeight ? &m_fontSelected : &m_fontNormal, TRUE);
}

void CAppTabCtrl::SetTabFontStyles(LONG nSelectedWeight, BYTE bSelectedItalic, BYTE bSelectedUnderline,
                                   LONG nNormalWeight, BYTE bNormalItalic, BYTE bNormalUnderline)
{
    m_fontSelected.DeleteObject();
    m_fontNormal.DeleteObject();
    LOGFONT lf{};
    CFont* pCurrent = GetSafeHwnd() ? GetFont() : nullptr;
    // With no window, or no readable font, the stock GUI font serves as the base for both styles.
    if (!pCurrent || !pCurrent->GetLogFont(&lf)) {
        CFont message;
        message.CreateStockObject(DEFAULT_GUI_FONT);
        message.GetLogFont(&lf);
    }
    // Both fonts copy the same base, so face and height agree and only weight, italic and
    // underline differ.
    LOGFONT lfSelected = lf;
    lfSelected.lfWeight = nSelectedWeight;
    lfSelected.lfItalic = bSelectedItalic;
    lfSelected.lfUnderline = bSelectedUnderline;
    LOGFONT lfNormal = lf;
    lfNormal.lfWeight = nNormalWeight;
    lfNormal.lfItalic = bNormalItalic;
    lfNormal.lfUnderline = bNormalUnderline;
    m_fontSelected.CreateFontIndirect(&lfSelected);
    m_fontNormal.CreateFontIndirect(&lfNormal);
    // The control gets the heavier font, whose text tends to be wider: with weights 700 selected
    // and 400 normal it is the selected one. Equal weights give the normal font.
    if (GetSafeHwnd())
        SetFont(nNormalWeight < nSelectedWeight ? &m_fontSelected : &m_fontNormal, TRUE);
}

BOOL CAppTabCtrl::OnReflectedDrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    DrawItem(lpDrawItemStruct);
    return TRUE;
}

void CAppTabCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct)
        return;
    const int nItem = static_cast<int>(lpDrawItemStruct->itemID);
    // An itemID of all one bits, meaning no item, becomes -1 in the cast and is dropped here.
    if (nItem < 0)
        return;
    const BOOL bSelected = nItem == GetCurSel();

    char szText[63] = {};
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = szText;
    // The size includes the terminator, so at most 62 characters of a tab's text are drawn.
    item.cchTextMax = sizeof(szText);
    if (!GetItem(nItem, &item))
        return;

    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (!pDC)
        return;
    // RestoreDC at the end undoes the font, colour and background mode set below. A return added
    // after this line must restore too, or a member font stays selected in the caller's device
    // context.
    const int nSaved = pDC->SaveDC();
    const int nEdge = ::GetSystemMetrics(SM_CYEDGE);
    CRect rc(lpDrawItemStruct->rcItem);
    rc.top += nEdge;

    if (m_pPalette) {
        CPalette* pOldPalette = pDC->SelectPalette(m_pPalette, TRUE);
        const CSize step = SkinPieceSize(m_pBackgroundTile);
        TileSkinRect(pDC, rc, m_pTabTile, step.cx, step.cy);
        if (pOldPalette)
            pDC->SelectPalette(pOldPalette, FALSE);
    }
    pDC->SetBkMode(TRANSPARENT);

    CImageList* pImages = GetImageList();
    if (pImages && item.iImage >= 0) {
        // Moves the left edge past the image so that the text is centred in what remains. With
        // left at 10, a space 3 wide and an icon 16 wide, the image starts at 13 and the text area
        // at 29.
        rc.left += pDC->GetTextExtent(" ").cx;
        pImages->Draw(pDC, item.iImage, CPoint(rc.left, rc.top), ILD_TRANSPARENT);
        int cx = 0;
        int cy = 0;
        if (pImages->GetIconSize(&cx, &cy))
            rc.left += cx;
    }

    CString strText(szText);
    if (bSelected) {
        pDC->SetTextColor(m_crSelected);
        if (m_fontSelected.GetSafeHandle())
            pDC->SelectObject(&m_fontSelected);
        // Gives back the edge taken off above, so the selected text is centred over the full
        // height while other tabs have theirs at the bottom.
        rc.top -= nEdge;
        pDC->DrawText(strText, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    } else {
        pDC->SetTextColor(m_crNormal);
        if (m_fontNormal.GetSafeHandle())
            pDC->SelectObject(&m_fontNormal);
        pDC->DrawText(strText, &rc, DT_SINGLELINE | DT_CENTER | DT_BOTTOM);
    }
    pDC->RestoreDC(nSaved);
}

BOOL CAppTabCtrl::OnEraseBkgnd(CDC* pDC)
{
    if (!m_pPalette)
        return CTabCtrl::OnEraseBkgnd(pDC);
    return TileSkinBackground(this, pDC, m_pBackgroundTile, m_pPalette);
}

CWnd* CAppTabCtrl::GetPageWindow(int nIndex) const
{
    if (nIndex < 0)
        return nullptr;
    // Counts along the sibling order: index 2 is the first child and two steps on. An index past
    // the last child gives null.
    CWnd* pChild = GetWindow(GW_CHILD);
    for (int i = 0; pChild && i < nIndex; ++i)
        pChild = pChild->GetWindow(GW_HWNDNEXT);
    return pChild;
}

BOOL CAppTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_NOTIFY)
        return CTabCtrl::OnChildNotify(message, wParam, lParam, pResult);
    // Without pages of its own (in a property sheet) the parent switches.
    if (!GetWindow(GW_CHILD))
        return FALSE;
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (!pHeader)
        return FALSE;
    // During TCN_SELCHANGING the current selection is still the old tab, and at TCN_SELCHANGE it
    // is the new one. The same lookup therefore finds first the page to hide, then the page to
    // show.
    if (pHeader->code == TCN_SELCHANGING) {
        if (CWnd* pPage = GetPageWindow(GetCurSel()))
            pPage->ShowWindow(SW_HIDE);
    } else if (pHeader->code == TCN_SELCHANGE) {
        CRect rcFirst;
        GetItemRect(0, &rcFirst);
        if (CWnd* pPage = GetPageWindow(GetCurSel())) {
            pPage->ShowWindow(SW_SHOW);
            // The page goes 5 pixels in from the first tab's left and 5 below its bottom: a tab
            // with left 2 and bottom 22 puts it at (7, 27). SWP_NOZORDER matters, as GetPageWindow
            // finds pages by their sibling order.
            pPage->SetWindowPos(nullptr, rcFirst.left + 5, rcFirst.bottom + 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
    } else {
        return CTabCtrl::OnChildNotify(message, wParam, lParam, pResult);
    }
    // A result of zero lets the change of tab go ahead; a nonzero answer to TCN_SELCHANGING would
    // block it.
    if (pResult)
        *pResult = 0;
    return TRUE;
}
