#include "text/PageFunctBtnSelMedia.h"

#include "platform/ui/DataExchange.h"
#include "resources/ids/FunctionPropertySheet.h"
#include "store/model/PageHost.h"
#include "text/FunctionAction.h"

CPageFunctBtnSelMedia::CPageFunctBtnSelMedia()
    : CFunctBtnPage(IDD_FUNCTBTN_MEDIA)
{
}

BOOL CPageFunctBtnSelMedia::AppliesTo(int nCode) const
{
    return CFunctionAction::MediaKindOf(nCode) != FA_MEDIA_NONE;
}

void CPageFunctBtnSelMedia::DoDataExchange(CDataExchange* pDX)
{
    CFunctBtnPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FUNCTBTN_MEDIA_FILE, m_strMediaFile);
    DDV_MaxChars(pDX, m_strMediaFile, 256);
}

BOOL CPageFunctBtnSelMedia::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_FUNCTBTN_BROWSE && HIWORD(wParam) == BN_CLICKED) {
        UpdateData(TRUE);
        const int nKind = CFunctionAction::MediaKindOf(GetFunctionCode());
        const int nChooser = nKind == FA_MEDIA_IMAGE ? MEDIA_CHOOSER_IMAGES : nKind == FA_MEDIA_VIDEO ? MEDIA_CHOOSER_VIDEO : 1;
        MediaChooserOptions options;
        CString path = m_strMediaFile;
        if (m_pView && m_pView->ChooseMediaFile(nChooser, options, path))
            SetDlgItemText(IDC_FUNCTBTN_MEDIA_FILE, path);
        return TRUE;
    }
    return CFunctBtnPage::OnCommand(wParam, lParam);
}
