// CPageQuestJump: the "Jump" tab of the question editors: the current
// answer's jump action, shown by its description and changed in the
// function property sheet.
#pragma once

#include "foundation/ui/AppPropertyPage.h"
#include "text/FunctionAction.h"

class CPageHost;

class CPageQuestJump : public CAppPropertyPage {
public:
    CPageQuestJump();

    CPageHost* m_pDocument = nullptr;
    CPageHost* m_pView = nullptr;
    CFunctionAction m_JumpAction;
    CString m_strDescription;
    CString m_strSecondText;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // As CPageQuestFeedback::UpdateDescriptions, for the one action.
    void UpdateDescription(BOOL bSave);
};
