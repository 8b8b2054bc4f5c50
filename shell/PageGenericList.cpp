/*
 * Fills a list box from a table of ids and texts and hands the id of the picked row back through
 * m_nChosenId. OnInitDialog stores each id as its row's item data; OnApply, OnOK and
 * OnWizardFinish read it back through TakeChoice before the base class runs. Moving the selection
 * alone leaves m_nChosenId as it was.
 */
#include "shell/PageGenericList.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/PropertySheet.h"
#include "resources/ids/PageGenericList.h"

// The nearest base with a run-time class of its own is the command target.
IMPLEMENT_DYNCREATE(CPageGenericList, CCmdTarget)

CPageGenericList::CPageGenericList() : CAppPropertyPage(IDD_PAGE_GENERIC_LIST) {}

CPageGenericList::~CPageGenericList() = default;

void CPageGenericList::DoDataExchange(CDataExchange* pDX)
{
    CAppPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GENERIC_LIST_HELPER, m_staticHelper);
    DDX_Control(pDX, IDC_GENERIC_LIST, m_list);
}

BOOL CPageGenericList::OnInitDialog()
{
    const BOOL bResult = CAppPropertyPage::OnInitDialog();
    if (m_pszGuidanceText)
        m_staticHelper.SetWindowText(m_pszGuidanceText);
    m_nSelected = -1;
    if (m_pItems) {
        for (const GenericListItem* pItem = m_pItems; pItem->nId != -1; ++pItem) {
            const int nIndex = m_list.InsertString(-1, pItem->pszText ? pItem->pszText : "");
            if (nIndex < 0)
                continue;
            // Going through uint32_t keeps a negative id from being sign-extended: -2 is stored as
            // 0xFFFFFFFE and becomes -2 again in TakeChoice.
            m_list.SetItemData(nIndex, static_cast<DWORD_PTR>(static_cast<uint32_t>(pItem->nId)));
            if (pItem->nId == m_nChosenId && m_nSelected < 0) {
                m_list.SetCurSel(nIndex);
                m_nSelected = nIndex;
            }
        }
    }
    // With no matching id the first row is only highlighted; m_nSelected stays -1 until TakeChoice
    // runs.
    if (m_nSelected < 0 && m_list.GetCount() > 0)
        m_list.SetCurSel(0);
    return bResult;
}

BOOL CPageGenericList::OnSetActive()
{
    if (m_pWizardSheet) {
        // The last page, such as index 2 of 3, gets the Finish button; when m_bKeepFinishText is 0
        // that button is labelled as Next.
        if (m_pWizardSheet->GetActiveIndex() == m_pWizardSheet->GetPageCount() - 1) {
            m_pWizardSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
            if (!m_bKeepFinishText)
                m_pWizardSheet->SetFinishText("&Next >");
        } else {
            m_pWizardSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
        }
    }
    return CAppPropertyPage::OnSetActive();
}

void CPageGenericList::TakeChoice()
{
    // A page whose list has no window has nothing to read, so the host's id stands.
    if (!m_list.GetSafeHwnd())
        return;
    const int nIndex = m_list.GetCurSel();
    if (nIndex < 0)
        return;
    m_nSelected = nIndex;
    m_nChosenId = static_cast<int>(static_cast<uint32_t>(m_list.GetItemData(nIndex)));
}

BOOL CPageGenericList::OnApply()
{
    TakeChoice();
    return CAppPropertyPage::OnApply();
}

void CPageGenericList::OnOK()
{
    TakeChoice();
    CAppPropertyPage::OnOK();
}

BOOL CPageGenericList::OnWizardFinish()
{
    TakeChoice();
    return CAppPropertyPage::OnWizardFinish();
}
