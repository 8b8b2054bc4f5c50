/*
 * Puts a rich-text editor on the page in place of a placeholder control, fills it from m_RichText
 * and copies the text back on saving.
 */
#include "text/PageFunctBtnText.h"

#include "platform/ui/DataExchange.h"
#include "resources/ids/FunctionPropertySheet.h"
#include "text/Ter.h"

CPageFunctBtnText::CPageFunctBtnText()
    : CFunctBtnPage(IDD_FUNCTBTN_TEXT)
{
}

CPageFunctBtnText::~CPageFunctBtnText() = default;

BOOL CPageFunctBtnText::OnInitDialog()
{
    CFunctBtnPage::OnInitDialog();
    // Used only when the dialog has no placeholder.
    CRect rc(10, 30, 370, 290);
    if (CWnd* pArea = GetDlgItem(IDC_FUNCTBTN_TEXT_AREA)) {
        pArea->GetWindowRect(&rc);
        ScreenToClient(&rc);
    }
    m_pEditor = std::make_unique<CTer>();
    if (m_pEditor->Create(0, rc, this, IDC_FUNCTBTN_TEXT_AREA + 1))
        m_pEditor->SetTextBuffer(&m_RichText);
    else
        m_pEditor.reset();
    return TRUE;
}

void CPageFunctBtnText::DoDataExchange(CDataExchange* pDX)
{
    CFunctBtnPage::DoDataExchange(pDX);
    // If the editor could not be created, m_RichText keeps its content.
    if (pDX->m_bSaveAndValidate && m_pEditor && m_pEditor->GetSafeHwnd())
        m_pEditor->GetTextBuffer(&m_RichText);
}
