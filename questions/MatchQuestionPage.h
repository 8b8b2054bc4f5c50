// CMatchQuestionPage: the matching window: questions on the left, their
// answers in another order on the right. The learner clicks a question and
// then its answer; once every question has an answer the whole question is
// scored at once and the lines turn green or red.
#pragma once

#include "foundation/ui/ButtonGridLayout.h"
#include "questions/BlinkIndicator.h"
#include "questions/MatchLinePanel.h"
#include "questions/MatchQuestionData.h"
#include "questions/MatchState.h"
#include "questions/QuestionPropertyPage.h"
#include "store/model/QuestionScore.h"

class CDataChunk;
class CNavObjBase;
class CQuestionHolder;

class CMatchQuestionPage : public CQuestionPropertyPage {
public:
    explicit CMatchQuestionPage(CQuestionHolder* pHolder);
    ~CMatchQuestionPage() override;

    static int LeftId(int nRow) { return nRow == 0 ? 1002 : 1086 + 3 * nRow; }
    static int RightId(int nRow) { return nRow == 0 ? 1003 : 1087 + 3 * nRow; }
    static int IndicatorId(int nRow) { return nRow == 0 ? 1004 : 1088 + 3 * nRow; }

    BOOL CreatePage(CWnd* pParent);
    void SetRecord(CDataChunk* pRecord) { m_pRecord = pRecord; }
    void LoadSaveData(BOOL bSave);
    // Moves the window without rescaling and lays the rows out anew.
    void MoveToRect(const CRect& rc, BOOL bRepaint);
    // Writer mode: the matching editor on a copy of the data; OK takes it.
    // IDOK or IDCANCEL.
    int OpenEditor();
    void OnLeftClicked(int nRow);
    void OnRightClicked(int nRow);
    int CountUnanswered() const { return m_State.CountUnanswered(); }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CMatchQuestionData& GetData() { return m_Data; }
    const CMatchState& GetState() const { return m_State; }
    const CQuestionScore& GetScore() const { return m_Score; }
    BOOL IsLocked() const { return m_bLocked; }
    BOOL IsDeleteRequested() const { return m_bDeleteRequested; }
    CBlinkIndicator& Indicator(int nRow) { return m_Indicators[nRow]; }

private:
    void Layout();
    void WriteTexts();
    void UpdateIndicators();
    void LockIfTestRunning();

    CMatchQuestionData m_Data;
    CMatchState m_State;
    CQuestionScore m_Score;
    CBlinkIndicator m_Indicators[MATCH_MAX_PAIRS];
    CMatchLinePanel m_Lines;
    CButtonGridLayout m_Grid;
    CQuestionHolder* m_pHolder;
    CDataChunk* m_pRecord = nullptr;
    CNavObjBase* m_pBook = nullptr;
    BOOL m_bLocked = FALSE;
    BOOL m_bDeleteRequested = FALSE;
};
