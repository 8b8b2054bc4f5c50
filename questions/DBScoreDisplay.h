// CDBScoreDisplay: the score display element: one read-only line about the
// test being finished or reviewed ("No Test Nav Object" at other times). In
// Writer mode it shows a "Score Display" button that opens its
// configuration instead.
#pragma once

#include "foundation/ui/AppEdit.h"
#include "questions/QuestionPropertyPage.h"
#include "questions/ScoreDisplaySettings.h"

class CDataChunk;
class CQuestionHolder;

class CDBScoreDisplay : public CQuestionPropertyPage {
public:
    explicit CDBScoreDisplay(CQuestionHolder* pHolder);

    BOOL CreatePage(CWnd* pParent);
    void SetRecord(CDataChunk* pRecord) { m_pRecord = pRecord; }
    void LoadSaveData(BOOL bSave);
    CString GetDisplayText() const { return m_strText; }
    CScoreDisplaySettings& GetSettings() { return m_Settings; }
    BOOL IsDeleteRequested() const { return m_bDeleteRequested; }

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Configure();

    CScoreDisplaySettings m_Settings;
    CAppEdit m_Edit;
    CQuestionHolder* m_pHolder;
    CDataChunk* m_pRecord = nullptr;
    CString m_strText;
    BOOL m_bDeleteRequested = FALSE;
};
