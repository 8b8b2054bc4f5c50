// CListQuestionDlg: "List Question", the Writer-mode editor of a list
// question: the included answers with their points, and the tabs shared by
// the question editors. Ctrl+Tab and Ctrl+Shift+Tab move between the tabs;
// Enter and Escape do not end the editor.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "foundation/ui/AppListCtrl.h"
#include "platform/ui/TabCtrl.h"
#include "questions/QuestionRecord.h"

#include <memory>
#include <vector>

class CListQuestionDlg : public CAppDialog {
public:
    explicit CListQuestionDlg(CWnd* pParent = nullptr);
    ~CListQuestionDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnOK() override;

    // Selects the tab as a click on it would (hiding the page left and
    // showing the new one).
    void SelectTab(int nTab);
    // The next tab (bBack: the previous one), wrapping around.
    void StepTab(BOOL bBack);
    // The page window of a tab; none while the editor pages are not there.
    CWnd* GetTabPage(int nTab) const;

    // The question edited; taken back by the opener after IDOK.
    CQuestionRecord m_Question;
    CAppListCtrl m_Answers;
    CTabCtrl m_Tabs;

private:
    void ShowTabPage(int nTab);
    void HideTabPage(int nTab);

    // The tab pages, in tab order; a tab without its page holds null.
    std::vector<std::unique_ptr<CWnd>> m_Pages;
};
