#include "images/ImageViewerDlg.h"

#include "images/Image.h"
#include "platform/ui/WinApp.h"
#include "resources/ids/ImageViewerDlg.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"

#include <new>

namespace {

constexpr UINT kImageWindowId = 5000;
// Room round the picture: the path line and OK sit in the bottom margin.
constexpr int kSideMargin = 10;
constexpr int kBottomMargin = 50;

} // namespace

CImageViewerDlg::CImageViewerDlg(CWnd* pParent) : CAppDialog(IDD_IMAGE_VIEWER, pParent) {}

CImageViewerDlg::~CImageViewerDlg()
{
    FreeImageWindow();
}

void CImageViewerDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_IMAGE_VIEWER_PATH, m_pathStatic);
    DDX_Text(pDX, IDC_IMAGE_VIEWER_PATH, m_strImagePath);
}

BOOL CImageViewerDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    CenterWindow();
    CRect rc;
    GetClientRect(&rc);
    rc.left += kSideMargin;
    rc.top += kSideMargin;
    rc.right -= kSideMargin;
    rc.bottom -= kBottomMargin;

    m_pImage = new (std::nothrow) CImage(this);
    if (!m_pImage) {
        AfxMessageBox("Can't create image window.", MB_OK | MB_ICONSTOP);
        return TRUE;
    }
    // A picture the course lacks is taken in from the disk file of that
    // name; a course opened read-only (played from the program file) is
    // left as it is rather than failing to take it in.
    if (m_pPageStore && m_pPageStore->IsOpen() && !m_pPageStore->IsReadOnly() && !m_strImagePath.IsEmpty()) {
        CAppFile file;
        file.SetMode(APPFILE_IMPORT);
        if (file.OpenFile(m_pPageStore, m_strImagePath, CFile::modeRead))
            file.Close();
    }
    m_pImage->m_pStore = m_pPageStore;
    if (!m_pImage->Create(WS_CHILD | WS_CLIPSIBLINGS, rc, this, kImageWindowId)) {
        FreeImageWindow();
        AfxMessageBox("Can't create image window.", MB_OK | MB_ICONSTOP);
        return TRUE;
    }
    m_pImage->m_nPaletteMode = 1; // background palette
    m_pImage->m_bSelected = FALSE;
    m_pImage->m_bMaintainAspect = TRUE;
    m_pImage->m_bStretchToFit = TRUE;
    m_pImage->m_nStretchMode = 0;
    m_pImage->m_bCenter = TRUE;
    m_pImage->m_bTile = FALSE;
    m_pImage->m_bAutoDisplay = FALSE;
    m_pImage->m_nWindowOrder = 0;
    // The viewer shows the picture; it offers no editing.
    m_pImage->m_bReaderMode = TRUE;
    m_pImage->FreeImage();
    m_pImage->SetImageFile(m_strImagePath);
    m_pImage->ShowWindow(SW_SHOW);
    m_pImage->Invalidate(FALSE);
    m_pImage->UpdateWindow();
    return TRUE;
}

void CImageViewerDlg::OnClose()
{
    FreeImageWindow();
    CAppDialog::OnClose();
}

void CImageViewerDlg::FreeImageWindow()
{
    if (!m_pImage)
        return;
    m_pImage->FreeImage();
    delete m_pImage;
    m_pImage = nullptr;
}

BOOL CImageViewerDlg::ShowImage(const CString& strPath, CPmtStore* pStore)
{
    CImageViewerDlg dlg(AfxGetMainWnd());
    dlg.SetPath(strPath);
    dlg.SetPageStore(pStore);
    return dlg.DoModal() != -1;
}
