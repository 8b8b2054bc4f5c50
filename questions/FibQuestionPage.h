// CFibQuestionPage: the fill-in-the-blank window: a one-line edit box and
// an OK button. The typed answer is checked against the stored answers
// (exactly, by wildcard or by regular expression) and scored through the
// question's score record. In Writer mode OK opens the editor instead.
#pragma once

#include "foundation/ui/AppEdit.h"
#include "questions/FibQuestionData.h"
#include "questions/AnswerActionRunner.h"
#include "questions/QuestionPropertyPage.h"
#include "store/model/QuestionScore.h"

class CDataChunk;
class CNavObjBase;
class CQuestionHolder;

class CFibQuestionPage : public CQuestionPropertyPage {
public:
    explicit CFibQuestionPage(CQuestionHolder* pHolder);
    ~CFibQuestionPage() override;

    BOOL CreatePage(CWnd* pParent);
    void SetRecord(CDataChunk* pRecord) { m_pRecord = pRecord; }
    void SetBook(CNavObjBase* pBook) { m_pBook = pBook; }
    void LoadSaveData(BOOL bSave);
    void CheckAnswer();

    static BOOL WildcardMatch(const CString& strPattern, const CString& strText);

    CFibQuestionData& GetData() { return m_Data; }
    const CQuestionScore& GetScore() const { return m_Score; }
    int GetSelectedAnswer() const { return m_nSelected; }
    BOOL IsLocked() const { return m_bLocked; }
    BOOL IsDeleteRequested() const { return m_bDeleteRequested; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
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
    void ApplyInputStyle();
    void LockIfTestRunning();

    CFibQuestionData m_Data;
    CQuestionScore m_Score;
    CAppEdit m_Edit;
    CQuestionHolder* m_pHolder;
    CDataChunk* m_pRecord = nullptr;
    CNavObjBase* m_pBook = nullptr;
    int m_nSelected = -1;
    BOOL m_bLocked = FALSE;
    CAnswerActionRunner m_Runner;
    UINT_PTR m_nActionTimer = 0;
    UINT_PTR m_nTickTimer = 0;
    int m_nTimerBusy = 0;
    BOOL m_bDeleteRequested = FALSE;
};
