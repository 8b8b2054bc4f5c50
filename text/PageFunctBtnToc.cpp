/*
 * Moves the page name, book name and scope between the controls and the members, and lets Browse
 * replace the jump's target. The book id and page GUID have no control of their own: here they
 * change only when ChoosePage succeeds, along with the names that describe them.
 */
#include "text/PageFunctBtnToc.h"

#include "platform/core/Modal.h"
#include "platform/ui/DataExchange.h"
#include "resources/ids/FunctionPropertySheet.h"
#include "store/model/PageHost.h"

CPageFunctBtnToc::CPageFunctBtnToc()
    : CFunctBtnPage(IDD_FUNCTBTN_TOC)
{
}

void CPageFunctBtnToc::DoDataExchange(CDataExchange* pDX)
{
    CFunctBtnPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FUNCTBTN_PAGE_NAME, m_strPageName);
    DDX_Text(pDX, IDC_FUNCTBTN_BOOK_NAME, m_strBookName);
    DDX_Radio(pDX, IDC_FUNCTBTN_SCOPE_UNLIMITED, m_nScope);
}

BOOL CPageFunctBtnToc::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_FUNCTBTN_BROWSE && HIWORD(wParam) == BN_CLICKED) {
        if (!m_pMentoraView) {
            AfxMessageBox("m_pMentoraView is NULL!\nImplementation of this feature is incomplete.",
                          MB_OK | MB_ICONSTOP);
            return TRUE;
        }
        // The view's table of contents chooses the page.
        int nBookId = m_nBookId;
        // The choice works on copies, so the members keep the earlier target when ChoosePage
        // returns false.
        CGuidValue guid = m_PageGuid;
        CString bookName = m_strBookName;
        if (m_pMentoraView->ChoosePage(nBookId, guid, bookName)) {
            m_nBookId = nBookId;
            m_PageGuid = guid;
            m_strBookName = bookName;
            const CString name = m_pMentoraView->GetPageDisplayName(nBookId, guid);
            if (!name.IsEmpty())
                m_strPageName = name;
            // The controls are updated too, or the next saving exchange would read the old names
            // back over the members.
            SetDlgItemText(IDC_FUNCTBTN_PAGE_NAME, m_strPageName);
            SetDlgItemText(IDC_FUNCTBTN_BOOK_NAME, m_strBookName);
        }
        return TRUE;
    }
    return CFunctBtnPage::OnCommand(wParam, lParam);
}
