#include "foundation/ui/ToolTipManagerDlg.h"

#include "foundation/ProfileTexts.h"
#include "foundation/Registry.h"
#include "platform/core/File.h"
#include "platform/core/Path.h"
#include "platform/core/StdioFile.h"
#include "platform/profile/Profile.h"
#include "platform/ui/FileDialog.h"
#include "resources/ids/ToolTipManagerDlg.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

constexpr const char* kTipFilter = "Tip Files (*.tip)|*.tip|All Files (*.*)|*.*||";
// Longest value text read from the profile, terminator included.
constexpr DWORD kValueBufferSize = 128;
// Longest text a line carries: what the profile read above takes back.
constexpr int kMaxLineText = static_cast<int>(kValueBufferSize) - 1;

// A tool tip's entry name: the language word, "-" and a decimal number.
BOOL IsToolTipEntryName(const CString& strName)
{
    const CString strPrefix = CString(PROFILE_TEXT_LANGUAGE) + "-";
    if (strName.GetLength() <= strPrefix.GetLength() || strName.Left(strPrefix.GetLength()) != strPrefix)
        return FALSE;
    const CString strNumber = strName.Mid(strPrefix.GetLength());
    if (strNumber.GetLength() > 10)
        return FALSE;
    unsigned long long n = 0;
    for (int i = 0; i < strNumber.GetLength(); ++i) {
        const char c = strNumber[i];
        if (c < '0' || c > '9')
            return FALSE;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    return n <= 0xFFFFFFFFull;
}

// The name of a list line (before its first ":"), FALSE without one.
BOOL LineName(const CString& strLine, CString& strName)
{
    const int nColon = strLine.Find(':');
    if (nColon < 0)
        return FALSE;
    strName = strLine.Left(nColon);
    return TRUE;
}

void ShowError(LPCTSTR lpszText)
{
    AfxMessageBox(lpszText, MB_OK | MB_ICONERROR);
}

} // namespace

CToolTipManagerDlg::CToolTipManagerDlg(CWnd* pParent) : CAppDialog(IDD_TOOLTIP_MANAGER, pParent) {}

CString CToolTipManagerDlg::GetToolTipKeyPath()
{
    return platform::GetAppRegistryPath() + "\\" + PROFILE_SECTION_TOOLTIPS;
}

void CToolTipManagerDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TOOLTIP_LIST, m_list);
    DDX_Control(pDX, IDC_TOOLTIP_ITEM_TEXT, m_edit);
    DDX_Control(pDX, IDC_TOOLTIP_DELETE, m_btnDelete);
}

BOOL CToolTipManagerDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    int nTabStop = 25;
    m_list.SetTabStops(1, &nTabStop);
    m_edit.LimitText(PROFILE_TEXT_MAX_LENGTH);

    CRegistry reg;
    if (!reg.Connect(HKEY_CURRENT_USER)) {
        ShowError("Can't Open Registry.");
        EndDialog(IDCANCEL);
        return FALSE;
    }
    if (!reg.Open(GetToolTipKeyPath(), KEY_READ)) {
        ShowError("Can't Read Registry.");
        reg.Close();
        EndDialog(IDCANCEL);
        return FALSE;
    }
    for (DWORD nIndex = 0;; ++nIndex) {
        CString strName;
        DWORD nType = REG_SZ;
        std::vector<BYTE> data(kValueBufferSize + 1, 0);
        DWORD nSize = kValueBufferSize;
        if (!reg.EnumerateValues(nIndex, strName, &nType, data.data(), &nSize)) {
            // A value too long for a line (stored from outside) is shown cut
            // rather than hiding every value after it.
            if (reg.GetErrorCode() != ERROR_MORE_DATA || nSize <= kValueBufferSize)
                break;
            data.assign(static_cast<size_t>(nSize) + 1, 0);
            nType = REG_SZ;
            if (!reg.EnumerateValues(nIndex, strName, &nType, data.data(), &nSize))
                break;
        }
        // Not a text, or a name that a "name:text" line cannot hold: on OK it
        // would be written back under another value's name.
        if (nType != REG_SZ || strName.Find(':') >= 0)
            continue;
        data[nSize < data.size() ? nSize : data.size() - 1] = 0;
        CString strText(reinterpret_cast<const char*>(data.data()));
        m_list.AddString(strName + ":\t" + strText.Left(kMaxLineText));
    }
    reg.Close();
    return TRUE;
}

BOOL CToolTipManagerDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nId = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    if (nId == IDC_TOOLTIP_LIST && nCode == LBN_SELCHANGE) {
        OnSelChangeList();
        return TRUE;
    }
    if (nCode == BN_CLICKED) {
        switch (nId) {
        case IDC_TOOLTIP_SAVE_ITEM:
            OnSaveItem();
            return TRUE;
        case IDC_TOOLTIP_DELETE:
            OnDelete();
            return TRUE;
        case IDC_TOOLTIP_IMPORT:
            OnImport();
            return TRUE;
        case IDC_TOOLTIP_EXPORT:
            OnExport();
            return TRUE;
        default:
            break;
        }
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

void CToolTipManagerDlg::OnSelChangeList()
{
    m_nSelectedItem = m_list.GetCurSel();
    CString strLine;
    if (m_nSelectedItem >= 0)
        m_list.GetText(m_nSelectedItem, strLine);
    const int nTab = strLine.Find('\t');
    m_edit.SetWindowText(nTab < 0 ? CString() : strLine.Mid(nTab + 1));
    m_btnDelete.EnableWindow(m_nSelectedItem >= 0);
}

void CToolTipManagerDlg::OnSaveItem()
{
    if (m_nSelectedItem < 0 || m_nSelectedItem >= m_list.GetCount())
        return;
    CString strLine;
    m_list.GetText(m_nSelectedItem, strLine);
    CString strName;
    if (!LineName(strLine, strName)) {
        ShowError("Original string is not in correct format.  Delete it manually.");
        return;
    }
    const int nDash = strName.Find('-');
    if (nDash < 0)
        return; // no number to keep: change nothing
    // Read as a C integer conversion does; a number beyond an int (a value
    // named from outside) is held at the limit instead of overflowing.
    const long long nRead = std::strtoll(strName.Mid(nDash + 1).GetString(), nullptr, 10);
    const int nNumber = static_cast<int>(std::clamp<long long>(nRead, INT_MIN, INT_MAX));
    CString strText;
    m_edit.GetWindowText(strText);
    if (strText.GetLength() > 127)
        strText = strText.Left(127);
    m_list.DeleteString(static_cast<UINT>(m_nSelectedItem));
    CString strNew;
    strNew.Format("%s-%i:\t%s", PROFILE_TEXT_LANGUAGE, nNumber, strText.GetString());
    m_nSelectedItem = m_list.AddString(strNew);
    m_list.SetCurSel(m_nSelectedItem);
}

void CToolTipManagerDlg::OnDelete()
{
    const int nSel = m_list.GetCurSel();
    if (nSel < 0)
        return;
    CString strLine;
    m_list.GetText(nSel, strLine);
    CString strName;
    if (LineName(strLine, strName))
        m_deletedNames.Add(strName);
    m_list.DeleteString(static_cast<UINT>(nSel));
    m_nSelectedItem = -1;
    m_edit.SetWindowText("");
    m_btnDelete.EnableWindow(FALSE);
}

void CToolTipManagerDlg::OnOK()
{
    CRegistry reg;
    if (!reg.Connect(HKEY_CURRENT_USER)) {
        ShowError("Can't Open Registry.");
        EndDialog(IDCANCEL);
        return;
    }
    if (!reg.Open(GetToolTipKeyPath(), KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) {
        ShowError("Can't Open Registry.");
        reg.Close();
        EndDialog(IDCANCEL);
        return;
    }
    // Deleted lines lose their values too, unless a line of that name came
    // back (by import or Save Item).
    for (INT_PTR i = 0; i < m_deletedNames.GetSize(); ++i)
        reg.DeleteValue(m_deletedNames[i]);
    for (int i = 0; i < m_list.GetCount(); ++i) {
        CString strLine;
        m_list.GetText(i, strLine);
        const int nTab = strLine.Find('\t');
        CString strName;
        if (nTab < 0 || !LineName(strLine, strName))
            continue;
        reg.SetValue(strName, strLine.Mid(nTab + 1));
    }
    reg.Close();
    m_deletedNames.RemoveAll();
    EndDialog(IDOK);
}

void CToolTipManagerDlg::OnExport()
{
    if (m_list.GetCount() == 0) {
        ShowError("List box is empty.");
        return;
    }
    AfxMessageBox("Do not edit the exported file\nwith any kind of text editor.", MB_OK | MB_ICONEXCLAMATION);
    CFileDialog dlg(FALSE, nullptr, nullptr, OFN_HIDEREADONLY, kTipFilter, this);
    if (dlg.DoModal() != IDOK)
        return;
    try {
        ExportFile(dlg.GetPathName());
    } catch (CFileException* e) {
        e->ReportError();
        e->Delete();
    }
}

void CToolTipManagerDlg::ExportFile(LPCTSTR lpszPath)
{
    // Written beside the target and renamed over it: a failed export never
    // leaves a file the user keeps half written.
    const CString strTarget(lpszPath);
    CString strTemp;
    try {
        CFile file(strTarget, CFile::modeCreate | CFile::modeCreateUnique | CFile::modeWrite);
        strTemp = file.GetFilePath();
        for (int i = 0; i < m_list.GetCount(); ++i) {
            CString strLine;
            m_list.GetText(i, strLine);
            const int nTab = strLine.Find('\t');
            if (nTab >= 0)
                strLine.Delete(nTab);
            strLine += "\r\n";
            file.Write(strLine.GetString(), static_cast<UINT>(strLine.GetLength()));
        }
        file.Flush();
        file.Close();
        CFile::ReplaceFile(strTemp, strTarget);
    } catch (CFileException*) {
        ::DeleteFile(strTemp);
        throw;
    }
}

void CToolTipManagerDlg::OnImport()
{
    if (AfxMessageBox("All changes will be lost.\nTo save changes, cancel now, Press OK, and come back in.",
                      MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kTipFilter, this);
    if (dlg.DoModal() != IDOK)
        return;
    try {
        ImportFile(dlg.GetPathName());
    } catch (CFileException* e) {
        e->ReportError();
        e->Delete();
    }
}

void CToolTipManagerDlg::ImportFile(LPCTSTR lpszPath)
{
    // Opened first: a file that cannot be read leaves the list as it was.
    CStdioFile file(lpszPath, CFile::modeRead | CFile::typeText | CFile::shareExclusive);
    m_list.ResetContent();
    m_nSelectedItem = -1;
    m_edit.SetWindowText("");
    m_btnDelete.EnableWindow(FALSE);
    CString strLine;
    // Lines come without their line ends, the last one included.
    while (file.ReadString(strLine)) {
        const int nColon = strLine.Find(':');
        if (nColon < 0)
            continue; // not a tool tip
        // A damaged line (a name that is no tool tip's) is left out; an
        // over-long text is cut so that the stored value lists again.
        const CString strName = strLine.Left(nColon);
        if (!IsToolTipEntryName(strName))
            continue;
        m_list.AddString(strName + ":\t" + strLine.Mid(nColon + 1).Left(kMaxLineText));
    }
    file.Close();
}
