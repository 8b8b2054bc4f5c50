// CPageQuestScoring: the "Scoring" tab of the question editors: the current
// answer's type and points, and the question's retry formula, retries and
// randomize option. It edits copies; the editor reads them back. A changed
// answer type or points value is reported to the editor by a posted
// command.
#pragma once

#include "foundation/ui/AppPropertyPage.h"
#include "questions/QuestionAnswer.h"

class CPageHost;

class CPageQuestScoring : public CAppPropertyPage {
public:
    CPageQuestScoring();

    CPageHost* m_pDocument = nullptr;
    CQuestionAnswer m_Answer;
    int m_nNotifyCommand = 0;
    int m_nAnswerIndex = 0;
    // -1 none; 0-3 the multiple-choice style; 4 the matching form.
    int m_nStyle = -1;
    int m_nEdition = 0;
    int m_bTypedAnswers = 0;
    CWnd* m_pNotifyWnd = nullptr;
    int m_bShowRetrySettings = 1;
    int m_bPointsChanged = 0;
    int m_nRetryFormula = 0;
    int m_bSurvey = 0;
    int m_nRetries = 0;
    int m_bRandomize = 0;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void EnableControls();
    void NotifyOwner();

private:
    void OnAnswerTypeClicked(const CString& strPoints);
    void EnableItem(int nId, BOOL bEnable);
    void ShowItem(int nId, BOOL bShow);
};
