// CToolTipManagerDlg: lists every tool tip stored in the profile section
// "ToolTips", lets the user change or delete one, and exports them all to a
// ".tip" file or imports them from one. Nothing reaches the profile before
// O&K.
//
// A ".tip" file is 8-bit text, one tool tip a line: the entry name
// ("English-<n>"), ":", the text, CR LF.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "platform/core/StringArray.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"

class CToolTipManagerDlg : public CAppDialog {
public:
    explicit CToolTipManagerDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    void OnSelChangeList();
    void OnSaveItem();
    void OnDelete();
    void OnImport();
    void OnExport();

    // Writes the lines to a ".tip" file (beside it first, then over it);
    // reads one into the list. Both throw CFileException*.
    void ExportFile(LPCTSTR lpszPath);
    void ImportFile(LPCTSTR lpszPath);

    // "Software\<maker>\<application>\ToolTips" of HKEY_CURRENT_USER.
    static CString GetToolTipKeyPath();

    CListBox m_list;
    CEdit m_edit;
    CButton m_btnDelete;
    int m_nSelectedItem = -1;

protected:
    // Names of deleted lines, whose values O&K removes.
    CStringArray m_deletedNames;
};
