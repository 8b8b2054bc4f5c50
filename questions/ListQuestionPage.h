// CListQuestionPage: the window of a list question (holder kind 3, "a list
// question where all text strings must be present") inside its holder: a
// list view with Insert, Delete and Edit buttons, scaled with the holder,
// and "O&K", which opens the list question editor in Writer mode.
#pragma once

#include "questions/QuestionPropertyPage.h"
#include "questions/QuestionRecord.h"

class CDataChunk;
class CQuestionHolder;

class CListQuestionPage : public CQuestionPropertyPage {
public:
    explicit CListQuestionPage(CQuestionHolder* pHolder);

    BOOL CreatePage(CWnd* pParent);
    void SetRecord(CDataChunk* pRecord) { m_pRecord = pRecord; }
    // First call records the layout at the template's size; later calls
    // scale the children to the rectangle. Then the page moves there.
    virtual void MoveToRect(const CRect& rc, BOOL bRepaint);
    // Loading takes the frame style (302 transparent, 13001 border) to the
    // holder; saving keeps the question's header in the record.
    void LoadSaveData(BOOL bSave);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Runs the editor on the question's header; IDOK when it took changes.
    int RunEditor();

    CQuestionRecord& GetQuestion() { return m_Question; }

private:
    CQuestionHolder* m_pHolder;
    CDataChunk* m_pRecord = nullptr;
    CQuestionRecord m_Question;
};
