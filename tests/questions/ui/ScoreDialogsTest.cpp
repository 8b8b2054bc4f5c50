/*
 * Runs the score summary, unanswered-questions and score display settings dialogs with scripted
 * modal steps, so that DoModal returns without anyone at the screen. The tests share the fixed
 * list from MakeList and compare the rows, print lines and item counts built from it. Checks that
 * need live controls run inside the modal hook, while the dialog's windows exist, and leave their
 * findings in locals that are checked after DoModal returns. The last test follows a print job
 * from the button to a PDF in a temporary home folder.
 */
#include "questions/QuestionsLeftDlg.h"
#include "questions/ScoreDisplayConfigDlg.h"
#include "questions/ScoreDlg.h"

#include "platform/core/Modal.h"
#include "platform/core/StringArray.h"
#include "platform/print/Printers.h"
#include "resources/ids/ScoreDlg.h"
#include "store/model/NavObjArray.h"
#include "store/model/ScoreList.h"
#include "tests/support/HelpRequests.h"
#include "tests/support/ModalScript.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace {

// Builds three records in three states: the first is seen, answered and worth 5 points, the second
// is seen but unanswered, the third is neither. The totals below are set by hand and not counted
// from the records, so a changed record needs its totals changed too.
CScoreList MakeList()
{
    CScoreList list;
    for (int i = 0; i < 3; ++i) {
        CQuestionScore record;
        record.m_nBookId = 99; // a book the course no longer has
        record.m_strReportName.Format("Question %d", i + 1);
        record.m_nEarned = i == 0 ? 5 : 0;
        record.m_bSeen = i != 2;
        record.m_bAnswered = i == 0;
        // 200 characters is longer than both places that show the value, so the tests can see it
        // cut to 80 in the item row and to 10 in the print line.
        record.m_strValue = i == 0 ? CString(std::string(200, 'V')) : CString();
        list.Add(record);
    }
    // The empty middle field must be left out of the summary while the third keeps its own number,
    // so the rows read Field 1 and then Field 3.
    list.m_arrFields = {CString("Ada"), CString(""), CString("Maths")};
    list.m_nTotal = 3;
    list.m_nCorrect = 1;
    list.m_nPoints = 5;
    list.m_nSeen = 2;
    // 90180 seconds, a little over a day. The summary is expected to show 01:03:00, so the whole
    // day drops out of the hours.
    list.m_Elapsed = 25 * 3600 + 3 * 60;
    list.m_strTitle = "Final";
    return list;
}

TEST(QuestionsLeftDlgTest, ListsTheUnansweredQuestions)
{
    CScoreList list = MakeList();
    CNavObjArray books;
    CQuestionsLeftDlg dlg;
    EXPECT_EQ(dlg.CountUnanswered(), 0); // no list yet
    dlg.m_pScores = &list;
    dlg.m_pBooks = &books;
    EXPECT_EQ(dlg.CountUnanswered(), 2);
    std::unique_ptr<CStringArray> rows(dlg.BuildRows());
    ASSERT_EQ(rows->GetSize(), 2);
    EXPECT_EQ(rows->GetAt(0), CString("Question 2\\")); // no book: empty page name

    // Starts at a count no list can have, so a hook that never saw the dialog fails the check
    // instead of passing as an empty list.
    int nShown = -1;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::Dialog && step.window == &dlg)
            nShown = dlg.m_List.GetItemCount();
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(nShown, 2);
}

TEST(ScoreDlgTest, SummarisesTheRun)
{
    CScoreList list = MakeList();
    const auto rows = CScoreDlg::BuildSummary(list);
    ASSERT_GE(rows.size(), 9u);
    EXPECT_EQ(rows[0].strText, CString("Field 1\\Ada"));
    EXPECT_EQ(rows[1].strText, CString("Field 3\\Maths"));
    EXPECT_EQ(rows[2].strText, CString("Total Questions\\3"));
    // One correct out of three gives 33.33 in the text, while the row's number holds the whole
    // percent, 33.
    EXPECT_EQ(rows[4].strText, CString("Percent Correct\\33.33%"));
    EXPECT_EQ(rows[4].nValue, 33);
    EXPECT_EQ(rows.back().strText, CString("Time Elapsed\\01:03:00"));

    // A list with no fields has no field rows, so the percent row moves up from index 4 to index
    // 2. Its total of zero must give 0.00% rather than a division by zero.
    CScoreList empty;
    const auto none = CScoreDlg::BuildSummary(empty);
    EXPECT_EQ(none[2].strText, CString("Percent Correct\\0.00%"));
}

TEST(ScoreDlgTest, ItemisesAndPrintsEveryQuestion)
{
    CScoreList list = MakeList();
    const auto row = CScoreDlg::BuildItemRow(list[0]);
    ASSERT_EQ(row.size(), 6u);
    EXPECT_EQ(row[1], CString("Correct"));
    EXPECT_EQ(row[4], CString("Answered"));
    EXPECT_EQ(row[5].GetLength(), 80);
    const std::string line(CScoreDlg::BuildPrintRecordLine(list[0]));
    // The print line has a fixed width, with columns starting at 0, 30, 40, 47, 55 and 65. The
    // checks below read by position, so a wider column shifts the ones after it and fails them.
    EXPECT_EQ(line.size(), 511u);
    EXPECT_EQ(line.substr(0, 10), "Question 1");
    EXPECT_EQ(line.substr(30, 7), "Correct");
    EXPECT_EQ(line.substr(40, 1), "5");
    EXPECT_EQ(line.substr(47, 4), "Seen");
    EXPECT_EQ(line.substr(55, 3), "Yes");
    // The eleventh character must be a space: the long value is cut at 10 and does not run into
    // what follows.
    EXPECT_EQ(line.substr(65, 11), "VVVVVVVVVV ");
    const auto lines = CScoreDlg::BuildPrintLines(list);
    EXPECT_EQ(lines[2], CString("Field 1           : Ada"));
    EXPECT_EQ(lines[3], CString("Field 3           : Maths"));
}

TEST(ScoreDlgTest, ShowsBothListsAndCompacts)
{
    CScoreList list = MakeList();
    CScoreDlg dlg;
    dlg.m_pScores = &list;
    int nItems = -1;
    int nSummary = -1;
    bool bItemsHidden = false;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind != platform::ModalKind::Dialog || step.window != &dlg)
            return IDCANCEL;
        nItems = dlg.m_Items.GetItemCount();
        nSummary = dlg.m_Summary.GetItemCount();
        dlg.CompactLayout();
        // Reads the control's own visible bit. IsWindowVisible would also depend on whether the
        // parent dialog is shown.
        bItemsHidden = (dlg.m_Items.GetStyle() & WS_VISIBLE) == 0;
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(nItems, 3);
    // Two field rows, as the empty field is skipped, and seven others.
    EXPECT_EQ(nSummary, 9);
    EXPECT_TRUE(bItemsHidden);
}

} // namespace

namespace {

TEST(ScoreDisplayConfigDlgTest, TicksTheShownItemsAndDeletesOnConfirmation)
{
    CScoreDisplaySettings settings;
    settings.m_bShow[SCORE_SHOW_TITLE] = 1;
    settings.m_bShow[SCORE_SHOW_FIELD1 + 2] = 1;
    // The boxes show the flags; the author ticks Percent Correct, clears
    // Title and presses OK.
    {
        // Each flag starts at the opposite of its expected value, so the checks fail if the hook
        // never reaches the dialog.
        bool bTitleShown = false, bFieldShown = false, bPercentShown = true;
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            auto* pDlg = dynamic_cast<CScoreDisplayConfigDlg*>(static_cast<CWnd*>(step.window));
            if (step.kind != platform::ModalKind::Dialog || pDlg == nullptr)
                return std::nullopt;
            EXPECT_EQ(step.templateId, 270u);
            bTitleShown = pDlg->IsDlgButtonChecked(708) == BST_CHECKED;
            bFieldShown = pDlg->IsDlgButtonChecked(2105) == BST_CHECKED;
            bPercentShown = pDlg->IsDlgButtonChecked(2120) == BST_CHECKED;
            pDlg->CheckDlgButton(2120, BST_CHECKED);
            pDlg->CheckDlgButton(708, BST_UNCHECKED);
            // SendMessage returns after the OK handler has run, so the boxes must be set before
            // this line.
            pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return IDOK;
        });
        BOOL bDelete = FALSE;
        EXPECT_EQ(RunScoreDisplayConfig(settings, bDelete), IDOK);
        EXPECT_TRUE(bTitleShown);
        EXPECT_TRUE(bFieldShown);
        EXPECT_FALSE(bPercentShown);
        EXPECT_FALSE(bDelete);
        EXPECT_EQ(settings.m_bShow[SCORE_SHOW_PERCENT], 1);
        EXPECT_EQ(settings.m_bShow[SCORE_SHOW_TITLE], 0);
        EXPECT_EQ(settings.m_bShow[SCORE_SHOW_FIELD1 + 2], 1);
    }
    // Delete asks first; OK ends the dialog with the request.
    {
        testsupport::ModalScript script;
        script.ExpectDialog(270, [](platform::ModalStep& step) -> std::optional<int> {
            // The confirmation opens inside this call, while the dialog's step is still running.
            // That is why the message box comes second in the script.
            static_cast<CWnd*>(step.window)->SendMessage(WM_COMMAND, MAKEWPARAM(872, BN_CLICKED), 0);
            return IDOK;
        });
        script.ExpectMessageBox("Confirm Score Display Control Deletion.", IDOK);
        BOOL bDelete = FALSE;
        EXPECT_EQ(RunScoreDisplayConfig(settings, bDelete), IDOK);
        EXPECT_TRUE(bDelete);
    }
}

} // namespace

namespace {

// Print in the Score dialog: the print dialog lists the PDF printer, the
// PDF is named after the test and goes to the documents folder, and the
// user is told its name and folder.
TEST(ScoreDlgTest, PrintNamesThePdfAfterTheTestAndSaysWhereItWent)
{
    // Declared first so that it is destroyed last, after the dialog and the environment settings
    // that use the folder.
    testsupport::TempDir home;
    const std::string documents = home.file("Documents");
    ASSERT_EQ(::mkdir(documents.c_str(), 0700), 0);
    testsupport::ScopedEnv homeEnv("HOME", home.path());
    testsupport::ScopedEnv configEnv("XDG_CONFIG_HOME", home.file("config"));
    // Whatever printer the session had: none of this machine's.
    const platform::ScopedPdfPrinter pdf("");
    // Without the PDF printer the print step below would have nothing to print on, so the test
    // stops here.
    ASSERT_TRUE(platform::IsKnownPrinter(platform::kPdfPrinterName));

    CScoreList list = MakeList();
    CScoreDlg dlg;
    dlg.m_pScores = &list;
    std::vector<std::string> messages;
    std::vector<std::string> dialogs;
    // This hook is entered again from within itself: clicking Print in the score dialog's step
    // opens the print dialog and then the message box. The captions therefore arrive with the
    // score dialog first and the print dialog second.
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::MessageBox) {
            messages.emplace_back(step.text.GetString());
            return IDOK;
        }
        if (step.kind != platform::ModalKind::Dialog)
            return IDCANCEL;
        dialogs.emplace_back(step.caption.GetString());
        if (step.window != &dlg)
            return IDOK; // the print dialog, on the PDF printer
        // The reader clicks Print.
        EXPECT_TRUE(testsupport::ClickControl(dlg, IDC_SCORE_PRINT));
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1], "Print");
    // The first part of the name is the list title that MakeList sets.
    const std::string file = documents + "/Final - Score.pdf";
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_FALSE(std::filesystem::exists(documents + "/Registration.pdf"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Printed to the file\n\"" + file + "\".");
}

} // namespace
