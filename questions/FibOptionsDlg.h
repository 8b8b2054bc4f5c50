// CFibOptionsDlg: the Writer-mode editor of a fill-in-the-blank question.
// It edits a copy of the question's data: the possible answers in the list
// (answer 0 is the default incorrect answer), the current answer's points
// and actions and the question's settings on the shared tab pages. With
// regular-expression parsing, an answer that is no valid pattern is refused
// where it is typed and again on OK.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "foundation/ui/AppTabCtrl.h"
#include "platform/ui/ListCtrl.h"
#include "questions/FibQuestionData.h"

#include <memory>

class CPageHost;
class CPageQuestFeedback;
class CPageQuestJump;
class CPageQuestReport;
class CPageQuestScoring;
class CPageQuestWindow;

class CFibOptionsDlg : public CAppDialog {
public:
    explicit CFibOptionsDlg(CWnd* pParent);
    ~CFibOptionsDlg() override;

    // The built-in editor behind the question services: edits the data in
    // place; IDOK when it changed it.
    static int Edit(CPageHost* pHost, CFibQuestionData& data, BOOL& bDelete);
    // The message that refuses an answer under the parsing mode, or empty
    // when the answer is fine (only regular expressions can be wrong).
    static CString CheckAnswerPattern(int nParsing, const CString& strAnswer);

    CFibQuestionData m_Data;
    CPageHost* m_pView = nullptr;
    CListCtrl m_List;
    CAppTabCtrl m_Tabs;
    int m_nCurrent = 0;
    int m_nAnswerCount = 0;
    CString m_strSavedText;
    int m_bDeleteQuestion = 0;
    std::unique_ptr<CPageQuestScoring> m_pScoring;
    std::unique_ptr<CPageQuestFeedback> m_pFeedback;
    std::unique_ptr<CPageQuestJump> m_pJump;
    std::unique_ptr<CPageQuestReport> m_pReport;
    std::unique_ptr<CPageQuestWindow> m_pWindow;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnOK() override;

    void FillList();
    void CommitCurrentAnswer();
    void OnListClick();
    void OnAdd();
    void OnEdit();
    void OnDeleteItem();
    void OnDeleteQuestion();

private:
    void ShowAnswerOnPages(int nAnswer);
    void WritePointsColumn(int nRow);
    int InsertRow(int nAnswer);
    int GetSelectedRow() const;
    // The parsing mode as the Style page shows it now.
    int GetShownParsing();
};
