// CTocDlg: the "Table of Contents" dialog. Shows the open course as a tree
// of course, books, chapters and pages and lets the user pick a page; in
// Writer mode, opened by the Table of Contents command, it also edits the
// book structure: pages and chapters are cut, copied, pasted, deleted and
// moved by drag and drop, at once on the course's books and page files.
//
// A cut takes effect when it is pasted: until then the cut pages stay where
// they are, so closing the dialog (or a paste that fails) loses nothing.
// A paste that does not complete takes its entries back out, so no entry is
// left without its page file.
#pragma once

#include "foundation/GuidValue.h"
#include "foundation/ui/AppDialog.h"
#include "foundation/ui/AppTreeCtrl.h"

#include <memory>
#include <vector>

class CMentoraDoc;
class CMentoraView;
class CNavObjArray;
class CNavObjBase;
class CPmtStore;

class CTocDlg : public CAppDialog {
public:
    // Item levels.
    enum { LEVEL_COURSE = 0, LEVEL_BOOK = 1, LEVEL_CHAPTER = 2, LEVEL_PAGE = 3 };

    explicit CTocDlg(CWnd* pParent = nullptr);
    ~CTocDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Rebuilds the tree: mode 1 selects the given book's current page, mode
    // 0 keeps the selection.
    void FillTree(int nMode);
    HTREEITEM AddBookToTree(HTREEITEM hRoot, CNavObjBase* pBook, int nSelect);

    // Editing (Writer mode, edit mode).
    BOOL DeleteSelected(BOOL bAsk, BOOL bDeleteFiles);
    BOOL DeletePageItem(CNavObjBase* pBook, int nIndex, BOOL bDeleteFiles);
    BOOL DeleteChapterItem(CNavObjBase* pBook, int nIndex, BOOL bDeleteFiles);
    BOOL DeleteBookItem(CNavObjBase* pBook, BOOL bDeleteFiles);
    BOOL CopySelected();
    void CutSelected();
    void PasteAtSelection();
    // The drop of a dragged item onto a target item, with its guards.
    void DropItem(HTREEITEM hDragged, HTREEITEM hTarget);
    // Add: a new page after the selected page, at the end of the selected
    // chapter, or at the end of the selected book; its names are asked.
    BOOL AddPageAtSelection();
    // Edit: the selected page's attributes (its name, chapter, hidden
    // flag), the selected chapter's name, or the selected book's name.
    BOOL EditSelected();
    // New Book: a named book with a first page, at the end of the course.
    CNavObjBase* NewBook();
    // Asks for a new page's names and inserts it into the book at the
    // index with its empty page file; the new index, or -1.
    int AskAndInsertPage(CNavObjBase* pBook, int nIndex, BOOL bNewChapter, const CString& strChapter);

    // What an item stands for.
    int GetLevel(HTREEITEM hItem) const;
    // The book an item belongs to (none for the course item or a book that
    // is no longer in the course).
    CNavObjBase* BookOf(HTREEITEM hItem) const;
    // The item of a book's page, none when the page is not shown.
    HTREEITEM FindPageItem(const CNavObjBase* pBook, int nIndex) const;
    HTREEITEM FindBookItem(const CNavObjBase* pBook) const;
    CNavObjBase* GetClipboard() const { return m_pClipboard.get(); }
    BOOL IsCutPending() const { return !m_CutFiles.empty(); }

    // Set by the opener.
    BOOL m_bEditMode = FALSE;
    CNavObjBase* m_pBook = nullptr;
    int m_nPageIndex = -1;
    CPmtStore* m_pStore = nullptr;
    CMentoraDoc* m_pDoc = nullptr;
    CMentoraView* m_pView = nullptr;

    // Results after IDOK (with m_pBook and m_nPageIndex).
    CString m_strChosenBook;
    CString m_strChosenPage;

    CAppTreeCtrl m_tree;

private:
    CNavObjArray* Course() const;
    void MarkModified();
    // When jumps elsewhere in the course lead into the pages about to be
    // deleted (the selected page, chapter or book), names the pages that
    // hold them and asks whether to delete all the same.
    BOOL MayLeaveJumpsLoose(CNavObjBase* pBook, int nLevel, int nIndex);
    // The book the copied or cut pages are kept in, made on first use.
    void MakeClipboard();
    // Removes a book from the course and its book file from the store; the
    // view and this dialog let go of it first.
    void RemoveBook(CNavObjBase* pBook);
    void DeleteSubFile(const CString& strName);
    BOOL IsInCourse(const CNavObjBase* pBook) const;
    void EnableButton(int nId, BOOL bEnable);
    // Writes the empty page file of a new entry.
    BOOL WriteEmptyPage(CNavObjBase* pBook, int nIndex);
    void SelectPage(CNavObjBase* pBook, int nIndex);
    BOOL EditPage(CNavObjBase* pBook, int nIndex);
    BOOL EditChapter(CNavObjBase* pBook, int nIndex);
    BOOL EditBook(CNavObjBase* pBook);
    // The selected item's book and level, and its page index (-1 for a
    // book). Add and Edit change nothing outside Writer mode (no book then)
    // and say pszNoBook when no book is selected.
    struct Selection {
        CNavObjBase* pBook = nullptr;
        int nLevel = 0;
        int nIndex = -1;
    };
    Selection SelectionToChange(const char* pszNoBook);

    std::unique_ptr<CNavObjBase> m_pClipboard;
    // The page files of cut pages: they stay in the course until their
    // pages are pasted (as copies), then go.
    std::vector<CString> m_CutFiles;

    // Drag state.
    BOOL m_bDragging = FALSE;
    HTREEITEM m_hDragItem = nullptr;
    HTREEITEM m_hDropItem = nullptr;
};
