#include "shell/AboutDlg.h"

#include "foundation/CPU.h"
#include "foundation/FileUtils.h"
#include "platform/core/Path.h"
#include "platform/ui/DataExchange.h"
#include "resources/resource.h"

CAboutDlg::CAboutDlg() : CAppDialog(IDD_ABOUTBOX, nullptr) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDC_ABOUT_VERSION, m_staticVersion);
    DDX_Control(pDX, IDC_ABOUT_WEBLINK, m_linkWeb);
}

CString CAboutDlg::VersionText()
{
    char szPath[_MAX_PATH] = {};
    GetModuleFileName(nullptr, szPath, sizeof(szPath));
    CVersionInfoReader reader;
    if (!reader.Open(szPath))
        return CString();
    CString version = reader.GetString("FileVersion");
    version.Replace(',', '.');
    return version;
}

BOOL CAboutDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    const CString version = VersionText();
    if (!version.IsEmpty())
        m_staticVersion.SetWindowText(version);
    return TRUE;
}

BOOL CAboutDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_ABOUT_CPUSPEED && HIWORD(wParam) == BN_CLICKED) {
        OnCpuSpeed();
        return TRUE;
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

void CAboutDlg::OnCpuSpeed()
{
    CPU cpu;
    double dFrequency = 0.0, dTolerance = 0.0;
    cpu.EstimateClockFrequency(dFrequency, dTolerance, 100, 5);
}
