// The Writer-mode question editors, driven headless through the modal hook:
// each kind's editor opened from its question window, OK written back into
// the element's record, Cancel changing nothing, and the rules of the
// shared tab pages.
#include "questions/FibOptionsDlg.h"
#include "questions/FibQuestionPage.h"
#include "questions/MatchQuestionDlg.h"
#include "questions/MatchQuestionPage.h"
#include "questions/McQuestionDlg.h"
#include "questions/McQuestionPage.h"
#include "questions/PageQuestButton.h"
#include "questions/PageQuestScoring.h"
#include "questions/PageQuestWindow.h"
#include "questions/PageQuestReport.h"
#include "questions/PairEditDlg.h"
#include "questions/QuestionElement.h"
#include "questions/QuestionServices.h"
#include "foundation/RegistrySettings.h"
#include "foundation/ui/ConfirmMessageBox.h"
#include "resources/ids/ConfirmMessageBox.h"
#include "platform/core/Modal.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/Wnd.h"
#include "resources/ids/FibOptionsDlg.h"
#include "resources/ids/MatchQuestionDlg.h"
#include "resources/ids/McQuestionDlg.h"
#include "resources/ids/PageQuestButton.h"
#include "resources/ids/PageQuestReport.h"
#include "resources/ids/PageQuestScoring.h"
#include "resources/ids/PageQuestWindow.h"
#include "resources/ids/PairEditDlg.h"
#include "store/DataChunk.h"
#include "store/model/ElementFactory.h"
#include "store/model/NavObjBase.h"
#include "store/model/PageHost.h"
#include "tests/questions/ui/QuestionElementFixture.h"
#include "tests/support/ModalScript.h"
#include "tests/support/RunEvents.h"
#include "tests/support/ScopedModalHook.h"
#include "text/PageFunctBtnFunction.h"
#include "text/SheetFunctBtn.h"
#include "text/Ter.h"
#include "questions/PageQuestFeedback.h"
#include "questions/PageQuestJump.h"
#include "resources/ids/PageQuestFeedback.h"
#include "resources/ids/PageQuestJump.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Sends the command straight to the parent window, so focus does not move and no mouse input is
// involved. SendMessage returns after the handler has finished; if the button opens a modal
// dialog, that whole dialog has run by then, which is why the scripts are filled before the click.
void Click(CWnd* pWnd, int nId)
{
    pWnd->SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0);
}

// Gives the chunk's contents as a string so that two states of a record can be compared byte for
// byte. The block handed out by GetHandle is released here with delete[], and the length comes
// from nSize, so zero bytes inside the data are kept.
std::string Bytes(CDataChunk& chunk)
{
    int nSize = 0;
    std::unique_ptr<BYTE[]> block(chunk.GetHandle(&nSize));
    return std::string(reinterpret_cast<const char*>(block.get()), static_cast<size_t>(nSize));
}

// Delivers what the pages posted to their editor.
void Pump()
{
    // PeekMessage does not wait, so the loop ends as soon as the queue is empty. Messages posted
    // by a handler during the loop are delivered in the same call.
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

// Selects a row as a click in the list does.
void ClickRow(CWnd& dlg, CListCtrl& list, int nRow)
{
    // Every row is given its state, not just the clicked one, so an earlier selection is cleared
    // and exactly one row is left selected. An nRow outside the list would clear them all.
    for (int i = 0; i < list.GetItemCount(); ++i)
        list.SetItemState(i, i == nRow ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
    // Changing item states does not produce a click notification, so NM_CLICK is sent by hand to
    // the dialog, which is where a list control reports to its parent.
    NMHDR hdr{list.GetSafeHwnd(), static_cast<UINT_PTR>(list.GetDlgCtrlID()), NM_CLICK};
    dlg.SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

// Ends an in-place label edit of a row with a text (null: cancelled).
LRESULT EndLabelEdit(CWnd& dlg, CListCtrl& list, int nRow, const char* pszText)
{
    // Builds the notification a list control sends when its in-place editor closes. By the
    // control's convention a null pszText means the edit was cancelled, while an empty string is a
    // real, empty text; the tests use both. The handler's answer is passed back to the caller.
    NMLVDISPINFO info{};
    info.hdr = NMHDR{list.GetSafeHwnd(), static_cast<UINT_PTR>(list.GetDlgCtrlID()), LVN_ENDLABELEDIT};
    info.item.iItem = nRow;
    info.item.iSubItem = 0;
    // The notification carries a pointer to a writable buffer, so the text is copied into a local
    // string that lives until SendMessage has returned.
    std::string text = pszText ? pszText : "";
    info.item.pszText = pszText ? text.data() : nullptr;
    return dlg.SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
}

// Types points into the Scoring page and leaves the box, as the author does.
void TypePoints(CPageQuestScoring& page, const char* pszPoints)
{
    // The order follows a real edit: focus, new text, change notice, leaving the box. The page
    // reports new points when the box is left and not while typing, and the report is posted to
    // the editor, so without the closing Pump a caller would still read the old points in the
    // answer list.
    if (CWnd* pPoints = page.GetDlgItem(IDC_QSCORE_POINTS))
        pPoints->SetFocus();
    page.SetDlgItemText(IDC_QSCORE_POINTS, pszPoints);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_QSCORE_POINTS, EN_CHANGE), 0);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_QSCORE_POINTS, EN_KILLFOCUS), 0);
    Pump();
}

// The program's own message box (the one with a do-not-ask key).
void ExpectConfirm(testsupport::ModalScript& script, const std::string& strText, int nAnswer)
{
    // The lambda runs long after this function has returned, so it captures the text and the
    // answer by value. It checks the wording and hands back nAnswer as the box's result without
    // pressing a button. Boxes of this kind are matched as dialogs by their template, unlike the
    // plain ones the tests await with ExpectMessageBox.
    script.ExpectDialog(IDD_CONFIRM_MESSAGE_BOX, [strText, nAnswer](platform::ModalStep& step) -> std::optional<int> {
        auto* box = static_cast<CConfirmMessageBox*>(static_cast<CWnd*>(step.window));
        EXPECT_EQ(std::string(box->m_strText.GetString()), strText);
        return nAnswer;
    });
}

// The cast is unchecked. What makes it valid is the template id given to the ExpectDialog call
// around it, so Dlg has to be the class, or a base of the class, that this template belongs to.
template <class Dlg>
Dlg& AsDialog(platform::ModalStep& step)
{
    return *static_cast<Dlg*>(static_cast<CWnd*>(step.window));
}

// Common ground for the editor tests. The services count modifications, but they take effect only
// in a test that creates a QuestionServicesInstaller; tests that call an editor's static Edit
// function directly work on a plain data object and do without it.
class QuestionEditorsTest : public QuestionElementFixture<> {
protected:
    // The function property sheet carries a rich-text page.
    static void SetUpTestSuite() { TerStaticInit(nullptr, 0, 0); }
    void SetUp() override
    {
        // The base fixture is set up first, since the tests build their elements and windows on
        // it. The callback captures this, so the services must not be used once the fixture is
        // gone.
        QuestionElementFixture::SetUp();
        m_services.markModified = [this] { ++m_nModified; };
    }

    QuestionServices m_services;
    // Counts markModified calls. An editor closed with OK is expected to add exactly one, and a
    // cancelled or deleted question none.
    int m_nModified = 0;
};

// Sample question whose answers can be told apart in every setting the tests follow: text, type,
// points and jump name. Red is correct with one point, the other three are incorrect with none,
// and each jump name repeats its answer's text, for example "Jump Blue", so a setting that strays
// to another answer shows up.
CMcQuestionData FourAnswers(int nStyle)
{
    CMcQuestionData data;
    // The defaults come first so that the count, texts and points set below are what remains,
    // whatever the style fills in.
    data.ApplyStyleDefaults(nStyle);
    data.m_nAnswerCount = 4;
    const char* texts[] = {"Red", "Green", "Blue", "Grey"};
    for (int i = 0; i < 4; ++i) {
        data.m_Answers[i].SetText(texts[i]);
        data.m_Answers[i].m_nType = i == 0 ? ANSWER_CORRECT : ANSWER_INCORRECT;
        data.m_Answers[i].m_nPoints = i == 0 ? 1 : 0;
        data.m_Answers[i].m_JumpAction.m_strJumpName = CString("Jump ") + texts[i];
    }
    return data;
}

// Follows one edit through the whole chain: record, element, question window, editor, and back
// into the record. Changes are made in several places at once (points, a label, columns, report
// name, border) because OK has to gather them from the separate tab pages.
TEST_F(QuestionEditorsTest, MultipleChoiceEditorWritesTheRecordBackOnOk)
{
    QuestionServicesInstaller installer(m_services);
    CDataChunk record;
    record.SetName("MC");
    FourAnswers(MC_STYLE_MULTIPLE_CHOICE).LoadSave(TRUE, record);
    auto element = Make("MC", 0, record);
    ASSERT_NE(element, nullptr);
    CMcQuestionPage* pPage = Holder(*element).GetMcPage();
    ASSERT_NE(pPage, nullptr);

    testsupport::ModalScript script;
    script.ExpectDialog(IDD_MC_QUESTION_DLG, [](platform::ModalStep& step) -> std::optional<int> {
        auto& dlg = AsDialog<CMcQuestionDlg>(step);
        CString strCaption;
        dlg.GetWindowText(strCaption);
        EXPECT_EQ(strCaption, CString("MC"));
        EXPECT_EQ(dlg.m_nCurrent, 2); // the clicked answer is shown first
        EXPECT_EQ(dlg.m_List.GetItemCount(), 4);
        EXPECT_EQ(dlg.m_List.GetItemText(0, 1), CString("Correct"));
        // New points for the current answer reach the list through 1029.
        TypePoints(*dlg.m_pScoring, "-5");
        EXPECT_EQ(dlg.m_List.GetItemText(2, 2), CString("-5"));
        // Renaming a row that is not current changes only that answer.
        EndLabelEdit(dlg, dlg.m_List, 3, "Black");
        EXPECT_EQ(dlg.m_Data.m_Answers[3].GetText(), CString("Black"));
        EXPECT_EQ(dlg.m_Data.m_Answers[2].GetText(), CString("Blue"));
        // Index 5 stands for six columns while the question has four answers. The stored value
        // checked below is 4, so the column count is cut down to the number of answers.
        dlg.m_Columns.SetCurSel(5); // "6", more than the answers
        dlg.m_pReport->SetDlgItemText(858, "Colours");
        // CheckDlgButton sets a button's state without telling the page or clearing its
        // neighbours, so the old border button has to be unchecked by hand before the new one is
        // checked.
        dlg.m_pWindow->CheckDlgButton(IDC_QWIN_BORDER_NONE, BST_UNCHECKED);
        dlg.m_pWindow->CheckDlgButton(IDC_QWIN_BORDER_STYLE2, BST_CHECKED);
        Click(&dlg, IDOK);
        return IDOK;
    });
    // Buttons and answers are numbered separately, so the button that currently shows answer 2 is
    // looked up first. The call returns when the editor has closed, and the script has done all
    // its work by then.
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(CMcQuestionPage::s_ButtonIds[pPage->GetState().FindButtonOfAnswer(2)],
                                              BN_CLICKED), 0);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(m_nModified, 1);

    // The edit lives in the element until UpdateDataChunk puts it into the record, so this call
    // has to come before the record is read back into a fresh data object.
    element->UpdateDataChunk(1);
    CMcQuestionData stored;
    stored.LoadSave(FALSE, element->GetRecord());
    EXPECT_EQ(stored.m_Answers[2].m_nPoints, -5);
    EXPECT_EQ(stored.m_Answers[3].GetText(), CString("Black"));
    EXPECT_EQ(stored.m_Answers[0].GetText(), CString("Red"));
    EXPECT_EQ(stored.m_nColumns, 4);
    EXPECT_EQ(stored.m_Header.m_strName, CString("Colours"));
    EXPECT_EQ(stored.m_Header.m_nBorder, 2);
    EXPECT_EQ(stored.m_Answers[2].m_JumpAction.m_strJumpName, CString("Jump Blue"));
}

// Runs the same steps for the three question kinds and compares the records as raw bytes, which
// also catches a change in a field that no check names.
TEST_F(QuestionEditorsTest, CancelLeavesEveryKindUnchanged)
{
    QuestionServicesInstaller installer(m_services);
    struct Kind {
        const char* name;
        int nKind;
        UINT nTemplate;
        std::function<void(CDataChunk&)> write;
        std::function<void(CWnd*)> click;
    };
    // Each row holds what differs between the kinds: the kind number given to the element, the
    // editor's template, how a starting record is written, and which command of the question
    // window opens the editor.
    const Kind kinds[] = {
        {"MC", 0, IDD_MC_QUESTION_DLG, [](CDataChunk& r) { FourAnswers(0).LoadSave(TRUE, r); },
         [](CWnd* p) { Click(p, CMcQuestionPage::s_ButtonIds[0]); }},
        {"FIB", 1, IDD_FIB_OPTIONS,
         [](CDataChunk& r) {
             CFibQuestionData d;
             d.m_Answers[1].SetText("Paris");
             d.LoadSave(TRUE, r);
         },
         [](CWnd* p) { Click(p, IDOK); }},
        {"MATCH", 8, IDD_MATCH_QUESTION_DLG, [](CDataChunk& r) { CMatchQuestionData().LoadSave(TRUE, r); },
         [](CWnd* p) { Click(p, 1002); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        CDataChunk record;
        record.SetName(kind.name);
        kind.write(record);
        auto element = Make(kind.name, kind.nKind, record);
        ASSERT_NE(element, nullptr);
        // The element writes its record once before the snapshot. Both sides of the later
        // comparison have then been written by the element, and a difference can only come from
        // the cancelled editor.
        element->UpdateDataChunk(1);
        const std::string before = Bytes(element->GetRecord());
        testsupport::ModalScript script;
        script.ExpectDialog(kind.nTemplate, [](platform::ModalStep& step) -> std::optional<int> {
            auto* pDlg = static_cast<CWnd*>(step.window);
            // Change what the pages show, then cancel.
            CWnd* pTabs = pDlg->GetDlgItem(829);
            // The first child window of the tab control is taken as the Scoring page. Should it be
            // missing, the points are simply not touched and the cancel is still tested.
            CWnd* pScoring = pTabs ? pTabs->GetWindow(GW_CHILD) : nullptr;
            if (pScoring) {
                pScoring->SetDlgItemText(IDC_QSCORE_POINTS, "99");
                // EN_CHANGE without EN_KILLFOCUS leaves the typed 99 pending when Cancel comes, so
                // the test also covers points that were typed but not yet reported.
                pScoring->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_QSCORE_POINTS, EN_CHANGE), 0);
            }
            Click(pDlg, IDCANCEL);
            return IDCANCEL;
        });
        CWnd* pPage = kind.nKind == 0   ? static_cast<CWnd*>(Holder(*element).GetMcPage())
                      : kind.nKind == 1 ? static_cast<CWnd*>(Holder(*element).GetFibPage())
                                        : static_cast<CWnd*>(Holder(*element).GetMatchPage());
        ASSERT_NE(pPage, nullptr);
        kind.click(pPage);
        Pump();
        EXPECT_TRUE(script.Done());
        element->UpdateDataChunk(1);
        EXPECT_EQ(Bytes(element->GetRecord()), before);
        EXPECT_FALSE(element->IsDeleteRequested());
    }
    // Checked after the loop, so it covers all three kinds together.
    EXPECT_EQ(m_nModified, 0);
}

// The two expectations are met in the order they were added, matching first and true/false second.
// The result of Edit is the editor's own: IDOK for the first, IDCANCEL for the second.
TEST_F(QuestionEditorsTest, TheElementsEditCommandOpensItsKindsEditor)
{
    QuestionServicesInstaller installer(m_services);
    CDataChunk record;
    record.SetName("MATCH");
    CMatchQuestionData().LoadSave(TRUE, record);
    auto match = Make("MATCH", 8, record);
    CDataChunk mcRecord;
    mcRecord.SetName("TF");
    CMcQuestionData tf;
    tf.ApplyStyleDefaults(MC_STYLE_TRUE_FALSE);
    tf.LoadSave(TRUE, mcRecord);
    auto trueFalse = Make("TF", 5, mcRecord);
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_MATCH_QUESTION_DLG, [](platform::ModalStep& step) -> std::optional<int> {
        Click(static_cast<CWnd*>(step.window), IDOK);
        return IDOK;
    });
    script.ExpectDialog(IDD_MC_QUESTION_DLG, [](platform::ModalStep& step) -> std::optional<int> {
        EXPECT_EQ(AsDialog<CMcQuestionDlg>(step).m_nCurrent, 0);
        return IDCANCEL;
    });
    EXPECT_EQ(match->Edit(), IDOK);
    EXPECT_EQ(trueFalse->Edit(), IDCANCEL);
    EXPECT_TRUE(script.Done());
    // The matching editor was closed with OK without any change and still counts as a
    // modification; the cancelled one adds nothing.
    EXPECT_EQ(m_nModified, 1);
}

// The first press is answered with Cancel and the editor must stay open, otherwise the second
// press would find no dialog to act on. After the confirmed press the element is marked for
// deletion, while the modification count stays at 0 because the question was not edited.
TEST_F(QuestionEditorsTest, DeleteQuestionEndsAsCancelledAndAsksTheView)
{
    QuestionServicesInstaller installer(m_services);
    CDataChunk record;
    record.SetName("FIB");
    CFibQuestionData data;
    data.m_Answers[1].SetText("Paris");
    data.LoadSave(TRUE, record);
    auto element = Make("FIB", 1, record);
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_FIB_OPTIONS, [](platform::ModalStep& step) -> std::optional<int> {
        Click(static_cast<CWnd*>(step.window), IDC_FIBDLG_DELETE_QUESTION);
        Click(static_cast<CWnd*>(step.window), IDC_FIBDLG_DELETE_QUESTION);
        // No answer is given here, so the editor's result comes from its own handling of the
        // confirmed deletion and not from the script.
        return std::nullopt;
    });
    ExpectConfirm(script, "Confirm Question Deletion.", IDCANCEL); // stays open
    ExpectConfirm(script, "Confirm Question Deletion.", IDOK);
    Click(Holder(*element).GetFibPage(), IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(element->IsDeleteRequested());
    EXPECT_EQ(m_nModified, 0);
}

// Calls the editor directly, first with a true/false question and then with an ordered one. The
// true/false form hides the buttons for adding and deleting answers, while the ordered form allows
// adding but keeps the answer types locked.
TEST_F(QuestionEditorsTest, TrueFalseAndOrderedEditorsShowTheirForm)
{
    CMcQuestionData tf;
    tf.ApplyStyleDefaults(MC_STYLE_TRUE_FALSE);
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_MC_QUESTION_DLG, [](platform::ModalStep& step) -> std::optional<int> {
        auto& dlg = AsDialog<CMcQuestionDlg>(step);
        CString strCaption;
        dlg.GetWindowText(strCaption);
        EXPECT_EQ(strCaption, CString("T/F"));
        EXPECT_FALSE(dlg.GetDlgItem(IDC_MCDLG_ADD)->IsWindowVisible());
        EXPECT_FALSE(dlg.GetDlgItem(IDC_MCDLG_DELETE_ANSWER)->IsWindowVisible());
        return IDCANCEL;
    });
    script.ExpectDialog(IDD_MC_QUESTION_DLG, [](platform::ModalStep& step) -> std::optional<int> {
        auto& dlg = AsDialog<CMcQuestionDlg>(step);
        // The ordered form: the answer types are fixed, and new answers
        // count as correct with one point.
        EXPECT_FALSE(dlg.m_pScoring->GetDlgItem(IDC_QSCORE_INCORRECT)->IsWindowEnabled());
        EXPECT_FALSE(dlg.m_pScoring->GetDlgItem(IDC_QSCORE_CORRECT)->IsWindowEnabled());
        // Four answers exist, so the new one takes index 4 and the count becomes 5. Its type must
        // come out as correct, since the disabled type buttons give the author no way to set it.
        Click(&dlg, IDC_MCDLG_ADD);
        EXPECT_EQ(dlg.m_Data.m_nAnswerCount, 5);
        EXPECT_EQ(dlg.m_List.GetItemText(4, 0), CString("[New]"));
        EXPECT_EQ(dlg.m_List.GetItemText(4, 1), CString("Correct"));
        EXPECT_EQ(dlg.m_Data.m_Answers[4].m_nPoints, 1);
        // A new answer has an identity of its own.
        for (int i = 0; i < 4; ++i)
            EXPECT_NE(dlg.m_Data.m_Answers[4].GetIdText(), dlg.m_Data.m_Answers[i].GetIdText());
        Click(&dlg, IDOK);
        return IDOK;
    });
    BOOL bDelete = FALSE;
    EXPECT_EQ(CMcQuestionDlg::Edit(&m_host, tf, 0, bDelete), IDCANCEL);
    CMcQuestionData ordered = FourAnswers(MC_STYLE_ORDERED);
    EXPECT_EQ(CMcQuestionDlg::Edit(&m_host, ordered, 0, bDelete), IDOK);
    // The data object passed to Edit is the one that receives the result, so the added answer has
    // to be found here after OK.
    EXPECT_EQ(ordered.m_nAnswerCount, 5);
    EXPECT_EQ(ordered.m_Answers[4].m_nType, ANSWER_CORRECT);
    EXPECT_TRUE(script.Done());
}

// Traces one deletion. The rows are Red, Green, Blue and Grey; Blue gets 6 points and Green is
// deleted, so Blue moves to row 1 and Grey to row 2, each with its points and jump name. Adding
// then fills row 3 with a new answer.
TEST_F(QuestionEditorsTest, DeletingAnAnswerMovesTheLaterOnesWithTheirSettings)
{
    CMcQuestionData data = FourAnswers(MC_STYLE_MULTIPLE_CHOICE);
    // Grey's points differ from those of the other answers, so they can be recognised after Grey
    // has moved from row 3 to row 2.
    data.m_Answers[3].m_nPoints = 4;
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_MC_QUESTION_DLG, [](platform::ModalStep& step) -> std::optional<int> {
        auto& dlg = AsDialog<CMcQuestionDlg>(step);
        ClickRow(dlg, dlg.m_List, 2);
        TypePoints(*dlg.m_pScoring, "6"); // answer 2, kept though it is not deleted
        ClickRow(dlg, dlg.m_List, 1);
        Click(&dlg, IDC_MCDLG_DELETE_ANSWER);
        // The selection stays on the row number, so the page must now show the answer that moved
        // up, Blue, instead of the deleted one.
        EXPECT_EQ(dlg.m_nCurrent, 1);
        EXPECT_EQ(dlg.m_pScoring->m_Answer.GetText(), CString("Blue"));
        // The slot freed at the end makes a new answer of its own.
        Click(&dlg, IDC_MCDLG_ADD);
        EXPECT_EQ(dlg.m_Data.m_nAnswerCount, 4);
        // Grey sat in slot 3 before the deletion. If its contents were still there, the new answer
        // would share Grey's identity and jump name, which this check and the next rule out.
        EXPECT_NE(dlg.m_Data.m_Answers[3].GetIdText(), dlg.m_Data.m_Answers[2].GetIdText());
        EXPECT_TRUE(dlg.m_Data.m_Answers[3].m_JumpAction.m_strJumpName.IsEmpty());
        // A null text cancels the naming of the new entry. The answer itself stays, under its
        // "[New]" text.
        EndLabelEdit(dlg, dlg.m_List, 3, nullptr);
        Click(&dlg, IDOK);
        return IDOK;
    });
    ExpectConfirm(script, "Confirm Deletion of Answer.", IDOK);
    BOOL bDelete = FALSE;
    ASSERT_EQ(CMcQuestionDlg::Edit(&m_host, data, 0, bDelete), IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(data.m_nAnswerCount, 4);
    EXPECT_EQ(data.m_Answers[3].GetText(), CString("[New]"));
    EXPECT_EQ(data.m_Answers[1].GetText(), CString("Blue"));
    EXPECT_EQ(data.m_Answers[1].m_nPoints, 6);
    EXPECT_EQ(data.m_Answers[1].m_JumpAction.m_strJumpName, CString("Jump Blue"));
    EXPECT_EQ(data.m_Answers[2].GetText(), CString("Grey"));
    EXPECT_EQ(data.m_Answers[2].m_nPoints, 4);
    EXPECT_EQ(data.m_Answers[2].m_JumpAction.m_strJumpName, CString("Jump Grey"));
}

// The answer list is the edit box of its answers: it holds a text of
// 200,000 characters whole, and two that differ only far in stay apart
// through a click, a rename and OK.
TEST_F(QuestionEditorsTest, LongAnswersStayWholeInTheAnswerList)
{
    // The texts share their first 150 characters, then differ in one character, then run on to 150
    // + 1 + 199849 = 200000. A list that cut its texts short, or compared only their beginnings,
    // would mix the answers up.
    const std::string head(150, 'a');
    const std::string first = head + "1" + std::string(200000 - 151, 'x');
    const std::string second = head + "2" + std::string(200000 - 151, 'y');
    const std::string renamed = head + "3" + std::string(200000 - 151, 'z');
    CMcQuestionData data = FourAnswers(MC_STYLE_MULTIPLE_CHOICE);
    data.m_Answers[1].SetText(first.c_str());
    data.m_Answers[2].SetText(second.c_str());
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_MC_QUESTION_DLG, [&](platform::ModalStep& step) -> std::optional<int> {
        auto& dlg = AsDialog<CMcQuestionDlg>(step);
        EXPECT_EQ(dlg.m_List.GetItemText(1, 0).str(), first);
        EXPECT_EQ(dlg.m_List.GetItemText(2, 0).str(), second);
        ClickRow(dlg, dlg.m_List, 2);
        EXPECT_EQ(dlg.m_nCurrent, 2);
        EXPECT_EQ(dlg.m_pScoring->m_Answer.GetText().str(), second);
        TypePoints(*dlg.m_pScoring, "7");
        // Row 1 is renamed while row 2 is current and has just been given 7 points. The checks
        // after OK make sure that the name went to answer 1 and the points stayed with answer 2.
        EndLabelEdit(dlg, dlg.m_List, 1, renamed.c_str());
        ClickRow(dlg, dlg.m_List, 1);
        EXPECT_EQ(dlg.m_pScoring->m_Answer.GetText().str(), renamed);
        Click(&dlg, IDOK);
        return IDOK;
    });
    BOOL bDelete = FALSE;
    ASSERT_EQ(CMcQuestionDlg::Edit(&m_host, data, 0, bDelete), IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(data.m_Answers[1].GetText().str(), renamed);
    EXPECT_EQ(data.m_Answers[2].GetText().str(), second);
    EXPECT_EQ(data.m_Answers[2].m_nPoints, 7);
    EXPECT_EQ(data.m_Answers[1].m_nPoints, 0);
}

// Answer 0 is the built-in default for wrong input, so the author's answers start at index 1 and
// three of them give a list of four rows. One session covers a refused rename, points, a deletion
// and the password setting.
TEST_F(QuestionEditorsTest, FillInTheBlankEditorRoundTrip)
{
    QuestionServicesInstaller installer(m_services);
    CDataChunk record;
    record.SetName("FIB");
    CFibQuestionData data;
    data.m_Answers[1].SetText("Paris");
    data.m_Answers[2].SetText("Lyon");
    data.m_Answers[3].SetText("Nice");
    data.LoadSave(TRUE, record);
    auto element = Make("FIB", 1, record);
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_FIB_OPTIONS, [](platform::ModalStep& step) -> std::optional<int> {
        auto& dlg = AsDialog<CFibOptionsDlg>(step);
        EXPECT_EQ(dlg.m_List.GetItemCount(), 4);
        // The columns are ordered differently from the multiple-choice list: here points are in
        // column 1 and the type in column 2, there the type comes first.
        EXPECT_EQ(dlg.m_List.GetItemText(0, 2), CString("Default Incorrect Answer"));
        EXPECT_EQ(dlg.m_List.GetItemText(3, 2), CString("Correct Answer"));
        // Answer 0's text is not the author's to change.
        NMLVDISPINFO info{};
        info.hdr = NMHDR{dlg.m_List.GetSafeHwnd(), IDC_FIBDLG_LIST, LVN_BEGINLABELEDIT};
        info.item.iItem = 0;
        // For LVN_BEGINLABELEDIT a result of TRUE tells the list control not to open its editor,
        // so the refusal is read from the return value as well as from the message box.
        EXPECT_EQ(dlg.SendMessage(WM_NOTIFY, IDC_FIBDLG_LIST, reinterpret_cast<LPARAM>(&info)), TRUE);
        ClickRow(dlg, dlg.m_List, 2);
        // The text is set without any notification, so nothing has been reported yet. Choosing
        // another row is what makes the editor collect the page's values for the row being left.
        dlg.m_pScoring->SetDlgItemText(IDC_QSCORE_POINTS, "3");
        ClickRow(dlg, dlg.m_List, 1); // commits answer 2
        EXPECT_EQ(dlg.m_List.GetItemText(2, 1), CString("3"));
        ClickRow(dlg, dlg.m_List, 2);
        // Deletes Lyon at index 2. Nice moves from 3 to 2 and slot 3 becomes empty, which is what
        // the stored record is checked for below.
        Click(&dlg, IDC_FIBDLG_DELETE_ITEM);
        dlg.m_pWindow->CheckDlgButton(IDC_QWIN_PASSWORD, BST_CHECKED);
        Click(&dlg, IDOK);
        return IDOK;
    });
    // Boxes are listed after the dialog because they appear while its script is still running:
    // first the refused rename, then the confirmation of the deletion.
    script.ExpectMessageBox("Can't edit text of 'Default Incorrect Answer'.", IDOK);
    ExpectConfirm(script, "Confirm Deletion of Answer.", IDOK);
    Click(Holder(*element).GetFibPage(), IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(m_nModified, 1);
    element->UpdateDataChunk(1);
    CFibQuestionData stored;
    stored.LoadSave(FALSE, element->GetRecord());
    EXPECT_EQ(stored.m_Answers[1].GetText(), CString("Paris"));
    EXPECT_EQ(stored.m_Answers[2].GetText(), CString("Nice"));
    EXPECT_TRUE(stored.m_Answers[3].GetText().IsEmpty());
    EXPECT_EQ(stored.m_bMasked, 1);
    EXPECT_EQ(stored.m_Answers[0].m_nType, ANSWER_INCORRECT);
}

// Goes through the limits of the answer lists one by one. All of the editors are cancelled, so
// each refusal is read from the open dialog's list or data and from its message box.
TEST_F(QuestionEditorsTest, AnswerListsRefuseWhatTheirKindForbids)
{
    CFibQuestionData fib;
    fib.m_Answers[1].SetText("Paris");
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_FIB_OPTIONS, [](platform::ModalStep& step) -> std::optional<int> {
        auto& dlg = AsDialog<CFibOptionsDlg>(step);
        ClickRow(dlg, dlg.m_List, 0);
        // The list holds the default answer and Paris. The default cannot be deleted, so the count
        // stays at 2.
        Click(&dlg, IDC_FIBDLG_DELETE_ITEM);
        EXPECT_EQ(dlg.m_List.GetItemCount(), 2);
        // A new answer is correct, worth a point, and has a text.
        Click(&dlg, IDC_FIBDLG_ADD);
        EXPECT_EQ(dlg.m_List.GetItemCount(), 3);
        EXPECT_EQ(dlg.m_List.GetItemText(2, 0), CString("[New]"));
        EXPECT_EQ(dlg.m_List.GetItemText(2, 1), CString("1"));
        EXPECT_EQ(dlg.m_List.GetItemText(2, 2), CString("Correct Answer"));
        // An empty string is a finished edit with no text, not a cancelled one. It is refused with
        // a message and the answer keeps "[New]".
        EndLabelEdit(dlg, dlg.m_List, 2, "");
        EXPECT_EQ(dlg.m_Data.m_Answers[2].GetText(), CString("[New]"));
        return IDCANCEL;
    });
    script.ExpectMessageBox("Can't delete 'Default Incorrect Answer'.", IDOK);
    script.ExpectMessageBox("Empty strings are not allowed.", IDOK);
    BOOL bDelete = FALSE;
    EXPECT_EQ(CFibOptionsDlg::Edit(&m_host, fib, bDelete), IDCANCEL);

    // A multiple-choice question keeps one answer at least and takes no
    // more than its buttons.
    CMcQuestionData one = FourAnswers(MC_STYLE_MULTIPLE_CHOICE);
    // Lowering the count is enough to make a one-answer question; the other three texts stay in
    // the array but no longer count.
    one.m_nAnswerCount = 1;
    CMcQuestionData full = FourAnswers(MC_STYLE_MULTIPLE_CHOICE);
    // Only the count is raised to the limit, so the answers after the first four are whatever the
    // style's defaults left there. The Add button looks for a free place and must find none.
    full.m_nAnswerCount = MC_MAX_ANSWERS;
    script.ExpectDialog(IDD_MC_QUESTION_DLG, [](platform::ModalStep& step) -> std::optional<int> {
        auto& dlg = AsDialog<CMcQuestionDlg>(step);
        Click(&dlg, IDC_MCDLG_DELETE_ANSWER);
        EXPECT_EQ(dlg.m_Data.m_nAnswerCount, 1);
        return IDCANCEL;
    });
    script.ExpectMessageBox("Can't delete the last answer", IDOK);
    script.ExpectDialog(IDD_MC_QUESTION_DLG, [](platform::ModalStep& step) -> std::optional<int> {
        auto& dlg = AsDialog<CMcQuestionDlg>(step);
        Click(&dlg, IDC_MCDLG_ADD);
        EXPECT_EQ(dlg.m_List.GetItemCount(), MC_MAX_ANSWERS);
        return IDCANCEL;
    });
    script.ExpectMessageBox("No More Answers Available", IDOK);
    // Both calls come after their expectations were queued: the editor at the lower limit first,
    // then the one at the upper limit.
    EXPECT_EQ(CMcQuestionDlg::Edit(&m_host, one, 0, bDelete), IDCANCEL);
    EXPECT_EQ(CMcQuestionDlg::Edit(&m_host, full, 0, bDelete), IDCANCEL);
    EXPECT_TRUE(script.Done());
}

// Patterns are checked at two moments, when a label is edited and when OK is pressed, and in both
// cases only if the question's parsing is set to regular expressions.
TEST_F(QuestionEditorsTest, ABadRegularExpressionIsRefusedWithAMessage)
{
    // The first argument is the parsing mode: with 2 the text has to compile as a regular
    // expression, with 0 any text passes. The result is the message to show, and an empty string
    // means the text is accepted.
    EXPECT_TRUE(CFibOptionsDlg::CheckAnswerPattern(2, "PAR(IS|IGI)").IsEmpty());
    EXPECT_TRUE(CFibOptionsDlg::CheckAnswerPattern(0, "(").IsEmpty()); // plain text: any answer
    EXPECT_NE(CFibOptionsDlg::CheckAnswerPattern(2, "(abc").Find("not a valid regular expression"), -1);

    CFibQuestionData data;
    data.m_nParsing = 2;
    data.m_Answers[1].SetText("PAR(IS|IGI)");
    // An unclosed bracket placed in the data before the editor opens, to stand for a bad pattern
    // that did not come through the list and so can be caught only at OK.
    data.m_Answers[2].SetText("[a");
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_FIB_OPTIONS, [](platform::ModalStep& step) -> std::optional<int> {
        auto& dlg = AsDialog<CFibOptionsDlg>(step);
        // Typed into the list: refused, the old text comes back.
        NMLVDISPINFO info{};
        info.hdr = NMHDR{dlg.m_List.GetSafeHwnd(), IDC_FIBDLG_LIST, LVN_BEGINLABELEDIT};
        info.item.iItem = 1;
        // The start of the edit is announced first, as a real list control does, before the end of
        // the edit brings the bad text.
        dlg.SendMessage(WM_NOTIFY, IDC_FIBDLG_LIST, reinterpret_cast<LPARAM>(&info));
        EndLabelEdit(dlg, dlg.m_List, 1, "a**(");
        EXPECT_EQ(dlg.m_List.GetItemText(1, 0), CString("PAR(IS|IGI)"));
        EXPECT_EQ(dlg.m_Data.m_Answers[1].GetText(), CString("PAR(IS|IGI)"));
        // The stored bad pattern keeps OK from ending the editor.
        Click(&dlg, IDOK);
        EXPECT_TRUE(dlg.IsWindowVisible() || dlg.GetSafeHwnd() != nullptr);
        // Under normal parsing the same text is just a text.
        dlg.m_pWindow->CheckDlgButton(IDC_QWIN_PARSE_REGEXP, BST_UNCHECKED);
        dlg.m_pWindow->CheckDlgButton(IDC_QWIN_PARSE_NORMAL, BST_CHECKED);
        // Pressed a second time with normal parsing chosen. The script expects no further message,
        // and Edit must now return IDOK with "[a" still in place.
        Click(&dlg, IDOK);
        return IDOK;
    });
    script.ExpectMessageBox("\"a**(\" is not a valid regular expression.", IDOK);
    script.ExpectMessageBox("\"[a\" is not a valid regular expression.", IDOK);
    BOOL bDelete = FALSE;
    EXPECT_EQ(CFibOptionsDlg::Edit(&m_host, data, bDelete), IDOK);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(data.m_nParsing, 0);
    EXPECT_EQ(data.m_Answers[2].GetText(), CString("[a"));
}

// Traces the pairs One, Two, Three, Four. Adding after row 2 puts Rome at row 3 and moves Four to
// row 4; row 0 is then edited to Paris and row 4 deleted. Paris, Two, Three and Rome remain, so
// the count is 4 again although the contents differ.
TEST_F(QuestionEditorsTest, MatchingEditorAddsEditsAndDeletesPairs)
{
    QuestionServicesInstaller installer(m_services);
    CDataChunk record;
    record.SetName("MATCH");
    CMatchQuestionData data;
    data.m_nCount = 4;
    data.LoadSave(TRUE, record);
    auto element = Make("MATCH", 8, record);
    ASSERT_NE(Holder(*element).GetMatchPage(), nullptr);
    // Declared outside the script because it is filled while the dialog is open and compared after
    // the record has been read back.
    CString strOldId;
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_MATCH_QUESTION_DLG, [&](platform::ModalStep& step) -> std::optional<int> {
        auto& dlg = AsDialog<CMatchQuestionDlg>(step);
        EXPECT_EQ(dlg.m_List.GetItemCount(), 4);
        // The matching form of the Scoring page: no retry settings, fixed types.
        EXPECT_FALSE(dlg.m_pScoring->GetDlgItem(IDC_QSCORE_RETRIES)->IsWindowVisible());
        EXPECT_FALSE(dlg.m_pScoring->GetDlgItem(IDC_QSCORE_CORRECT)->IsWindowEnabled());
        EXPECT_FALSE(dlg.m_pWindow->GetDlgItem(IDC_QWIN_HIDDEN)->IsWindowEnabled());
        EXPECT_FALSE(dlg.m_pWindow->GetDlgItem(IDC_QWIN_PASSWORD)->IsWindowEnabled());
        ClickRow(dlg, dlg.m_List, 1);
        // These points are set without a notification and belong to row 1; the click on row 2 that
        // follows must store them there, which the stored value 5 confirms.
        dlg.m_pScoring->SetDlgItemText(IDC_QSCORE_POINTS, "5");
        ClickRow(dlg, dlg.m_List, 2);
        // Row 3 still holds the original fourth pair at this point. The new pair later ends up at
        // the same index, and its identity has to differ from the one kept here.
        strOldId = dlg.m_Data.m_Answers[3].GetIdText();
        Click(&dlg, IDC_MATCHDLG_ADD); // after pair 2
        EXPECT_EQ(dlg.m_List.GetItemText(3, 0), CString("Rome"));
        EXPECT_EQ(dlg.m_List.GetItemText(3, 2), CString("1"));
        ClickRow(dlg, dlg.m_List, 0);
        Click(&dlg, IDC_MATCHDLG_EDIT);
        ClickRow(dlg, dlg.m_List, 4);
        Click(&dlg, IDC_MATCHDLG_DELETE_ITEM);
        Click(&dlg, IDOK);
        return IDOK;
    });
    // Opened by the Add button, so it runs while the editor's script waits inside its click. The
    // next expectation serves the Edit button in the same way, and there the dialog must already
    // show the text of row 0.
    script.ExpectDialog(IDD_PAIR_EDIT, [](platform::ModalStep& step) -> std::optional<int> {
        auto& pair = AsDialog<CPairEditDlg>(step);
        pair.SetDlgItemText(IDC_PAIR_QUESTION, "Rome");
        pair.SetDlgItemText(IDC_PAIR_ANSWER, "Italy");
        Click(&pair, IDOK);
        return IDOK;
    });
    script.ExpectDialog(IDD_PAIR_EDIT, [](platform::ModalStep& step) -> std::optional<int> {
        auto& pair = AsDialog<CPairEditDlg>(step);
        CString strQuestion;
        pair.GetDlgItemText(IDC_PAIR_QUESTION, strQuestion);
        EXPECT_EQ(strQuestion, CString("Question One"));
        pair.SetDlgItemText(IDC_PAIR_QUESTION, "Paris");
        pair.SetDlgItemText(IDC_PAIR_ANSWER, "France");
        Click(&pair, IDOK);
        return IDOK;
    });
    // A plain message box with Yes and No, so the answer is IDYES; the other editors confirm a
    // deletion with the program's own box and IDOK.
    script.ExpectMessageBox("Do you really want to delete the selected item?", IDYES);
    Click(Holder(*element).GetMatchPage(), 1002);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(m_nModified, 1);
    element->UpdateDataChunk(1);
    CMatchQuestionData stored;
    stored.LoadSave(FALSE, element->GetRecord());
    ASSERT_EQ(stored.m_nCount, 4);
    const char* questions[] = {"Paris", "Question Two", "Question Three", "Rome"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stored.m_Questions[i].GetText(), CString(questions[i])) << i;
    EXPECT_EQ(stored.m_Answers[0].GetText(), CString("France"));
    EXPECT_EQ(stored.m_Answers[3].GetText(), CString("Italy"));
    EXPECT_EQ(stored.m_Answers[1].m_nPoints, 5);
    // The stored count cannot tell a replaced pair from a reused one, so the identity is compared
    // with that of the pair that used to be at this index.
    EXPECT_NE(stored.m_Answers[3].GetIdText(), strOldId);
}

// Each row gives the page's style, whether answers are typed, and the answer's index, followed by
// the expected state of the controls. For typed answers index 0 is the fixed default: both type
// buttons are locked, and "correct" comes up checked.
TEST_F(QuestionEditorsTest, ScoringPageRulesByStyle)
{
    struct Row {
        const char* name;
        int nStyle;
        int bTyped;
        int nIndex;
        bool incorrectEnabled, correctEnabled, formulaEnabled;
        bool correctChecked;
    };
    const Row rows[] = {
        {"multiple choice", 0, 0, 0, true, true, true, false},
        {"ordered", 2, 0, 0, false, false, true, false},
        {"multiple-multiple choice", 3, 0, 0, true, true, false, false},
        {"typed, default answer", -1, 1, 0, false, false, true, true},
        {"typed, other answer", -1, 1, 2, false, true, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CPageQuestScoring page;
        // The three settings are assigned before Create, because the page arranges its controls
        // for them when it is created.
        page.m_nStyle = r.nStyle;
        page.m_bTypedAnswers = r.bTyped;
        page.m_nAnswerIndex = r.nIndex;
        ASSERT_TRUE(page.Create(IDD_PAGE_QUEST_SCORING, &m_view));
        EXPECT_EQ(page.GetDlgItem(IDC_QSCORE_INCORRECT)->IsWindowEnabled() != FALSE, r.incorrectEnabled);
        EXPECT_EQ(page.GetDlgItem(IDC_QSCORE_CORRECT)->IsWindowEnabled() != FALSE, r.correctEnabled);
        EXPECT_EQ(page.GetDlgItem(IDC_QSCORE_FIFTH_LESS)->IsWindowEnabled() != FALSE, r.formulaEnabled);
        EXPECT_EQ(page.IsDlgButtonChecked(IDC_QSCORE_CORRECT) != 0, r.correctChecked);
        EXPECT_FALSE(page.GetDlgItem(IDC_QSCORE_LINK)->IsWindowVisible());
        // Each row uses a fresh page object and window, so no control state carries over from one
        // row to the next.
        page.DestroyWindow();
    }
}

// Checks when the page tells its owner about a change. The count goes to 1 for a change of type,
// stays there while points are being typed, and goes to 2 when the box is left.
TEST_F(QuestionEditorsTest, ScoringPageReportsAnswerTypeAndPointsChanges)
{
    // The default score is a stored setting that outlives the page, so its value is remembered
    // here and put back at the end. Setting it to 5 makes the points that come with "correct"
    // recognisable.
    const int nOldCorrect = g_regDefaultCorrectScore.GetValue();
    g_regDefaultCorrectScore.SetValue(5);
    int nNotified = 0;
    // A minimal window that counts the command the page was told to send. It has to be a real
    // window, because the page's report arrives as a message.
    class Owner : public CWnd {
    public:
        int* pCount = nullptr;
        BOOL OnCommand(WPARAM wParam, LPARAM) override
        {
            if (LOWORD(wParam) == 1029)
                ++*pCount;
            return TRUE;
        }
    } owner;
    owner.pCount = &nNotified;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    CPageQuestScoring page;
    page.m_pNotifyWnd = &owner;
    page.m_nNotifyCommand = 1029;
    page.m_nRetries = 3;
    ASSERT_TRUE(page.Create(IDD_PAGE_QUEST_SCORING, &m_view));
    // Choosing "correct" sets the type and also brings the default score, so the points become 5
    // without anything being typed. The report is posted, which is why the count is read after
    // Pump.
    Click(&page, IDC_QSCORE_CORRECT);
    Pump();
    EXPECT_EQ(nNotified, 1);
    EXPECT_EQ(page.m_Answer.m_nPoints, 5);
    // Typing alone reports nothing; leaving the box does, once.
    page.SetDlgItemText(IDC_QSCORE_POINTS, "8");
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_QSCORE_POINTS, EN_CHANGE), 0);
    Pump();
    EXPECT_EQ(nNotified, 1);
    // The box is left twice with the same text. The second time nothing has changed since the last
    // report, so the count rises by one and not by two.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_QSCORE_POINTS, EN_KILLFOCUS), 0);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_QSCORE_POINTS, EN_KILLFOCUS), 0);
    Pump();
    EXPECT_EQ(nNotified, 2);
    // Retries out of range are refused with the range; the value stays.
    page.SetDlgItemText(IDC_QSCORE_RETRIES, "20000");
    testsupport::ModalScript script;
    script.ExpectMessageBox("10000", IDOK);
    // UpdateData(TRUE) reads the controls into the members and validates them on the way; 20000 is
    // above the limit of 10000 named in the expected message.
    page.UpdateData(TRUE);
    EXPECT_TRUE(script.Done());
    page.DestroyWindow();
    owner.DestroyWindow();
    g_regDefaultCorrectScore.SetValue(nOldCorrect);
}

// Creates the pages alone, without an editor around them, so the states seen here come from the
// pages' own defaults and the few members set before Create.
TEST_F(QuestionEditorsTest, ReportAndWindowPagesStartAsTheirFormsAsk)
{
    CPageQuestButton button;
    ASSERT_TRUE(button.Create(IDD_PAGE_QUEST_BUTTON, &m_view));
    EXPECT_FALSE(button.GetDlgItem(IDC_QBUTTON_BROWSE)->IsWindowEnabled());
    button.DestroyWindow();

    CPageQuestReport report;
    ASSERT_TRUE(report.Create(IDD_PAGE_QUEST_REPORT, &m_view));
    CString strName;
    report.GetDlgItemText(858, strName);
    EXPECT_EQ(strName, CString("Unknown Type, Page: -1,  #: -1"));
    report.DestroyWindow();

    struct Row {
        const char* name;
        int bPasswordAllowed, bHideAllowed;
        bool passwordEnabled, hiddenEnabled;
    };
    // The first row allows both settings, yet only the password button is enabled: where a
    // password is allowed, hiding is not offered. Hiding needs the second flag set and the first
    // one clear.
    const Row rows[] = {
        {"fill in the blank", 1, 1, true, false},
        {"multiple choice", 0, 1, false, true},
        {"matching", 0, 0, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CPageQuestWindow page;
        page.m_bPasswordAllowed = r.bPasswordAllowed;
        page.m_bHideAllowed = r.bHideAllowed;
        ASSERT_TRUE(page.Create(IDD_PAGE_QUEST_WINDOW, &m_view));
        EXPECT_EQ(page.GetDlgItem(IDC_QWIN_PASSWORD)->IsWindowEnabled() != FALSE, r.passwordEnabled);
        EXPECT_EQ(page.GetDlgItem(IDC_QWIN_HIDDEN)->IsWindowEnabled() != FALSE, r.hiddenEnabled);
        EXPECT_FALSE(page.GetDlgItem(IDC_QWIN_BROWSE)->IsWindowEnabled());
        // Checking the button does not notify the page, so the click is sent afterwards. The
        // handler then reads the checked state, enables Browse and sets m_bUseFont.
        page.CheckDlgButton(IDC_QWIN_USE_FONT, BST_CHECKED);
        Click(&page, IDC_QWIN_USE_FONT);
        EXPECT_TRUE(page.GetDlgItem(IDC_QWIN_BROWSE)->IsWindowEnabled());
        EXPECT_EQ(page.m_bUseFont, 1);
        page.DestroyWindow();
    }
}

// Opens the editor at answer 1 and calls up the function sheet twice, once for the first feedback
// and once for the jump. The first is closed with OK and must change the answer, the second is
// cancelled and must not.
TEST_F(QuestionEditorsTest, AnswerActionsAreEditedInTheFunctionSheet)
{
    CMcQuestionData data = FourAnswers(MC_STYLE_MULTIPLE_CHOICE);
    std::vector<CString> descriptions;
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_MC_QUESTION_DLG, [&](platform::ModalStep& step) -> std::optional<int> {
        auto& dlg = AsDialog<CMcQuestionDlg>(step);
        // The sheet opens and closes inside this click, so the description can be read as soon as
        // both clicks have returned.
        Click(dlg.m_pFeedback.get(), IDC_QFEED_CONFIGURE1); // changed to "next page"
        Click(dlg.m_pJump.get(), IDC_QJUMP_CONFIGURE);      // cancelled
        CString strText;
        dlg.m_pFeedback->GetDlgItemText(IDC_QFEED_DESCRIPTION1, strText);
        descriptions.push_back(strText);
        dlg.m_pJump->GetDlgItemText(IDC_QJUMP_DESCRIPTION, strText);
        descriptions.push_back(strText);
        // Moving to another row loads that answer into the pages. The new feedback must be stored
        // with answer 1 first, and answer 2 must keep "do nothing".
        ClickRow(dlg, dlg.m_List, 2); // the change stays with answer 1
        Click(&dlg, IDOK);
        return IDOK;
    });
    // The sheets are expected with template id 0, so the order alone decides which is which:
    // feedback first, jump second.
    script.ExpectDialog(0, [](platform::ModalStep& step) -> std::optional<int> {
        auto& sheet = *static_cast<CSheetFunctBtn*>(static_cast<CWnd*>(step.window));
        // Sets the member directly instead of operating the page's controls. Page 0 of the sheet
        // is the one that holds the function.
        static_cast<CPageFunctBtnFunction*>(sheet.GetPage(0))->m_nFunction = FA_NEXT_PAGE;
        return IDOK;
    });
    script.ExpectDialog(0, [](platform::ModalStep&) -> std::optional<int> { return IDCANCEL; });
    BOOL bDelete = FALSE;
    ASSERT_EQ(CMcQuestionDlg::Edit(&m_host, data, 1, bDelete), IDOK);
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(descriptions.size(), 2u);
    EXPECT_EQ(descriptions[0], CFunctionAction::GetFunctionDescription(FA_NEXT_PAGE));
    EXPECT_EQ(descriptions[1], CFunctionAction::GetFunctionDescription(FA_DO_NOTHING));
    EXPECT_EQ(data.m_Answers[1].m_Feedback1.m_nFunction, FA_NEXT_PAGE);
    EXPECT_EQ(data.m_Answers[1].m_JumpAction.m_strJumpName, CString("Jump Green"));
    EXPECT_EQ(data.m_Answers[2].m_Feedback1.m_nFunction, FA_DO_NOTHING);
}

// Opening the fill-in-the-blank editor and moving about in it changes no
// score: no "Score Tab Modified." comes up.
TEST_F(QuestionEditorsTest, OpeningTheBlankEditorReportsNoScoreChange)
{
    // The script provides for one modal step, the editor itself. A message about changed scores
    // would be a further step that it does not list.
    QuestionServicesInstaller installer(m_services);
    CDataChunk record;
    record.SetName("FIB");
    CFibQuestionData data;
    data.m_Answers[1].SetText("Paris");
    // A score other than the usual single point, so that a page falling back on a default value
    // would count as a change.
    data.m_Answers[1].m_nPoints = 2;
    data.LoadSave(TRUE, record);
    auto element = Make("FIB", 1, record);
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_FIB_OPTIONS, [](platform::ModalStep& step) -> std::optional<int> {
        auto& dlg = AsDialog<CFibOptionsDlg>(step);
        // The author looks at the points, then goes to the list.
        if (CWnd* points = dlg.m_pScoring->GetDlgItem(IDC_QSCORE_POINTS))
            points->SetFocus();
        // Delivers whatever the focus change has posted before the row is clicked, so that a false
        // report could not slip past unnoticed. The same is done after the focus moves to the
        // list.
        Pump();
        ClickRow(dlg, dlg.m_List, 1);
        dlg.m_List.SetFocus();
        Pump();
        Click(&dlg, IDCANCEL);
        return IDCANCEL;
    });
    Click(Holder(*element).GetFibPage(), IDOK);
    EXPECT_TRUE(script.Done());
}

// A key pressed and let go where the keyboard focus is in the window.
void PressKey(CWnd& window, UINT vk, const char* pszText, UINT nModifiers = 0)
{
    // The key goes to whichever control in the window has the focus, so the caller must have set
    // the focus first. The text travels with the key-down part alone; sending it with the release
    // as well could enter it twice.
    platform::SimulateKeyToFocus(window.GetSafeHwnd(), vk, true, pszText, nModifiers);
    platform::SimulateKeyToFocus(window.GetSafeHwnd(), vk, false, "", nModifiers);
}

// Uses the upper-case character as key code, which matches the virtual keys for letters and digits
// but not for punctuation. For "Black" the B is sent with Shift and the other letters without.
void TypeKeys(CWnd& window, const std::string& text)
{
    for (char c : text) {
        const char typed[2] = {c, 0};
        const bool bUpper = std::isupper(static_cast<unsigned char>(c)) != 0;
        PressKey(window, static_cast<UINT>(std::toupper(static_cast<unsigned char>(c))), typed, bUpper ? MK_SHIFT : 0);
    }
}

// An entry of an editor's answer list renamed from the keyboard, as the
// author does it: Enter takes the typed text and Escape drops it, and
// either ends only the renaming, never the editor. The editor is then
// ended with the button the row names, which must be what ends it.
TEST_F(QuestionEditorsTest, EnterAndEscapeEndTheRenamingButNotTheEditor)
{
    // The button pressed afterwards is chosen so that a key leaking through to the editor would
    // show. If Enter also pressed OK, the row ending in Cancel would return IDOK; if Escape also
    // cancelled, its row would return IDCANCEL instead of IDOK.
    struct Ending {
        const char* name;
        UINT vk;
        const char* text;
        int nThen; // the button the author presses afterwards
        bool bTaken;
    };
    const Ending endings[] = {
        {"Enter", VK_RETURN, "\r", IDCANCEL, true},
        {"Enter, then OK", VK_RETURN, "\r", IDOK, true},
        {"Escape", VK_ESCAPE, "\x1b", IDOK, false},
    };
    // Each editor: how its entry is renamed, how it is opened and what the
    // question holds afterwards.
    struct Kind {
        // One row per editor. The function in it builds the question, runs the editor, returns its
        // result and hands out the text of the renamed entry, so the loop below needs to know
        // nothing about the three data classes.
        const char* name;
        UINT nTemplate;
        int nRow;
        int nEditButton;
        CString strBefore;
        // The typing happens in the list itself, or in the pair dialog the
        // Edit button opens.
        bool bInPlace;
        std::function<int(CPageHost*, CString&)> edit;
    };
    const Kind kinds[] = {
        {"multiple choice", IDD_MC_QUESTION_DLG, 3, IDC_MCDLG_EDIT, "Grey", true,
         [](CPageHost* pHost, CString& strAfter) {
             CMcQuestionData data = FourAnswers(MC_STYLE_MULTIPLE_CHOICE);
             BOOL bDelete = FALSE;
             const int nResult = CMcQuestionDlg::Edit(pHost, data, 0, bDelete);
             strAfter = data.m_Answers[3].GetText();
             return nResult;
         }},
        {"fill in the blank", IDD_FIB_OPTIONS, 1, IDC_FIBDLG_EDIT, "Paris", true,
         [](CPageHost* pHost, CString& strAfter) {
             CFibQuestionData data;
             data.m_Answers[1].SetText("Paris");
             data.m_Answers[2].SetText("Lyon");
             BOOL bDelete = FALSE;
             const int nResult = CFibOptionsDlg::Edit(pHost, data, bDelete);
             strAfter = data.m_Answers[1].GetText();
             return nResult;
         }},
        {"matching", IDD_MATCH_QUESTION_DLG, 1, IDC_MATCHDLG_EDIT, "Question Two", false,
         [](CPageHost* pHost, CString& strAfter) {
             CMatchQuestionData data;
             data.m_nCount = 4;
             BOOL bDelete = FALSE;
             const int nResult = CMatchQuestionDlg::Edit(pHost, data, bDelete);
             strAfter = data.m_Questions[1].GetText();
             return nResult;
         }},
    };
    for (const Kind& kind : kinds) {
        for (const Ending& ending : endings) {
            SCOPED_TRACE(std::string(kind.name) + ": " + ending.name);
            // What the list shows while the editor is open depends on the key alone: "Black" after
            // Enter, the old text after Escape. Whether the question keeps it is decided later by
            // the closing button.
            const CString strShown = ending.bTaken ? CString("Black") : kind.strBefore;
            testsupport::ModalScript script;
            // Types the new text where the focus is and ends with the key.
            auto typeAndEnd = [&ending](CWnd& window) {
                TypeKeys(window, "Black");
                PressKey(window, ending.vk, ending.text);
            };
            script.ExpectDialog(kind.nTemplate, [&](platform::ModalStep& step) -> std::optional<int> {
                // The three editors are reached through their common base, which holds the list;
                // that is all this script needs.
                auto& dlg = AsDialog<CAnswerListEditor>(step);
                dlg.ShowWindow(SW_SHOW);
                ClickRow(dlg, dlg.m_List, kind.nRow);
                // For an in-place edit this opens the label editor and returns, so the typing
                // follows. For a pair it opens the pair dialog, which has been filled in and
                // closed by the time the click returns.
                Click(&dlg, kind.nEditButton);
                if (kind.bInPlace)
                    typeAndEnd(dlg);
                // The list takes the text when the editor in it has closed.
                testsupport::RunUntil([&] { return dlg.m_List.GetItemText(kind.nRow, 0) == strShown; }, 2000);
                EXPECT_EQ(dlg.m_List.GetItemText(kind.nRow, 0), strShown);
                // Posted and not sent, and followed by an empty answer, so the editor's own
                // message loop handles the button and Edit returns the editor's real result.
                dlg.PostMessage(WM_COMMAND, MAKEWPARAM(ending.nThen, BN_CLICKED), 0);
                return std::nullopt;
            });
            if (!kind.bInPlace)
                script.ExpectDialog(IDD_PAIR_EDIT, [&](platform::ModalStep& step) -> std::optional<int> {
                    auto& pair = AsDialog<CPairEditDlg>(step);
                    pair.ShowWindow(SW_SHOW);
                    // Puts the focus on the question field, because the simulated keys go to the
                    // focused control. The typed text has to replace "Question Two" and not be
                    // added to it.
                    pair.GotoDlgCtrl(pair.GetDlgItem(IDC_PAIR_QUESTION));
                    typeAndEnd(pair);
                    // Should the key not end the pair dialog, Cancel does.
                    pair.PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                    return std::nullopt;
                });
            CString strAfter;
            EXPECT_EQ(kind.edit(&m_host, strAfter), ending.nThen);
            EXPECT_TRUE(script.Done());
            // The new text survives only if Enter took it and OK closed the editor. For multiple
            // choice, Enter then Cancel gives "Grey", Enter then OK gives "Black", and Escape then
            // OK gives "Grey".
            EXPECT_EQ(strAfter, ending.bTaken && ending.nThen == IDOK ? CString("Black") : kind.strBefore);
        }
    }
}

} // namespace
