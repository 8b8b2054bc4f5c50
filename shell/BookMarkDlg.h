// CBookMarkDlg: the "BookMark" dialog. Lists the bookmarks of a bookmark
// file, adds one for the page being shown, deletes, saves and loads them,
// and gives back the bookmark the reader chose with Goto.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/ListCtrl.h"
#include "shell/BookMark.h"

#include <memory>
#include <vector>

class CBookMarkDlg : public CDialog {
public:
    explicit CBookMarkDlg(CWnd* pParent = nullptr);
    ~CBookMarkDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnCancel() override;

    // 1 when the file was read (its bookmarks are appended), else 0.
    int LoadBookmarks();
    // 1 when every bookmark was written to the file path, else 0.
    int SaveBookmarks();
    int AddBookmark(std::unique_ptr<CBookMark> pMark);
    void DeleteAllBookmarks();

    void OnAdd();
    void OnDelete();
    void OnDeleteAll();
    void OnGoto();
    void OnSave();
    void OnBrowse();
    // The enable rules of the buttons.
    void UpdateControls();

    // In: the page being shown; out after Goto: the chosen bookmark.
    CBookMark m_Current;
    CString m_strPath = "test.bmk";
    std::vector<std::unique_ptr<CBookMark>> m_Marks;
    int m_bAutoSave = 1;
    CString m_strBook;
    CString m_strPage;
    CListCtrl m_list;

private:
    BOOL m_bAdded = FALSE;
};
