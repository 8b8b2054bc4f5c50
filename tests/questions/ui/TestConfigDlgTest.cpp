// The test configuration dialogs: the list of the course's tests, one test's
// books and options, the hand-made entry, and the book list's in-place cell
// editors.
#include "questions/CellCombo.h"
#include "questions/CellEdit.h"
#include "questions/TestCfgSelectionDlg.h"
#include "questions/TestConfigDlg.h"
#include "questions/TestEntryDlg.h"
#include "questions/TestEntryList.h"

#include "platform/core/Modal.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SimulatedInput.h"
#include "resources/ids/TestConfigDlg.h"
#include "store/AppFile.h"
#include "store/model/NavObjArray.h"
#include "store/model/NavObjBase.h"
#include "store/model/QuestionScore.h"
#include "store/model/ScoreList.h"
#include "store/model/TestConfig.h"
#include "tests/support/ModalScript.h"
#include "tests/questions/CourseStoreFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Handles the messages waiting in the queue and returns when it is empty, without blocking. Code
// inside a modal step holds the thread, so posted messages are not handled there until this is
// called.
void Pump()
{
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

// Sends the command a button click would send and returns when the handler is done. A box the
// handler opens must therefore be scripted before the call. The button's enabled state is not
// consulted, so tests check that separately.
void Click(CWnd& dlg, int nId)
{
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0);
}

// Gives each test an open store and a course of three books, BOOK1.NAV to BOOK3.NAV, with 4, 6 and
// 10 questions. The helpers save test files into the store and point a dialog at the same store
// and books.
class TestConfigDlgTest : public CourseStoreFixture {
protected:
    void SetUp() override
    {
        CourseStoreFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so without this check the
        // books would be built on a store that is not ready.
        if (HasFatalFailure())
            return;
        const char* names[3] = {"Basics", "Practice", "Final"};
        const int questions[3] = {4, 6, 10};
        for (int i = 0; i < 3; ++i) {
            auto* pBook = new CNavObjBase(&store, i + 1);
            pBook->SetName(names[i]);
            CString file;
            file.Format("BOOK%d.NAV", i + 1);
            pBook->SetFileName(file);
            // The length of the score list is what the dialogs show as a book's question total, so
            // blank records are enough.
            for (int q = 0; q < questions[i]; ++q)
                pBook->GetScoreList().Add(CQuestionScore());
            books.Add(pBook);
        }
    }
    void TearDown() override
    {
        // The books were built with a pointer to the store, so they are removed before it closes.
        books.RemoveAll(FALSE);
        store.Close();
    }

    // Writes a test file that holds exactly these entries; an empty list gives a test with just a
    // title. A failed save ends only this helper, and the calling test goes on.
    void SaveConfig(const char* pszFile, const char* pszTitle, const std::vector<CTestBookEntry>& entries)
    {
        CTestConfig config;
        config.m_pStore = &store;
        config.SetTitle(pszTitle);
        for (const auto& e : entries)
            config.Add(e);
        ASSERT_TRUE(config.Save(pszFile));
    }
    // The name and the total of 99 are wrong on purpose. They match no book of the course, so a
    // test can tell whether the dialog shows and saves the course's values or the stored ones.
    static CTestBookEntry Entry(const char* pszFile, int nInclude, int nToAsk, int nOrder)
    {
        CTestBookEntry e;
        e.SetBookFile(pszFile);
        e.SetBookName("stored name");
        e.SetInclude(nInclude);
        e.SetQuestionTotal(99);
        e.SetQuestionsToAsk(nToAsk);
        e.SetOrder(nOrder);
        return e;
    }
    // Sets what the dialog needs before DoModal. With bNew FALSE the file must exist in the store,
    // or DoModal reports an error and shows no dialog.
    void Prepare(CTestConfigDlg& dlg, const char* pszFile, BOOL bNew)
    {
        dlg.m_pmtData = &store;
        dlg.m_pBooks = &books;
        dlg.m_strTstFile = pszFile;
        dlg.m_bNewTest = bNew;
    }

    // Filled in SetUp and shared by pointer with the dialogs, so a book a test adds here is seen
    // by the dialog it opens next.
    CNavObjArray books;
};

TEST_F(TestConfigDlgTest, ShowsEveryBookAndEachRowSavesIntoItsOwnEntry)
{
    // The file lists the third book before the first, and the second not at
    // all: rows follow the course, entries the file.
    SaveConfig("A.TST", "Midterm", {Entry("BOOK3.NAV", 1, 7, 1), Entry("BOOK1.NAV", 0, 2, 2)});
    CTestConfigDlg dlg;
    Prepare(dlg, "A.TST", FALSE);
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_TEST_CONFIG, [&](platform::ModalStep&) -> std::optional<int> {
        CTestEntryList& list = dlg.m_BookList;
        EXPECT_EQ(list.GetItemCount(), 3);
        EXPECT_EQ(list.GetItemText(0, 1), CString("Basics"));
        // Column 2 is the question total, taken from the book's 4 scores and not from the stored
        // 99. Column 3 is the number to ask, column 4 the order as text, and the check mark is the
        // include flag.
        EXPECT_EQ(list.GetItemText(0, 2), CString("4"));
        EXPECT_EQ(list.GetItemText(0, 3), CString("2"));
        EXPECT_EQ(list.GetItemText(0, 4), CString("User Driven"));
        EXPECT_FALSE(list.GetCheck(0));
        // The second book has no entry in the file, so it appears unticked with nothing to ask and
        // the order Forward.
        EXPECT_EQ(list.GetItemText(1, 3), CString("0"));
        EXPECT_EQ(list.GetItemText(1, 4), CString("Forward"));
        EXPECT_FALSE(list.GetCheck(1));
        EXPECT_TRUE(list.GetCheck(2));
        EXPECT_EQ(list.GetItemText(2, 2), CString("10"));
        EXPECT_EQ(list.GetItemText(2, 3), CString("7"));
        // The item data holds the order as a number, 1 for this book, next to the text in column
        // 4.
        EXPECT_EQ(list.GetItemData(2), 1u);
        CString title;
        dlg.GetDlgItemText(IDC_TESTCFG_TITLE, title);
        EXPECT_EQ(title, CString("Midterm"));
        // No row is selected yet, so there is nothing to delete.
        EXPECT_FALSE(dlg.GetDlgItem(IDC_TESTCFG_DELETE)->IsWindowEnabled());

        // Row 0 is BOOK1.NAV, which is the second entry in the file. A save that matched rows to
        // entries by position would put these changes into BOOK3.NAV.
        list.SetCheck(0, TRUE);
        list.SetItemText(0, 3, "3");
        dlg.CheckDlgButton(IDC_TESTCFG_SHOW_SCORE, 1);
        dlg.SetDlgItemText(IDC_TESTCFG_MIN_PERCENT, "75");
        // A successful OnOK ends the dialog with IDOK, and that result wins over the IDCANCEL
        // returned below. If OnOK refused, DoModal would return IDCANCEL and the check after it
        // would fail.
        dlg.OnOK();
        return IDCANCEL;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);

    CTestConfig saved;
    saved.m_pStore = &store;
    ASSERT_TRUE(saved.Load("A.TST"));
    ASSERT_EQ(saved.GetSize(), 3);
    // The saved file keeps its own order: BOOK3 and BOOK1 stay where they were, and BOOK2, which
    // had no entry, is added at the end.
    EXPECT_STREQ(saved.GetEntry(0).GetBookFile(), "BOOK3.NAV");
    EXPECT_EQ(saved.GetEntry(0).GetQuestionsToAsk(), 7);
    // Saving has replaced the stored 99 and "stored name" with the values of the course's book.
    EXPECT_EQ(saved.GetEntry(0).GetQuestionTotal(), 10);
    EXPECT_STREQ(saved.GetEntry(0).GetBookName(), "Final");
    EXPECT_STREQ(saved.GetEntry(1).GetBookFile(), "BOOK1.NAV");
    EXPECT_EQ(saved.GetEntry(1).GetInclude(), 1);
    EXPECT_EQ(saved.GetEntry(1).GetQuestionsToAsk(), 3);
    EXPECT_EQ(saved.GetEntry(1).GetOrder(), 2);
    EXPECT_STREQ(saved.GetEntry(2).GetBookFile(), "BOOK2.NAV");
    EXPECT_EQ(saved.GetEntry(2).GetInclude(), 0);
    EXPECT_EQ(saved.m_bShowScore, 1);
    EXPECT_DOUBLE_EQ(saved.m_dMinPercent, 75.0);
}

// A test's own book in the course (one a test left behind) is no book to
// take questions from: the list shows the course's books only.
TEST_F(TestConfigDlgTest, ATestsOwnBookIsNotListed)
{
    auto* pTest = new CNavObjBase(&store, 9);
    pTest->SetName("QUIZ.TST");
    pTest->SetFileName("QUIZ.TST");
    // Marks the book as not listed. Together with its .TST file name this makes it the kind of
    // book a test leaves in the course.
    pTest->SetListed(0);
    for (int q = 0; q < 3; ++q)
        pTest->GetScoreList().Add(CQuestionScore());
    books.Add(pTest);
    SaveConfig("B.TST", "Final", {});
    CTestConfigDlg dlg;
    Prepare(dlg, "B.TST", FALSE);
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_TEST_CONFIG, [&](platform::ModalStep&) -> std::optional<int> {
        CTestEntryList& list = dlg.m_BookList;
        // The course now has four books, but the list still has three rows.
        EXPECT_EQ(list.GetItemCount(), 3);
        for (int i = 0; i < list.GetItemCount(); ++i)
            EXPECT_NE(list.GetItemText(i, 1), CString("QUIZ.TST")) << i;
        return IDCANCEL;
    });
    dlg.DoModal();
    EXPECT_TRUE(script.Done());
}

TEST_F(TestConfigDlgTest, RefusesAnEmptyTitleAndAMissingFile)
{
    {
        CTestConfigDlg dlg;
        Prepare(dlg, "NEW.TST", TRUE);
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_TEST_CONFIG, [&](platform::ModalStep&) -> std::optional<int> {
            // A new test starts without a title, so OnOK shows the message and leaves the dialog
            // open. The IDCANCEL returned below then becomes the result.
            dlg.OnOK();
            return IDCANCEL;
        });
        script.ExpectMessageBox("You must give the test a name.", IDOK);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // The title is checked before anything is written, so a refused OK leaves no file behind.
        EXPECT_FALSE(CAppFile::SubFileExists(&store, "NEW.TST"));
    }
    {
        CTestConfigDlg dlg;
        Prepare(dlg, "GONE.TST", FALSE);
        testsupport::ModalScript script;
        // Only the message is scripted: the load fails before the dialog is shown, and DoModal
        // still returns IDCANCEL.
        script.ExpectMessageBox("Error loading data from TST file", IDOK);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

TEST_F(TestConfigDlgTest, AddsAndDeletesEntriesByHand)
{
    // The file has no entries, so the three rows at the start come from the course alone.
    SaveConfig("B.TST", "Quiz", {});
    CTestConfigDlg dlg;
    Prepare(dlg, "B.TST", FALSE);
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_TEST_CONFIG, [&](platform::ModalStep&) -> std::optional<int> {
        // Scripts what opens while the outer dialog's step is still running: the entry dialog
        // first, the question about deleting later.
        testsupport::ModalScript inner;
        inner.ExpectDialog(IDD_TEST_ENTRY, [&](platform::ModalStep& step) -> std::optional<int> {
            auto* pEntry = static_cast<CTestEntryDlg*>(step.window);
            pEntry->CheckDlgButton(IDC_TESTENTRY_INCLUDE, 1);
            // No book of the course has this file name, so the entry stands for itself and brings
            // its own name and total.
            pEntry->SetDlgItemText(IDC_TESTENTRY_FILE, "OLD.NAV");
            pEntry->SetDlgItemText(IDC_TESTENTRY_NAME, "Old book");
            pEntry->SetDlgItemText(IDC_TESTENTRY_TOTAL, "5");
            pEntry->SetDlgItemText(IDC_TESTENTRY_TO_ASK, "2");
            pEntry->OnOK();
            return IDCANCEL;
        });
        Click(dlg, IDC_TESTCFG_ADD);
        // Three books of the course and the entry made by hand, which goes last.
        EXPECT_EQ(dlg.m_BookList.GetItemCount(), 4);
        EXPECT_EQ(dlg.m_BookList.GetItemText(3, 1), CString("Old book"));
        EXPECT_EQ(dlg.m_BookList.GetItemText(3, 4), CString("Forward"));

        // Deleting the first row removes the first book's entry, not the
        // entry that happens to stand first in the file.
        dlg.m_BookList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        EXPECT_TRUE(dlg.GetDlgItem(IDC_TESTCFG_DELETE)->IsWindowEnabled());
        inner.ExpectMessageBox("Do you really want to delete selected element?", IDYES);
        Click(dlg, IDC_TESTCFG_DELETE);
        EXPECT_EQ(dlg.m_BookList.GetItemCount(), 3);
        EXPECT_EQ(dlg.m_BookList.GetItemText(0, 1), CString("Practice"));
        // -1 means that no entry has this file. The next check makes sure that the deletion did
        // not take the hand-made entry instead.
        EXPECT_EQ(dlg.m_Config.FindEntryByFile("BOOK1.NAV"), -1);
        EXPECT_GE(dlg.m_Config.FindEntryByFile("OLD.NAV"), 0);
        // Gives the entry index for each row. A deletion shifts the entries behind the removed
        // one, so the indexes must be brought up to date, or a later edit would be saved into a
        // neighbouring entry. The loop compares the names on both sides.
        const auto& rows = dlg.GetRowEntries();
        for (int row = 0; row < 3; ++row) {
            const CTestBookEntry& entry = dlg.m_Config.GetEntryAt(rows[static_cast<size_t>(row)]);
            EXPECT_EQ(CString(entry.GetBookName()), dlg.m_BookList.GetItemText(row, 1));
        }
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(TestConfigDlgTest, SelectingTheCertificateNeedsTheView)
{
    CTestConfigDlg dlg;
    Prepare(dlg, "C.TST", TRUE);
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_TEST_CONFIG, [&](platform::ModalStep&) -> std::optional<int> {
        // No view is set yet, so this click shows the message scripted at the end of the test and
        // leaves the certificate at -1.
        Click(dlg, IDC_TESTCFG_CERT_SELECT);
        EXPECT_EQ(dlg.m_nCertBookId, -1);

        CWnd view;
        dlg.m_pMentoraView = &view;
        CNavObjBase* pBook = books.GetAt(1);
        const int nPage = pBook->AddPage(2, "Well done", "", FALSE, FALSE);
        // Stands in for the page chooser and hands its choice back through the references. It
        // names the book, "Practice", but the dialog must show "Well done", the name of the page,
        // so the shown text cannot be the one returned here.
        dlg.m_ChoosePage = [&](int& nBookId, CGuidValue& guid, CString& strName) {
            nBookId = pBook->GetPageId(nPage);
            guid = pBook->GetPageGuid(nPage);
            strName = "Practice";
            return TRUE;
        };
        Click(dlg, IDC_TESTCFG_CERT_SELECT);
        EXPECT_EQ(dlg.m_nCertBookId, 2);
        CString name;
        dlg.GetDlgItemText(IDC_TESTCFG_CERT_NAME, name);
        EXPECT_EQ(name, CString("Well done"));
        return IDCANCEL;
    });
    // Added last but shown during the first click, inside the dialog's step. It has to be in the
    // script before DoModal starts.
    script.ExpectMessageBox("m_pMentoraView is NULL!", IDOK);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(TestConfigDlgTest, EntryDialogKeepsToAskWithinTheTotal)
{
    CTestEntryDlg dlg;
    dlg.m_Entry.SetQuestionTotal(5);
    dlg.m_Entry.SetQuestionsToAsk(1);
    dlg.m_Entry.SetOrder(7); // out of range: shown as Forward
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_TEST_ENTRY, [&](platform::ModalStep&) -> std::optional<int> {
        // Sends the notice an edit box gives its parent when the focus comes or goes: control id
        // and code in one parameter, window handle in the other. Setting the text from code moves
        // no focus, so the test sends these itself.
        const auto focus = [&](UINT code) {
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TESTENTRY_TO_ASK, code),
                            reinterpret_cast<LPARAM>(dlg.GetDlgItem(IDC_TESTENTRY_TO_ASK)->GetSafeHwnd()));
        };
        // The focus arrives while the box still holds the valid 1. Losing it with 7, above the
        // total of 5, must show the message and bring the 1 back.
        focus(EN_SETFOCUS);
        dlg.SetDlgItemText(IDC_TESTENTRY_TO_ASK, "7");
        testsupport::ModalScript inner;
        inner.ExpectMessageBox("\"To be asked\" must be from 0 to \"Question total\"", IDOK);
        focus(EN_KILLFOCUS);
        CString text;
        dlg.GetDlgItemText(IDC_TESTENTRY_TO_ASK, text);
        EXPECT_EQ(text, CString("1"));

        // OK with too many to ask only keeps the dialog open.
        dlg.SetDlgItemText(IDC_TESTENTRY_TO_ASK, "7");
        // No message is scripted here, and the entry must still hold its old 1 afterwards: a
        // refused OK stores nothing.
        dlg.OnOK();
        EXPECT_EQ(dlg.m_Entry.GetQuestionsToAsk(), 1);

        // Lowering the total below it pulls To Be Asked down.
        dlg.SetDlgItemText(IDC_TESTENTRY_TOTAL, "3");
        // The box still says 7 from the refused OK. With the total now 3 it is lowered to 3
        // without a message, and the next OK is accepted.
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TESTENTRY_TOTAL, EN_KILLFOCUS), 0);
        dlg.GetDlgItemText(IDC_TESTENTRY_TO_ASK, text);
        EXPECT_EQ(text, CString("3"));
        dlg.OnOK();
        return IDCANCEL;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_Entry.GetQuestionTotal(), 3);
    EXPECT_EQ(dlg.m_Entry.GetQuestionsToAsk(), 3);
    // The order of 7 was shown as Forward and is saved as Forward's number, 0.
    EXPECT_EQ(dlg.m_Entry.GetOrder(), 0);
}

TEST_F(TestConfigDlgTest, SelectionListsOnlyTestFilesAndDeletesThem)
{
    SaveConfig("ONE.TST", "First test", {});
    // The lower-case extension keeps this file out of the list, although its content is a valid
    // test.
    SaveConfig("two.tst", "Lower case", {});
    {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(file.OpenFile(&store, "BAD.TST", CFile::modeCreate | CFile::modeWrite));
        // The right extension with content that does not load as a test, so the list must leave it
        // out too.
        file.WriteText("{459fd4d3-b21f-11d4-8aee-204c4f4f5022}\nNot a test\n");
        file.Close();
    }
    CTestCfgSelectionDlg dlg;
    dlg.m_pmtData = &store;
    dlg.m_pBooks = &books;
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_TEST_SELECTION, [&](platform::ModalStep&) -> std::optional<int> {
        // Of the three files only ONE.TST has both the extension in capitals and readable content.
        EXPECT_EQ(dlg.m_List.GetItemCount(), 1);
        EXPECT_EQ(dlg.m_List.GetItemText(0, 0), CString("First test"));
        EXPECT_EQ(dlg.m_List.GetItemText(0, 1), CString("ONE.TST"));
        EXPECT_FALSE(dlg.GetDlgItem(IDC_TESTSEL_EDIT)->IsWindowEnabled());
        dlg.m_List.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_TRUE(dlg.GetDlgItem(IDC_TESTSEL_DELETE)->IsWindowEnabled());

        testsupport::ModalScript inner;
        inner.ExpectMessageBox("Do you really want to delete this test?", IDYES);
        Click(dlg, IDC_TESTSEL_DELETE);
        EXPECT_EQ(dlg.m_List.GetItemCount(), 0);
        EXPECT_FALSE(CAppFile::SubFileExists(&store, "ONE.TST"));
        // Deleting the selected row leaves no selection, so both buttons must go back to disabled.
        EXPECT_FALSE(dlg.GetDlgItem(IDC_TESTSEL_EDIT)->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(IDC_TESTSEL_DELETE)->IsWindowEnabled());
        // OK without a selection is allowed. It ends the dialog with IDOK and an empty name, which
        // a caller has to expect.
        dlg.OnOK();
        return IDCANCEL;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.m_strSelected.IsEmpty());
}

TEST_F(TestConfigDlgTest, NewTestGetsAFreshNameAndARow)
{
    CTestCfgSelectionDlg dlg;
    dlg.m_pmtData = &store;
    dlg.m_pBooks = &books;
    // Asking for a name does not reserve it. Saving a file under it makes it taken, so the New
    // button below has to come up with another one.
    const CString strTaken = dlg.MakeNewFileName();
    SaveConfig(strTaken, "Taken", {});
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_TEST_SELECTION, [&](platform::ModalStep&) -> std::optional<int> {
        testsupport::ModalScript inner;
        inner.ExpectDialog(IDD_TEST_CONFIG, [&](platform::ModalStep& step) -> std::optional<int> {
            auto* pConfig = static_cast<CTestConfigDlg*>(step.window);
            EXPECT_TRUE(pConfig->m_bNewTest);
            // Reusing the taken name would overwrite that test.
            EXPECT_NE(pConfig->m_strTstFile, strTaken);
            EXPECT_EQ(pConfig->m_strTstFile.Right(4), CString(".TST"));
            pConfig->SetDlgItemText(IDC_TESTCFG_TITLE, "Brand new");
            pConfig->OnOK();
            return IDCANCEL;
        });
        Click(dlg, IDC_TESTSEL_NEW);
        // The test called "Taken" and the one just made.
        EXPECT_EQ(dlg.m_List.GetItemCount(), 2);
        // Filling the list again returns the number of tests found, 2.
        EXPECT_EQ(dlg.FindTSTAndFillList(), 2);
        dlg.m_List.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        dlg.OnOK();
        return IDCANCEL;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(dlg.m_strSelected.IsEmpty());
    CTestConfig saved;
    saved.m_pStore = &store;
    ASSERT_TRUE(saved.Load(dlg.m_strSelected));
}

// Clicks on the book list's cells and works their editors.
void ExerciseCellEditors(CTestConfigDlg& dlg)
{
    // The list is clicked by position, so the dialog is shown and its pending messages are handled
    // before anything is measured.
    dlg.ShowWindow(SW_SHOW);
    Pump();
    CTestEntryList& list = dlg.m_BookList;
    // With five columns of 60, a click position can be worked out: 3 * 60 + 20 is 200, inside
    // column 3, which runs from 180 to 239, and 4 * 60 + 20 is 260, inside column 4.
    for (int i = 0; i < 5; ++i)
        list.SetColumnWidth(i, 60);
    CRect row;
    ASSERT_TRUE(list.GetItemRect(2, &row, LVIR_BOUNDS)) << "row rectangle";
    const CPoint toAsk(row.left + 3 * 60 + 20, row.CenterPoint().y);
    const CPoint order(row.left + 4 * 60 + 20, row.CenterPoint().y);
    int nColumn = -1;
    // Returns the row under the point and writes the column through the pointer. This proves the
    // computed position before the clicks rely on it.
    EXPECT_EQ(list.HitTestEx(toAsk, &nColumn), 2);
    EXPECT_EQ(nColumn, 3);

    const auto press = [&](CPoint pt) {
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    };
    press(toAsk);
    EXPECT_FALSE(list.IsEditing()) << "the first click only selects";
    EXPECT_TRUE(list.GetItemState(2, LVIS_FOCUSED) & LVIS_FOCUSED);
    press(toAsk);
    ASSERT_TRUE(list.IsEditing());
    // The column decides the editor: a number box for To Be Asked here, a combo box for the order
    // further down. The casts depend on that.
    auto* pEdit = static_cast<CCellEdit*>(list.GetActiveEditor());
    EXPECT_TRUE(pEdit->GetStyle() & ES_NUMBER);
    pEdit->SetWindowText("12"); // more than the 10 questions of the book
    {
        testsupport::ModalScript inner;
        inner.ExpectMessageBox("\"To be asked\" must be from 0 to \"Question total\"", IDOK);
        // Hands the text to the list and ends the edit. 12 is refused with a message, so the cell
        // keeps its 0.
        pEdit->Report();
    }
    EXPECT_EQ(list.GetItemText(2, 3), CString("0"));
    EXPECT_FALSE(list.IsEditing());
    // Report ends the edit but leaves the editor window standing, so the test destroys it before
    // opening the next one.
    pEdit->DestroyWindow();

    // The row already has the focus from the earlier clicks, so one press opens the editor.
    press(toAsk);
    pEdit = static_cast<CCellEdit*>(list.GetActiveEditor());
    ASSERT_NE(pEdit, nullptr);
    pEdit->SetWindowText("8");
    // Escape marks the edit as given up. The Report that follows must then leave the 8 out of the
    // cell.
    pEdit->SendMessage(WM_CHAR, VK_ESCAPE, 0);
    pEdit->Report();
    EXPECT_EQ(list.GetItemText(2, 3), CString("0")) << "Escape keeps the old text";
    pEdit->DestroyWindow();

    press(toAsk);
    pEdit = static_cast<CCellEdit*>(list.GetActiveEditor());
    ASSERT_NE(pEdit, nullptr);
    pEdit->SetWindowText("8");
    pEdit->Report();
    EXPECT_EQ(list.GetItemText(2, 3), CString("8"));
    pEdit->DestroyWindow();

    press(order);
    auto* pCombo = static_cast<CCellCombo*>(list.GetActiveEditor());
    ASSERT_NE(pCombo, nullptr);
    // The three orders, Forward, Random and User Driven. Their positions 0, 1 and 2 are the
    // numbers saved in the entry.
    EXPECT_EQ(pCombo->GetCount(), 3);
    EXPECT_EQ(pCombo->GetCurSel(), 0);
    pCombo->SetCurSel(1);
    pCombo->Report();
    EXPECT_EQ(list.GetItemText(2, 4), CString("Random"));
    // The number kept with the row must follow the new text.
    EXPECT_EQ(list.GetItemData(2), 1u);
    pCombo->DestroyWindow();
}

TEST(TestEntryListTest, TooNarrowAColumnTakesNoEditor)
{
    const struct {
        int nWidth;
        BOOL bCombo;
        // Each pair stands on either side of a limit: a plain editor needs a width of at least 5,
        // a combo box at least 10.
        BOOL bTakes;
    } cases[] = {{4, FALSE, FALSE}, {5, FALSE, TRUE}, {9, TRUE, FALSE}, {10, TRUE, TRUE}};
    for (const auto& c : cases)
        EXPECT_EQ(CTestEntryList::ColumnTakesEditor(c.nWidth, c.bCombo), c.bTakes) << c.nWidth;
    EXPECT_EQ(CTestEntryList::OrderOfText("Random"), 1);
    // The comparison is case-sensitive. A text that is no order gives 3, one past the last valid
    // number, 2.
    EXPECT_EQ(CTestEntryList::OrderOfText("random"), 3);
}

TEST_F(TestConfigDlgTest, CellEditorsOpenOnTheSecondClickAndApplyTheirText)
{
    SaveConfig("D.TST", "Cells", {});
    CTestConfigDlg dlg;
    Prepare(dlg, "D.TST", FALSE);
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_TEST_CONFIG, [&](platform::ModalStep&) -> std::optional<int> {
        ExerciseCellEditors(dlg);
        // Messages the editors left in the queue are handled while the dialog and its list still
        // exist.
        Pump();
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// Return and Escape pressed on the keyboard end a cell edit: Return applies
// the text (or says it is out of range), Escape keeps the old text; neither
// ends the dialog around the list.
TEST_F(TestConfigDlgTest, ReturnAndEscapeKeysEndACellEdit)
{
    SaveConfig("K.TST", "Keys", {});
    CTestConfigDlg dlg;
    Prepare(dlg, "K.TST", FALSE);
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_TEST_CONFIG, [&](platform::ModalStep&) -> std::optional<int> {
        dlg.ShowWindow(SW_SHOW);
        Pump();
        CTestEntryList& list = dlg.m_BookList;
        for (int i = 0; i < 5; ++i)
            list.SetColumnWidth(i, 60);
        CRect row;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda has to
        // return one.
        EXPECT_TRUE(list.GetItemRect(2, &row, LVIR_BOUNDS));
        const CPoint toAsk(row.left + 3 * 60 + 20, row.CenterPoint().y);
        // A full click, press and release, sent as simulated input. Pump then handles whatever it
        // queued, before the test looks at the list.
        const auto click = [&] {
            platform::SimulateMouseButton(list.GetSafeHwnd(), WM_LBUTTONDOWN, toAsk);
            platform::SimulateMouseButton(list.GetSafeHwnd(), WM_LBUTTONUP, toAsk);
            Pump();
        };
        // The key goes to whichever control in the dialog has the focus, not to a named window.
        // The editor must therefore take the focus when it opens, or the text would end up
        // elsewhere.
        const auto type = [&](UINT vk, const char* text) {
            platform::SimulateKeyToFocus(dlg.GetSafeHwnd(), vk, true, text);
            platform::SimulateKeyToFocus(dlg.GetSafeHwnd(), vk, false, text);
            Pump();
        };
        // The first click selects the row, the second opens the editor.
        click();
        click();
        EXPECT_TRUE(list.IsEditing());
        type('8', "8");
        type(VK_RETURN, "\r");
        EXPECT_FALSE(list.IsEditing()) << "Return ends the edit";
        // The cell held 0 before, and the result is 8 and not 08, so the typed digit takes the
        // place of the old text.
        EXPECT_EQ(list.GetItemText(2, 3), CString("8"));

        click();
        EXPECT_TRUE(list.IsEditing());
        type('5', "5");
        type(VK_ESCAPE, "\x1b");
        EXPECT_FALSE(list.IsEditing()) << "Escape ends the edit";
        EXPECT_EQ(list.GetItemText(2, 3), CString("8")) << "Escape keeps the old text";

        // The edits have ended but the row is still selected, so a single click is enough again.
        click();
        EXPECT_TRUE(list.IsEditing());
        type('1', "1");
        // The two digits make 12, more than the 10 questions of this book.
        type('2', "2");
        {
            testsupport::ModalScript inner;
            inner.ExpectMessageBox("\"To be asked\" must be from 0 to \"Question total\"", IDOK);
            // The message opens while the key is being handled, so it is scripted just before. The
            // edit ends although the number is refused.
            type(VK_RETURN, "\r");
        }
        EXPECT_FALSE(list.IsEditing());
        EXPECT_TRUE(dlg.IsWindowVisible()) << "the keys did not end the dialog";
        return IDCANCEL;
    });
    // This is the result returned by the step above. A Return that reached the dialog's OK button
    // could have ended it with IDOK.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

} // namespace
