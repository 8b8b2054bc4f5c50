/*
 * Swaps a dialog's placeholder control for an image element: the placeholder's rectangle is the
 * place to create the element in, and the caller owns the element until it is handed back for
 * destruction.
 */
#include "media/PreviewImage.h"

#include "images/Image.h"

CRect TakePlaceholder(CWnd& dialog, UINT nId, const CRect& rcFallback)
{
    CRect rc = rcFallback;
    if (CWnd* pArea = dialog.GetDlgItem(static_cast<int>(nId))) {
        pArea->GetWindowRect(&rc);
        // GetWindowRect gives screen coordinates, while a child window is placed in its parent's
        // client coordinates.
        dialog.ScreenToClient(&rc);
        pArea->ShowWindow(SW_HIDE);
    }
    return rc;
}

CImage* CreatePreviewImage(CWnd& parent, const CRect& rc, UINT nId, DWORD dwExtraStyle, BOOL bCenter,
                           BOOL bAnimateGif)
{
    auto* pImage = new CImage(&parent);
    pImage->m_bReaderMode = TRUE;
    pImage->m_bContextMenu = FALSE;
    pImage->m_pStore = nullptr;
    pImage->m_bMaintainAspect = TRUE;
    pImage->m_bStretchToFit = TRUE;
    pImage->m_nStretchMode = 0;
    pImage->m_bCenter = bCenter;
    pImage->m_bTile = FALSE;
    pImage->m_bAutoDisplay = FALSE;
    pImage->m_bAnimateGif = bAnimateGif;
    if (!pImage->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | dwExtraStyle, rc, &parent, nId)) {
        // Without a window the element is freed here, so the caller has nothing to clean up.
        delete pImage;
        return nullptr;
    }
    return pImage;
}

void DestroyPreviewImage(CImage*& pImage)
{
    if (!pImage)
        return;
    pImage->FreeImage();
    if (pImage->GetSafeHwnd())
        pImage->DestroyWindow();
    delete pImage;
    pImage = nullptr;
}
