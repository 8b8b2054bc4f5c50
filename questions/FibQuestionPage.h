// CFibQuestionPage: the fill-in-the-blank window: a one-line edit box and
// an OK button. The typed answer is checked against the stored answers
// (exactly, by wildcard or by regular expression) and scored through the
// question's score record. In Writer mode OK opens the editor instead.
#pragma once

#include "foundation/ui/AppEdit.h"
#include "questions/FibQuestionData.h"
#include "questions/AnswerActionPage.h"
#include "store/model/QuestionScore.h"

class CDataChunk;
class CFile;
class CHtmlExportLinks;
class CNavObjBase;
class CQuestionHolder;

class CFibQuestionPage : public CAnswerActionPage {
public:
    explicit CFibQuestionPage(CQuestionHolder* pHolder);
    ~CFibQuestionPage() override;

    BOOL CreatePage(CWnd* pParent);
    void SetRecord(CDataChunk* pRecord) { m_pRecord = pRecord; }
    void SetBook(CNavObjBase* pBook) { m_pBook = pBook; }
    void LoadSaveData(BOOL bSave);
    void CheckAnswer();
    // Writer mode: the editor on a copy of the data; OK takes the copy.
    int OpenEditor();

    static BOOL WildcardMatch(const CString& strPattern, const CString& strText);

    CFibQuestionData& GetData() { return m_Data; }
    // Jumps of answers with a text stored by page tag become jumps to the
    // tagged pages of the book; nothing without a book.
    void FixJumpLinks();
    const CQuestionScore& GetScore() const { return m_Score; }
    int GetSelectedAnswer() const { return m_nSelected; }
    BOOL IsLocked() const { return m_bLocked; }
    BOOL IsDeleteRequested() const { return m_bDeleteRequested; }

    // The page's HTML export: its form at its place moved by the offset,
    // the check function, and the CRC-16 script the check needs.
    void ExportHtmlForm(CFile& file, const CString& strPrefix, int dx, int dy);
    void ExportHtmlScript(CFile& file, const CString& strPrefix, const CHtmlExportLinks& links);
    static void WriteCrc16Script(CFile& file);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CQuestionAnswer* GetAnswers() override;
    CPageHost* GetActionHost() const override;
    void OnActionsDone() override;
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
    BOOL m_bDeleteRequested = FALSE;
};
