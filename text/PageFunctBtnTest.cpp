/*
 * Lists the course's test files by title and stores the chosen one as folder prefix plus file
 * name. The title is the second line of each file, read while the list is filled. The file name
 * column is also the source of the saved value, so it must hold the name exactly as the store
 * gives it.
 */
#include "text/PageFunctBtnTest.h"

#include "foundation/ShownName.h"
#include "platform/core/Modal.h"
#include "platform/core/StringArray.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/DataExchange.h"
#include "resources/ids/FunctionPropertySheet.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"

#include <memory>
#include <vector>

namespace {

// The first two lines of a course sub-file; FALSE when it cannot be read.
BOOL ReadTwoLines(CPmtStore* pStore, const CString& name, CString& first, CString& second)
{
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    if (!file.OpenFile(pStore, name, CFile::modeRead))
        return FALSE;
    // Only the first 4096 bytes are looked at, so a second line reaching beyond them is cut off.
    std::vector<char> bytes(4096);
    const UINT n = file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
    CString lines[2];
    int line = 0;
    // Splits at line feeds and drops carriage returns: "A\r\nB\r\nC" gives "A" and "B". A file
    // with fewer lines leaves the rest empty and still counts as read.
    for (UINT i = 0; i < n && line < 2; ++i) {
        if (bytes[i] == '\n')
            ++line;
        else if (bytes[i] != '\r')
            lines[line] += bytes[i];
    }
    first = lines[0];
    second = lines[1];
    return TRUE;
}

} // namespace

CPageFunctBtnTest::CPageFunctBtnTest()
    : CFunctBtnPage(IDD_FUNCTBTN_TEST)
{
}

BOOL CPageFunctBtnTest::OnInitDialog()
{
    CFunctBtnPage::OnInitDialog();
    m_list.SubclassDlgItem(IDC_FUNCTBTN_TEST_LIST, this);
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    CRect rc;
    m_list.GetClientRect(&rc);
    // The columns take 89 and 59 of 150 parts, a little less than the full width: 178 and 118 of
    // 300 pixels.
    m_list.InsertColumn(0, "Name of the test", LVCFMT_LEFT, rc.Width() * 89 / 150);
    m_list.InsertColumn(1, "File Name", LVCFMT_LEFT, rc.Width() * 59 / 150);
    if (!m_pmtData) {
        AfxMessageBox("m_pmtData == NULL");
        return TRUE;
    }
    // The array belongs to the caller and is freed here; the loop also copes with a null one.
    std::unique_ptr<CStringArray> names(m_pmtData->GetSubFileNames());
    for (int i = 0; names && i < names->GetSize(); ++i) {
        const CString name = names->GetAt(i);
        // The ending is compared in capitals only.
        if (name.GetLength() < 4 || name.Right(4) != ".TST")
            continue;
        CString first, title;
        // A file that cannot be read is left out without a message.
        if (!ReadTwoLines(m_pmtData, name, first, title))
            continue;
        const int nRow = m_list.InsertItem(m_list.GetItemCount(), ShownName(title));
        m_list.SetItemText(nRow, 1, name);
        if (m_strFolderPrefix + name == m_strTest)
            m_list.SetItemState(nRow, LVIS_SELECTED, LVIS_SELECTED);
    }
    return TRUE;
}

void CPageFunctBtnTest::DoDataExchange(CDataExchange* pDX)
{
    CFunctBtnPage::DoDataExchange(pDX);
    // The list is attached only after the base class's OnInitDialog, so an earlier exchange must
    // not touch it.
    if (pDX->m_bSaveAndValidate && m_list.GetSafeHwnd()) {
        const int nRow = m_list.GetNextItem(-1, LVNI_SELECTED);
        // No selected row clears the stored test, also when that test was not in the list.
        m_strTest = nRow >= 0 ? m_strFolderPrefix + m_list.GetItemText(nRow, 1) : CString();
    }
}
