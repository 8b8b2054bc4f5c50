#include "images/ZoomImageDlg.h"

#include "resources/ids/ImageMenu.h"

namespace {

// The picture stands inside the frame the skin paints round the dialog: the
// margin every skinned dialog grows by.
constexpr int kFrameMargin = 10;

// Where the picture goes in a client area of this size.
CRect PictureRect(int cx, int cy)
{
    CRect rc(0, 0, cx, cy);
    rc.DeflateRect(kFrameMargin, kFrameMargin);
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    return rc;
}

} // namespace

CZoomImageDlg::CZoomImageDlg(CWnd* pParent) : CAppDialog(IDD_ZOOM_IMAGE, pParent) {}

CZoomImageDlg::~CZoomImageDlg()
{
    m_image.FreeImage();
}

BOOL CZoomImageDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    ShowWindow(SW_SHOWMAXIMIZED);
    CRect rcClient;
    GetClientRect(&rcClient);
    m_image.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, PictureRect(rcClient.Width(), rcClient.Height()), this,
                   5001);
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
    const CRect rcPicture = PictureRect(cx, cy);
    if (rc != rcPicture)
        m_image.MoveWindow(&rcPicture, TRUE);
}

void CZoomImageDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The picture hands its presses to the dialog.
    OnOK();
    CAppDialog::OnLButtonDown(nFlags, point);
}
