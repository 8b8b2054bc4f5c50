/*
 * Edits the size, pictures, text and border of a button face, with size limits taken from the page
 * it stands on. Browse puts a chosen file into the matching edit control only. ValidateFaces works
 * on the member strings, so the dialog data must have been exchanged before it is called, and
 * names it changes are not written back to the controls here.
 */
#include "text/PageFunctBtnSize.h"

#include "platform/ui/DataExchange.h"
#include "store/MediaMember.h"
#include "store/model/PageHost.h"
#include "resources/ids/FunctionPropertySheet.h"

#include <algorithm>

CPageFunctBtnSize::CPageFunctBtnSize()
    : CFunctBtnPage(IDD_FUNCTBTN_SIZE)
{
}

void CPageFunctBtnSize::DoDataExchange(CDataExchange* pDX)
{
    CFunctBtnPage::DoDataExchange(pDX);
    // A face no larger than the page (the view the button stands on, as
    // its moves take it), so that the button stays on it.
    const CRect rcPage = m_pView ? m_pView->GetClientRect() : CRect();
    // Without a view or with an empty client area the limit is 640. Otherwise it is the page's
    // width, but at least 10, so that the range never turns upside down: a page 500 wide allows 10
    // to 500, one 6 wide allows just 10.
    const int nMaxWidth = rcPage.IsRectEmpty() ? 640 : std::max(10, static_cast<int>(rcPage.Width()));
    const int nMaxHeight = rcPage.IsRectEmpty() ? 640 : std::max(10, static_cast<int>(rcPage.Height()));
    DDX_Text(pDX, IDC_FUNCTBTN_WIDTH, m_nWidth);
    // Each check directly follows the exchange of its own field, as a failing check returns the
    // focus to the control exchanged last.
    DDV_MinMaxInt(pDX, m_nWidth, 10, nMaxWidth);
    DDX_Text(pDX, IDC_FUNCTBTN_HEIGHT, m_nHeight);
    DDV_MinMaxInt(pDX, m_nHeight, 10, nMaxHeight);
    DDX_Check(pDX, IDC_FUNCTBTN_SHOW_IN_READER, m_bShowInReader);
    DDX_Text(pDX, IDC_FUNCTBTN_FACE_IMAGE, m_strFaceImage);
    DDV_MaxChars(pDX, m_strFaceImage, 256);
    // m_nBorder is the zero-based position in the radio group that starts with this button.
    DDX_Radio(pDX, IDC_FUNCTBTN_BORDER_NORMAL, m_nBorder);
    DDX_Text(pDX, IDC_FUNCTBTN_FACE_TEXT, m_strFaceText);
    DDV_MaxChars(pDX, m_strFaceText, 40);
    DDX_Text(pDX, IDC_FUNCTBTN_ROLLOVER, m_strRolloverImage);
    DDV_MaxChars(pDX, m_strRolloverImage, 256);
}

BOOL CPageFunctBtnSize::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nId = LOWORD(wParam);
    if ((nId == IDC_FUNCTBTN_FACE_BROWSE || nId == IDC_FUNCTBTN_ROLLOVER_BROWSE) && HIWORD(wParam) == BN_CLICKED) {
        const int nEdit = nId == IDC_FUNCTBTN_FACE_BROWSE ? IDC_FUNCTBTN_FACE_IMAGE : IDC_FUNCTBTN_ROLLOVER;
        CString current;
        // Reads just the one field instead of exchanging the whole page, so a half-typed size does
        // not raise a message on Browse.
        GetDlgItemText(nEdit, current);
        MediaChooserOptions options;
        if (m_pView && m_pView->ChooseMediaFile(MEDIA_CHOOSER_PICTURES_AND_VIDEO, options, current))
            SetDlgItemText(nEdit, current);
        return TRUE;
    }
    return CFunctBtnPage::OnCommand(wParam, lParam);
}

BOOL CPageFunctBtnSize::ValidateFaces()
{
    // Both pictures pass through the same steps. A name equal to the one before skips the size
    // check but is still looked up by the import.
    auto bringIn = [this](CString& strName, const CString& strBefore, const char* pszMissing) {
        // A picture too large to show is told before any of it is written
        // into the course, and the face keeps the picture it had.
        if (m_pView && !strName.IsEmpty() && strName != strBefore &&
            m_pView->RefusePictureTooLarge(strName, ChooseMediaMember(m_pmtData, strName).strName)) {
            strName = strBefore;
            return FALSE;
        }
        return ImportIntoCourse(m_pmtData, strName, pszMissing);
    };
    // A refused face picture ends the check, so the user gets one message at a time and the
    // rollover picture is not touched yet.
    if (!bringIn(m_strFaceImage, m_strFaceImageBefore, "Invalid media file specified for button face."))
        return FALSE;
    return bringIn(m_strRolloverImage, m_strRolloverImageBefore,
                   "Invalid media file specified for button rollover face.");
}
