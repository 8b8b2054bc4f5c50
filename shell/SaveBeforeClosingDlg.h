// CSaveBeforeClosingDlg: the Writer-mode question "Do you want to Save
// Before Closing?" with its two closing tasks. Yes and No both end with
// IDOK; No also sets the do-not-save flag.
#pragma once

#include "foundation/ui/AppButton.h"
#include "foundation/ui/AppDialog.h"

class CSaveBeforeClosingDlg : public CAppDialog {
public:
    explicit CSaveBeforeClosingDlg(CWnd* pParent);

    int m_bDoNotSave = 0;
    CAppButton m_btnClosingTasks;
    int m_bCompressCourse = 0;
    int m_bPrepareScoringTables = 0;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
