// CAnswerActionPage: a question window whose chosen answer runs its actions
// one after another. Timer 1 (333 ms) runs the next action, timer 2 (1 s)
// gives running ones their ticks, and the media notification reaches the
// running action. The window says where its answers are, which view runs
// the actions, and what happens once they are done.
#pragma once

#include "questions/AnswerActionRunner.h"
#include "questions/QuestionPropertyPage.h"

class CPageHost;
class CQuestionAnswer;

class CAnswerActionPage : public CQuestionPropertyPage {
public:
    explicit CAnswerActionPage(UINT nIDTemplate) : CQuestionPropertyPage(nIDTemplate) {}

    void OnTimer(UINT_PTR nIDEvent) override;
    void OnClose() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    const CAnswerActionRunner& GetRunner() const { return m_Runner; }

protected:
    void StartActions(int nAnswer);
    void StopTimers();

    virtual CQuestionAnswer* GetAnswers() = 0;
    virtual CPageHost* GetActionHost() const = 0;
    // The chosen answer's last action has run.
    virtual void OnActionsDone() = 0;

    CAnswerActionRunner m_Runner;

private:
    UINT_PTR m_nActionTimer = 0;
    UINT_PTR m_nTickTimer = 0;
    int m_nTimerBusy = 0;
};
