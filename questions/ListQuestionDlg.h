// CListQuestionDlg: "List Question", the Writer-mode editor of a list
// question: the included answers with their points, and the tabs shared by
// the question editors. Ctrl+Tab and Ctrl+Shift+Tab move between the tabs;
// Enter and Escape do not end the editor.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "foundation/ui/AppListCtrl.h"
#include "foundation/ui/AppTabCtrl.h"
#include "questions/QuestionRecord.h"

#include <memory>

class CPageQuestFeedback;
class CPageQuestJump;
class CPageQuestReport;
class CPageQuestScoring;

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
    // The page window of a tab (Scoring, Feedback, Jump, Report).
    CWnd* GetTabPage(int nTab) const;

    // The question edited; taken back by the opener after IDOK.
    CQuestionRecord m_Question;
    CAppListCtrl m_Answers;
    CAppTabCtrl m_Tabs;
    std::unique_ptr<CPageQuestScoring> m_pScoring;
    std::unique_ptr<CPageQuestFeedback> m_pFeedback;
    std::unique_ptr<CPageQuestJump> m_pJump;
    std::unique_ptr<CPageQuestReport> m_pReport;

private:
    void ShowTabPage(int nTab);
    void HideTabPage(int nTab);
};
