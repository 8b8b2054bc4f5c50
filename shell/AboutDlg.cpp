/*
 * Fills an about box with facts read as it opens: the version from the running program's own file,
 * the free disk space and the available memory. OnInitDialog gathers them once the base class has
 * set the dialog up, and two static helpers turn the raw values into text. A fact that cannot be
 * read leaves its control as it was, except the memory text, which is cleared.
 */
#include "shell/AboutDlg.h"

#include "foundation/CPU.h"
#include "foundation/FileUtils.h"
#include "platform/core/MemoryStatus.h"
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
    // Without version data the text is empty, and OnInitDialog then keeps what the control already
    // shows.
    if (!reader.Open(szPath))
        return CString();
    CString version = reader.GetString("FileVersion");
    version.Replace(',', '.');
    return version;
}

CString CAboutDlg::MegabytesText(ULONGLONG nBytes)
{
    // Thousands grouped, as "12,345 MB".
    CString digits;
    // The division drops the remainder: 1,572,864 bytes show as 1 MB.
    digits.Format("%llu", static_cast<unsigned long long>(nBytes / (1024u * 1024u)));
    CString text;
    for (int i = 0; i < digits.GetLength(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in "12345" that is i = 2
        // with 3 left, giving "12,345".
        if (i > 0 && (digits.GetLength() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text + " MB";
}

BOOL CAboutDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    const CString version = VersionText();
    if (!version.IsEmpty())
        m_staticVersion.SetWindowText(version);
    // The link shows the maker's web address and opens it.
    CString strWeb;
    m_linkWeb.GetWindowText(strWeb);
    m_linkWeb.SetURL(strWeb);
    // The free space of the disk the program lives on, and the memory
    // programs can still have.
    char szPath[_MAX_PATH] = {};
    GetModuleFileName(nullptr, szPath, sizeof(szPath));
    CString strFolder(szPath);
    // With no slash, or just the leading one, the folder becomes the root.
    const int nSlash = strFolder.ReverseFind('/');
    strFolder = nSlash > 0 ? strFolder.Left(nSlash) : CString("/");
    ULARGE_INTEGER available {};
    if (GetDiskFreeSpaceEx(strFolder, &available, nullptr, nullptr))
        SetDlgItemText(IDC_ABOUT_DISKSPACE, "Disk Space: " + MegabytesText(available.QuadPart) + " free");
    MEMORYSTATUSEX memory {};
    // GlobalMemoryStatusEx fails unless the size is set beforehand.
    memory.dwLength = sizeof memory;
    if (GlobalMemoryStatusEx(&memory))
        SetDlgItemText(IDC_ABOUT_MEMORY, MegabytesText(memory.ullAvailPhys));
    else
        SetDlgItemText(IDC_ABOUT_MEMORY, "");
    // Enter closes the box: OK has the focus, not the first button.
    if (CWnd* pOK = GetDlgItem(IDOK)) {
        GotoDlgCtrl(pOK);
        // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
        // focus.
        return FALSE;
    }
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
