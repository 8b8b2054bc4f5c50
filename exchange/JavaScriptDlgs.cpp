/*
 * Shows two dialogs that only display their controls; the wizard's New command runs the object
 * editor modally and ignores its result.
 */
#include "exchange/JavaScriptDlgs.h"

#include "platform/ui/DataExchange.h"
#include "resources/resource.h"

CJavaScriptObjectDlg::CJavaScriptObjectDlg(CWnd* pParent) : CAppDialog(IDD_JAVASCRIPT_OBJECT, pParent) {}

BOOL CJavaScriptObjectDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    return TRUE;
}

void CJavaScriptObjectDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    // Ties the two group controls to their members; no text is exchanged, so nothing typed is
    // carried over.
    DDX_Control(pDX, IDC_JS_NAME_GROUP, m_nameGroup);
    DDX_Control(pDX, IDC_JS_CODE_GROUP, m_codeGroup);
}

CJavaScriptWizardDlg::CJavaScriptWizardDlg(CWnd* pParent) : CAppDialog(IDD_JAVASCRIPT_WIZARD, pParent) {}

BOOL CJavaScriptWizardDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    return TRUE;
}

BOOL CJavaScriptWizardDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_JS_NEW) {
        OnNew();
        return TRUE;
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

// Blocks until the editor is closed.
void CJavaScriptWizardDlg::OnNew()
{
    CJavaScriptObjectDlg dlg(nullptr);
    dlg.DoModal();
}
