/*
 * Runs the dialog in which a reader adds, deletes, loads, saves and jumps to bookmarks. m_Marks
 * owns the bookmarks, and the code relies on row i of the list control showing m_Marks[i], so both
 * are changed together. m_Current comes in as the place to be bookmarked and, after a jump closes
 * the dialog with IDOK, holds the chosen bookmark. Commands and notifications end by refreshing
 * which buttons are enabled.
 */
#include "shell/BookMarkDlg.h"
#include "foundation/ShownName.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/BookMarkDlg.h"

CBookMarkDlg::CBookMarkDlg(CWnd* pParent) : CDialog(IDD_BOOKMARK, pParent) {}

CBookMarkDlg::~CBookMarkDlg() = default;

void CBookMarkDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BOOKMARK_LIST, m_list);
    DDX_Text(pDX, IDC_BOOKMARK_PATH, m_strPath);
    DDX_Text(pDX, IDC_BOOKMARK_BOOK, m_strBook);
    DDX_Text(pDX, IDC_BOOKMARK_PAGE, m_strPage);
    DDX_Check(pDX, IDC_BOOKMARK_AUTO_SAVE, m_bAutoSave);
}

BOOL CBookMarkDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect rc;
    m_list.GetClientRect(&rc);
    // Room for a vertical scroll bar is left out: a client width of 417 with a 17 pixel bar gives
    // two columns of 200.
    const int nWidth = (rc.Width() - GetSystemMetrics(SM_CXVSCROLL)) / 2;
    m_list.InsertColumn(0, "Book", LVCFMT_LEFT, nWidth);
    m_list.InsertColumn(1, "Page", LVCFMT_LEFT, nWidth);
    // Marks added before the window existed have no rows yet, because AddBookmark skips the list
    // then.
    for (size_t i = 0; i < m_Marks.size(); ++i) {
        const int nItem = m_list.InsertItem(static_cast<int>(i), ShownName(m_Marks[i]->m_strBookName), 0);
        m_list.SetItemText(nItem, 1, ShownName(m_Marks[i]->m_strPageName));
    }
    // Loading adds its own rows, so it must follow the loop above; before it, the loaded marks
    // would be listed twice.
    if (!m_strPath.IsEmpty())
        LoadBookmarks();
    m_strBook = m_Current.m_strBookName;
    m_strPage = m_Current.m_strPageName;
    UpdateData(FALSE);
    // Comes after UpdateData because it reads the path from the control, not from the member.
    UpdateControls();
    return TRUE;
}

// Takes ownership and returns the mark's index. It may be called before the window exists; the row
// is then made in OnInitDialog.
int CBookMarkDlg::AddBookmark(std::unique_ptr<CBookMark> pMark)
{
    m_Marks.push_back(std::move(pMark));
    const int nIndex = static_cast<int>(m_Marks.size()) - 1;
    if (m_list.m_hWnd) {
        const int nItem = m_list.InsertItem(nIndex, ShownName(m_Marks.back()->m_strBookName), 0);
        m_list.SetItemText(nItem, 1, ShownName(m_Marks.back()->m_strPageName));
    }
    return nIndex;
}

// Appends to the marks already there, so a caller that wants to replace them empties the list
// first. A result of 0 does not mean that nothing was added.
int CBookMarkDlg::LoadBookmarks()
{
    std::vector<std::unique_ptr<CBookMark>> read;
    const BOOL bOk = CBookMark::LoadFile(m_strPath, read);
    // What was read before any damage is shown.
    for (auto& mark : read)
        AddBookmark(std::move(mark));
    return bOk ? 1 : 0;
}

// Saves to the path in the member, so the handlers call UpdateData(TRUE) first to pick up what was
// typed.
int CBookMarkDlg::SaveBookmarks()
{
    return CBookMark::SaveFile(m_strPath, m_Marks) ? 1 : 0;
}

void CBookMarkDlg::DeleteAllBookmarks()
{
    m_Marks.clear();
    if (m_list.m_hWnd)
        m_list.DeleteAllItems();
}

void CBookMarkDlg::UpdateControls()
{
    if (!m_hWnd)
        return;
    // Read straight from the control, so that Save follows the typing without a full UpdateData,
    // which would overwrite the members.
    CString strPath;
    GetDlgItemText(IDC_BOOKMARK_PATH, strPath);
    auto enable = [this](int nId, BOOL bOn) {
        if (CWnd* pWnd = GetDlgItem(nId))
            pWnd->EnableWindow(bOn);
    };
    enable(IDC_BOOKMARK_ADD, !m_bAdded);
    enable(IDC_BOOKMARK_PAGE, !m_bAdded);
    enable(IDC_BOOKMARK_DELETE, !m_Marks.empty());
    enable(IDC_BOOKMARK_DELETE_ALL, !m_Marks.empty());
    // A jump needs one target, while deleting takes several selected rows.
    enable(IDC_BOOKMARK_GOTO, m_list.GetSelectedCount() == 1);
    enable(IDC_BOOKMARK_SAVE, !strPath.IsEmpty());
}

BOOL CBookMarkDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    BOOL bHandled = TRUE;
    switch (LOWORD(wParam)) {
    case IDC_BOOKMARK_ADD: OnAdd(); break;
    case IDC_BOOKMARK_DELETE: OnDelete(); break;
    case IDC_BOOKMARK_DELETE_ALL: OnDeleteAll(); break;
    // Returns at once, as the jump may have ended the dialog.
    case IDC_BOOKMARK_GOTO: OnGoto(); return TRUE;
    case IDC_BOOKMARK_SAVE: OnSave(); break;
    case IDC_BOOKMARK_BROWSE: OnBrowse(); break;
    case IDC_BOOKMARK_HELP: break;
    default: bHandled = CDialog::OnCommand(wParam, lParam); break;
    }
    // Also runs after commands left to the base class, so a change in the path box switches Save
    // on or off.
    UpdateControls();
    return bHandled;
}

// Selection changes arrive as notifications; the refresh keeps the jump button in step with them.
BOOL CBookMarkDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const BOOL bResult = CDialog::OnNotify(wParam, lParam, pResult);
    UpdateControls();
    return bResult;
}

void CBookMarkDlg::OnAdd()
{
    if (m_bAdded)
        return;
    UpdateData(TRUE);
    auto mark = std::make_unique<CBookMark>();
    // The texts come from the edit boxes, so the reader may reword the page name; the GUID and
    // book id that find the page come from m_Current.
    mark->m_strBookName = m_strBook;
    mark->m_strPageName = m_strPage;
    mark->m_PageGuid = m_Current.m_PageGuid;
    mark->m_nBookId = m_Current.m_nBookId;
    AddBookmark(std::move(mark));
    // One new bookmark per opening.
    m_bAdded = TRUE;
}

void CBookMarkDlg::OnDelete()
{
    // From the last row up, so that the rows still to visit keep their
    // indexes.
    for (int i = m_list.GetItemCount() - 1; i >= 0; --i) {
        if (!(m_list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED))
            continue;
        // Row and mark go together; dropping just one would shift the later rows against m_Marks.
        m_list.DeleteItem(i);
        if (i < static_cast<int>(m_Marks.size()))
            m_Marks.erase(m_Marks.begin() + i);
    }
}

void CBookMarkDlg::OnDeleteAll()
{
    DeleteAllBookmarks();
}

void CBookMarkDlg::OnGoto()
{
    const int nRow = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (nRow < 0 || nRow >= static_cast<int>(m_Marks.size()))
        return;
    // Copies the mark out of the list, so the caller can read the target from m_Current after the
    // dialog ends.
    m_Current = *m_Marks[static_cast<size_t>(nRow)];
    UpdateData(TRUE);
    // The list is saved here whether or not automatic saving is on; a failure is reported but does
    // not stop the jump.
    if (!SaveBookmarks())
        AfxMessageBox("Error saving bookmark file", MB_OK | MB_ICONSTOP);
    EndDialog(IDOK);
}

void CBookMarkDlg::OnSave()
{
    UpdateData(TRUE);
    if (!SaveBookmarks())
        AfxMessageBox("Error saving bookmark file", MB_OK | MB_ICONSTOP);
}

void CBookMarkDlg::OnBrowse()
{
    CFileDialog dlg(TRUE, nullptr, m_strPath, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER,
                    "Bookmark Files (*.bmk)|*.bmk||", this);
    if (dlg.DoModal() != IDOK)
        return;
    m_strPath = dlg.GetPathName();
    // The chosen file replaces the list, and loading alone would append to it.
    DeleteAllBookmarks();
    LoadBookmarks();
    UpdateData(FALSE);
}

void CBookMarkDlg::OnCancel()
{
    // Fetches the path and the automatic save box as they stand now, since both decide what
    // follows.
    if (m_hWnd)
        UpdateData(TRUE);
    // Nothing to save to without a path; a save that fails is said. With
    // no bookmarks and no file yet there is nothing to keep, and no file is
    // made beside the course; a file that is there takes the empty list.
    const BOOL bKeep = !m_Marks.empty() || platform::PathExists(platform::NativePath(m_strPath.GetString()));
    // The save stands last so that it is tried when the other conditions hold, and the message
    // appears for a real failure and not for a skipped save.
    if (m_bAutoSave && !m_strPath.IsEmpty() && bKeep && !SaveBookmarks())
        AfxMessageBox("Error saving bookmark file", MB_OK | MB_ICONSTOP);
    // The dialog closes even when the save failed.
    EndDialog(IDCANCEL);
}
