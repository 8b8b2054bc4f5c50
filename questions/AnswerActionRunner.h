// CAnswerActionRunner: runs the actions of a chosen answer one after
// another, as the question windows' timers tick: the first feedback, then
// (when nothing runs any more) the second feedback, then the jump; actions
// without a function are skipped. Each action runs once until its answer
// is let run again.
#pragma once

#include "platform/core/Types.h"

// The message a media player sends its owner when it stops.
constexpr UINT QUESTION_MCI_NOTIFY = 0x3B9;

class CPageHost;
class CPmtStore;
class CQuestionAnswer;
class CWnd;

class CAnswerActionRunner {
public:
    static constexpr int MAX_ANSWERS = 32;

    // The answer whose actions are due (-1 none).
    void Select(int nAnswer) { m_nSelected = nAnswer; }
    int GetSelected() const { return m_nSelected; }
    // The answer's three actions may run again.
    void ResetAnswer(int nAnswer);

    // The one-second tick: running feedback actions get their timing tick.
    void OnSecondTick(CQuestionAnswer* pAnswers);
    // The 333 ms tick: starts the next due action when nothing runs; TRUE
    // when all of the selected answer's actions are done (the timers stop,
    // and the answer is deselected; bAllowRepeat lets them run again).
    BOOL OnActionTick(CQuestionAnswer* pAnswers, CPageHost* pView, CWnd* pOwner, CPmtStore* pStore,
                      BOOL bAllowRepeat);
    void OnMciNotify(CQuestionAnswer* pAnswers);

    BOOL HasRun(int nAnswer, int nAction) const { return m_nExecuted[nAnswer][nAction] != 0; }

private:
    int m_nSelected = -1;
    int m_nExecuted[MAX_ANSWERS][3] = {};
};
