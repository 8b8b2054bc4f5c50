/*
 * Runs the store's directory dialog headless and checks its list and its commands for saving,
 * deleting, replacing, copying and printing. A typical test writes sub-files, gives m_script the
 * answers in the order the questions will come, and calls Run, whose callback selects a row and
 * clicks buttons by sending the dialog their commands. The outcome is then read from the disk,
 * from the store and from what the script recorded. An answer has to be in place before the click
 * that asks for it.
 */
#include "store/ui/PmtDirectoryDlg.h"

#include "store/ui/CopyProgressDlg.h"

#include "platform/core/StringArray.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/print/Printers.h"
#include "resources/ids/PmtDirectoryDlg.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "tests/platform/gdi/PrintTestSupport.h"
#include "tests/store/model/BookTestSupport.h"
#include "tests/store/ui/DialogTestSupport.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Goes through raw bytes, so line ends are compared exactly as written.
std::string ReadText(const std::string& path)
{
    std::vector<unsigned char> bytes = storetest::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

class PmtDirectoryDlgTest : public booktest::StoreFixture {
protected:
    static std::string ReadSubFile(CPmtStore& store, const char* name)
    {
        return storetest::ReadSubFile(store, name, "<missing>");
    }

    // Runs the dialog over the store (or none) and acts on it once it is up.
    void Run(const std::function<void(CPmtDirectoryDlg&)>& act, CPmtStore* pStore = nullptr)
    {
        CPmtDirectoryDlg dlg;
        // Null falls back to the fixture's store, so Run cannot show a dialog without one; the
        // test for that case builds its own dialog.
        dlg.m_pStore = pStore ? pStore : &m_store;
        EXPECT_EQ(m_script.Run<CPmtDirectoryDlg>(dlg, act), IDOK);
    }

    // Gives the displayed text of the name, size and time columns, row by row. A name that is
    // shown cut comes back cut.
    static std::vector<std::vector<std::string>> Rows(const CPmtDirectoryDlg& dlg)
    {
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < dlg.m_listFiles.GetItemCount(); ++i) {
            std::vector<std::string> row;
            for (int c = 0; c < 3; ++c)
                row.emplace_back(dlg.m_listFiles.GetItemText(i, c).GetString());
            rows.push_back(row);
        }
        return rows;
    }

    // Takes the first row whose displayed name is equal. If there is none the test is marked as
    // failed but goes on, and nothing gets selected.
    static void Select(CPmtDirectoryDlg& dlg, const char* name)
    {
        for (int i = 0; i < dlg.m_listFiles.GetItemCount(); ++i) {
            if (dlg.m_listFiles.GetItemText(i, 0) == name) {
                dlg.m_listFiles.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
                return;
            }
        }
        ADD_FAILURE() << "no row " << name;
    }

    // Sends what a real button click would send. The call returns only when the command has
    // finished, including the dialogs it opened, so results can be checked on the next line.
    static void Click(CPmtDirectoryDlg& dlg, UINT nId)
    {
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED),
                        reinterpret_cast<LPARAM>(dlg.GetDlgItem(static_cast<int>(nId))->GetSafeHwnd()));
    }

    std::string StoreLines()
    {
        // Reads the store at the moment of the call, so the store must be as it was when the
        // listing was saved. Label and field width add up to 28 columns in each line, for example
        // 8 + 20 for the version and 13 + 15 for the sector count, which lines the numbers up on
        // the right.
        CString s;
        s.Format("version %20u\r\nsector count %15d\r\nmax page count %13d\r\nmax sector count %11d\r\n"
                 "sector size %16d\r\nUnused Sectors %13d\r\nWasted Sectors %13d\r\nUnused Dir Entries %9d\r\n",
                 static_cast<unsigned>(m_store.GetVersion()), m_store.GetHighestSector(), m_store.GetSlotCount(),
                 m_store.GetSectorCount(), m_store.GetSectorSize(), m_store.CountFreeSectors(),
                 m_store.CountWastedSectors(), m_store.CountFreeSlots());
        return s.GetString();
    }

    // The profile is declared first, so it is in place before the script is built and is destroyed
    // after it.
    testsupport::IsolatedProfile m_profile;
    dialogtest::ModalScript m_script;
};

TEST_F(PmtDirectoryDlgTest, ListsEverySubFileWithSizeAndTimeAndTheCapacity)
{
    WriteSubFile("A.TXT", "abc");
    WriteSubFile("PICT\\LOGO.GIF", std::string(5000, 'g'));
    Run([&](CPmtDirectoryDlg& dlg) {
        EXPECT_EQ(dlg.m_listFiles.GetColumnTotal(), 3);
        CString capacity;
        dlg.m_staticCapacity.GetWindowText(capacity);
        EXPECT_EQ(capacity, CString(std::to_string(m_store.GetCapacityBytes()).c_str()) + " bytes");
        auto rows = Rows(dlg);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0][0], "A.TXT");
        EXPECT_EQ(rows[0][1], "3");
        EXPECT_EQ(rows[1][0], "PICT\\LOGO.GIF");
        EXPECT_EQ(rows[1][1], "5000");
        // The time depends on when the test runs, so only its form is checked.
        const std::regex when(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
        for (const auto& row : rows)
            EXPECT_TRUE(std::regex_match(row[2], when)) << row[2];
    });
}

TEST_F(PmtDirectoryDlgTest, SaveListingOfAnEmptyStoreHoldsTheStoreLinesAndTheRuleOnly)
{
    const std::string out = m_dir.file("listing.txt");
    m_script.fileAnswers = {out};
    Run([&](CPmtDirectoryDlg& dlg) {
        EXPECT_EQ(dlg.m_listFiles.GetItemCount(), 0);
        Click(dlg, IDC_PMT_SAVELISTING);
    });
    // With no sub-files nothing may follow the rule of 54 dashes.
    EXPECT_EQ(ReadText(out), StoreLines() + std::string(54, '-') + "\r\n");
}

TEST_F(PmtDirectoryDlgTest, SaveListingNumbersTheRowsAndCancelWritesNothing)
{
    WriteSubFile("A.TXT", "abc");
    WriteSubFile("PICT\\LOGO.GIF", std::string(123456, 'g'));
    const std::string out = m_dir.file("listing.txt");
    // The answers are used in turn: the first click is cancelled and the second gets the path.
    m_script.fileAnswers = {std::nullopt, out};
    Run([&](CPmtDirectoryDlg& dlg) {
        Click(dlg, IDC_PMT_SAVELISTING);
        EXPECT_FALSE(Exists(out));
        Click(dlg, IDC_PMT_SAVELISTING);
    });
    // A row is the number in 4 columns, the size in 11 and the name after three blanks, so sizes
    // of one and of six digits end in the same column.
    EXPECT_EQ(ReadText(out), StoreLines() + std::string(54, '-') + "\r\n" +
                                 "   1          3   A.TXT\r\n"
                                 "   2     123456   PICT\\LOGO.GIF\r\n");
    // Looks through the listing's folder for names that begin with "listing.txt.", the form of a
    // temporary file beside the target. Because of the added dot the listing itself does not
    // match.
    for (const auto& entry : std::filesystem::directory_iterator(out.substr(0, out.rfind('/'))))
        EXPECT_NE(entry.path().filename().string().rfind(out.substr(out.rfind('/') + 1) + ".", 0), 0u)
            << "left behind: " << entry.path();
}

TEST_F(PmtDirectoryDlgTest, DeleteAsksFirstAndCancelLeavesTheStoreAsItWas)
{
    WriteSubFile("A.TXT", "abc");
    WriteSubFile("B.TXT", "bcd");
    Run([&](CPmtDirectoryDlg& dlg) {
        // Without a selected row nothing is asked.
        Click(dlg, IDC_PMT_DELETE);
        EXPECT_TRUE(m_script.messages.empty());

        Select(dlg, "A.TXT");
        m_script.messageAnswer = IDCANCEL;
        Click(dlg, IDC_PMT_DELETE);
        // Comparing the whole vector also shows that exactly one question was asked.
        EXPECT_EQ(m_script.messages, std::vector<std::string>{"Confirm Deletion of A.TXT"});
        EXPECT_EQ(ReadSubFile(m_store, "A.TXT"), "abc");
        EXPECT_EQ(Rows(dlg).size(), 2u);

        m_script.messageAnswer = IDOK;
        // The row is not selected again, so this also checks that a cancelled deletion keeps the
        // selection.
        Click(dlg, IDC_PMT_DELETE);
        EXPECT_EQ(ReadSubFile(m_store, "A.TXT"), "<missing>");
        auto rows = Rows(dlg);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], "B.TXT");
    });
}

// A name from the course that holds the list's field separator shows cut
// in its row; the commands on that row still act on its own sub-file, never
// on another one whose name is the cut text.
TEST_F(PmtDirectoryDlgTest, CommandsActOnTheSubFileOfTheRowEvenWhenItsNameHoldsTheSeparator)
{
    WriteSubFile("A.TXT", "abc");
    // The backspace in this name is the list's field separator, so both rows show as A.TXT.
    WriteSubFile("A.TXT\bzz", "other");
    const std::string out = m_dir.file("saved.bin");
    m_script.fileAnswers = {out};
    m_script.messageAnswer = IDOK;
    Run([&](CPmtDirectoryDlg& dlg) {
        ASSERT_EQ(Rows(dlg).size(), 2u);
        // Picked by index, because Select compares the displayed text and would stop at the first
        // A.TXT.
        dlg.m_listFiles.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(dlg.GetSelectedName(), CString("A.TXT\bzz"));
        // Saving must come before deleting, as both act on the same selected row and the sub-file
        // is gone after the second.
        Click(dlg, IDC_PMT_SAVEFILE);
        Click(dlg, IDC_PMT_DELETE);
    });
    EXPECT_EQ(ReadText(out), "other");
    EXPECT_EQ(ReadSubFile(m_store, "A.TXT"), "abc");
    EXPECT_EQ(ReadSubFile(m_store, "A.TXT\bzz"), "<missing>");
}

TEST_F(PmtDirectoryDlgTest, DefaultNameForSaving)
{
    // The folder part is dropped when the last part has a dot, as in X\Y\Z.PG, which is offered as
    // Z.PG. DOCS\README has no dot after the backslash and is offered unchanged.
    const struct {
        const char* subFile;
        const char* offered;
    } cases[] = {
        {"PICT\\LOGO.GIF", "LOGO.GIF"}, {"README", "README"},   {"DOCS\\README", "DOCS\\README"},
        {"A.B.C", "A.B.C"},             {"X\\Y\\Z.PG", "Z.PG"}, {"", "*.*"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CPmtDirectoryDlg::DefaultSaveName(c.subFile).GetString(), c.offered) << c.subFile;
}

TEST_F(PmtDirectoryDlgTest, SaveFileOffersTheNameAndCopiesTheSubFile)
{
    const std::string content(70000, 'x'); // more than two 32 KB blocks
    WriteSubFile("PICT\\LOGO.GIF", content);
    const std::string out = m_dir.file("logo.gif");
    m_script.fileAnswers = {std::nullopt, out};
    Run([&](CPmtDirectoryDlg& dlg) {
        Select(dlg, "PICT\\LOGO.GIF");
        Click(dlg, IDC_PMT_SAVEFILE);
        EXPECT_FALSE(Exists(out));
        Click(dlg, IDC_PMT_SAVEFILE);
    });
    // The cancelled dialog counts too, so two clicks give two proposals.
    ASSERT_EQ(m_script.fileProposals.size(), 2u);
    // The name is searched for within the proposal, which leaves room for other text around it;
    // the folder of the sub-file must not be part of that.
    EXPECT_NE(m_script.fileProposals[0].find("LOGO.GIF"), std::string::npos) << m_script.fileProposals[0];
    EXPECT_EQ(m_script.fileProposals[0].find("PICT"), std::string::npos) << m_script.fileProposals[0];
    EXPECT_EQ(ReadText(out), content);
}

TEST_F(PmtDirectoryDlgTest, ReplaceFileCopiesTheChosenDiskFileIntoTheSubFile)
{
    WriteSubFile("A.TXT", "old");
    const std::string source = m_dir.file("new.txt");
    storetest::WriteBytes(source, {'n', 'e', 'w', '!'});
    m_script.fileAnswers = {std::nullopt, source};
    Run([&](CPmtDirectoryDlg& dlg) {
        Select(dlg, "A.TXT");
        Click(dlg, IDC_PMT_REPLACE);
        EXPECT_EQ(ReadSubFile(m_store, "A.TXT"), "old");
        Click(dlg, IDC_PMT_REPLACE);
    });
    // One entry for two clicks: the cancelled file dialog must not lead to the copy dialog.
    EXPECT_EQ(m_script.innerDialogs, std::vector<std::string>{"Replacing File"});
    EXPECT_EQ(ReadSubFile(m_store, "A.TXT"), "new!");
}

TEST_F(PmtDirectoryDlgTest, CopyAsksWhereToWriteAndNeverReplacesTheOpenStore)
{
    WriteSubFile("A.TXT", "abc");
    WriteSubFile("B.TXT", std::string(3000, 'b'));
    const std::string copy = m_dir.file("copy.qxc");
    // Taken after the sub-files are written and before the dialog runs, as the state the store's
    // file must still have at the end.
    const std::vector<unsigned char> before = storetest::ReadBytes(m_path);
    // One answer for each of the three clicks: cancel, the path of the open store, and a new file.
    m_script.fileAnswers = {std::nullopt, m_path, copy};
    Run([&](CPmtDirectoryDlg& dlg) {
        Click(dlg, IDC_PMT_COPY); // cancelled
        Click(dlg, IDC_PMT_COPY); // the open store itself: refused
        // After the save dialog's own question about replacing the file.
        ASSERT_FALSE(m_script.messages.empty());
        EXPECT_EQ(m_script.messages.back(), "The copy cannot replace the open course file.");
        Click(dlg, IDC_PMT_COPY);
    });
    ASSERT_EQ(m_script.fileProposals.size(), 3u);
    EXPECT_NE(m_script.fileProposals[0].find("COPY.QXC"), std::string::npos);
    // Compares the whole file, so neither the refused copy nor the finished one may have changed a
    // byte of the open store.
    EXPECT_EQ(storetest::ReadBytes(m_path), before);
    // The copy ran in the copy dialog with its worker.
    EXPECT_EQ(m_script.innerDialogs, std::vector<std::string>{"Optimizing Book"});

    CPmtStore copied;
    // The copy is opened as a store in its own right and its tables are loaded before its
    // sub-files can be read, which shows that it is usable and not merely present.
    ASSERT_TRUE(copied.Open(copy.c_str(), FALSE));
    ASSERT_TRUE(copied.LoadTables());
    EXPECT_EQ(ReadSubFile(copied, "A.TXT"), "abc");
    EXPECT_EQ(ReadSubFile(copied, "B.TXT"), std::string(3000, 'b'));
    copied.Close();
}

TEST_F(PmtDirectoryDlgTest, CopyCancelledInItsDialogWritesNoFile)
{
    WriteSubFile("A.TXT", "abc");
    WriteSubFile("B.TXT", std::string(300000, 'b'));
    const std::string copy = m_dir.file("copy.qxc");
    const std::vector<unsigned char> before = storetest::ReadBytes(m_path);
    m_script.fileAnswers = {copy};
    // Called when the copy dialog comes up. The cancel is sent, so it has been handled by the time
    // the dialog runs on.
    m_script.onInnerDialog = [](platform::ModalStep& step) -> std::optional<int> {
        EXPECT_EQ(step.caption, "Optimizing Book");
        auto* copyDlg = static_cast<CCopyProgressDlg*>(step.window);
        EXPECT_TRUE(copyDlg->m_btnCancel.IsWindowEnabled());
        copyDlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
        return std::nullopt; // let it end as the user's cancel ends it
    };
    Run([&](CPmtDirectoryDlg& dlg) { Click(dlg, IDC_PMT_COPY); });
    EXPECT_EQ(m_script.innerDialogs, std::vector<std::string>{"Optimizing Book"});
    EXPECT_FALSE(Exists(copy));
    // Neither the target nor a temporary file under its name with ".tmp" may be left.
    EXPECT_FALSE(Exists(copy + ".tmp"));
    EXPECT_EQ(storetest::ReadBytes(m_path), before);
    EXPECT_EQ(ReadSubFile(m_store, "B.TXT"), std::string(300000, 'b'));
}

// Adds printing to a PDF file, so that page breaks can be checked by counting the pages of the
// result.
class PmtDirectoryPrintTest : public PmtDirectoryDlgTest {
protected:
    // Prints the list of a store holding nRows sub-files to the PDF printer;
    // the number of pages printed.
    int PrintRows(int nRows)
    {
        // Writes only what earlier calls have not written yet. Sub-files are never removed, so a
        // test has to call this with rising counts: after 48 rows, a call for 1 would still print
        // 48.
        for (int i = m_nWritten; i < nRows; ++i)
            WriteSubFile(("F" + std::to_string(1000 + i) + ".PG").c_str(), "x");
        m_nWritten = std::max(m_nWritten, nRows);
        const std::string pdf = m_dir.file("list" + std::to_string(nRows) + ".pdf");
        platform::ScopedPdfPrinter printer(pdf.c_str());
        // Confirms the print dialog and lets other inner dialogs run by themselves.
        m_script.onInnerDialog = [](platform::ModalStep& step) -> std::optional<int> {
            return step.caption == "Print" ? std::optional<int>(IDOK) : std::nullopt;
        };
        Run([](CPmtDirectoryDlg& dlg) { Click(dlg, IDC_PMT_PRINT); });
        EXPECT_TRUE(m_script.messages.empty());
        return printtest::PdfPageCount(pdf);
    }

    // The rows a page holds: every row whose line ends within the printer's
    // page. The first page's rows start below the date, two rules and the
    // eight store lines; the later pages' below their head and one rule.
    void PageCapacity(int& nFirst, int& nLater)
    {
        // Measures on the same kind of printer that PrintRows uses, so the figures fit the pages
        // it prints.
        platform::ScopedPdfPrinter printer(m_dir.file("probe.pdf").c_str());
        CDC dc;
        ASSERT_TRUE(dc.CreateDC("WINSPOOL", nullptr, nullptr, nullptr));
        const int py = dc.GetDeviceCaps(LOGPIXELSY);
        const int height = dc.GetDeviceCaps(VERTRES);
        // A line is a sixth of an inch and the top margin a quarter. At 600 dots per inch and a
        // height of 6000, lines are 100 high, the first page's rows start at 150 + 1100 = 1250 and
        // later ones at 150 + 150 = 300. That gives 47 and 57 rows, since the division drops a row
        // that would not fit whole.
        const int lh = py / 6;
        nFirst = (height - (py / 4 + 11 * lh)) / lh;
        nLater = (height - (py / 4 + lh + lh / 2)) / lh;
        dc.DeleteDC();
    }

    int m_nWritten = 0;
};

TEST_F(PmtDirectoryPrintTest, PagesBreakWhereThePrintersPageEnds)
{
    int nFirst = 0, nLater = 0;
    PageCapacity(nFirst, nLater);
    // This also stops the test when PageCapacity gave up early: its failed ASSERT leaves only that
    // function, and both counts stay 0.
    ASSERT_GT(nFirst, 10);
    // The counts lie on both sides of each page break. With 47 and 57 rows to a page, 47 gives one
    // page, 48 and 104 give two, and 105 gives three. They rise because PrintRows can only add
    // rows.
    const struct {
        int rows;
        int pages;
    } cases[] = {
        {1, 1}, {nFirst, 1}, {nFirst + 1, 2}, {nFirst + nLater, 2}, {nFirst + nLater + 1, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintRows(c.rows), c.pages) << c.rows << " rows";
}

TEST_F(PmtDirectoryPrintTest, CancelPrintsNothingAndAMissingPrinterIsReported)
{
    WriteSubFile("A.TXT", "abc");
    const std::string pdf = m_dir.file("never.pdf");
    platform::ScopedPdfPrinter printer(pdf.c_str());
    std::vector<std::optional<int>> answers = {IDCANCEL, IDOK};
    m_script.onInnerDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        // Answers are used up in order: the first print dialog is cancelled, the second is
        // confirmed with a printer name that does not exist.
        std::optional<int> answer = answers.front();
        answers.erase(answers.begin());
        if (answer == IDOK)
            step.text = "No Such Printer";
        return answer;
    };
    Run([](CPmtDirectoryDlg& dlg) {
        Click(dlg, IDC_PMT_PRINT);
        Click(dlg, IDC_PMT_PRINT);
    });
    EXPECT_EQ(m_script.innerDialogs, (std::vector<std::string>{"Print", "Print"}));
    // The single message belongs to the second click; a cancelled print reports nothing.
    EXPECT_EQ(m_script.messages, std::vector<std::string>{"GetPrinterDC Failed!"});
    EXPECT_FALSE(Exists(pdf));
}

TEST_F(PmtDirectoryDlgTest, WithoutAStoreTheCommandsDoNothing)
{
    // Built here and not through Run, which would give it the fixture's store.
    CPmtDirectoryDlg dlg;
    // Paths are ready for commands that ask for a file, so one that went ahead would not be
    // stopped by a cancelled dialog and would leave its proposal behind.
    m_script.fileAnswers = {m_dir.file("x"), m_dir.file("y"), m_dir.file("z")};
    m_script.Run<CPmtDirectoryDlg>(dlg, [](CPmtDirectoryDlg& d) {
        EXPECT_EQ(d.m_listFiles.GetItemCount(), 0);
        CString capacity;
        d.m_staticCapacity.GetWindowText(capacity);
        EXPECT_STREQ(capacity.GetString(), "N/A");
        // No row is selected either, as the list is empty.
        for (UINT id : {IDC_PMT_DELETE, IDC_PMT_COPY, IDC_PMT_SAVEFILE, IDC_PMT_PRINT, IDC_PMT_SAVELISTING,
                        IDC_PMT_REPLACE})
            Click(d, id);
    });
    EXPECT_TRUE(m_script.fileProposals.empty());
    EXPECT_TRUE(m_script.messages.empty());
    EXPECT_TRUE(m_script.innerDialogs.empty());
}

} // namespace
