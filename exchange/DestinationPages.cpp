/*
 * Carries the settings of three destination pages between their controls and members. Each
 * constructor picks the dialog template, and the same DoDataExchange then works both ways: pDX
 * decides whether the DDX calls fill the controls or read them back. Nothing is checked here, so
 * an empty or malformed entry reaches the members as typed.
 */
#include "exchange/DestinationPages.h"

#include "platform/ui/DataExchange.h"
#include "resources/resource.h"

// The framework keeps run-time records down to the window class; the pages
// are created by their own records.

IMPLEMENT_DYNCREATE(CPageDestEmail, CWnd)
IMPLEMENT_DYNCREATE(CPageDestExe, CWnd)
IMPLEMENT_DYNCREATE(CPageDestFtp, CWnd)

CPageDestEmail::CPageDestEmail() : CPropertyPage(IDD_DEST_EMAIL) {}

void CPageDestEmail::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_DEST_SINGLE_EXE, m_bSingleFileExe);
    // The pages share control IDs with different meanings: IDC_DEST_ADDRESS is the recipient here
    // but m_strAddress on the FTP page, and IDC_DEST_USER is the sender here but the login name
    // there.
    DDX_Text(pDX, IDC_DEST_ADDRESS, m_strRecipient);
    DDX_Text(pDX, IDC_DEST_USER, m_strSender);
    DDX_Text(pDX, IDC_DEST_SERVER, m_strSmtpServer);
    DDX_Text(pDX, IDC_DEST_PASSWORD, m_strSmtpPassword);
}

CPageDestExe::CPageDestExe() : CPropertyPage(IDD_DEST_EXE) {}

void CPageDestExe::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_DEST_SINGLE_EXE, m_bSingleFileExe);
    DDX_Text(pDX, IDC_DEST_FOLDER, m_strDestination);
}

CPageDestFtp::CPageDestFtp() : CPropertyPage(IDD_DEST_FTP) {}

void CPageDestFtp::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_DEST_ADDRESS, m_strAddress);
    DDX_Text(pDX, IDC_DEST_USER, m_strUser);
    DDX_Text(pDX, IDC_DEST_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_DEST_PROXY, m_strProxy);
    DDX_Check(pDX, IDC_DEST_SINGLE_EXE, m_bSingleFileExe);
}
