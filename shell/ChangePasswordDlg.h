// CChangePasswordDlg: "Change Password" replaces a password after the
// current one was typed correctly and the new one twice alike.
#pragma once

#include "foundation/ui/AppDialog.h"

class CChangePasswordDlg : public CAppDialog {
public:
    explicit CChangePasswordDlg(CWnd* pParent);

    CString m_strCurrent;
    CString m_strNew;
    DWORD m_dwChecksum = 0xFFFFFFFFu;
    int m_bChecksumMode = 0;
    int m_bAccepted = 0;
    CString m_strTypedNew;
    CString m_strTypedConfirm;
    CString m_strTypedCurrent;

    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};
