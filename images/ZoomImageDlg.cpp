#include "images/ZoomImageDlg.h"

#include "resources/ids/ImageMenu.h"

CZoomImageDlg::CZoomImageDlg(CWnd* pParent) : CAppDialog(IDD_ZOOM_IMAGE, pParent) {}

CZoomImageDlg::~CZoomImageDlg()
{
    m_image.FreeImage();
}

BOOL CZoomImageDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    ShowWindow(SW_SHOWMAXIMIZED);
    CRect rc;
    GetClientRect(&rc);
    m_image.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rc, this, 5001);
    m_image.m_bStretchToFit = TRUE;
    m_image.m_bMaintainAspect = TRUE;
    m_image.m_bCenter = TRUE;
    m_image.m_bTile = FALSE;
    m_image.m_bReaderMode = TRUE;
    m_image.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    m_image.FreeImage();
    m_image.SetImageFile(m_szFileName);
    m_image.Invalidate(FALSE);
    return TRUE;
}

void CZoomImageDlg::OnSize(UINT nType, int cx, int cy)
{
    CAppDialog::OnSize(nType, cx, cy);
    if (!m_image.GetSafeHwnd() || nType == SIZE_MINIMIZED || cx <= 0 || cy <= 0)
        return;
    CRect rc;
    m_image.GetWindowRect(&rc);
    ScreenToClient(&rc);
    if (rc != CRect(0, 0, cx, cy))
        m_image.MoveWindow(0, 0, cx, cy, TRUE);
}

void CZoomImageDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The picture hands its presses to the dialog.
    OnOK();
    CAppDialog::OnLButtonDown(nFlags, point);
}
