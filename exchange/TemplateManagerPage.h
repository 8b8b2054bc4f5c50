// The template manager: the author picks a page template from the groups
// under the template root, with a preview of each template, and creates and
// deletes groups and templates. The groups appear one by one as a timer
// scans the root folder. Every folder and file name is kept inside the root.
#pragma once

#include "exchange/TemplateCollection.h"
#include "exchange/TemplatePreviewList.h"
#include "foundation/ui/AppDialog.h"
#include "platform/ui/ListBox.h"

#include <vector>

// Asks for a new group's name, folder and description; the folder follows
// the name until the author types one.
class CAddGroupDlg : public CAppDialog {
public:
    explicit CAddGroupDlg(CWnd* pParent);

    CString m_strName;
    CString m_strFolder;
    CString m_strDescription;
    // The first group: "Main", fixed.
    BOOL m_bMainGroup = FALSE;
    BOOL m_bFolderFollowsName = TRUE;

    void OnNameChanged();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CTemplateManagerPage : public CAppDialog {
public:
    explicit CTemplateManagerPage(CWnd* pParent);
    ~CTemplateManagerPage() override;

    // Set by the opener.
    CString m_strRoot;
    BOOL m_bOpenForNewGroup = FALSE;
    BOOL m_bCancelAllowed = TRUE;
    // Results of OK (the group name is also the group selected when the
    // scan reaches it).
    CString m_strChosenFile;
    CString m_strGroupName;

    CListBox m_listGroups;
    CTemplatePreviewList m_preview;
    CTemplateCollection m_collection;

    BOOL IsScanning() const { return m_bScanning; }
    // One step of the root scan (the timer's tick).
    void ScanStep();
    BOOL OnNewGroup(BOOL bMainGroup = FALSE);
    void OnDeleteGroup();
    void OnDeleteTemplate();
    void OnGroupSelChange();
    void ShowTemplates();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;

private:
    void StartScan();
    void StopScan();
    void AddGroupOfFolder(const CString& strFolder);
    void UpdateDeleteButton();
    int SelectedGroupIndex() const;

    BOOL m_bInitialised = FALSE;
    BOOL m_bScanning = FALSE;
    std::vector<CString> m_scanFolders;
    size_t m_nScanNext = 0;
    UINT_PTR m_nTimer = 0;
    int m_nTimerDepth = 0;
};
