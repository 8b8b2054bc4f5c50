// CMcQuestionDlg: the Writer-mode editor of the multiple-choice family
// (multiple choice, true/false, ordered, multiple-multiple choice). It edits
// a copy of the question's data: the answers' texts in the list, the
// current answer's type, points and actions and the question's settings on
// the shared tab pages. The opener takes the copy back on OK.
#pragma once

#include "platform/ui/ComboBox.h"
#include "questions/AnswerListEditor.h"
#include "questions/McQuestionData.h"

class CMcQuestionDlg : public CAnswerListEditor {
public:
    explicit CMcQuestionDlg(CWnd* pParent);
    ~CMcQuestionDlg() override;

    // The built-in editor behind the question services: edits the data in
    // place, opening on the answer given; IDOK when it changed it.
    static int Edit(CPageHost* pHost, CMcQuestionData& data, int nAnswer, BOOL& bDelete);

    CComboBox m_Columns;
    int m_nPreselected = 0;
    CMcQuestionData m_Data;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

protected:
    CQuestionAnswer* GetAnswerSlots() override { return m_Data.m_Answers; }
    int& AnswerCount() override { return m_Data.m_nAnswerCount; }
    CQuestionRecord& GetHeader() override { return m_Data.m_Header; }
    CString GetTypeText(int nAnswer) const override;
    BOOL NewAnswerIsCorrect() const override;
    int InsertAnswerRow(int nAnswer, BOOL bSelect) override;
};
