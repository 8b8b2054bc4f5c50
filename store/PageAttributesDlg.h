// CPageAttributesDlg: a page's name, chapter and visibility ("Edit Page
// Attributes"). The caller sets the values and the settings that say what
// may be changed, runs the dialog and on IDOK takes the values back.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"

class CPageAttributesDlg : public CAppDialog {
public:
    explicit CPageAttributesDlg(CWnd* pParent = nullptr);

    CButton m_checkHidden;
    CButton m_checkAutoName;
    CEdit m_editPageName;
    CButton m_checkMakeFirst;
    CButton m_checkChapter;
    CEdit m_editChapterName;
    CButton m_btnCancel;

    // Exchanged with the controls.
    CString m_strPageName = "Page Name";
    BOOL m_bChapterStart = FALSE;
    BOOL m_bHidden = FALSE;
    CString m_strChapterName = "Chapter Name";
    BOOL m_bAutoName = FALSE;
    BOOL m_bMakeFirst = FALSE;

    // Set by the caller before the dialog runs.
    BOOL m_bAllowCancel = TRUE;
    BOOL m_bChapterNameEditable = FALSE;
    BOOL m_bPageNameEditable = TRUE;
    BOOL m_bNewPage = FALSE;
    BOOL m_bChapterStartForced = FALSE;
    BOOL m_bMakeFirstEnabled = FALSE;
    BOOL m_bChapterStartInitially = FALSE;
    BOOL m_bChapterBoxEnabled = TRUE;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnChapter();
    void OnMakeFirstInChapter();
};
