// CAboutDlg: "About Mentora" with the program's version and the maker's
// web address.
#pragma once

#include "foundation/AppDialog.h"
#include "foundation/AppStatic.h"
#include "foundation/LinkStatic.h"
#include "foundation/OXBitmapButton.h"

class CAboutDlg : public CAppDialog {
public:
    CAboutDlg();

    COXBitmapButton m_btnOK;
    CAppStatic m_staticVersion;
    CLinkStatic m_linkWeb;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The version text shown: "FileVersion" of the program's file with ','
    // made '.'.
    static CString VersionText();

private:
    void OnCpuSpeed();
};
