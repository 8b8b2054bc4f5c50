/*
 * Edits one test on a working copy, m_Config, which OnInitDialog loads and OnOK saves. List rows
 * follow the course's books while entries keep the file's order, so m_RowEntry and m_RowName run
 * in step with the rows and give each row's entry index and uncut book name. Code that adds or
 * removes a row must keep both vectors aligned with the list. The options travel through members
 * bound to the controls, whereas the numbers and orders of the books stay in the list until OnOK
 * reads them back.
 */
#include "questions/TestConfigDlg.h"

#include "foundation/ShownName.h"
#include "platform/core/Modal.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Messages.h"
#include "questions/TestEntryDlg.h"
#include "resources/ids/TestConfigDlg.h"
#include "store/model/NavObjArray.h"
#include "store/model/NavObjBase.h"
#include "store/model/ScoreList.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The order must match the heading table in OnInitDialog. COL_TOTAL must also stay directly before
// COL_TO_ASK, because the list checks an edited number against the cell to its left.
enum { COL_INCLUDE, COL_NAME, COL_TOTAL, COL_TO_ASK, COL_ORDER };

// An order outside the known texts gives an empty cell: 1 gives "Random", 3 gives nothing.
CString OrderText(int nOrder)
{
    const auto& texts = CTestEntryList::OrderTexts();
    return nOrder >= 0 && nOrder < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(nOrder)] : CString();
}

CString Number(int n)
{
    CString s;
    s.Format("%d", n);
    return s;
}

} // namespace

CTestConfigDlg::CTestConfigDlg(CWnd* pParent) : CAppDialog(IDD_TEST_CONFIG, pParent) {}

void CTestConfigDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TESTCFG_BOOKS, m_BookList);
    DDX_Check(pDX, IDC_TESTCFG_SHOW_SCORE, m_bShowScore);
    DDX_Check(pDX, IDC_TESTCFG_RESTRICT, m_bRestrictUsers);
    DDX_Check(pDX, IDC_TESTCFG_REVIEW, m_bAllowReview);
    DDX_Check(pDX, IDC_TESTCFG_SHOW_CERT, m_bShowCertificate);
    DDX_Text(pDX, IDC_TESTCFG_MIN_PERCENT, m_dMinPercent);
    // The range check belongs right after the exchange of its own field. A percentage outside 0 to
    // 100 makes UpdateData fail, which keeps OnOK from saving.
    DDV_MinMaxDouble(pDX, m_dMinPercent, 0.0, 100.0);
    DDX_Text(pDX, IDC_TESTCFG_CERT_NAME, m_strCertPageName);
}

BOOL CTestConfigDlg::OnInitDialog()
{
    m_Config.m_pStore = m_pmtData;
    // Loading comes before the base call, because that call copies the bound members into the
    // controls.
    const BOOL bLoaded = m_Config.Load(m_strTstFile);
    if (bLoaded) {
        m_bShowScore = m_Config.m_bShowScore;
        m_bRestrictUsers = m_Config.m_bRestrictUsers;
        m_bAllowReview = m_Config.m_bAllowReview;
        m_bShowCertificate = m_Config.m_bShowCertificate;
        m_dMinPercent = m_Config.m_dMinPercent;
        m_nCertBookId = m_Config.m_nCertBookId;
        m_CertPageGuid = m_Config.m_CertPageGuid;
        m_strCertStoredName = m_Config.m_strCertPageName;
        // The shown name starts as the stored one. LookUpCertificatePage may replace it, while the
        // stored one is kept for saving.
        m_strCertPageName = m_strCertStoredName;
    } else {
        // A failed load leaves the entries empty and the rest half read.
        m_Config = CTestConfig();
        // The new object has no store yet, so the pointer is set again.
        m_Config.m_pStore = m_pmtData;
    }
    CAppDialog::OnInitDialog();
    // For a new test a failed load is expected, since its file has not been saved yet. For an
    // existing one the dialog closes before the list is set up.
    if (!bLoaded && !m_bNewTest) {
        AfxMessageBox("Error loading data from TST file");
        EndDialog(IDCANCEL);
        return TRUE;
    }

    m_BookList.SetExtendedStyle(m_BookList.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    m_BookList.SetEditColumn(COL_TO_ASK);
    m_BookList.SetComboColumn(COL_ORDER);
    CRect rc;
    m_BookList.GetClientRect(&rc);
    const int nWidth = rc.Width();
    static const struct {
        const char* pszHeading;
        int nShare;
    } columns[] = {{"Include", 35}, {"Book Name", 120}, {"Question Total", 50}, {"To be asked", 50}, {"Order", 65}};
    // The shares add up to 320, so the columns together fill the client width. At 640 pixels they
    // are 70, 240, 100, 100 and 130 wide.
    for (int i = 0; i < 5; ++i)
        m_BookList.InsertColumn(i, columns[i].pszHeading, LVCFMT_LEFT, nWidth * columns[i].nShare / 320);

    FillBookList();
    SetDlgItemText(IDC_TESTCFG_TITLE, m_Config.GetTitle());
    UpdateDeleteButton();
    for (int i = 0; i < 5; ++i)
        m_BookList.SetColumnWidth(i, LVSCW_AUTOSIZE_USEHEADER);
    // A long book name does not push the columns to fill in out of sight:
    // the name's column takes what the others leave.
    m_BookList.GetClientRect(&rc);
    constexpr int kFrame = 4; // the list's sunken frame, within its client
    int nRoom = rc.Width() - kFrame;
    for (int i = 0; i < 5; ++i)
        if (i != COL_NAME)
            nRoom -= m_BookList.GetColumnWidth(i);
    // With a client width of 400 and 320 taken by the other columns, 76 pixels remain. A wider
    // name column is then set to 100, since a quarter of the client width is its lower limit here.
    if (m_BookList.GetColumnWidth(COL_NAME) > nRoom)
        m_BookList.SetColumnWidth(COL_NAME, std::max(nRoom, rc.Width() / 4));
    // The lookup must precede UpdateData(FALSE), which puts the name it finds on the screen.
    LookUpCertificatePage();
    UpdateData(FALSE);
    return TRUE;
}

// Appends the row and its full name. The caller must push the entry index to m_RowEntry itself, or
// the two vectors fall out of step.
int CTestConfigDlg::AddRow(const CTestBookEntry& entry, const CString& strName, int nTotal)
{
    const int nRow = m_BookList.InsertItem(m_BookList.GetItemCount(), "");
    m_BookList.SetCheck(nRow, entry.GetInclude() ? TRUE : FALSE);
    m_BookList.SetItemText(nRow, COL_NAME, ShownName(strName));
    m_RowName.push_back(strName);
    m_BookList.SetItemText(nRow, COL_TOTAL, Number(nTotal));
    m_BookList.SetItemText(nRow, COL_TO_ASK, Number(entry.GetQuestionsToAsk()));
    m_BookList.SetItemText(nRow, COL_ORDER, OrderText(entry.GetOrder()));
    // The order is held twice: as text for display and as a number in the item data, from which
    // OnOK takes it.
    m_BookList.SetItemData(nRow, static_cast<DWORD_PTR>(entry.GetOrder()));
    return nRow;
}

// Rebuilds the rows and both row vectors together. An entry whose file matches no listed book gets
// no row but stays in m_Config.
void CTestConfigDlg::FillBookList()
{
    m_BookList.DeleteAllItems();
    m_RowEntry.clear();
    m_RowName.clear();
    if (m_pBooks == nullptr)
        return;
    for (int i = 0; i < m_pBooks->GetSize(); ++i) {
        CNavObjBase* pBook = m_pBooks->GetAt(i);
        // A test's own book is no book of the course to take questions from.
        if (pBook == nullptr || !pBook->IsListed())
            continue;
        const CString strFile = pBook->GetFileName();
        const CString strName = pBook->GetName();
        // The total is the book's present number of scores, not the one in the configuration. If
        // the file says 10 and the book now has 12, the row shows 12 and OK stores 12.
        const int nTotal = pBook->GetScoreList().GetSize();
        int nEntry = m_Config.FindEntryByFile(strFile);
        // A book the configuration does not know yet gets a new entry, so that its row has one to
        // write to.
        if (nEntry < 0) {
            CTestBookEntry entry;
            entry.SetBookFile(strFile);
            entry.SetBookName(strName);
            entry.SetQuestionTotal(nTotal);
            nEntry = m_Config.Add(entry);
        }
        AddRow(m_Config.GetEntry(nEntry), strName, nTotal);
        m_RowEntry.push_back(nEntry);
    }
}

// Replaces the shown certificate name with the page's present name in the course. If the book or
// page is not found, the name stays as it was.
void CTestConfigDlg::LookUpCertificatePage()
{
    if (m_pBooks == nullptr)
        return;
    CNavObjBase* pBook = m_pBooks->FindBookById(m_nCertBookId);
    if (pBook == nullptr)
        return;
    const int nPage = pBook->FindPage(m_nCertBookId, m_CertPageGuid);
    if (nPage >= 0)
        m_strCertPageName = pBook->GetPageName(nPage);
}

void CTestConfigDlg::UpdateDeleteButton()
{
    if (CWnd* pDelete = GetDlgItem(IDC_TESTCFG_DELETE))
        pDelete->EnableWindow(m_BookList.GetSelectedCount() > 0);
}

void CTestConfigDlg::OnOK()
{
    // A failed exchange or range check ends here, before m_Config is changed.
    if (!UpdateData(TRUE))
        return;
    CString strTitle;
    GetDlgItemText(IDC_TESTCFG_TITLE, strTitle);
    if (strTitle.IsEmpty()) {
        AfxMessageBox("You must give the test a name.", MB_OK | MB_ICONSTOP);
        return;
    }
    m_Config.SetTitle(strTitle);
    // Each row writes to its own entry: the rows follow the course's books,
    // the entries the order of the file.
    for (int nRow = 0; nRow < m_BookList.GetItemCount() && nRow < static_cast<int>(m_RowEntry.size()); ++nRow) {
        // With m_RowEntry holding 2 and 0, row 0 writes to entry 2 and row 1 to entry 0.
        CTestBookEntry& entry = m_Config.GetEntryAt(m_RowEntry[static_cast<size_t>(nRow)]);
        entry.SetInclude(m_BookList.GetCheck(nRow) ? 1 : 0);
        // The name comes from m_RowName because the cell holds the text made by ShownName, which
        // may be shortened.
        if (nRow < static_cast<int>(m_RowName.size()))
            entry.SetBookName(m_RowName[static_cast<size_t>(nRow)]);
        entry.SetQuestionTotal(std::atoi(m_BookList.GetItemText(nRow, COL_TOTAL).GetString()));
        entry.SetQuestionsToAsk(std::atoi(m_BookList.GetItemText(nRow, COL_TO_ASK).GetString()));
        entry.SetOrder(static_cast<int>(m_BookList.GetItemData(nRow)));
    }
    m_Config.m_bShowScore = m_bShowScore;
    m_Config.m_bRestrictUsers = m_bRestrictUsers;
    m_Config.m_bAllowReview = m_bAllowReview;
    m_Config.m_bShowCertificate = m_bShowCertificate;
    m_Config.m_dMinPercent = m_dMinPercent;
    m_Config.m_nCertBookId = m_nCertBookId;
    m_Config.m_CertPageGuid = m_CertPageGuid;
    // The stored name is saved, not the one looked up for display.
    m_Config.m_strCertPageName = m_strCertStoredName;
    m_Config.m_pStore = m_pmtData;
    // After a failed save the dialog stays open, so the input is not lost.
    if (!m_Config.Save(m_strTstFile)) {
        AfxMessageBox("Error saving data to TST file");
        return;
    }
    EndDialog(IDOK);
}

void CTestConfigDlg::OnAdd()
{
    CTestEntryDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    // The entry goes to the end of the configuration and its row to the end of the list; the index
    // returned here links the two.
    const int nEntry = m_Config.Add(dlg.m_Entry);
    AddRow(dlg.m_Entry, dlg.m_Entry.GetBookName(), dlg.m_Entry.GetQuestionTotal());
    m_RowEntry.push_back(nEntry);
}

void CTestConfigDlg::OnDelete()
{
    POSITION pos = m_BookList.GetFirstSelectedItemPosition();
    if (pos == nullptr)
        return;
    if (AfxMessageBox("Do you really want to delete selected element?", MB_YESNO) == IDNO)
        return;
    // With several rows selected, the first one is removed.
    const int nRow = m_BookList.GetNextSelectedItem(pos);
    m_BookList.DeleteItem(nRow);
    if (nRow < static_cast<int>(m_RowEntry.size())) {
        const int nEntry = m_RowEntry[static_cast<size_t>(nRow)];
        m_Config.RemoveAt(nEntry);
        m_RowEntry.erase(m_RowEntry.begin() + nRow);
        if (nRow < static_cast<int>(m_RowName.size()))
            m_RowName.erase(m_RowName.begin() + nRow);
        // Removing an entry moves the later ones down by one, so the indices above it must follow.
        // From 0, 2, 1, deleting the last row removes entry 1 and leaves 0, 2, which becomes 0, 1.
        for (int& n : m_RowEntry)
            if (n > nEntry)
                --n;
    }
    UpdateDeleteButton();
}

void CTestConfigDlg::OnSelectCertificate()
{
    // Collects what has been typed so far. The UpdateData(FALSE) at the end rewrites the bound
    // controls and would otherwise undo it.
    UpdateData(TRUE);
    if (m_pMentoraView == nullptr || !m_ChoosePage) {
        AfxMessageBox("m_pMentoraView is NULL!\nImplementation of this feature is incomplete.", MB_OK | MB_ICONSTOP);
        return;
    }
    // The chooser works on copies, so a cancelled choice leaves the members as they were.
    int nBookId = m_nCertBookId;
    CGuidValue guid = m_CertPageGuid;
    CString strName;
    if (m_ChoosePage(nBookId, guid, strName)) {
        m_nCertBookId = nBookId;
        m_CertPageGuid = guid;
        m_strCertStoredName = strName;
        m_strCertPageName = strName;
    }
    LookUpCertificatePage();
    UpdateData(FALSE);
}

BOOL CTestConfigDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_TESTCFG_ADD:
            OnAdd();
            return TRUE;
        case IDC_TESTCFG_DELETE:
            OnDelete();
            return TRUE;
        case IDC_TESTCFG_CERT_SELECT:
            OnSelectCertificate();
            return TRUE;
        default:
            break;
        }
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

BOOL CTestConfigDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const BOOL bHandled = CAppDialog::OnNotify(wParam, lParam, pResult);
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader != nullptr && pHeader->idFrom == IDC_TESTCFG_BOOKS && pHeader->code == LVN_ITEMCHANGED)
        UpdateDeleteButton();
    return bHandled;
}
