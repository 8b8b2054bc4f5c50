// CPageQuestFeedback: the "Feedback" tab of the question editors: the
// current answer's first and second feedback actions, each shown by its
// description and changed in the function property sheet.
#pragma once

#include "foundation/ui/AppPropertyPage.h"
#include "text/FunctionAction.h"

class CPageHost;

class CPageQuestFeedback : public CAppPropertyPage {
public:
    CPageQuestFeedback();

    CPageHost* m_pDocument = nullptr;
    CPageHost* m_pView = nullptr;
    CFunctionAction m_Feedback1;
    CFunctionAction m_Feedback2;
    CString m_strDescription1;
    CString m_strDescription2;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // bSave 0: the descriptions follow the actions, then the controls show
    // them; 1: the page takes its controls' values.
    void UpdateDescriptions(BOOL bSave);

private:
    void Configure(CFunctionAction& action);
};
