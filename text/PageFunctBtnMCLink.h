// CPageFunctBtnMCLink: the "Answer" page of the function property sheet:
// the question of the page and the answer that "Link to an answer" selects.
#pragma once

#include "platform/ui/ListBox.h"
#include "text/ActionServices.h"
#include "text/FunctBtnPage.h"

#include <vector>

class CPageFunctBtnMCLink : public CFunctBtnPage {
public:
    CPageFunctBtnMCLink();
    BOOL AppliesTo(int nFunctionCode) const override { return nFunctionCode == 516; }
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Fills the answers of the selected question and selects the one whose
    // value text is strWanted (else the first).
    void FillAnswers(const CString& strWanted);

    CListBox m_questionList;
    CListBox m_answerList;
    // The page's question elements (set by the owner before the sheet opens).
    std::vector<ActionQuestion> m_questions;
    CString m_strQuestion;
    CString m_strAnswer;
};
