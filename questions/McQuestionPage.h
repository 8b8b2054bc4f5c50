// CMcQuestionPage: the window of the multiple-choice family (multiple
// choice, true/false, ordered, multiple-multiple choice): one button per
// answer in a grid, scored on each click through the question's score
// record, which it keeps in step with its book's score list. In Writer mode
// a click opens the question's editor instead.
#pragma once

#include "foundation/ui/ButtonGridLayout.h"
#include "questions/McAnswerState.h"
#include "questions/McQuestionData.h"
#include "questions/AnswerActionPage.h"
#include "store/model/QuestionScore.h"

class CHtmlExportLinks;
class CDataChunk;
class CFile;
class CNavObjBase;
class CQuestionHolder;

class CMcQuestionPage : public CAnswerActionPage {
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
    // Jumps stored by page tag (sub-records 9300 + answer) become jumps to
    // the tagged pages of the book; nothing without a book.
    void FixJumpLinks();
    // Shows "Please wait" while any function action runs, at most
    // kMaxPleaseWait times.
    void WaitForRunningActions();
    enum { kMaxPleaseWait = 5 };
    BOOL IsAnswerEnabled(const CString& strId);
    void OnAnswerClicked(int nButton, BOOL bMapped);
    // Writer mode: the editor on a copy of the data, showing the answer
    // first; OK takes the copy. IDOK or IDCANCEL.
    int OpenEditor(int nAnswer);

    CMcQuestionData& GetData() { return m_Data; }
    const CQuestionScore& GetScore() const { return m_Score; }
    const CMcAnswerState& GetState() const { return m_State; }
    BOOL IsLocked() const { return m_bLocked; }

    // The page's HTML export: the answer buttons at their places in the
    // holder moved by the offset, and the answers' scoring functions.
    void ExportHtmlButtons(CFile& file, const CString& strPrefix, int xOffset, int yOffset);
    void ExportHtmlScript(CFile& file, const CString& strPrefix, const CHtmlExportLinks& links);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CQuestionAnswer* GetAnswers() override;
    CPageHost* GetActionHost() const override;
    void OnActionsDone() override;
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
};
