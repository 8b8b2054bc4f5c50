/*
 * Fills a combo box with the appended files' names when the dialog opens, then shows or copies out
 * the chosen one on a button click. OnCommand sends the two buttons to OnGet and OnCopy, which
 * both take the name from GetSelectedName and work with a reader of their own, so nothing about a
 * file is kept between clicks. A timer follows the selection and enables the buttons to match.
 */
#include "store/ui/AppendFileDemoDlg.h"

#include "platform/core/File.h"
#include "platform/core/Modal.h"
#include "platform/ui/FileDialog.h"
#include "store/AppendedFileReader.h"
#include "resources/ids/AppendFileDemoDlg.h"

#include <vector>

CAppendFileDemoDlg::CAppendFileDemoDlg(CWnd* pParent) : CDialog(IDD_APPEND_FILE_DEMO, pParent) {}

void CAppendFileDemoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AFDEMO_FILES, m_comboFiles);
}

BOOL CAppendFileDemoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const UINT nCount = GetAppendedFileCount();
    for (UINT i = 0; i < nCount; ++i)
        m_comboFiles.AddString(GetAppendedFileName(i));

    CString strExe, strSize;
    GetOwnExePath(strExe);
    CFileStatus status;
    if (!strExe.IsEmpty() && CFile::GetStatus(strExe, status))
        strSize.Format("%lld", static_cast<long long>(status.m_size));
    SetDlgItemText(IDC_AFDEMO_EXE_SIZE, strSize);

    // Called directly once, so that the buttons start in the right state instead of waiting 100 ms
    // for the first tick.
    OnTimer(TIMER_BUTTONS);
    SetTimer(TIMER_BUTTONS, 100, nullptr);
    return TRUE;
}

void CAppendFileDemoDlg::OnDestroy()
{
    KillTimer(TIMER_BUTTONS);
    CDialog::OnDestroy();
}

void CAppendFileDemoDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMER_BUTTONS) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // GetCurSel is negative while nothing is chosen; index 0 is a valid choice.
    const BOOL bSelected = m_comboFiles.GetSafeHwnd() && m_comboFiles.GetCurSel() >= 0;
    for (int nId : {IDC_AFDEMO_GET, IDC_AFDEMO_COPY}) {
        if (CWnd* pButton = GetDlgItem(nId))
            pButton->EnableWindow(bSelected);
    }
}

BOOL CAppendFileDemoDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_AFDEMO_GET:
            OnGet();
            return TRUE;
        case IDC_AFDEMO_COPY:
            OnCopy();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CAppendFileDemoDlg::GetSelectedName(CString& strName)
{
    const int nSel = m_comboFiles.GetCurSel();
    if (nSel < 0) {
        AfxMessageBox("No file selected");
        return FALSE;
    }
    m_comboFiles.GetLBText(nSel, strName);
    return TRUE;
}

void CAppendFileDemoDlg::OnGet()
{
    CString strName;
    if (!GetSelectedName(strName))
        return;
    CAppendedFileReader reader;
    if (!reader.Open(strName) || reader.Seek(0, CFile::begin) != 0) {
        AfxMessageBox("Can't seek to that position");
        return;
    }
    const LONG nLength = reader.GetLength();
    // One byte more than the file holds, so that an empty file still gives a buffer with a usable
    // address.
    std::vector<char> content(static_cast<size_t>(nLength) + 1, '\0');
    if (reader.Read(content.data(), static_cast<UINT>(nLength)) != nLength) {
        AfxMessageBox("Can't read file.");
        return;
    }
    CString strText;
    strText.Format("%u", reader.GetOffset());
    SetDlgItemText(IDC_AFDEMO_OFFSET, strText);
    strText.Format("%d", static_cast<int>(nLength));
    SetDlgItemText(IDC_AFDEMO_SIZE, strText);
    SetDlgItemText(IDC_AFDEMO_CONTENT, CString(content.data(), static_cast<int>(nLength)));
}

void CAppendFileDemoDlg::OnCopy()
{
    CString strName;
    if (!GetSelectedName(strName))
        return;
    // FALSE asks for a save dialog. The appended file's name is the suggestion, and an existing
    // disk file is overwritten only after the user confirms.
    CFileDialog dlg(FALSE, nullptr, strName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Any Files (*.*)|*.*||", this);
    if (dlg.DoModal() != IDOK)
        return;
    CAppendedFileReader reader;
    if (!reader.Open(strName) || !reader.CopyOut(dlg.GetPathName()))
        AfxMessageBox("Can't copy file");
}
