/*
 * Lets the user edit a clip's settings in the dialog's own members, which the caller fills before
 * DoModal and reads back after IDOK. The server check box decides which of the two name edits is
 * enabled. Deletion is only requested: the flag is set and the dialog ends as cancelled.
 */
#include "questions/StreamingMediaDlg.h"

#include "platform/core/Modal.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"
#include "resources/ids/StreamingMediaDlg.h"

CStreamingMediaDlg::CStreamingMediaDlg(CWnd* pParent) : CDialog(IDD_STREAMING_MEDIA, pParent)
{
    MapCommand(IDC_STREAMING_BROWSE, &CStreamingMediaDlg::OnBrowse);
    MapCommand(IDC_STREAMING_DELETE, &CStreamingMediaDlg::OnDelete);
    MapCommand(IDC_STREAMING_USE_SERVER, &CStreamingMediaDlg::ApplyServerCheck);
}

BOOL CStreamingMediaDlg::OnInitDialog()
{
    // The base call must come first, as ApplyServerCheck reads the check box that the data
    // exchange has set.
    CDialog::OnInitDialog();
    ApplyServerCheck();
    return TRUE;
}

void CStreamingMediaDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_STREAMING_FILE, m_strFileName);
    DDV_MaxChars(pDX, m_strFileName, 256);
    DDX_Text(pDX, IDC_STREAMING_SERVER, m_strServer);
    DDV_MaxChars(pDX, m_strServer, 256);
    int bUseServer = m_bUseServer ? 1 : 0;
    DDX_Check(pDX, IDC_STREAMING_USE_SERVER, bUseServer);
    m_bUseServer = bUseServer != 0;
    // The number is the position of the chosen button within the radio group, counted from 0 at
    // this first one.
    DDX_Radio(pDX, IDC_STREAMING_NO_CONTROLS, m_nControls);
}

void CStreamingMediaDlg::ApplyServerCheck()
{
    if (GetSafeHwnd() == nullptr)
        return;
    // Reads the box itself, since m_bUseServer still holds the old value right after a click.
    const BOOL bServer = IsDlgButtonChecked(IDC_STREAMING_USE_SERVER) != 0;
    if (CWnd* pServer = GetDlgItem(IDC_STREAMING_SERVER))
        pServer->EnableWindow(bServer);
    if (CWnd* pFile = GetDlgItem(IDC_STREAMING_FILE))
        pFile->EnableWindow(!bServer);
}

void CStreamingMediaDlg::OnBrowse()
{
    // Takes in what was typed first, because UpdateData(FALSE) below rewrites every control and
    // would lose a newly typed server. A failed check stops the browse.
    if (!UpdateData(TRUE))
        return;
    CFileDialog dlg(TRUE, nullptr, m_strFileName.IsEmpty() ? CString("*.asf") : m_strFileName,
                    OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "Advanced Streaming Files (*.asf)|*.asf||", this);
    if (dlg.DoModal() != IDOK)
        return;
    m_strFileName = dlg.GetPathName();
    UpdateData(FALSE);
    ApplyServerCheck();
}

void CStreamingMediaDlg::OnDelete()
{
    if (AfxMessageBox("Confirm deletion of streaming media.", MB_OKCANCEL) != IDOK)
        return;
    m_bDeleteRequested = TRUE;
    EndDialog(IDCANCEL);
}
