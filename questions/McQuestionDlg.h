// CMcQuestionDlg: the Writer-mode editor of the multiple-choice family
// (multiple choice, true/false, ordered, multiple-multiple choice). It edits
// a copy of the question's data: the answers' texts in the list, the
// current answer's type, points and actions and the question's settings on
// the shared tab pages. The opener takes the copy back on OK.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "foundation/ui/AppTabCtrl.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListCtrl.h"
#include "questions/McQuestionData.h"

#include <memory>

class CDataChunk;
class CPageHost;
class CPageQuestFeedback;
class CPageQuestJump;
class CPageQuestReport;
class CPageQuestScoring;
class CPageQuestWindow;

class CMcQuestionDlg : public CAppDialog {
public:
    explicit CMcQuestionDlg(CWnd* pParent);
    ~CMcQuestionDlg() override;

    // The built-in editor behind the question services: edits the data in
    // place, opening on the answer given; IDOK when it changed it.
    static int Edit(CPageHost* pHost, CMcQuestionData& data, int nAnswer, BOOL& bDelete);

    CComboBox m_Columns;
    CListCtrl m_List;
    CAppTabCtrl m_Tabs;
    int m_nPreselected = 0;
    int m_nCurrent = 0;
    int m_bDeleteQuestion = 0;
    CMcQuestionData m_Data;
    std::unique_ptr<CPageQuestScoring> m_pScoring;
    std::unique_ptr<CPageQuestFeedback> m_pFeedback;
    std::unique_ptr<CPageQuestJump> m_pJump;
    std::unique_ptr<CPageQuestReport> m_pReport;
    std::unique_ptr<CPageQuestWindow> m_pWindow;
    CPageHost* m_pDocument = nullptr;
    CPageHost* m_pView = nullptr;
    CDataChunk* m_pRecord = nullptr;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnOK() override;

    void FillAnswerList();
    int InsertAnswerRow(const CString& strText, const CString& strTypeName, int nType, int nPoints, int nIndex,
                        BOOL bSelected);
    void CommitCurrentAnswer();
    void OnListClick();
    void OnEditAnswer();
    void OnAddAnswer();
    void OnDeleteAnswer();
    void OnDeleteQuestion();

private:
    void ShowAnswerOnPages(int nAnswer);
    void WriteRowColumns(int nRow);
    int GetSelectedRow() const;
};
