// CAnswerListEditor: what the Writer-mode question editors share: a list of
// the question's answers beside the tab pages that show the selected
// answer. A click in the list keeps what the pages hold for the answer shown
// and shows the one clicked; answers are added, renamed in place and
// deleted; the question itself can be deleted. Each editor says how its list
// looks and what its answers are (AnswerListForm and the virtuals below).
#pragma once

#include "foundation/ui/AppDialog.h"
#include "foundation/ui/AppTabCtrl.h"
#include "platform/ui/ListCtrl.h"

#include <memory>

class CPageHost;
class CPageQuestFeedback;
class CPageQuestJump;
class CPageQuestReport;
class CPageQuestScoring;
class CPageQuestWindow;
class CQuestionAnswer;
class CQuestionRecord;

// How one editor's answer list looks and behaves.
struct AnswerListForm {
    int nListId = 0;
    int nTabsId = 0;
    // The buttons; 0 where the editor has none.
    int nAddId = 0;
    int nEditId = 0;
    int nDeleteId = 0;
    int nDeleteQuestionId = 0;
    int nMaxAnswers = 0;
    int nPointsColumn = 1;
    // -1: no type column.
    int nTypeColumn = -1;
    // The last column sized to the contents after each fill; -1: none.
    int nAutoSizeLastColumn = -1;
    // Answer 0 is the default incorrect answer: its text and type stay.
    BOOL bFixedFirst = FALSE;
    // The answers' texts are typed in place in the list.
    BOOL bEditTexts = TRUE;
    // A refilled list selects its last row rather than the current one.
    BOOL bSelectLastOnFill = FALSE;
    // The "don't ask again" keys and the text of the confirmations.
    const char* pszDeleteAnswerKey = "";
    const char* pszDeleteQuestionText = "";
    UINT nDeleteQuestionIcon = 0;
    const char* pszDeleteQuestionKey = "";
};

class CAnswerListEditor : public CAppDialog {
public:
    CAnswerListEditor(UINT nIDTemplate, CWnd* pParent, const AnswerListForm& form);
    ~CAnswerListEditor() override;

    // What the Scoring page sends its editor when the answer's type or
    // points changed.
    static constexpr int kModifiedCommand = 1029;

    CPageHost* m_pView = nullptr;
    CListCtrl m_List;
    CAppTabCtrl m_Tabs;
    int m_nCurrent = 0;
    int m_bDeleteQuestion = 0;
    std::unique_ptr<CPageQuestScoring> m_pScoring;
    // Null in an editor without answer actions.
    std::unique_ptr<CPageQuestFeedback> m_pFeedback;
    std::unique_ptr<CPageQuestJump> m_pJump;
    std::unique_ptr<CPageQuestReport> m_pReport;
    std::unique_ptr<CPageQuestWindow> m_pWindow;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // Refills the list from the answers, then acts as a click on it.
    void FillList();
    // Takes what the pages show into the current answer and the question.
    void CommitCurrentAnswer();
    // Keeps the current answer, then shows the selected one on the pages.
    void OnListClick();
    // The buttons (an editor whose entries are not plain answers has its own).
    virtual void OnAdd();
    virtual void OnEdit();
    virtual void OnDeleteItem();
    void OnDeleteQuestion();

protected:
    // The answers and how many the list shows.
    virtual CQuestionAnswer* GetAnswerSlots() = 0;
    virtual int& AnswerCount() = 0;
    virtual CQuestionRecord& GetHeader() = 0;
    // What the type column says of an answer.
    virtual CString GetTypeText(int nAnswer) const;
    // Whether a new answer starts as correct with one point.
    virtual BOOL NewAnswerIsCorrect() const { return TRUE; }
    // The message that refuses a text typed for an answer; empty: taken.
    virtual CString RefuseAnswerText(const CString& strText);

    // The Scoring page over the header's retry rules, showing the answer;
    // the caller sets the kind's options, then puts it on the tabs.
    CPageQuestScoring& NewScoringPage(int nAnswer);
    // The Report tab, showing the question's name (and its category).
    void AddReportPage(BOOL bWithCategory);
    // The Style page over the header's window options; the caller sets
    // the kind's options, then puts it on the tabs.
    CPageQuestWindow& NewWindowPage();
    // Reads every page's controls, as OK does first.
    void ReadPages();
    // The Style, Scoring and Report pages' settings into the header.
    void GivePagesToHeader();
    // The texts and points the list shows into the answers.
    void TakeListTexts();

    // The answer's row at its place; bSelect: the only one selected.
    virtual int InsertAnswerRow(int nAnswer, BOOL bSelect);
    // The row's points (and type) as the answer has them.
    void WriteRowColumns(int nRow);
    void ShowAnswerOnPages(int nAnswer);
    int GetSelectedRow() const;

    const AnswerListForm m_Form;
    // The question's shuffle flag when the Scoring page edits it with each
    // answer; null when it is taken on OK only.
    int* m_pRandomized = nullptr;

private:
    CString m_strSavedText;
};
