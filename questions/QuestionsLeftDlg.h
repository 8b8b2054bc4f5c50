// CQuestionsLeftDlg: "Questions Left": the questions of a running test
// still unanswered, with the pages they stand on. OK leaves the test,
// Cancel goes back to it.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "foundation/ui/AppListCtrl.h"

class CNavObjArray;
class CStringArray;
class CScoreList;

class CQuestionsLeftDlg : public CAppDialog {
public:
    explicit CQuestionsLeftDlg(CWnd* pParent = nullptr);

    int CountUnanswered() const;
    // The rows the list shows: report name, a backslash and page name.
    CStringArray* BuildRows() const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    const CScoreList* m_pScores = nullptr;
    const CNavObjArray* m_pBooks = nullptr;
    CAppListCtrl m_List;
};
