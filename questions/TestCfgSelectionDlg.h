// CTestCfgSelectionDlg: "Test Selection": the tests stored in the course
// (".TST" sub-files whose first line names a known version), with New, Edit
// and Delete for the author. OK names the chosen test's file.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "foundation/ui/AppListCtrl.h"
#include "questions/TestConfigDlg.h"

class CNavObjArray;
class CPmtStore;

class CTestCfgSelectionDlg : public CAppDialog {
public:
    explicit CTestCfgSelectionDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // Fills the list with the course's tests; the number listed.
    int FindTSTAndFillList();
    // A file name for a new test that no sub-file of the course has yet.
    CString MakeNewFileName() const;

    void OnNew();
    void OnEdit();
    void OnDelete();

    // Set by the caller before DoModal.
    CPmtStore* m_pmtData = nullptr;
    CNavObjArray* m_pBooks = nullptr;
    CWnd* m_pMentoraView = nullptr;
    CTestConfigDlg::PageChooser m_ChoosePage;
    BOOL m_bReaderMode = FALSE;

    // After IDOK: the chosen test's file name, empty when none was selected.
    CString m_strSelected;
    CAppListCtrl m_List;

private:
    int GetSelectedRow() const;
    void UpdateButtons();
    void PrepareConfigDlg(CTestConfigDlg& dlg, const CString& strFile, BOOL bNew) const;
};
