// The distribution feature's destination pages: e-mail, a network or
// CD-ROM folder, and an FTP server. They only show and take their values;
// the passwords are masked in their edits.
#pragma once

#include "platform/core/Object.h"
#include "platform/ui/PropertyPage.h"

class CPageDestEmail : public CPropertyPage {
    DECLARE_DYNCREATE(CPageDestEmail)
public:
    CPageDestEmail();
    void DoDataExchange(CDataExchange* pDX) override;

    int m_bSingleFileExe = 0;
    CString m_strRecipient;
    CString m_strSmtpPassword;
    CString m_strSmtpServer;
    CString m_strSender;
};

class CPageDestExe : public CPropertyPage {
    DECLARE_DYNCREATE(CPageDestExe)
public:
    CPageDestExe();
    void DoDataExchange(CDataExchange* pDX) override;

    int m_bSingleFileExe = 0;
    CString m_strDestination;
};

class CPageDestFtp : public CPropertyPage {
    DECLARE_DYNCREATE(CPageDestFtp)
public:
    CPageDestFtp();
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_strAddress;
    CString m_strPassword;
    CString m_strUser;
    int m_bSingleFileExe = 0;
    CString m_strProxy;
};
