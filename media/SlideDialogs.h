// The dialogs of a slide series: the slide selection of "Remove Image...",
// the Test Dialog of every navigation move, Choose Slide, Group Properties
// and the display time of one slide.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "foundation/ui/AppTreeCtrl.h"
#include "platform/ui/ListBox.h"

#include <vector>

class CSlideTracker;

// "Remove Image...": the picture file of every slide, with Remove, Select
// All and Unselect All. Removals are not undone by Cancel.
class CSlideSelectDlg : public CAppDialog {
public:
    CSlideSelectDlg(CSlideTracker& series, CWnd* pParent);

    CListBox m_list;
    void OnRemove();
    void OnSelectAll(BOOL bSelect);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CSlideTracker& m_series;
};

// Every navigation move of the series on the slide chosen in the list and
// the value typed for it; the moves show in the series window at once.
class CSlideTestDlg : public CAppDialog {
public:
    CSlideTestDlg(CSlideTracker& series, CWnd* pParent);

    CListBox m_list;
    CString m_strSelected;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The selected row's text; FALSE (after "No Selection") without one.
    BOOL NeedRow();
    int ReadValue();

    CSlideTracker& m_series;
};

// The slides of the series in a tree of groups; OK gives a group and a
// slide name.
class CChooseSlideDlg : public CAppDialog {
public:
    CChooseSlideDlg(const CSlideTracker& series, CWnd* pParent);

    CAppTreeCtrl m_tree;
    CString m_strGroup;
    CString m_strSlide;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    const CSlideTracker& m_series;
};

// A new group (mode 0), a new slide (1) or a slide's settings (2).
class CSlideGroupPropsDlg : public CAppDialog {
public:
    enum Mode { NewGroup = 0, NewSlide = 1, ChangeSlide = 2 };
    CSlideGroupPropsDlg(int nMode, CWnd* pParent);

    int m_nMode;
    CString m_strGroup;
    CString m_strSlide;
    CString m_strFile;
    UINT m_nTime = 1000;
    // For the duplicate checks (optional): the whole names of the groups and
    // of the slides of the group, as the opener's lists hold them.
    const std::vector<CString>* m_pGroupNames = nullptr;
    const std::vector<CString>* m_pSlideNames = nullptr;
    // Set when OK passed every check.
    BOOL m_bAccepted = FALSE;

    // TRUE when the path names an existing file (not a folder).
    static BOOL FileExists(const CString& strPath);
    void OnBrowse();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateOk();
};

// The display time of one slide, in milliseconds.
class CSlideTimeDlg : public CAppDialog {
public:
    CSlideTimeDlg(UINT& nTime, CWnd* pParent);

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    UINT& m_nTime;
};
