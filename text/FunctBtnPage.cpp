/*
 * Gives the pages of the function sheet their shared behaviour. On activation a page asks the
 * sheet for the chosen function and lets AppliesTo decide whether its controls are enabled; Next
 * and Back leave the choice of page to the sheet's WizardStep. ImportIntoCourse is static and
 * works without a page.
 */
#include "text/FunctBtnPage.h"

#include "platform/core/File.h"
#include "platform/core/Modal.h"
#include "store/AppFile.h"
#include "store/model/Page.h"
#include "text/SheetFunctBtn.h"

CFunctBtnPage::CFunctBtnPage(UINT nIDTemplate)
    : CAppPropertyPage(nIDTemplate)
{
}

int CFunctBtnPage::GetFunctionCode() const
{
    return m_pSheet ? m_pSheet->GetFunctionCode() : -2;
}

BOOL CFunctBtnPage::OnSetActive()
{
    // Worked out anew on each activation, since the function may have been changed on another page
    // meanwhile.
    m_bApplies = AppliesTo(GetFunctionCode());
    EnableControls(m_bApplies);
    const BOOL bResult = CAppPropertyPage::OnSetActive();
    if (m_pSheet)
        m_pSheet->UpdateWizardButtons();
    return bResult;
}

LRESULT CFunctBtnPage::OnWizardNext()
{
    return m_pSheet ? m_pSheet->WizardStep(m_pSheet->GetPageIndex(this), 1) : 0;
}

LRESULT CFunctBtnPage::OnWizardBack()
{
    return m_pSheet ? m_pSheet->WizardStep(m_pSheet->GetPageIndex(this), -1) : 0;
}

BOOL CFunctBtnPage::ImportIntoCourse(CPmtStore* pStore, CString& strName, const char* pszMissing)
{
    if (strName.IsEmpty())
        return TRUE;
    CFileStatus status;
    if (CFile::GetStatus(strName, status) && !(status.m_attribute & CFile::directory)) {
        const MediaMemberChoice member = ChooseMediaMember(pStore, strName);
        const CString& strSubFile = member.strName;
        CAppFile file;
        BOOL bCopied = FALSE;
        try {
            // A member the course already holds is not copied again. A null store, an empty member
            // name or an exception leaves bCopied FALSE and leads to the message.
            bCopied = pStore && !strSubFile.IsEmpty() &&
                      (member.bHeld || file.ImportFile(pStore, strName.GetString(), strSubFile.GetString()));
        } catch (CException* e) {
            e->Delete();
        }
        if (!bCopied) {
            CString text;
            text.Format("Can't copy %s into course.", strName.GetString());
            AfxMessageBox(text, MB_OK | MB_ICONSTOP);
            return FALSE;
        }
        // The name changes only after success; a failed copy leaves it as entered.
        strName = strSubFile;
        return TRUE;
    }
    if (pStore && CAppFile::SubFileExists(pStore, strName))
        return TRUE;
    AfxMessageBox(pszMissing, MB_OK | MB_ICONSTOP);
    strName.Empty();
    return FALSE;
}

void CFunctBtnPage::EnableControls(BOOL bEnable)
{
    for (CWnd* p = GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT))
        p->EnableWindow(bEnable);
}
