/*
 * Lists the page file names of the object in m_pNavObj, read once as the dialog opens; when it is
 * null the list stays empty.
 */
#include "store/ui/NavObjInfoDlg.h"

#include "resources/ids/NavObjInfoDlg.h"
#include "store/model/NavObjBase.h"

CNavObjInfoDlg::CNavObjInfoDlg(CWnd* pParent) : CAppDialog(IDD_NAVOBJ_INFO, pParent) {}

void CNavObjInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DEV_LIST, m_list);
}

BOOL CNavObjInfoDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    if (m_pNavObj) {
        for (int i = 0; i < m_pNavObj->GetPageCount(); ++i)
            m_list.AddString(m_pNavObj->GetPageFileName(i));
    }
    return TRUE;
}
