/*
 * Shows a question's report name, starting from a default built in the constructor, and limits it
 * to MAX_NAME characters.
 */
#include "questions/PageQuestReport.h"

#include "platform/core/Modal.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Messages.h"
#include "resources/ids/PageQuestReport.h"

CPageQuestReport::CPageQuestReport() : CAppPropertyPage(IDD_PAGE_QUEST_REPORT)
{
    // The member initializers have already run, so both numbers are -1 here and the text reads
    // "Page: -1,  #: -1".
    m_strDefaultName.Format("Unknown Type, Page: %i,  #: %i", m_nPageNumber, m_nQuestionNumber);
    m_strName = m_strDefaultName;
}

void CPageQuestReport::DoDataExchange(CDataExchange* pDX)
{
    CAppPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_QREPORT_CATEGORY, m_Category);
    DDX_Control(pDX, IDC_QREPORT_NAME, m_NameEdit);
    DDX_Text(pDX, IDC_QREPORT_NAME, m_strName);
    // The length check follows the DDX_Text of the same control, as a failed check returns the
    // focus to the control exchanged last.
    DDV_MaxChars(pDX, m_strName, MAX_NAME);
}

BOOL CPageQuestReport::OnInitDialog()
{
    CAppPropertyPage::OnInitDialog();
    // The course's category list is not offered to the questions yet: the
    // category controls stay hidden and the stored index is kept as it is.
    if (m_Category.GetSafeHwnd() != nullptr && m_Category.GetCount() > 0)
        m_Category.SetCurSel(m_nCategory);
    m_strName = m_strDefaultName;
    // A further exchange is needed because the name was assigned after the base class had set up
    // the dialog.
    UpdateData(FALSE);
    return TRUE;
}

BOOL CPageQuestReport::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_QREPORT_EDIT_CATEGORIES) {
        AfxMessageBox("PageQuestReport: Function Not Implemented.", MB_OK | MB_ICONSTOP);
        return TRUE;
    }
    return CAppPropertyPage::OnCommand(wParam, lParam);
}
