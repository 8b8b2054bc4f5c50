/*
 * Builds an image element as a child window of a dialog, sets its store and display fields, and
 * loads the picture last, once they are in place. The caller owns the returned element.
 */
#include "images/EditorPreview.h"

#include "images/Image.h"

namespace images {

std::unique_ptr<CImage> CreateEditorPreview(CWnd* pDialog, const RECT& rc, CPmtStore* pStore,
                                            const CString& strFileName)
{
    auto pPreview = std::make_unique<CImage>(pDialog);
    pPreview->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER, rc, pDialog, 5000);
    pPreview->m_pStore = pStore;
    pPreview->m_nPaletteMode = 0;
    pPreview->m_bSelected = FALSE;
    pPreview->m_bMaintainAspect = TRUE;
    pPreview->m_bStretchToFit = TRUE;
    pPreview->m_bCenter = FALSE;
    pPreview->m_bTile = FALSE;
    pPreview->m_bEraseBackground = TRUE;
    pPreview->m_bContextMenu = FALSE;
    pPreview->ShowWindow(SW_SHOW);
    // Raises the preview above its sibling controls; the two flags make the zero position and size
    // ignored.
    pPreview->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    pPreview->FreeImage();
    if (!strFileName.IsEmpty())
        pPreview->SetImageFile(strFileName.GetString());
    return pPreview;
}

} // namespace images
