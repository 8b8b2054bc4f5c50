// CMcQuestionPage: the window of the multiple-choice family (multiple
// choice, true/false, ordered, multiple-multiple choice): one button per
// answer in a grid, scored on each click through the question's score
// record, which it keeps in step with its book's score list. In Writer mode
// a click opens the question's editor instead.
#pragma once

#include "foundation/ui/ButtonGridLayout.h"
#include "questions/McAnswerState.h"
#include "questions/McQuestionData.h"
#include "questions/AnswerActionRunner.h"
#include "questions/QuestionPropertyPage.h"
#include "store/model/QuestionScore.h"

class CDataChunk;
class CNavObjBase;
class CQuestionHolder;

class CMcQuestionPage : public CQuestionPropertyPage {
public:
    CMcQuestionPage(CQuestionHolder* pHolder, int nStyle);
    ~CMcQuestionPage() override;

    // Control ids of the 24 buttons in button order.
    static const int s_ButtonIds[MC_MAX_ANSWERS];

    BOOL CreatePage(CWnd* pParent);
    void SetRecord(CDataChunk* pRecord) { m_pRecord = pRecord; }
    void SetBook(CNavObjBase* pBook) { m_pBook = pBook; }
    void LoadSaveData(BOOL bSave);
    void MoveAndScale(const CRect& rc, BOOL bRepaint) override;

    int GetAnswerCount() const { return m_Data.m_nAnswerCount; }
    // "%08X%08X" of the answer (bIdOnly), else its text, a tab and the id.
    CString GetAnswerListText(int nAnswer, BOOL bIdOnly) const;
    // Presses the button that shows the answer with this id text.
    void SelectAnswerById(const CString& strId);
    BOOL IsAnswerEnabled(const CString& strId);
    void OnAnswerClicked(int nButton, BOOL bMapped);

    CMcQuestionData& GetData() { return m_Data; }
    const CQuestionScore& GetScore() const { return m_Score; }
    const CMcAnswerState& GetState() const { return m_State; }
    BOOL IsLocked() const { return m_bLocked; }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Timer 1 (333 ms) runs the chosen answer's actions one by one, timer 2
    // (1 s) gives running ones their ticks.
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnClose() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    const CAnswerActionRunner& GetRunner() const { return m_Runner; }

private:
    void StartActions(int nAnswer);
    void StopTimers();
    void RefreshButtonTexts();
    void ApplyButtonStates();
    void LockIfTestRunning();
    void StoreScore();
    int FindAnswerById(const CString& strId) const;

    CButtonGridLayout m_Grid;
    CMcQuestionData m_Data;
    CMcAnswerState m_State;
    CQuestionScore m_Score;
    CQuestionHolder* m_pHolder;
    CDataChunk* m_pRecord = nullptr;
    CNavObjBase* m_pBook = nullptr;
    BOOL m_bLocked = FALSE;
    CAnswerActionRunner m_Runner;
    UINT_PTR m_nActionTimer = 0;
    UINT_PTR m_nTickTimer = 0;
    int m_nTimerBusy = 0;
};
