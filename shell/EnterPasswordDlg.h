// CEnterPasswordDlg: "Enter Password" asks for a password and compares it
// with the expected text, or, in checksum mode, with the stored CRC-32 of
// the password. It ends with IDOK only after a match.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "platform/ui/Edit.h"

class CEnterPasswordDlg : public CAppDialog {
public:
    explicit CEnterPasswordDlg(CWnd* pParent);

    CEdit m_editPassword;
    CString m_strExpected;
    DWORD m_dwExpectedChecksum = 0xFFFFFFFFu;
    int m_bChecksumMode = 0;
    int m_bAccepted = 0;
    // The caption, naming which password is asked for ("Reader Password",
    // "Writer Password", "Book Password"); empty keeps "Enter Password".
    CString m_strCaption;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};
