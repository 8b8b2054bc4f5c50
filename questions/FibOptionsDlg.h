// CFibOptionsDlg: the Writer-mode editor of a fill-in-the-blank question.
// It edits a copy of the question's data: the possible answers in the list
// (answer 0 is the default incorrect answer), the current answer's points
// and actions and the question's settings on the shared tab pages. With
// regular-expression parsing, an answer that is no valid pattern is refused
// where it is typed and again on OK.
#pragma once

#include "questions/AnswerListEditor.h"
#include "questions/FibQuestionData.h"

class CFibOptionsDlg : public CAnswerListEditor {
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
    int m_nAnswerCount = 0;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

protected:
    CQuestionAnswer* GetAnswerSlots() override { return m_Data.m_Answers; }
    int& AnswerCount() override { return m_nAnswerCount; }
    CQuestionRecord& GetHeader() override { return m_Data.m_Header; }
    CString GetTypeText(int nAnswer) const override;
    CString RefuseAnswerText(const CString& strText) override;

private:
    // The parsing mode as the Style page shows it now.
    int GetShownParsing();
};
