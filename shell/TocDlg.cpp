/*
 * Shows the course as a tree of course, books, chapters and pages, from which a page is chosen or,
 * in Writer mode, the course is rearranged. A book item carries its book's pointer as item data;
 * chapter and page items carry a page index. Indexes shift with each insertion or deletion, so a
 * change goes to the book first, then the book is saved, the document marked and the tree rebuilt
 * by FillTree. Cut, paste and drag share a private clipboard book and the list m_CutFiles, which
 * holds the page files of a cut still to be pasted. OnOK leaves the choice in m_pBook and
 * m_nPageIndex.
 */
#include "shell/TocDlg.h"
#include "foundation/ShownName.h"

#include "foundation/RegistrySettings.h"
#include "foundation/WriteFailure.h"
#include "foundation/ui/AppHelp.h"
#include "foundation/ui/AppMessageBox.h"
#include "platform/core/Modal.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/TocDlg.h"
#include "shell/MentoraDoc.h"
#include "shell/MentoraView.h"
#include "shell/MovedPageLinks.h"
#include "shell/ProgramMode.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "store/model/NavObjArray.h"
#include "store/model/NavObjBase.h"
#include "store/ui/NavObjInfoDlg.h"
#include "store/ui/PageAttributesDlg.h"
#include "store/ui/BookAttributesDlg.h"
#include "store/model/Page.h"
#include "foundation/GlobalHelpers.h"

#include <algorithm>

namespace {

// The entry of a page by its GUID alone (a page may live under another
// book's id).
int IndexOfGuid(const CNavObjBase* pBook, const CGuidValue& guid)
{
    // A null book and a GUID that is not in the book both give -1. Callers keep GUIDs across
    // insertions and deletions and come here for the index of the moment.
    for (int i = 0; pBook && pBook->IsValidPage(i); ++i)
        if (pBook->GetPageGuid(i) == guid)
            return i;
    return -1;
}

// Takes a page out of its book; the next page takes over the start of the
// page's chapter.
void TakeOutPage(CNavObjBase* pBook, int nIndex)
{
    // Both values are read before DeletePage, because afterwards nIndex means the following page.
    // If page 0 starts chapter "A" and page 1 belongs to it, deleting page 0 makes the old page 1
    // the start of "A". A following page that already starts a chapter keeps its own name, and the
    // emptied chapter disappears.
    const BOOL bStart = pBook->IsChapterStart(nIndex);
    const CString strChapter = pBook->GetChapterName(nIndex);
    pBook->DeletePage(nIndex);
    if (bStart && pBook->IsValidPage(nIndex) && !pBook->IsChapterStart(nIndex)) {
        pBook->SetChapterStart(nIndex, TRUE);
        pBook->SetChapterName(nIndex, strChapter);
    }
}

// Keeps the book's current page among the pages it still has.
void KeepCurrentPageInBook(CNavObjBase* pBook)
{
    // With five pages and the last one current (index 4), deleting one leaves four pages and moves
    // the current page to 3. A book that has lost its last page gets -1.
    if (pBook->GetCurrentPage() >= pBook->GetPageCount())
        pBook->SetCurrentPage(pBook->GetPageCount() - 1);
}

} // namespace

CTocDlg::CTocDlg(CWnd* pParent) : CAppDialog(IDD_TOC, pParent) {}

// Defined here, where the full CNavObjBase type is known, since destroying the dialog also
// destroys the clipboard book that m_pClipboard owns.
CTocDlg::~CTocDlg() = default;

void CTocDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TOC_TREE, m_tree);
}

CNavObjArray* CTocDlg::Course() const
{
    // Null without a view. The array belongs to the view, and the methods here that change the
    // course test for null before using it.
    return m_pView ? &m_pView->GetCourse() : nullptr;
}

void CTocDlg::EnableButton(int nId, BOOL bEnable)
{
    if (CWnd* pWnd = GetDlgItem(nId))
        pWnd->EnableWindow(bEnable);
}

BOOL CTocDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    MakeClipboard();
    if (!m_pView)
        AfxMessageBox("m_pMentoraView is NULL!\nImplementation of this feature is incomplete.", MB_OK | MB_ICONSTOP);
    // Without a view there is no course to show, and without a store no page file can be reached,
    // so the dialog closes before the tree is filled.
    if (!m_pView || !m_pStore) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    if (!IsWriterMode()) {
        for (int nId : {IDC_TOC_EDIT, IDC_TOC_ADD, IDC_TOC_DELETE, IDC_TOC_NEW_BOOK, IDC_TOC_PASTE, IDC_TOC_CUT,
                        IDC_TOC_COPY, IDC_TOC_DRAG_CUTS})
            if (CWnd* pWnd = GetDlgItem(nId))
                pWnd->ShowWindow(SW_HIDE);
    } else {
        // Paste stays disabled until CopySelected has put something on the clipboard. Copying
        // needs edit mode, so the list of buttons disabled further down for plain page choosing
        // can do without Paste.
        EnableButton(IDC_TOC_PASTE, FALSE);
        // Edits take effect at once and cannot be undone by Cancel; choosing
        // a page can always be cancelled.
        if (m_bEditMode)
            EnableButton(IDCANCEL, FALSE);
    }
    if (g_regViewTechOptions.GetValue() == 0) {
        for (int nId : {IDC_TOC_TECH_SUPPORT, IDC_TOC_EXPAND_ALL})
            if (CWnd* pWnd = GetDlgItem(nId))
                pWnd->ShowWindow(SW_HIDE);
    }
    if (!m_bEditMode) {
        for (int nId : {IDC_TOC_DELETE, IDC_TOC_ADD, IDC_TOC_EDIT, IDC_TOC_NEW_BOOK, IDC_TOC_CUT, IDC_TOC_COPY})
            EnableButton(nId, FALSE);
    }
    CWaitCursor wait;
    // Mode 1 selects the page given by m_pBook and m_nPageIndex, so both have to be set before the
    // dialog opens if it is to start at a certain page.
    FillTree(1);
    m_tree.SetFocus();
    // FALSE tells Windows that the focus has already been set, here to the tree; TRUE would move
    // it to the first control.
    return FALSE;
}

BOOL CTocDlg::IsInCourse(const CNavObjBase* pBook) const
{
    // Compares pointers only and never looks inside pBook. A pointer kept by a tree item can
    // therefore be tested here even after its book has left the course, and callers do so before
    // they use the book.
    CNavObjArray* pCourse = Course();
    if (!pCourse || !pBook)
        return FALSE;
    for (int i = 0; i < pCourse->GetSize(); ++i)
        if (pCourse->GetAt(i) == pBook)
            return TRUE;
    return FALSE;
}

int CTocDlg::GetLevel(HTREEITEM hItem) const
{
    // Counts the parents: the course item has none and is level 0, a book is 1, a chapter 2 and a
    // page 3. No item gives -1, which is below all of them, so tests such as "less than
    // LEVEL_CHAPTER" also catch an empty selection.
    if (!hItem)
        return -1;
    int nLevel = 0;
    for (HTREEITEM h = m_tree.GetParentItem(hItem); h; h = m_tree.GetParentItem(h))
        ++nLevel;
    return nLevel;
}

CNavObjBase* CTocDlg::BookOf(HTREEITEM hItem) const
{
    // Items are known by their place in the tree, not by their texts, so
    // names holding the path separator or the same name in two books
    // cannot mislead.
    while (hItem && GetLevel(hItem) > LEVEL_BOOK)
        hItem = m_tree.GetParentItem(hItem);
    if (!hItem || GetLevel(hItem) != LEVEL_BOOK)
        return nullptr;
    // The item data may be read as a pointer only at book level, since lower items hold page
    // indexes; that is why the loop climbs first. The course item and a book no longer in the
    // course give null.
    auto* pBook = reinterpret_cast<CNavObjBase*>(m_tree.GetItemData(hItem));
    return IsInCourse(pBook) ? pBook : nullptr;
}

HTREEITEM CTocDlg::FindBookItem(const CNavObjBase* pBook) const
{
    // Only books that FillTree has put in the tree can be found. A book it left out, such as an
    // unlisted one outside a test, gives null.
    HTREEITEM hRoot = m_tree.GetRootItem();
    for (HTREEITEM h = hRoot ? m_tree.GetChildItem(hRoot) : nullptr; h; h = m_tree.GetNextSiblingItem(h))
        if (reinterpret_cast<CNavObjBase*>(m_tree.GetItemData(h)) == pBook)
            return h;
    return nullptr;
}

HTREEITEM CTocDlg::FindPageItem(const CNavObjBase* pBook, int nIndex) const
{
    // Only items on page level are compared, because a chapter item holds the same index as its
    // first shown page and would match too. An index of -1 and a page hidden from a reader give
    // null.
    HTREEITEM hBook = FindBookItem(pBook);
    for (HTREEITEM hChapter = hBook ? m_tree.GetChildItem(hBook) : nullptr; hChapter;
         hChapter = m_tree.GetNextSiblingItem(hChapter))
        for (HTREEITEM h = m_tree.GetChildItem(hChapter); h; h = m_tree.GetNextSiblingItem(h))
            if (static_cast<int>(m_tree.GetItemData(h)) == nIndex)
                return h;
    return nullptr;
}

void CTocDlg::FillTree(int nMode)
{
    CNavObjArray* pCourse = Course();
    if (!pCourse)
        return;
    // Mode 0 keeps the selection: its book, level and index.
    CNavObjBase* pKeepBook = nullptr;
    // The selection has to be read before DeleteAllItems, which makes its handle useless. If the
    // selected book has just been removed, BookOf returns null and nothing of it is kept.
    int nKeepLevel = -1;
    int nKeepIndex = -1;
    if (nMode == 0) {
        HTREEITEM hSel = m_tree.GetSelectedItem();
        pKeepBook = BookOf(hSel);
        nKeepLevel = GetLevel(hSel);
        if (nKeepLevel >= LEVEL_CHAPTER)
            nKeepIndex = static_cast<int>(m_tree.GetItemData(hSel));
    }
    m_tree.DeleteAllItems();
    // The course's name, without the title's change mark and page name.
    const CString strCourse = m_pDoc ? m_pDoc->GetDisplayName() : CString("Course");
    HTREEITEM hRoot = m_tree.InsertItem(ShownName(strCourse));
    m_tree.SetItemData(hRoot, 0);
    HTREEITEM hSelect = nullptr;
    int nFirst = 0;
    // During a test only the test book, the last one, is shown; outside a
    // test only the course's own books (a test's book is never one).
    const BOOL bInTest = m_pView && m_pView->m_nTestLevel > 0;
    // With four books the loop starts at index 3. An empty course would give -1, which the loop's
    // std::max raises to 0, so nothing is read out of range.
    if (bInTest)
        nFirst = pCourse->GetSize() - 1;
    for (int i = std::max(0, nFirst); i < pCourse->GetSize(); ++i) {
        CNavObjBase* pBook = pCourse->GetAt(i);
        if (!pBook || (!bInTest && !pBook->IsListed()))
            continue;
        // In mode 1 a negative m_nPageIndex means the book's own current page. In mode 0 the old
        // index is used again, so after a deletion the page that moved up into the gap is
        // selected. If the deleted page was the book's last, no page matches and the course item
        // is selected.
        int nSelect = -1;
        if (nMode == 1 && pBook == m_pBook)
            nSelect = m_nPageIndex >= 0 ? m_nPageIndex : pBook->GetCurrentPage();
        else if (nMode == 0 && pBook == pKeepBook)
            nSelect = nKeepIndex;
        HTREEITEM hFound = AddBookToTree(hRoot, pBook, nSelect);
        if (hFound)
            hSelect = hFound;
        else if (nMode == 0 && pBook == pKeepBook && nKeepLevel == LEVEL_BOOK)
            hSelect = FindBookItem(pBook);
    }
    m_tree.Expand(hRoot, TVE_EXPAND);
    if (hSelect) {
        // AddBookToTree returns page items only. A kept chapter selection is found through the
        // page with its index and then moved up to that page's parent.
        if (nMode == 0 && nKeepLevel == LEVEL_CHAPTER && GetLevel(hSelect) == LEVEL_PAGE)
            hSelect = m_tree.GetParentItem(hSelect);
        m_tree.SelectItem(hSelect);
        m_tree.EnsureVisible(hSelect);
    } else {
        m_tree.SelectItem(hRoot);
    }
}

HTREEITEM CTocDlg::AddBookToTree(HTREEITEM hRoot, CNavObjBase* pBook, int nSelect)
{
    HTREEITEM hBook = m_tree.InsertItem(ShownName(pBook->GetName()), hRoot);
    m_tree.SetItemData(hBook, reinterpret_cast<DWORD_PTR>(pBook));
    const BOOL bReader = !IsWriterMode();
    HTREEITEM hChapter = nullptr;
    CString strChapter;
    HTREEITEM hResult = nullptr;
    // A chapter runs from one starting page to the next. Its name is noted even when the starting
    // page is hidden: if page 3 starts a chapter and is hidden, a reader sees that chapter's name
    // with page 4 as first item and index 4 as item data. An author sees hidden pages too, so
    // there the item holds the starting page, which the chapter commands need.
    for (int i = 0; i < NAV_MAX_PAGES && pBook->IsValidPage(i); ++i) {
        if (pBook->IsChapterStart(i)) {
            strChapter = pBook->GetChapterName(i);
            hChapter = nullptr;
        }
        // The handle from the last filling is dead by now. It is cleared before the hidden test,
        // so that a page left out of the tree holds no handle at all.
        pBook->SetPageTreeItem(i, nullptr);
        if (bReader && pBook->IsPageHidden(i))
            continue;
        // A chapter item is made with its first shown page, so a chapter
        // whose pages are all hidden does not appear.
        if (!hChapter) {
            hChapter = m_tree.InsertItem(ShownName(strChapter), hBook);
            m_tree.SetItemData(hChapter, static_cast<DWORD_PTR>(i));
        }
        HTREEITEM hPage = m_tree.InsertItem(ShownName(pBook->GetPageName(i)), hChapter);
        m_tree.SetItemData(hPage, static_cast<DWORD_PTR>(i));
        pBook->SetPageTreeItem(i, hPage);
        if (i == nSelect)
            hResult = hPage;
    }
    return hResult;
}

void CTocDlg::OnOK()
{
    if (!m_pView)
        return;
    // Narrows a broad choice: the course item becomes its first book, and a book with items under
    // it becomes its first chapter. A chapter's item data is the index of its first shown page, so
    // the same code then serves chapters and pages. A course item without books leaves a null
    // handle and the first message.
    HTREEITEM hItem = m_tree.GetSelectedItem();
    if (hItem && GetLevel(hItem) == LEVEL_COURSE)
        hItem = m_tree.GetChildItem(hItem);
    if (hItem && GetLevel(hItem) == LEVEL_BOOK && m_tree.GetChildItem(hItem))
        hItem = m_tree.GetChildItem(hItem);
    if (!hItem) {
        AfxMessageBox("No Page Selected", MB_OK | MB_ICONSTOP);
        return;
    }
    CNavObjBase* pBook = BookOf(hItem);
    if (!pBook) {
        AfxMessageBox("No Page Selected.", MB_OK | MB_ICONSTOP);
        return;
    }
    const int nLevel = GetLevel(hItem);
    if (nLevel == LEVEL_BOOK) {
        // Reached only for a book with nothing under it in the tree. In an empty book an author
        // can add the first page at once, and index 0 is then that page.
        if (pBook->GetPageCount() == 0) {
            if (AfxMessageBox("Can't change to the requested page.\nThere are no pages in this book.\n\n"
                              "Press OK to add a new page.",
                              MB_OKCANCEL | MB_ICONSTOP) != IDOK)
                return;
            // Readers cannot add pages; without a new page the dialog stays.
            if (!IsWriterMode() || AskAndInsertPage(pBook, 0, TRUE, "Chapter Name") < 0)
                return;
        }
        m_nPageIndex = 0;
    } else {
        const int nIndex = static_cast<int>(m_tree.GetItemData(hItem));
        if (!pBook->IsValidPage(nIndex)) {
            AfxMessageBox("Invalid Page Index", MB_OK | MB_ICONSTOP);
            return;
        }
        m_nPageIndex = nIndex;
    }
    // Set only after every check has passed, so a refused choice leaves the earlier book in place
    // and the dialog open. The names are copied along with the pointer and index.
    m_pBook = pBook;
    m_strChosenBook = pBook->GetName();
    m_strChosenPage = pBook->GetPageName(m_nPageIndex);
    EndDialog(IDOK);
}

BOOL CTocDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The editing commands are tested again here, whatever the buttons look like. Outside edit
    // mode they do nothing, but still return TRUE and so never reach the base class.
    const BOOL bEditing = IsWriterMode() && m_bEditMode;
    switch (LOWORD(wParam)) {
    case IDC_TOC_EXPAND_ALL: m_tree.ExpandAll(); return TRUE;
    // Mode 1 goes back to the page in m_pBook and m_nPageIndex, not to the item selected at the
    // moment.
    case IDC_TOC_RELOAD: FillTree(1); return TRUE;
    case IDC_TOC_TECH_SUPPORT:
        if (m_pBook) {
            CNavObjInfoDlg dlg(this);
            dlg.m_pNavObj = m_pBook;
            dlg.DoModal();
        }
        return TRUE;
    case IDC_TOC_DELETE:
        if (bEditing)
            DeleteSelected(TRUE, TRUE);
        return TRUE;
    case IDC_TOC_COPY:
        if (bEditing)
            CopySelected();
        return TRUE;
    case IDC_TOC_CUT:
        if (bEditing)
            CutSelected();
        return TRUE;
    case IDC_TOC_PASTE:
        if (bEditing)
            PasteAtSelection();
        return TRUE;
    case IDC_TOC_ADD:
        if (bEditing)
            AddPageAtSelection();
        return TRUE;
    case IDC_TOC_EDIT:
        if (bEditing)
            EditSelected();
        return TRUE;
    case IDC_TOC_NEW_BOOK:
        if (bEditing)
            NewBook();
        return TRUE;
    case IDC_TOC_HELP:
        ShowAppHelp("table of contents");
        return TRUE;
    default: return CAppDialog::OnCommand(wParam, lParam);
    }
}

BOOL CTocDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader && pHeader->idFrom == IDC_TOC_TREE) {
        if (pHeader->code == NM_DBLCLK) {
            // A double click counts as OK on the selected item. The result 1 keeps the tree from
            // also expanding or collapsing the item as it would by default.
            OnOK();
            if (pResult)
                *pResult = 1;
            return TRUE;
        }
        if (pHeader->code == TVN_BEGINLABELEDIT) {
            // Labels are not edited in place: an author gets the Edit
            // button's dialog instead.
            if (pResult)
                *pResult = 1;
            if (IsWriterMode() && m_bEditMode)
                EditSelected();
            return TRUE;
        }
        if (pHeader->code == TVN_BEGINDRAG && IsWriterMode() && m_bEditMode) {
            const auto* pTree = reinterpret_cast<const NMTREEVIEW*>(lParam);
            HTREEITEM hItem = pTree->itemNew.hItem;
            const int nLevel = GetLevel(hItem);
            CNavObjBase* pBook = BookOf(hItem);
            // Only chapters and pages can be dragged; the course item and books are refused before
            // the mouse is captured, so no drag state has to be undone.
            if (nLevel < LEVEL_CHAPTER || !pBook ||
                !pBook->IsValidPage(static_cast<int>(m_tree.GetItemData(hItem)))) {
                AfxMessageBox("Invalid Drag Object", MB_OK | MB_ICONINFORMATION);
                return TRUE;
            }
            // From here WindowProc runs the drag. The capture sends it the mouse messages even
            // when the pointer is outside the dialog, so the button's release is noticed there
            // too.
            m_hDragItem = hItem;
            m_hDropItem = nullptr;
            m_bDragging = TRUE;
            SetCapture();
            return TRUE;
        }
    }
    return CAppDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CTocDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_bDragging && (message == WM_MOUSEMOVE || message == WM_LBUTTONUP)) {
        // With the mouse captured, the pointer may be left of or above the dialog, which gives
        // negative coordinates. The cast to short keeps the sign: 0xFFFB becomes -5 and not 65531.
        // The point then goes through screen coordinates into those of the tree, which HitTest
        // expects.
        CPoint pt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        ClientToScreen(&pt);
        m_tree.ScreenToClient(&pt);
        HTREEITEM hOver = m_tree.HitTest(pt);
        if (message == WM_MOUSEMOVE) {
            if (hOver && hOver != m_hDropItem) {
                m_hDropItem = hOver;
                m_tree.SelectDropTarget(hOver);
            }
            return 0;
        }
        // The flag must be cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once.
        // With the flag still set, the branch below would take that for a broken-off drag and
        // clear both items before DropItem gets them.
        m_bDragging = FALSE;
        ReleaseCapture();
        m_tree.SelectDropTarget(nullptr);
        DropItem(m_hDragItem, m_hDropItem);
        m_hDragItem = m_hDropItem = nullptr;
        return 0;
    }
    if (m_bDragging && message == WM_CAPTURECHANGED && CWnd::GetCapture() != this) {
        // A box that opened took the mouse: the drag ends with nothing moved.
        m_bDragging = FALSE;
        m_tree.SelectDropTarget(nullptr);
        m_hDragItem = m_hDropItem = nullptr;
    }
    return CAppDialog::WindowProc(message, wParam, lParam);
}

void CTocDlg::MarkModified()
{
    if (m_pDoc)
        m_pDoc->SetModifiedFlag(TRUE);
}

void CTocDlg::DeleteSubFile(const CString& strName)
{
    // An empty name stands for no file, and nothing is deleted for it. The same goes for a dialog
    // without a store.
    if (!m_pStore || strName.IsEmpty())
        return;
    CPmtSubFile sub(m_pStore);
    sub.Delete(strName);
}

void CTocDlg::RemoveBook(CNavObjBase* pBook)
{
    CNavObjArray* pCourse = Course();
    if (!pCourse || !pBook)
        return;
    // The file name is read while the book is still in the course, since the file is deleted last.
    // Callers must not look inside pBook after this method; they may only compare the pointer, as
    // IsInCourse does.
    const CString strFile = pBook->GetFileName();
    if (m_pBook == pBook)
        m_pBook = nullptr;
    // The view must not keep a book that is gone.
    if (m_pView && m_pView->GetCurrentBook() == pBook) {
        // The view gets the first other book in course order. The delete methods refuse to empty
        // the course, so there is one to take over.
        CNavObjBase* pOther = nullptr;
        for (int i = 0; i < pCourse->GetSize() && !pOther; ++i)
            if (pCourse->GetAt(i) != pBook)
                pOther = pCourse->GetAt(i);
        m_pView->SetCurrentBook(pOther);
    }
    for (int i = 0; i < pCourse->GetSize(); ++i) {
        if (pCourse->GetAt(i) == pBook) {
            pCourse->RemoveAt(i);
            break;
        }
    }
    DeleteSubFile(strFile);
}

BOOL CTocDlg::DeletePageItem(CNavObjBase* pBook, int nIndex, BOOL bDeleteFiles)
{
    CNavObjArray* pCourse = Course();
    if (!pCourse || !pBook || !pBook->IsValidPage(nIndex))
        return FALSE;
    // The course must keep at least one page. With several books, the last page of one of them may
    // go and takes its book along; with one book, a page may go as long as another remains.
    if (pCourse->GetSize() == 1 && pBook->GetPageCount() == 1) {
        AfxMessageBox("Can't delete the only page of the only book in a course.", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    // The file name and the page count belong to the state before TakeOutPage. Afterwards nIndex
    // names the next page, and reading the name then would delete that page's file.
    const CString strFile = pBook->GetPageFileName(nIndex);
    if (strFile.IsEmpty())
        return FALSE;
    const BOOL bOnlyPage = pBook->GetPageCount() == 1;
    TakeOutPage(pBook, nIndex);
    if (bDeleteFiles)
        DeleteSubFile(strFile);
    KeepCurrentPageInBook(pBook);
    if (bOnlyPage)
        RemoveBook(pBook);
    return TRUE;
}

BOOL CTocDlg::DeleteChapterItem(CNavObjBase* pBook, int nIndex, BOOL bDeleteFiles)
{
    CNavObjArray* pCourse = Course();
    if (!pCourse || !pBook || !pBook->IsValidPage(nIndex) || !pBook->IsChapterStart(nIndex))
        return FALSE;
    if (pCourse->GetSize() == 1 && pBook->GetChapterCount() <= 1) {
        AfxMessageBox("Can't delete the only chapter of the only book in a course.", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    // The count is taken once, before the first deletion, and each round deletes at the same index
    // because the rest move up. For three pages starting at index 4, the old pages 5 and 6 each
    // reach 4 in turn. No chapter start is handed on, since the whole chapter goes.
    const int nCount = pBook->GetChapterPageCount(nIndex);
    for (int k = 0; k < nCount; ++k) {
        const CString strFile = pBook->GetPageFileName(nIndex);
        if (strFile.IsEmpty() || !pBook->IsValidPage(nIndex))
            break;
        pBook->DeletePage(nIndex);
        if (bDeleteFiles)
            DeleteSubFile(strFile);
    }
    KeepCurrentPageInBook(pBook);
    if (pBook->GetPageCount() == 0)
        RemoveBook(pBook);
    return TRUE;
}

BOOL CTocDlg::DeleteBookItem(CNavObjBase* pBook, BOOL bDeleteFiles)
{
    CNavObjArray* pCourse = Course();
    if (!pCourse || !pBook)
        return FALSE;
    if (pCourse->GetSize() == 1) {
        AfxMessageBox("Can't delete the only book in a course.", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    // The pages are taken from the front one by one because RemoveBook deletes only the book's own
    // file. Without this loop the page files would stay in the store with no book to list them.
    while (pBook->GetPageCount() > 0) {
        const CString strFile = pBook->GetPageFileName(0);
        if (strFile.IsEmpty())
            break;
        pBook->DeletePage(0);
        if (bDeleteFiles)
            DeleteSubFile(strFile);
    }
    RemoveBook(pBook);
    return TRUE;
}

BOOL CTocDlg::DeleteSelected(BOOL bAsk, BOOL bDeleteFiles)
{
    if (!IsWriterMode())
        return FALSE;
    HTREEITEM hItem = m_tree.GetSelectedItem();
    const int nLevel = GetLevel(hItem);
    CNavObjBase* pBook = BookOf(hItem);
    struct Kind {
        const char* question;
        const char* key;
    };
    // The question also serves as the test for a valid selection: the course item or no item
    // leaves it null. The key goes to AppMessageBox with the question, one for each kind of
    // deletion.
    Kind kind {nullptr, nullptr};
    if (pBook && nLevel == LEVEL_PAGE)
        kind = {"Confirm Page Deletion", "TOCPageDelete"};
    else if (pBook && nLevel == LEVEL_CHAPTER)
        kind = {"Confirm Chapter Deletion", "TOCChapterDelete"};
    else if (pBook && nLevel == LEVEL_BOOK)
        kind = {"Confirm Book Deletion", "TOCBookDelete"};
    if (!kind.question) {
        if (bAsk)
            AfxMessageBox("Invalid Selection", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    if (bAsk && AppMessageBox(kind.question, MB_OKCANCEL | MB_ICONEXCLAMATION, kind.key) != IDOK)
        return FALSE;
    const int nIndex = nLevel >= LEVEL_CHAPTER ? static_cast<int>(m_tree.GetItemData(hItem)) : -1;
    // A cut passes bAsk as FALSE and so skips this warning as well: its paste can keep the page's
    // GUID, and the jumps then still find the page.
    if (bAsk && !MayLeaveJumpsLoose(pBook, nLevel, nIndex))
        return FALSE;
    BOOL bDone = FALSE;
    if (nLevel == LEVEL_PAGE)
        bDone = DeletePageItem(pBook, nIndex, bDeleteFiles);
    else if (nLevel == LEVEL_CHAPTER)
        bDone = DeleteChapterItem(pBook, nIndex, bDeleteFiles);
    else
        bDone = DeleteBookItem(pBook, bDeleteFiles);
    if (!bDone)
        return FALSE;
    // Deleting a book's last page removes the book too, so it must be looked up in the course
    // before it is saved. A deleted book has nothing left to save.
    if (nLevel != LEVEL_BOOK && IsInCourse(pBook))
        pBook->Save(0);
    MarkModified();
    FillTree(0);
    return TRUE;
}

BOOL CTocDlg::MayLeaveJumpsLoose(CNavObjBase* pBook, int nLevel, int nIndex)
{
    CNavObjArray* pCourse = Course();
    if (!pCourse || !pBook)
        return TRUE;
    // The range starts as the whole book and is narrowed for smaller selections. A page at index 4
    // gives only 4; a three-page chapter starting there gives 4, 5 and 6.
    int nFirst = 0;
    int nCount = pBook->GetPageCount();
    if (nLevel == LEVEL_PAGE) {
        nFirst = nIndex;
        nCount = 1;
    } else if (nLevel == LEVEL_CHAPTER) {
        nFirst = nIndex;
        nCount = pBook->GetChapterPageCount(nIndex);
    }
    std::vector<JumpTarget> targets;
    for (int i = nFirst; i < nFirst + nCount && pBook->IsValidPage(i); ++i)
        targets.push_back({pBook->GetBookId(), pBook->GetPageGuid(i)});
    const std::vector<std::pair<CNavObjBase*, int>> holders = FindPagesJumpingTo(m_pStore, *pCourse, targets);
    if (holders.empty())
        return TRUE;
    // Asked every time, whatever the deletion's own confirmation is set to:
    // the author learns here which jumps will lead nowhere, and where they
    // are to mend them.
    constexpr size_t kNamed = 10;
    CString text("These pages jump to what is being deleted:\n");
    for (size_t k = 0; k < holders.size() && k < kNamed; ++k) {
        CString line;
        line.Format("\n\"%s\" in \"%s\"", holders[k].first->GetPageName(holders[k].second).GetString(),
                    holders[k].first->GetName().GetString());
        text += line;
    }
    // With 13 pages found, ten are named and the text adds "and 3 more", which keeps the message
    // box to a readable height.
    if (holders.size() > kNamed) {
        CString more;
        more.Format("\nand %d more", static_cast<int>(holders.size() - kNamed));
        text += more;
    }
    text += "\n\nA reader who follows one of these jumps will be told that its page is gone. Delete anyway?";
    // Cancel is the default button, so pressing Enter without reading deletes nothing.
    return AfxMessageBox(text, MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDOK;
}

void CTocDlg::MakeClipboard()
{
    // An existing clipboard is kept with its contents, so calling this before each copy is
    // harmless. The clipboard is a book in memory that never joins the course.
    if (m_pClipboard)
        return;
    m_pClipboard = std::make_unique<CNavObjBase>();
    m_pClipboard->SetName("ClipBoard");
    m_pClipboard->SetFileName("ClipBoard.NV");
}

BOOL CTocDlg::CopySelected()
{
    MakeClipboard();
    HTREEITEM hItem = m_tree.GetSelectedItem();
    const int nLevel = GetLevel(hItem);
    CNavObjBase* pBook = BookOf(hItem);
    if (!pBook || nLevel < LEVEL_CHAPTER) {
        AfxMessageBox("Book copying is not yet supported.", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    const int nIndex = static_cast<int>(m_tree.GetItemData(hItem));
    if (!pBook->IsValidPage(nIndex))
        return FALSE;
    // The old contents go only once the new selection has proved valid. With m_CutFiles empty the
    // clipboard counts as a copy; CutSelected fills the list afterwards to turn it into a cut.
    m_pClipboard->DeleteAllPages();
    m_CutFiles.clear();
    // The entry keeps the page's GUID and book id. From these the paste gets the source file and
    // can tell whether a cut page has come from another book.
    auto copyEntry = [&](int nFrom, int nTo, BOOL bChapterStart, const CString& strChapter) {
        const NavPageEntry& e = pBook->GetEntry(nFrom);
        m_pClipboard->SetPageEntry(nTo, e.nPageId, e.PageGuid, pBook->GetPageName(nFrom), strChapter, bChapterStart,
                                   e.bHidden, e.bAutoNamed, FALSE);
    };
    if (nLevel == LEVEL_PAGE) {
        // A single page is never stored as a chapter start, even if it was one in its book. It
        // therefore joins the chapter it is pasted into, while a copied chapter brings its start
        // and name along.
        copyEntry(nIndex, 0, FALSE, pBook->GetChapterName(nIndex));
        m_pClipboard->SetPageCount(1);
    } else {
        const int nCount = pBook->GetChapterPageCount(nIndex);
        for (int k = 0; k < nCount; ++k)
            copyEntry(nIndex + k, k, pBook->IsChapterStart(nIndex + k), pBook->GetChapterName(nIndex + k));
        m_pClipboard->SetPageCount(nCount);
    }
    EnableButton(IDC_TOC_PASTE, TRUE);
    return TRUE;
}

void CTocDlg::CutSelected()
{
    if (!CopySelected())
        return;
    // The pages leave the book and the tree now; their files stay for the
    // paste. A selection that cannot go (the course's only page) was only
    // copied.
    if (!DeleteSelected(FALSE, FALSE))
        return;
    // Filled only after the deletion has succeeded. If it was refused, the list stays empty and a
    // later paste makes new pages and leaves the originals and their files alone.
    for (int k = 0; k < m_pClipboard->GetPageCount(); ++k)
        m_CutFiles.push_back(m_pClipboard->GetPageFileName(k));
}

void CTocDlg::PasteAtSelection()
{
    if (!m_pClipboard || m_pClipboard->GetPageCount() == 0 || !m_pStore)
        return;
    HTREEITEM hItem = m_tree.GetSelectedItem();
    const int nLevel = GetLevel(hItem);
    CNavObjBase* pBook = BookOf(hItem);
    if (!pBook)
        return;
    if (nLevel == LEVEL_BOOK) {
        AfxMessageBox("Book pasting is not yet supported.", MB_OK | MB_ICONSTOP);
        return;
    }
    const int nSelected = static_cast<int>(m_tree.GetItemData(hItem));
    if (!pBook->IsValidPage(nSelected))
        return;
    CNavObjBase& clip = *m_pClipboard;
    const int nCount = clip.GetPageCount();
    const BOOL bFirstStarts = clip.IsChapterStart(0);
    CString strChapter = clip.GetEntry(0).strChapterName;

    // Only pasted pages that start a chapter bring its name along; other
    // pages join the chapter they are pasted into.
    if (bFirstStarts && !pBook->IsChapterNameUnique(strChapter, -1)) {
        // Asks until the name is free in the target book or the author cancels. Nothing has been
        // changed at this point, so after a cancel the clipboard can still be pasted elsewhere.
        for (;;) {
            CPageAttributesDlg dlg(this);
            dlg.m_strChapterName = strChapter;
            dlg.m_strPageName = clip.GetPageName(0);
            dlg.m_bAllowCancel = TRUE;
            dlg.m_bChapterStart = TRUE;
            dlg.m_bChapterStartForced = TRUE;
            dlg.m_bChapterStartInitially = TRUE;
            dlg.m_bChapterBoxEnabled = FALSE;
            dlg.m_bChapterNameEditable = TRUE;
            dlg.m_bPageNameEditable = FALSE;
            dlg.m_bMakeFirstEnabled = FALSE;
            if (dlg.DoModal() != IDOK)
                return;
            if (!dlg.m_strChapterName.IsEmpty() && pBook->IsChapterNameUnique(dlg.m_strChapterName, -1)) {
                strChapter = dlg.m_strChapterName;
                break;
            }
            AfxMessageBox("Chapter name is already in use.", MB_OK | MB_ICONSTOP);
        }
    }

    // Pages go in behind the selection. With a chapter of pages 3 to 6 selected, the first lands
    // at 7; with only page 4 selected, at 5. The room for all of them is tested before the first
    // goes in, so a full book is left unchanged.
    int nInsert = (nLevel == LEVEL_CHAPTER ? pBook->GetChapterLastPage(nSelected) : nSelected) + 1;
    if (pBook->GetPageCount() + nCount > NAV_MAX_PAGES) {
        AfxMessageBox("Can't add any more pages.", MB_OK | MB_ICONSTOP);
        return;
    }
    // The entries go in with new page files; the files are copied after.
    // Page files are small: they are copied here, one after the other.
    std::vector<CGuidValue> inserted;
    std::vector<std::pair<CString, CString>> files;
    // The pages moved here from another book, with the id of that book.
    std::vector<std::pair<int, CGuidValue>> moved;
    for (int k = 0; k < nCount; ++k) {
        const NavPageEntry& e = clip.GetEntry(k);
        const int nAt = pBook->InsertPage(nInsert + k, clip.GetPageName(k), k == 0 ? strChapter : e.strChapterName,
                                          e.bChapterStart, e.bHidden, e.bAutoNamed);
        if (nAt < 0)
            break;
        // A cut page that no book lists any more is moved, not copied: it
        // keeps its GUID, so that every jump to it still finds it. A copy,
        // or a second paste of the same cut, is a new page.
        int nListed = -1;
        // The course is searched with the old book's id, which could miss a page that this book
        // lists under another id. The second search goes by the GUID alone, so one book never gets
        // the same page twice.
        if (!m_CutFiles.empty() && !e.PageGuid.IsNull() && Course() &&
            !Course()->FindPageByGuid(e.nPageId, e.PageGuid, nListed) && IndexOfGuid(pBook, e.PageGuid) < 0) {
            pBook->SetPageGuid(nAt, e.PageGuid);
            if (e.nPageId != pBook->GetBookId())
                moved.push_back({e.nPageId, e.PageGuid});
        }
        // GUIDs are kept instead of indexes because the undo below deletes entries and so moves
        // the later ones. The GUID is read after SetPageGuid, or a moved page would be noted under
        // the one it had for a moment.
        inserted.push_back(pBook->GetPageGuid(nAt));
        // A page moved within its book keeps its file too: the entry names
        // the file it had, and there is nothing to copy.
        if (clip.GetPageFileName(k) != pBook->GetPageFileName(nAt))
            files.push_back({clip.GetPageFileName(k), pBook->GetPageFileName(nAt)});
    }
    // The files the pasted entries name now; none of them goes again below.
    auto isPastedFile = [&](const CString& strFile) {
        for (const CGuidValue& guid : inserted) {
            const int nAt = IndexOfGuid(pBook, guid);
            if (nAt >= 0 && pBook->GetPageFileName(nAt) == strFile)
                return true;
        }
        return false;
    };
    auto isCutFile = [&](const CString& strFile) {
        return std::find(m_CutFiles.begin(), m_CutFiles.end(), strFile) != m_CutFiles.end();
    };
    // If InsertPage refused a page, fewer were inserted than wanted. The copy loops are then
    // skipped and the pages already inserted are taken out again.
    BOOL bCopied = static_cast<int>(inserted.size()) == nCount;
    {
        // One message says why the copy failed (a full disk), not one for
        // each step of it.
        CWriteStep step;
        {
            CWaitCursor wait;
            for (size_t k = 0; bCopied && k < files.size(); ++k)
                bCopied = CAppFile::CopyFile(m_pStore, files[k].first.GetString(), APPFILE_SUBFILE, m_pStore,
                                             files[k].second.GetString(), APPFILE_SUBFILE);
        }
        // Each pasted page's own record names the book and the page it is
        // now. A copy whose record still names the page it was copied from
        // is not a page of its own (the reader would take it for the
        // other), so it is not kept either.
        for (size_t k = 0; bCopied && k < inserted.size(); ++k)
            bCopied = NamePageInItsFile(m_pStore, *pBook, IndexOfGuid(pBook, inserted[k])) >= 0;
        if (!bCopied)
            step.TellFailure("The pages could not be copied; nothing was pasted.");
    }
    if (!bCopied) {
        // Nothing half-pasted stays: the new entries and whatever files were
        // made for them go again.
        for (const CGuidValue& guid : inserted) {
            // Looked up anew in each round, since every deletion moves the entries behind it. The
            // file name is again read before its entry goes.
            const int nAt = IndexOfGuid(pBook, guid);
            if (nAt < 0)
                continue;
            const CString strFile = pBook->GetPageFileName(nAt);
            pBook->DeletePage(nAt);
            // A cut page's own file stays for the paste that may follow.
            if (!isCutFile(strFile) && CAppFile::SubFileExists(m_pStore, strFile))
                DeleteSubFile(strFile);
        }
        // Returns before the book is saved or the document marked. The clipboard and m_CutFiles
        // are still as they were, so the same paste can be tried again.
        FillTree(0);
        return;
    }

    // A page moved from another book is named by its new book wherever the
    // course names it: in its own record and in every jump to it.
    {
        CWriteStep step;
        // One failure does not end the loop: the other moved pages still get their links changed,
        // and a single message follows. The paste itself stays, because the pages are already in
        // place.
        BOOL bLinksFollow = TRUE;
        for (const auto& [nOldBookId, guid] : moved) {
            const int nAt = IndexOfGuid(pBook, guid);
            if (nAt >= 0 && Course() &&
                MovePageLinks(m_pStore, *Course(), nOldBookId, pBook->GetBookId(), guid,
                              pBook->GetPageFileName(nAt)) < 0)
                bLinksFollow = FALSE;
        }
        if (!bLinksFollow)
            step.TellFailure("Not every page that leads to the moved page could be changed to name its new book.");
    }

    // Cut pages live on as their pasted copies: the old files go, and the
    // clipboard no longer has them.
    if (!m_CutFiles.empty()) {
        // A page moved within its own book still uses its old file, and deleting that would
        // destroy the page just pasted. Emptying the clipboard afterwards means a cut can be
        // pasted only once.
        for (const CString& strFile : m_CutFiles)
            if (!isPastedFile(strFile))
                DeleteSubFile(strFile);
        m_CutFiles.clear();
        clip.DeleteAllPages();
        EnableButton(IDC_TOC_PASTE, FALSE);
    }
    if (IsInCourse(pBook))
        pBook->Save(0);
    MarkModified();
    // Keep the first pasted page selected.
    if (IsInCourse(pBook) && !inserted.empty()) {
        FillTree(0);
        // FillTree restores the old selection by index, so the new page has to be looked up in the
        // rebuilt tree and selected afterwards.
        if (HTREEITEM hNew = FindPageItem(pBook, IndexOfGuid(pBook, inserted.front())))
            m_tree.SelectItem(hNew);
    } else {
        FillTree(0);
    }
}

void CTocDlg::DropItem(HTREEITEM hDragged, HTREEITEM hTarget)
{
    if (!hDragged || !hTarget || hDragged == hTarget)
        return;
    // Nothing happens on the dragged item's own branch.
    for (HTREEITEM h = m_tree.GetParentItem(hTarget); h; h = m_tree.GetParentItem(h))
        if (h == hDragged)
            return;
    // A page dropped on its own chapter that holds nothing else stays put.
    if (GetLevel(hTarget) == LEVEL_CHAPTER && m_tree.GetParentItem(hDragged) == hTarget &&
        !m_tree.GetNextSiblingItem(m_tree.GetChildItem(hTarget)))
        return;
    CNavObjBase* pTargetBook = BookOf(hTarget);
    if (GetLevel(hTarget) < LEVEL_CHAPTER || !pTargetBook ||
        !pTargetBook->IsValidPage(static_cast<int>(m_tree.GetItemData(hTarget)))) {
        AfxMessageBox("Invalid Drop Target", MB_OK | MB_ICONSTOP);
        return;
    }
    // Remember the target by its page, since the tree is rebuilt.
    const CGuidValue targetGuid = pTargetBook->GetPageGuid(static_cast<int>(m_tree.GetItemData(hTarget)));
    // The level is noted along with the GUID because the cut rebuilds the tree and the handle
    // hTarget is dead after it.
    const int nTargetLevel = GetLevel(hTarget);
    m_tree.SelectItem(hDragged);
    // A drag is a cut followed by a paste, and both work on the tree's selection. That is why the
    // dragged item is selected first and the target before the paste. If the cut was refused, the
    // drop ends here.
    CutSelected();
    if (!IsCutPending())
        return;
    // The cut may have moved the target. If page 2 is dropped on page 5 of the same book, the
    // target is at index 4 afterwards, and the paste puts the page behind it at 5.
    const int nIndex = IndexOfGuid(pTargetBook, targetGuid);
    HTREEITEM hNewTarget = FindPageItem(pTargetBook, nIndex);
    // The target was remembered by a page even when it was a chapter. Going up to the parent makes
    // the paste add to the chapter's end and not behind its first page.
    if (hNewTarget && nTargetLevel == LEVEL_CHAPTER)
        hNewTarget = m_tree.GetParentItem(hNewTarget);
    if (!hNewTarget)
        return;
    m_tree.SelectItem(hNewTarget);
    PasteAtSelection();
    if (HTREEITEM hSel = m_tree.GetSelectedItem())
        m_tree.Expand(hSel, TVE_EXPAND);
}

// ---------------------------------------------------------------------------
// Adding pages and books, editing names

BOOL CTocDlg::WriteEmptyPage(CNavObjBase* pBook, int nIndex)
{
    if (!m_pStore || !pBook->IsValidPage(nIndex))
        return FALSE;
    // A page without a host writes its file as it stands: empty.
    CPage page(nullptr, pBook, pBook->GetPageGuid(nIndex), pBook->GetPageFileName(nIndex), m_pStore,
               pBook->GetPageId(nIndex));
    page.SetPageName(pBook->GetPageName(nIndex));
    page.SavePage();
    // SavePage's outcome is judged by whether the file is now in the store. The caller takes the
    // entry out again if it is not.
    return CAppFile::SubFileExists(m_pStore, pBook->GetPageFileName(nIndex));
}

void CTocDlg::SelectPage(CNavObjBase* pBook, int nIndex)
{
    // The tree has to be rebuilt first: a page just inserted has no item yet, and the items behind
    // it still carry their old indexes.
    FillTree(0);
    if (HTREEITEM hItem = FindPageItem(pBook, nIndex)) {
        m_tree.SelectItem(hItem);
        m_tree.EnsureVisible(hItem);
    }
}

int CTocDlg::AskAndInsertPage(CNavObjBase* pBook, int nIndex, BOOL bNewChapter, const CString& strChapter)
{
    // Returns the new page's index, or -1 if it was refused, cancelled or could not be written.
    // The page limit and the room for it are checked before the dialog, so the author does not
    // fill it in for nothing.
    if (!pBook || !m_pStore || m_pStore->IsReadOnly())
        return -1;
    if (pBook->GetPageCount() >= NAV_MAX_PAGES) {
        AfxMessageBox("Can't add any more pages.", MB_OK | MB_ICONSTOP);
        return -1;
    }
    if (m_pView && m_pView->HasRoomFor(4096) <= 0)
        return -1;
    CPageAttributesDlg dlg(this);
    dlg.m_bNewPage = TRUE;
    dlg.m_strPageName = "Page Name";
    dlg.m_strChapterName = strChapter.IsEmpty() ? CString("Chapter Name") : strChapter;
    // The first page of a book starts its first chapter.
    dlg.m_bChapterStartForced = bNewChapter;
    dlg.m_bChapterStartInitially = bNewChapter;
    dlg.m_bChapterNameEditable = bNewChapter;
    dlg.m_bChapterBoxEnabled = !bNewChapter;
    // Only a page that starts a chapter needs a free chapter name; one that joins a chapter passes
    // at once. The same dialog object is shown again after a clash, so what the author entered is
    // kept.
    for (;;) {
        if (dlg.DoModal() != IDOK)
            return -1;
        if (!dlg.m_bChapterStart || pBook->IsChapterNameUnique(dlg.m_strChapterName, -1))
            break;
        AfxMessageBox("Chapter name is already in use.", MB_OK | MB_ICONSTOP);
        // Back with the author's chapter box and a name field that takes
        // the new name.
        dlg.m_bChapterStartInitially = TRUE;
        dlg.m_bChapterNameEditable = TRUE;
    }
    const BOOL bStart = dlg.m_bChapterStart || bNewChapter;
    // A page that joins a chapter is inserted with an empty chapter name, since the name belongs
    // to the page that starts the chapter.
    const int nAt = pBook->InsertPage(nIndex, dlg.m_strPageName, bStart ? dlg.m_strChapterName : CString(), bStart,
                                      dlg.m_bHidden, dlg.m_bAutoName);
    if (nAt < 0)
        return -1;
    pBook->SetModified(TRUE);
    if (!WriteEmptyPage(pBook, nAt)) {
        // An entry without a file would be a page that cannot be opened, so it is taken out again.
        // Its file name is read first and the deletion covers a file left half made.
        const CString strFile = pBook->GetPageFileName(nAt);
        pBook->DeletePage(nAt);
        DeleteSubFile(strFile);
        AfxMessageBox("The new page could not be written into the course.", MB_OK | MB_ICONSTOP);
        return -1;
    }
    // NewBook calls this for a book that is not in the course yet. Such a book is not saved here;
    // NewBook saves it before adding it.
    if (IsInCourse(pBook))
        pBook->Save(0);
    MarkModified();
    return nAt;
}

CTocDlg::Selection CTocDlg::SelectionToChange(const char* pszNoBook)
{
    // A null pBook tells the caller to stop. A reader gets it without a message, an author with
    // the caller's own text. The index is set only for chapters and pages, as a book item's data
    // is a pointer.
    Selection sel;
    if (!IsWriterMode())
        return sel;
    HTREEITEM hItem = m_tree.GetSelectedItem();
    sel.pBook = BookOf(hItem);
    if (!sel.pBook) {
        AfxMessageBox(pszNoBook, MB_OK | MB_ICONSTOP);
        return sel;
    }
    sel.nLevel = GetLevel(hItem);
    if (sel.nLevel >= LEVEL_CHAPTER)
        sel.nIndex = static_cast<int>(m_tree.GetItemData(hItem));
    return sel;
}

BOOL CTocDlg::AddPageAtSelection()
{
    const auto [pBook, nLevel, nSelected] = SelectionToChange("Select the book, chapter or page to add a page to.");
    if (!pBook)
        return FALSE;
    // A selected book takes the page at its end. Behind a chapter of pages 3 to 6 the index is 7,
    // behind page 4 it is 5, and either way the dialog starts with the selected page's chapter
    // name. In an empty book the page must start a chapter.
    int nIndex = pBook->GetPageCount();
    CString strChapter;
    if (nLevel >= LEVEL_CHAPTER && pBook->IsValidPage(nSelected)) {
        nIndex = (nLevel == LEVEL_CHAPTER ? pBook->GetChapterLastPage(nSelected) : nSelected) + 1;
        strChapter = pBook->GetChapterName(nSelected);
    }
    const int nAt = AskAndInsertPage(pBook, nIndex, pBook->GetPageCount() == 0, strChapter);
    if (nAt < 0)
        return FALSE;
    SelectPage(pBook, nAt);
    return TRUE;
}

BOOL CTocDlg::EditPage(CNavObjBase* pBook, int nIndex)
{
    CPageAttributesDlg dlg(this);
    const NavPageEntry& e = pBook->GetEntry(nIndex);
    // For an auto-named page the dialog shows the name GetPageName returns; otherwise it shows the
    // name stored in the entry.
    dlg.m_strPageName = e.bAutoNamed ? pBook->GetPageName(nIndex) : e.strPageName;
    dlg.m_strChapterName = pBook->GetChapterName(nIndex);
    dlg.m_bHidden = e.bHidden;
    dlg.m_bAutoName = e.bAutoNamed;
    // The book's first page always starts a chapter.
    dlg.m_bChapterStartForced = nIndex == 0;
    dlg.m_bChapterStartInitially = e.bChapterStart;
    dlg.m_bChapterNameEditable = e.bChapterStart;
    // A page that starts its chapter may keep the chapter's name; a page
    // that starts a new one needs a name no other chapter of the book has
    // (the name it shows at first is that of the chapter it is in).
    const BOOL bWasStart = e.bChapterStart;
    const CString strWasChapter = pBook->GetChapterName(nIndex);
    for (;;) {
        if (dlg.DoModal() != IDOK)
            return FALSE;
        if (!dlg.m_bChapterStart || (bWasStart && dlg.m_strChapterName == strWasChapter) ||
            pBook->IsChapterNameUnique(dlg.m_strChapterName, nIndex))
            break;
        AfxMessageBox("Chapter name is already in use.", MB_OK | MB_ICONSTOP);
        dlg.m_bChapterStartInitially = TRUE;
        dlg.m_bChapterNameEditable = TRUE;
    }
    // The first page remains a chapter start whatever the box says, because the pages behind it
    // would otherwise belong to no chapter.
    const BOOL bStart = dlg.m_bChapterStart || nIndex == 0;
    pBook->SetPageName(nIndex, dlg.m_strPageName);
    pBook->SetPageAutoNamed(nIndex, dlg.m_bAutoName);
    pBook->SetPageHidden(nIndex, dlg.m_bHidden);
    // Clearing the start of a later page joins it, and the pages up to the next start, to the
    // chapter before. The chapter name is then left unset, so that chapter keeps its own.
    pBook->SetChapterStart(nIndex, bStart);
    if (bStart)
        pBook->SetChapterName(nIndex, dlg.m_strChapterName);
    return TRUE;
}

BOOL CTocDlg::EditChapter(CNavObjBase* pBook, int nIndex)
{
    // The index must be that of the chapter's starting page, which holds the name. From the dialog
    // only the chapter name is written back; the page name is shown but locked.
    if (!pBook->IsChapterStart(nIndex))
        return FALSE;
    CPageAttributesDlg dlg(this);
    dlg.m_strPageName = pBook->GetPageName(nIndex);
    dlg.m_strChapterName = pBook->GetChapterName(nIndex);
    dlg.m_bHidden = pBook->IsPageHidden(nIndex);
    dlg.m_bAutoName = pBook->IsPageAutoNamed(nIndex);
    dlg.m_bChapterStartForced = TRUE;
    dlg.m_bChapterNameEditable = TRUE;
    dlg.m_bPageNameEditable = FALSE;
    dlg.m_bChapterBoxEnabled = FALSE;
    for (;;) {
        if (dlg.DoModal() != IDOK)
            return FALSE;
        if (pBook->IsChapterNameUnique(dlg.m_strChapterName, nIndex))
            break;
        AfxMessageBox("Chapter name is already in use.", MB_OK | MB_ICONSTOP);
    }
    pBook->SetChapterName(nIndex, dlg.m_strChapterName);
    return TRUE;
}

BOOL CTocDlg::EditBook(CNavObjBase* pBook)
{
    CNavObjArray* pCourse = Course();
    CBookAttributesDlg dlg(this);
    dlg.m_strBookName = pBook->GetName();
    for (;;) {
        if (dlg.DoModal() != IDOK)
            return FALSE;
        if (dlg.m_strBookName.IsEmpty()) {
            AfxMessageBox("Invalid Book Name", MB_OK | MB_ICONSTOP);
            continue;
        }
        // Pressing OK with the name unchanged finds the book itself, which is no clash. Only a
        // different book with that name brings the dialog back.
        CNavObjBase* pSame = pCourse ? pCourse->FindBookByName(dlg.m_strBookName, TRUE) : nullptr;
        if (!pSame || pSame == pBook)
            break;
        AfxMessageBox("Book name is already in use.", MB_OK | MB_ICONSTOP);
    }
    pBook->SetName(dlg.m_strBookName);
    pBook->SetModified(TRUE);
    return TRUE;
}

BOOL CTocDlg::EditSelected()
{
    const auto [pBook, nLevel, nIndex] = SelectionToChange("Invalid Selection");
    if (!pBook)
        return FALSE;
    BOOL bChanged = FALSE;
    if (nLevel == LEVEL_BOOK)
        bChanged = EditBook(pBook);
    else if (pBook->IsValidPage(nIndex))
        bChanged = nLevel == LEVEL_PAGE ? EditPage(pBook, nIndex) : EditChapter(pBook, nIndex);
    if (!bChanged)
        return FALSE;
    // Reached only after a confirmed edit; the edit methods change the book in memory and leave
    // saving, marking and refilling to this method.
    pBook->Save(0);
    MarkModified();
    if (nLevel == LEVEL_BOOK) {
        FillTree(0);
        if (HTREEITEM hBook = FindBookItem(pBook))
            m_tree.SelectItem(hBook);
    } else {
        // An edit moves no page, so nIndex is still right after the rebuild. For a chapter the
        // selection then goes up from the page to its chapter item.
        SelectPage(pBook, nIndex);
        if (nLevel == LEVEL_CHAPTER)
            if (HTREEITEM hPage = FindPageItem(pBook, nIndex))
                m_tree.SelectItem(m_tree.GetParentItem(hPage));
    }
    return TRUE;
}

CNavObjBase* CTocDlg::NewBook()
{
    CNavObjArray* pCourse = Course();
    if (!IsWriterMode() || !pCourse || !m_pStore || m_pStore->IsReadOnly())
        return nullptr;
    CBookAttributesDlg dlg(this);
    dlg.m_bNewBook = TRUE;
    dlg.m_strBookName = "New Book";
    for (;;) {
        if (dlg.DoModal() != IDOK)
            return nullptr;
        if (dlg.m_strBookName.IsEmpty()) {
            AfxMessageBox("Invalid Book Name", MB_OK | MB_ICONSTOP);
            continue;
        }
        if (!pCourse->IsBookNameUsed(dlg.m_strBookName))
            break;
        AfxMessageBox("Book name is already in use.", MB_OK | MB_ICONSTOP);
    }
    // The book belongs to this pointer until the course takes it, so each early return below also
    // destroys it.
    auto pBook = std::make_unique<CNavObjBase>(m_pStore, pCourse->MakeUniqueBookId());
    pBook->SetName(dlg.m_strBookName);
    pBook->SetStore(m_pStore);
    // A book file name no other sub-file has.
    CString strFile;
    // Draws a number until no sub-file has the name. It is written as eight hexadecimal digits
    // with leading zeros, so 0xABCD gives "0000ABCD.NAV".
    do {
        strFile.Format("%08X.NAV", static_cast<unsigned>(RandomNumber(-1)));
    } while (CAppFile::SubFileExists(m_pStore, strFile));
    pBook->SetFileName(strFile);
    // The book comes with its first page; without one there is no book.
    if (AskAndInsertPage(pBook.get(), 0, TRUE, "Chapter Name") < 0)
        return nullptr;
    CNavObjBase* pNew = pBook.get();
    pNew->SetListed(TRUE);
    pNew->SetModified(TRUE);
    if (!pNew->Save(0)) {
        // The first page's file is already in the store, and destroying the book object would not
        // remove it. It is deleted here, while the book can still name it.
        DeleteSubFile(pNew->GetPageFileName(0));
        AfxMessageBox("The new book could not be written into the course.", MB_OK | MB_ICONSTOP);
        return nullptr;
    }
    // The book joins the course only after its page and its own file have been written, so the
    // course never lists a book that failed to save. release() hands it over, and pNew stays
    // usable for the selection and the result.
    pCourse->Add(pBook.release());
    MarkModified();
    SelectPage(pNew, 0);
    return pNew;
}
