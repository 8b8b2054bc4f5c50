// The "JavaScript Wizard" and the "Java Script Object Editor": shells that
// show their controls; New in the wizard opens the editor. They keep no
// data.
#pragma once

#include "foundation/ui/AppButton.h"
#include "foundation/ui/AppDialog.h"

class CJavaScriptObjectDlg : public CAppDialog {
public:
    explicit CJavaScriptObjectDlg(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CAppButton m_nameGroup;
    CAppButton m_codeGroup;
};

class CJavaScriptWizardDlg : public CAppDialog {
public:
    explicit CJavaScriptWizardDlg(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnNew();
};
