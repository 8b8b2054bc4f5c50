// CMcAnswerState: what a multiple-choice family question keeps between
// clicks and how it scores one: the shuffled order of its answers on the
// buttons, which buttons are enabled, the picks of the ordered and
// multiple-multiple styles, and the answer whose actions are due. The
// window shows the result; this class decides it.
#pragma once

#include "questions/McQuestionData.h"

class CQuestionScore;

// What the window does after a click.
struct McClickResult {
    BOOL bRetryMessage = FALSE;   // "Incorrect Answer, Try Again." (keyed "MCRetry")
    BOOL bRestartMessage = FALSE; // the same, unkeyed, before an ordered question starts over
    BOOL bLock = FALSE;           // lock the window while a test runs
    BOOL bStore = FALSE;          // store the score record
};

class CMcAnswerState {
public:
    explicit CMcAnswerState(const CMcQuestionData& data);

    // The order of answers on the buttons: identity when not randomized (or
    // in Writer mode), else a permutation of the first count answers.
    void ShuffleAnswers(int nCount, BOOL bWriterMode);
    // Shuffle when randomized, enable every button, forget the picks.
    void ResetAnswers(BOOL bWriterMode);
    // Reader-mode click on button b (mapped: the button's answer, else
    // answer b).
    McClickResult OnAnswerClicked(int nButton, BOOL bMapped, CQuestionScore& score);
    // Forgets the due answer (and would let its actions run again).
    void ResetLastAnswer() { m_nLastAnswer = -1; }

    int GetAnswerOnButton(int nButton) const { return m_nOrder[nButton]; }
    // The buttons that show an answer; -1 when none.
    int FindButtonOfAnswer(int nAnswer) const;
    BOOL IsButtonEnabled(int nButton) const { return m_bEnabled[nButton]; }
    void SetButtonEnabled(int nButton, BOOL bEnabled) { m_bEnabled[nButton] = bEnabled; }
    void EnableAll(BOOL bEnabled);
    int GetLastAnswer() const { return m_nLastAnswer; }
    int GetPicks() const { return m_nPicks; }
    int GetCollectedPoints() const { return m_nCollected; }

private:
    const CMcQuestionData& m_Data;
    int m_nOrder[MC_MAX_ANSWERS];
    BOOL m_bEnabled[MC_MAX_ANSWERS];
    int m_nPicks = 0;
    int m_nCollected = 0;
    int m_nLastAnswer = -1;
    int m_nRequiredPicks = -1;
};
