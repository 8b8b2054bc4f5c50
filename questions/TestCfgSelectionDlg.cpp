/*
 * Lists the tests stored in the course's sub-files and lets the user create, edit, delete or pick
 * one. Names ending in ".TST" are collected first, then each file is opened and listed if its
 * first line is a known version GUID. Column 0 shows the title and column 1 the sub-file name,
 * which is the row's link to storage: edit, delete and OK read it back from there. New and edit
 * pass that name to CTestConfigDlg and change the list after IDOK. The caller must set m_pmtData
 * before DoModal, since OnInitDialog fills the list.
 */
#include "questions/TestCfgSelectionDlg.h"

#include "foundation/ShownName.h"
#include "platform/core/Modal.h"
#include "platform/core/Timing.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Messages.h"
#include "resources/ids/TestConfigDlg.h"
#include "store/AppFile.h"
#include "store/PmtSubFile.h"
#include "store/model/TestConfig.h"

#include <vector>

namespace {

// Compares the whole line, so the line end must be stripped first, as ReadHead does.
BOOL IsVersionLine(const CString& strLine)
{
    return strLine == CTestConfig::kVersion1Guid || strLine == CTestConfig::kVersion2Guid ||
           strLine == CTestConfig::kVersion3Guid;
}

// The first two lines of a sub-file; FALSE when it cannot be read.
BOOL ReadHead(CPmtStore* pStore, const CString& strName, CString& strFirst, CString& strSecond)
{
    try {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        if (!file.OpenFile(pStore, strName, CFile::modeRead))
            return FALSE;
        const BOOL bRead = file.ReadLine(strFirst);
        // A missing second line is no failure: the title becomes empty and the test can still be
        // listed.
        if (bRead && !file.ReadLine(strSecond))
            strSecond.Empty();
        file.Close();
        strFirst.TrimRight("\r\n");
        strSecond.TrimRight("\r\n");
        return bRead;
    } catch (CException* e) {
        // The exception stops here, so one unreadable sub-file drops out of the list and the
        // others are still read.
        e->Delete();
        return FALSE;
    }
}

} // namespace

CTestCfgSelectionDlg::CTestCfgSelectionDlg(CWnd* pParent) : CAppDialog(IDD_TEST_SELECTION, pParent) {}

void CTestCfgSelectionDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TESTSEL_LIST, m_List);
}

BOOL CTestCfgSelectionDlg::OnInitDialog()
{
    // The base call runs the data exchange that attaches m_List to its control, so it must precede
    // any use of the list.
    CAppDialog::OnInitDialog();
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    CRect rc;
    m_List.GetClientRect(&rc);
    // Multiplying before dividing keeps the share from rounding to zero. A client width of 300
    // gives columns of 178 and 118, which leaves 4 pixels free.
    m_List.InsertColumn(0, "Name of the test", LVCFMT_LEFT, rc.Width() * 89 / 150);
    m_List.InsertColumn(1, "File Name", LVCFMT_LEFT, rc.Width() * 59 / 150);
    FindTSTAndFillList();
    UpdateButtons();
    if (m_bReaderMode) {
        for (int nId : {IDC_TESTSEL_NEW, IDC_TESTSEL_EDIT, IDC_TESTSEL_DELETE})
            if (CWnd* pButton = GetDlgItem(nId))
                pButton->ShowWindow(SW_HIDE);
    }
    return TRUE;
}

// Rebuilds the list from the store. Redraw is switched off meanwhile, so both ways out must switch
// it on again.
int CTestCfgSelectionDlg::FindTSTAndFillList()
{
    m_List.SetRedraw(FALSE);
    m_List.DeleteAllItems();
    if (m_pmtData == nullptr) {
        AfxMessageBox("m_pmtData == NULL");
        m_List.SetRedraw(TRUE);
        return 0;
    }
    std::vector<CString> names;
    CPmtSubFile walker(m_pmtData);
    for (int nIndex = walker.FindFirst(); nIndex >= 0; nIndex = walker.FindNext(nIndex)) {
        const CString strName = walker.EntryName();
        // At least one character must precede the extension: "A.TST" passes, ".TST" alone does
        // not.
        if (strName.GetLength() > 4 && strName.Right(4) == ".TST")
            names.push_back(strName);
    }
    int nCount = 0;
    for (const CString& strName : names) {
        CString strFirst;
        CString strTitle;
        if (!ReadHead(m_pmtData, strName, strFirst, strTitle) || !IsVersionLine(strFirst))
            continue;
        const int nRow = m_List.InsertItem(m_List.GetItemCount(), ShownName(strTitle));
        m_List.SetItemText(nRow, 1, strName);
        ++nCount;
    }
    m_List.SetRedraw(TRUE);
    return nCount;
}

// Gives -1 when no row is selected; callers test for that before they use the row.
int CTestCfgSelectionDlg::GetSelectedRow() const
{
    POSITION pos = m_List.GetFirstSelectedItemPosition();
    return pos != nullptr ? m_List.GetNextSelectedItem(pos) : -1;
}

void CTestCfgSelectionDlg::UpdateButtons()
{
    const BOOL bSelected = GetSelectedRow() >= 0;
    for (int nId : {IDC_TESTSEL_EDIT, IDC_TESTSEL_DELETE})
        if (CWnd* pButton = GetDlgItem(nId))
            pButton->EnableWindow(bSelected);
}

CString CTestCfgSelectionDlg::MakeNewFileName() const
{
    // The name is made from the tick count; a name the course already has
    // is never reused, so a new test cannot overwrite an old one.
    DWORD dwTick = GetTickCount();
    CString strName;
    for (;;) {
        strName.Format("%X.TST", dwTick);
        // Without a store there is nothing to compare with, and the first name is returned.
        if (m_pmtData == nullptr || !CAppFile::SubFileExists(m_pmtData, strName))
            return strName;
        const DWORD dwNow = GetTickCount();
        // If the clock has not moved since the last try, adding one still gives a new name: after
        // 1A2B3C comes 1A2B3D.
        dwTick = dwNow != dwTick ? dwNow : dwTick + 1;
    }
}

// bNew decides how the dialog takes a failed load: with TRUE it opens with an empty configuration,
// with FALSE it reports an error and closes.
void CTestCfgSelectionDlg::PrepareConfigDlg(CTestConfigDlg& dlg, const CString& strFile, BOOL bNew) const
{
    dlg.m_pmtData = m_pmtData;
    dlg.m_pBooks = m_pBooks;
    dlg.m_pMentoraView = m_pMentoraView;
    dlg.m_ChoosePage = m_ChoosePage;
    dlg.m_strTstFile = strFile;
    dlg.m_bNewTest = bNew;
}

// The name is fixed before the dialog opens, but the file is saved by the dialog's OK. Cancelling
// therefore adds no row.
void CTestCfgSelectionDlg::OnNew()
{
    const CString strFile = MakeNewFileName();
    CTestConfigDlg dlg(this);
    PrepareConfigDlg(dlg, strFile, TRUE);
    if (dlg.DoModal() != IDOK)
        return;
    const int nRow = m_List.InsertItem(m_List.GetItemCount(), ShownName(dlg.GetTitle()));
    m_List.SetItemText(nRow, 1, strFile);
}

void CTestCfgSelectionDlg::OnEdit()
{
    const int nRow = GetSelectedRow();
    if (nRow < 0)
        return;
    CTestConfigDlg dlg(this);
    PrepareConfigDlg(dlg, m_List.GetItemText(nRow, 1), FALSE);
    // The file name stays the same through an edit, so refreshing the title is enough.
    if (dlg.DoModal() == IDOK)
        m_List.SetItemText(nRow, 0, ShownName(dlg.GetTitle()));
}

void CTestCfgSelectionDlg::OnDelete()
{
    const int nRow = GetSelectedRow();
    if (nRow < 0)
        return;
    if (AfxMessageBox("Do you really want to delete this test?", MB_YESNO) != IDYES)
        return;
    const CString strFile = m_List.GetItemText(nRow, 1).Left(256);
    CPmtSubFile file(m_pmtData);
    if (!file.Delete(strFile))
        return;
    // The refill discards the selection along with the rows, so the buttons are updated after it.
    FindTSTAndFillList();
    UpdateButtons();
}

void CTestCfgSelectionDlg::OnOK()
{
    const int nRow = GetSelectedRow();
    m_strSelected = nRow >= 0 ? m_List.GetItemText(nRow, 1) : CString();
    EndDialog(IDOK);
}

BOOL CTestCfgSelectionDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_TESTSEL_NEW:
            OnNew();
            return TRUE;
        case IDC_TESTSEL_EDIT:
            OnEdit();
            return TRUE;
        case IDC_TESTSEL_DELETE:
            OnDelete();
            return TRUE;
        default:
            break;
        }
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

// The base class handles the message first and its result is returned; the button update is an
// addition to it.
BOOL CTestCfgSelectionDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const BOOL bHandled = CAppDialog::OnNotify(wParam, lParam, pResult);
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader != nullptr && pHeader->idFrom == IDC_TESTSEL_LIST && pHeader->code == LVN_ITEMCHANGED)
        UpdateButtons();
    return bHandled;
}
