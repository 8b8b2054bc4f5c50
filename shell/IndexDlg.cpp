/*
 * Shows a stored keyword index and turns the user's choice into a page number. OnReadIndex loads
 * the table and fills the keyword list, whose rows carry their word's terminator node as item
 * data; ListTopicsOf follows that node to the word's pages and fills the topic list, whose rows
 * carry page numbers; OnDisplay hands back the number of the chosen row. Two small cursor classes
 * borrow the table's nodes and fill the lists from its callbacks. Item data are node indexes into
 * the loaded table, so table and keyword list must be replaced together.
 */
#include "shell/IndexDlg.h"

#include "foundation/FileUtils.h"
#include "foundation/HtmlHelpers.h"
#include "foundation/ShownName.h"
#include "foundation/ui/AppMessageBox.h"
#include "platform/core/File.h"
#include "platform/core/FileException.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/IndexDlg.h"
#include "shell/IndexTable.h"
#include "shell/ProgramMode.h"
#include "store/model/BookHtml.h"
#include "store/model/NavObjBase.h"

#include <string>

namespace {

// Fills the keyword list: every word with its terminator as item data.
class CListBoxIndexTable : public CIndexTable {
public:
    explicit CListBoxIndexTable(const CIndexTable& source) : CIndexTable(source) {}

protected:
    void OnWord(const CString& strWord, int nTerminator) override
    {
        auto* pList = static_cast<CListBox*>(m_pTarget);
        // The row number comes from AddString, because a sorted list box may place the word
        // elsewhere than at the end, and the terminator must go to that very row.
        const int nItem = pList->AddString(ShownName(strWord));
        if (nItem >= 0)
            pList->SetItemData(nItem, static_cast<DWORD_PTR>(nTerminator));
    }
};

// Fills the topic list: one row per page of the keyword.
class CListCtrlIndexTable : public CIndexTable {
public:
    explicit CListCtrlIndexTable(const CIndexTable& source) : CIndexTable(source) {}

protected:
    void OnPage(WORD nPage, int) override
    {
        auto* pList = static_cast<CListCtrl*>(m_pTarget);
        // ListTopicsOf passes the terminator node as the callback parameter, an integer carried in
        // a pointer.
        const CString strKeyword = GetWord(static_cast<int>(reinterpret_cast<INT_PTR>(m_pParam)));
        const int nItem = pList->InsertItem(m_nRow, ShownName(strKeyword), 1);
        pList->SetItemData(nItem, nPage);
        CString strLocation;
        strLocation.Format("Page %d", static_cast<int>(nPage));
        pList->SetItemText(nItem, 1, strLocation);
        ++m_nRow;
    }

private:
    // The next row to insert. It starts at 0 with each cursor object, so each filling of the
    // cleared list needs a new cursor.
    int m_nRow = 0;
};

// The whole word of a row of the keyword list, which shows it cut.
CString WordOfRow(const CListBox& keywords, const CIndexTable& index, int nRow)
{
    return index.GetWord(static_cast<int>(keywords.GetItemData(nRow)));
}

void WriteLine(CFile& file, const CString& strLine)
{
    const CString s = strLine + "\r\n";
    file.Write(s.GetString(), static_cast<UINT>(s.GetLength()));
}

} // namespace

CIndexDlg::CIndexDlg(CWnd* pParent) : CAppDialog(IDD_INDEX, pParent), m_pIndex(std::make_unique<CIndexTable>())
{
}

CIndexDlg::~CIndexDlg() = default;

void CIndexDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_INDEX_KEYWORDS, m_keywords);
    DDX_Control(pDX, IDC_INDEX_TOPICS, m_topics);
}

BOOL CIndexDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    // The program's folder is read-only here: the list lives with the user.
    m_strExcludePath = CIndexTable::ExcludeListPath();
    if (!IsWriterMode()) {
        if (CWnd* pExclude = GetDlgItem(IDC_INDEX_EXCLUDE))
            pExclude->ShowWindow(SW_HIDE);
    }
    m_pIndex->SetStore(m_pStore);
    CRect rc;
    m_topics.GetClientRect(&rc);
    // Both columns share the width left beside a vertical scroll bar: a client width of 420 and a
    // bar of 20 give 200 each.
    const int nWidth = (rc.Width() - GetSystemMetrics(SM_CXVSCROLL)) / 2;
    m_topics.InsertColumn(0, "Title", LVCFMT_LEFT, nWidth);
    m_topics.InsertColumn(1, "Location", LVCFMT_LEFT, nWidth);
    if (CWnd* pSearch = GetDlgItem(IDC_INDEX_SEARCH))
        pSearch->SetFocus();
    OnReadIndex();
    if (m_bExportAtOnce && m_hWnd) {
        if (CWnd* pClose = GetDlgItem(IDOK))
            pClose->EnableWindow(FALSE);
        if (CWnd* pDisplay = GetDlgItem(IDC_INDEX_DISPLAY))
            pDisplay->EnableWindow(FALSE);
        // Sent, not posted: the export runs to its end inside this call, through OnCommand, and
        // OnExportHtml ends the dialog.
        SendMessage(WM_COMMAND, IDC_INDEX_EXPORT_HTML, 0);
    }
    // FALSE tells the dialog code that the focus is already set, here to the search field; TRUE
    // would give it to the first control.
    return FALSE;
}

BOOL CIndexDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nId = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    switch (nId) {
    case IDC_INDEX_READ: OnReadIndex(); return TRUE;
    case IDC_INDEX_LIST_TOPICS: OnListTopics(); return TRUE;
    case IDC_INDEX_DISPLAY: OnDisplay(); return TRUE;
    case IDC_INDEX_EXCLUDE: OnExclude(); return TRUE;
    case IDC_INDEX_EXPORT_HTML: OnExportHtml(); return TRUE;
    case IDC_INDEX_ADD_PAGES: return TRUE;
    // The field sends other notifications under the same id, such as focus changes; they count as
    // handled and do nothing.
    case IDC_INDEX_SEARCH:
        if (nCode == EN_CHANGE)
            OnSearchChange();
        return TRUE;
    case IDC_INDEX_KEYWORDS:
        if (nCode == LBN_DBLCLK)
            SendMessage(WM_COMMAND, IDC_INDEX_LIST_TOPICS, 0);
        return TRUE;
    default:
        return CAppDialog::OnCommand(wParam, lParam);
    }
}

BOOL CIndexDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader && pHeader->idFrom == IDC_INDEX_TOPICS && pHeader->code == NM_DBLCLK) {
        OnDisplay();
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CAppDialog::OnNotify(wParam, lParam, pResult);
}

void CIndexDlg::OnReadIndex()
{
    // A fresh table without a block until nodes come in; later blocks hold 1024 nodes, and records
    // are read 100 at a time.
    m_pIndex = std::make_unique<CIndexTable>(TRUE, 1024, 100);
    m_pIndex->SetStore(m_pStore);
    const int nRead = m_pBuiltIndex ? m_pIndex->ReadFromBytes(m_pBuiltIndex->data(), m_pBuiltIndex->size())
                                     : m_pIndex->ReadIndex(m_strIndexName);
    if (nRead != CIndexTable::READ_OK) {
        AfxMessageBox(nRead == CIndexTable::READ_MISSING
                          ? "Index has not been built."
                          : "The index of this book is damaged and cannot be read.\nBuild the index again.",
                      MB_OK | MB_ICONSTOP);
        EndDialog(IDCANCEL);
        return;
    }
    m_keywords.ResetContent();
    // The cursor shares the nodes of m_pIndex and is needed only while the list is filled.
    CListBoxIndexTable cursor(*m_pIndex);
    cursor.ListWords(&m_keywords, nullptr);
}

void CIndexDlg::ListTopicsOf(int nKeyword)
{
    // Cleared before the checks, so a row out of range or a missing node leaves an empty list and
    // not another word's pages.
    m_topics.DeleteAllItems();
    if (nKeyword < 0 || nKeyword >= m_keywords.GetCount())
        return;
    const int nTerminator = static_cast<int>(m_keywords.GetItemData(nKeyword));
    const CIndexNode* pNode = m_pIndex->GetNode(nTerminator);
    if (!pNode)
        return;
    CListCtrlIndexTable cursor(*m_pIndex);
    // The terminator's equal link is the root of the word's page tree; the terminator itself goes
    // along for the keyword column.
    cursor.ListPages(pNode->nEqual, &m_topics, reinterpret_cast<void*>(static_cast<INT_PTR>(nTerminator)));
}

void CIndexDlg::OnListTopics()
{
    if (m_keywords.GetCount() == 0) {
        m_topics.DeleteAllItems();
        return;
    }
    // No selection counts as the first row.
    int nSel = m_keywords.GetCurSel();
    if (nSel < 0)
        nSel = 0;
    m_strChosenKeyword = WordOfRow(m_keywords, *m_pIndex, nSel);
    ListTopicsOf(nSel);
}

void CIndexDlg::OnSearchChange()
{
    CString strTyped;
    GetDlgItemText(IDC_INDEX_SEARCH, strTyped);
    // The word as the index holds it, without what is typed around it.
    const CString strText = CIndexTable::SearchWord(strTyped);
    if (m_pIndex->HasFirstBlock() || m_pIndex->GetNodeCount() > 0) {
        // A field with only punctuation, such as "?", has text but no word: it gets -1 without a
        // search and so counts as not found. Otherwise SelectString goes through the whole list
        // for a row that begins with the word, in either case of letters: "Par" finds "paris".
        const int nFound =
            strTyped.IsEmpty() || !strText.IsEmpty() ? m_keywords.SelectString(-1, strText) : -1;
        if (nFound >= 0) {
            m_keywords.SetTopIndex(nFound);
        } else if (strTyped.IsEmpty()) {
            m_keywords.SetTopIndex(0);
        } else {
            // No keyword begins so: none stays chosen and no topic is
            // listed, so Display cannot go to another word's page.
            m_keywords.SetCurSel(-1);
            m_topics.DeleteAllItems();
            m_strChosenKeyword.Empty();
            return;
        }
    }
    OnListTopics();
}

// The same prefix search as in OnSearchChange, but without moving the selection. An empty field
// gives FALSE, since nothing was looked for; text without a word in it gives TRUE.
BOOL CIndexDlg::SearchNotFound(CString& strText) const
{
    strText.Empty();
    if (CWnd* pSearch = GetDlgItem(IDC_INDEX_SEARCH))
        pSearch->GetWindowText(strText);
    if (strText.IsEmpty())
        return FALSE;
    const CString strWord = CIndexTable::SearchWord(strText);
    return strWord.IsEmpty() || m_keywords.FindString(-1, strWord) < 0;
}

void CIndexDlg::OnDisplay()
{
    CString strTyped;
    // The message needs both: no topics listed and a typed text that begins no keyword. The dialog
    // then stays open with the text selected, ready to be typed over.
    if (m_topics.GetItemCount() == 0 && SearchNotFound(strTyped)) {
        CString strMessage;
        strMessage.Format("The word \"%s\" is not in the index.", strTyped.GetString());
        AfxMessageBox(strMessage, MB_OK | MB_ICONINFORMATION);
        if (CWnd* pSearch = GetDlgItem(IDC_INDEX_SEARCH)) {
            pSearch->SetFocus();
            pSearch->SendMessage(EM_SETSEL, 0, -1);
        }
        return;
    }
    int nRow = m_topics.GetNextItem(-1, LVNI_SELECTED);
    if (nRow < 0)
        nRow = 0;
    // With no topics listed the dialog still ends with IDOK and the page is 0, while FillFromBook
    // numbers pages from 1.
    m_nChosenPage = m_topics.GetItemCount() > 0 ? static_cast<int>(m_topics.GetItemData(nRow)) : 0;
    EndDialog(IDOK);
}

void CIndexDlg::OnExclude()
{
    if (!IsWriterMode() || m_keywords.GetCount() == 0)
        return;
    int nSel = m_keywords.GetCurSel();
    if (nSel < 0)
        nSel = 0;
    // The whole word goes into the list, not the cut text of the row, because the index builder
    // compares whole words. The loaded index keeps the word.
    const CString strKeyword = WordOfRow(m_keywords, *m_pIndex, nSel);
    CString strQuestion;
    strQuestion.Format("The word \"%s\" will be excluded next time the index is built.", strKeyword.GetString());
    if (AppMessageBox(strQuestion, MB_OKCANCEL | MB_ICONEXCLAMATION, "ExcludeList") != IDOK)
        return;
    // The folder of the list may not exist yet in a new user's data folder.
    const int nSlash = m_strExcludePath.ReverseFind('/');
    if (nSlash > 0) {
        const std::string folder = m_strExcludePath.Left(nSlash).GetString();
        // Creates each leading part of the path in turn: for "/home/u/app" first "/home", then
        // "/home/u", then the whole. For a folder that exists the call fails, which is ignored.
        // Starting at 1 passes over a leading slash.
        for (size_t i = 1; i <= folder.size(); ++i)
            if (i == folder.size() || folder[i] == '/')
                CreateDirectory(folder.substr(0, i).c_str(), nullptr);
    }
    CFile file;
    // modeNoTruncate keeps the words already in the list; modeCreate alone would empty an existing
    // file.
    if (!file.Open(m_strExcludePath.GetString(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite))
        return;
    try {
        file.SeekToEnd();
        const CString strLine = strKeyword + "\n";
        file.Write(strLine.GetString(), static_cast<UINT>(strLine.GetLength()));
        file.Close();
    } catch (CFileException* e) {
        e->Delete();
        file.Abort();
    }
}

BOOL CIndexDlg::WriteHtml(const CString& strPath)
{
    // Written beside the old page and put in its place once whole.
    CFile html;
    // modeCreateUnique picks a free name, so the name really used has to be asked from the file
    // afterwards.
    if (!html.Open(strPath.GetString(), CFile::modeCreate | CFile::modeCreateUnique | CFile::modeWrite))
        return FALSE;
    const CString strNew = html.GetFilePath();
    const CString strChosen = m_strChosenKeyword;
    const BOOL bOk = ReplaceThroughTemp(html, strNew, strPath, [&](CFile& file) {
        static const char* const kHead[] = {"<html>",
                                            " <head>",
                                            "  <SCRIPT Language='JavaScript'>",
                                            "  <!----",
                                            "   function showIt(page)",
                                            "    { javascript:self.opener.showPage(page);",
                                            "      self.close();",
                                            "    };",
                                            "   //--- >",
                                            "  </SCRIPT>",
                                            " </head>",
                                            " <body>"};
        for (const char* pszLine : kHead)
            WriteLine(file, pszLine);
        for (int k = 0; k < m_keywords.GetCount(); ++k) {
            const CString strKeyword = WordOfRow(m_keywords, *m_pIndex, k);
            // Keywords and page names come from the pages' text: escaped for
            // the page and, in the link, for the script.
            WriteLine(file, "   " + foundation::HtmlEscape(strKeyword) + "<br>");
            // The dialog's own lists serve as working store: ListTopicsOf fills m_topics with this
            // keyword's pages for the loop below, and the user's selection is lost on the way.
            m_keywords.SetCurSel(k);
            ListTopicsOf(k);
            WriteLine(file, "    <p>");
            const int nRows = m_topics.GetItemCount();
            for (int j = 0; j < nRows; ++j) {
                // Rows count pages from 1 and the book counts from 0: the row "Page 3" asks for
                // index 2.
                const int nIndex = static_cast<int>(m_topics.GetItemData(j)) - 1;
                CString strName = m_topics.GetItemText(j, 1);
                CString strFile;
                // Without a book, or for a page it does not have, the link shows the row's "Page
                // 3" text and gets an empty file name.
                if (m_pBook && m_pBook->IsValidPage(nIndex)) {
                    strName = m_pBook->GetPageName(nIndex);
                    strFile = m_pBook->GetPageHtmlFileName(nIndex);
                }
                // Script escaping goes inside and HTML escaping outside, because a browser undoes
                // them in the opposite order: first the attribute's entities, then the script
                // string.
                CString strLink = "    <a href=\"javascript:showIt('" +
                                  foundation::HtmlEscape(JsStringText(strFile)) + "')\">" +
                                  foundation::HtmlEscape(strName) + "</a>";
                if (j + 1 < nRows)
                    strLink += "<br>";
                WriteLine(file, strLink);
            }
            WriteLine(file, "    </p>");
        }
        WriteLine(file, " </body>");
        WriteLine(file, "</html>");
        return TRUE;
    });
    m_strChosenKeyword = strChosen;
    return bOk;
}

void CIndexDlg::OnExportHtml()
{
    if (!WriteHtml(m_strHtmlPath)) {
        CString strText;
        strText.Format("Can't write the index page %s.", m_strHtmlPath.GetString());
        AfxMessageBox(strText, MB_OK | MB_ICONSTOP);
    }
    // Ends with IDCANCEL whether or not the page was written, so an export is not taken for a
    // chosen page.
    EndDialog(IDCANCEL);
}
