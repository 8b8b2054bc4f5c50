// CPmtDirectoryDlg: a developer's window onto the course file. It lists every
// sub-file of the open page store with its size and time, shows the store's
// capacity, and deletes a sub-file, saves one to disk, replaces one from a
// disk file, writes an optimised copy of the store, prints the list or saves
// it as a text file.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "foundation/ui/AppListCtrl.h"
#include "platform/ui/Static.h"

#include <vector>

class CPmtStore;
class CStringArray;

class CPmtDirectoryDlg : public CAppDialog {
public:
    explicit CPmtDirectoryDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void FillList();
    void OnDelete();
    void OnCopy();
    void OnSaveFile();
    void OnPrint();
    void OnSaveListing();
    void OnReplaceFile();

    // The selected row's sub-file name (at most 255 characters); empty
    // when no row is selected.
    CString GetSelectedName() const;
    // The store's eight figures, each line formatted as the listing has it
    // (without the line end).
    void GetStoreLines(CStringArray& lines) const;
    // One line per row: number from 1, size, name (without the line end).
    void GetRowLines(CStringArray& lines) const;

    // The name offered when a sub-file is saved to disk.
    static CString DefaultSaveName(const CString& strSubFile);

    // The store shown; set by the opener before the dialog runs.
    CPmtStore* m_pStore = nullptr;

    CAppListCtrl m_listFiles;
    CStatic m_staticCapacity;

private:
    // The sub-file names of the rows, by each row's item data: a name from
    // the course may hold the list's field separator, and then its first
    // column shows only part of it.
    std::vector<CString> m_names;
};
