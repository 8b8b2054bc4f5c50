// CMatchQuestionDlg: the Writer-mode editor of a matching question. It
// edits a copy of the question's data: the question/answer pairs in the
// list (typed in the Pair Edit dialog), the current pair's points, the
// retry rules, the shuffle option, the report name and the window options.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "foundation/ui/AppTabCtrl.h"
#include "platform/ui/ListCtrl.h"
#include "questions/MatchQuestionData.h"

#include <memory>

class CPageHost;
class CPageQuestReport;
class CPageQuestScoring;
class CPageQuestWindow;

class CMatchQuestionDlg : public CAppDialog {
public:
    explicit CMatchQuestionDlg(CWnd* pParent);
    ~CMatchQuestionDlg() override;

    // The built-in editor behind the question services: edits the data in
    // place; IDOK when it changed it.
    static int Edit(CPageHost* pHost, CMatchQuestionData& data, BOOL& bDelete);

    CMatchQuestionData m_Data;
    int m_nMaxPairs = MATCH_MAX_PAIRS;
    CPageHost* m_pView = nullptr;
    int m_nCurrent = 0;
    int m_bDeleteQuestion = 0;
    CListCtrl m_List;
    CAppTabCtrl m_Tabs;
    std::unique_ptr<CPageQuestScoring> m_pScoring;
    std::unique_ptr<CPageQuestReport> m_pReport;
    std::unique_ptr<CPageQuestWindow> m_pWindow;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnOK() override;

    void CommitCurrentPair();
    void OnListClick();
    void OnAdd();
    void OnEditPair();
    void OnDeleteItem();
    void OnDeleteQuestion();

private:
    void InsertPairRow(int nPair);
    void WritePointsColumn(int nRow);
    void EnableButton(int nId, BOOL bEnable);
    int GetSelectedRow() const;
};
