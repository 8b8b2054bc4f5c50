// CAboutDlg: "About Mentora" with the program's version and the maker's
// web address.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "foundation/ui/AppStatic.h"
#include "foundation/ui/LinkStatic.h"
#include "foundation/ui/OXBitmapButton.h"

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
    // "12,345 MB" for a number of bytes.
    static CString MegabytesText(ULONGLONG nBytes);

private:
    void OnCpuSpeed();
};
