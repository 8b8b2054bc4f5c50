// CMatchQuestionDlg: the Writer-mode editor of a matching question. It
// edits a copy of the question's data: the question/answer pairs in the
// list (typed in the Pair Edit dialog), the current pair's points, the
// retry rules, the shuffle option, the report name and the window options.
#pragma once

#include "questions/AnswerListEditor.h"
#include "questions/MatchQuestionData.h"

class CMatchQuestionDlg : public CAnswerListEditor {
public:
    explicit CMatchQuestionDlg(CWnd* pParent);
    ~CMatchQuestionDlg() override;

    // The built-in editor behind the question services: edits the data in
    // place; IDOK when it changed it.
    static int Edit(CPageHost* pHost, CMatchQuestionData& data, BOOL& bDelete);

    CMatchQuestionData m_Data;

    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnOK() override;

    void OnAdd() override;
    void OnEdit() override;
    void OnDeleteItem() override;

protected:
    CQuestionAnswer* GetAnswerSlots() override { return m_Data.m_Answers; }
    int& AnswerCount() override { return m_Data.m_nCount; }
    CQuestionRecord& GetHeader() override { return m_Data.m_Header; }

private:
    void InsertPairRow(int nPair);
    void EnableButton(int nId, BOOL bEnable);
};
