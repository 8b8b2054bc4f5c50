/*
 * Lets the user type or choose a media file and brings it into the course when the page is left.
 * The function code decides whether the page applies and which chooser opens. A refused or failed
 * import keeps the user on the page, and the edit control is rewritten to match the member.
 */
#include "text/PageFunctBtnSelMedia.h"

#include "platform/ui/DataExchange.h"
#include "resources/ids/FunctionPropertySheet.h"
#include "store/MediaMember.h"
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

int CPageFunctBtnSelMedia::ChooserKindOf(int nMediaKind)
{
    switch (nMediaKind) {
    case FA_MEDIA_IMAGE: return MEDIA_CHOOSER_IMAGES;
    case FA_MEDIA_AUDIO: return MEDIA_CHOOSER_AUDIO;
    case FA_MEDIA_VIDEO: return MEDIA_CHOOSER_VIDEO;
    case FA_MEDIA_DOCUMENT: return MEDIA_CHOOSER_DOCUMENTS;
    // With 0 the Browse button opens no chooser.
    default: return 0;
    }
}

BOOL CPageFunctBtnSelMedia::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_FUNCTBTN_BROWSE && HIWORD(wParam) == BN_CLICKED) {
        UpdateData(TRUE);
        const int nChooser = ChooserKindOf(CFunctionAction::MediaKindOf(GetFunctionCode()));
        MediaChooserOptions options;
        // The chooser works on a copy, so m_strMediaFile changes only through the data exchange.
        CString path = m_strMediaFile;
        if (nChooser != 0 && m_pView && m_pView->ChooseMediaFile(nChooser, options, path))
            SetDlgItemText(IDC_FUNCTBTN_MEDIA_FILE, path);
        return TRUE;
    }
    return CFunctBtnPage::OnCommand(wParam, lParam);
}

BOOL CPageFunctBtnSelMedia::OnKillActive()
{
    // A refusal by the base page ends the attempt before anything is imported.
    if (!CFunctBtnPage::OnKillActive())
        return FALSE;
    return ImportMedia();
}

BOOL CPageFunctBtnSelMedia::ImportMedia()
{
    // An empty name is accepted: a media function may be left without a file.
    if (!AppliesTo(GetFunctionCode()) || m_strMediaFile.IsEmpty())
        return TRUE;
    // A picture too large to show is told before any of it is written into
    // the course, and the action keeps the picture it had.
    if (CFunctionAction::MediaKindOf(GetFunctionCode()) == FA_MEDIA_IMAGE && m_pView &&
        m_strMediaFile != m_strMediaFileBefore &&
        m_pView->RefusePictureTooLarge(m_strMediaFile, ChooseMediaMember(m_pmtData, m_strMediaFile).strName)) {
        m_strMediaFile = m_strMediaFileBefore;
        // ImportMedia can also run while the page has no window; then only the member is set.
        if (GetSafeHwnd())
            SetDlgItemText(IDC_FUNCTBTN_MEDIA_FILE, m_strMediaFile);
        return FALSE;
    }
    const BOOL bImported = ImportIntoCourse(m_pmtData, m_strMediaFile, "Media file not found.");
    // Written back on failure as well, since the import may have changed the name.
    if (GetSafeHwnd())
        SetDlgItemText(IDC_FUNCTBTN_MEDIA_FILE, m_strMediaFile);
    return bImported;
}
