// Every command that writes into the working copy of a course marks the
// course changed, whichever dialog wrote it: the title takes its " *",
// File > Exit asks, Yes keeps what was written in the course file and No
// leaves the file's bytes as they were. (A test made in Tools > Configure
// Tests was written into the working copy only, the course stayed unmarked,
// and Exit ended without a question and lost it.) On the other side,
// opening a course, going from page to page, and what a reader or an author
// keeps beside the course (bookmarks) leave it unmarked and its file as it
// was.
#include "tests/road/ui/AuthorRoad.h"

#include "exchange/TemplateManagerPage.h"
#include "images/ImageElement.h"
#include "platform/ui/GuiApplication.h"
#include "media/MediaLibraryDlg.h"
#include "questions/TestCfgSelectionDlg.h"
#include "questions/TestConfigDlg.h"
#include "resources/ids/BookAttributesDlg.h"
#include "resources/ids/BookMarkDlg.h"
#include "resources/ids/CourseSettingsDlg.h"
#include "resources/ids/IndexDlg.h"
#include "resources/ids/InterchangeDlg.h"
#include "resources/ids/MediaChooser.h"
#include "resources/ids/PageAttributesDlg.h"
#include "resources/ids/PmtDirectoryDlg.h"
#include "resources/ids/SlideDialogs.h"
#include "resources/ids/TestConfigDlg.h"
#include "resources/ids/TocDlg.h"
#include "shell/CourseSettingsDlg.h"
#include "shell/ProgramSetup.h"
#include "shell/TocDlg.h"
#include "store/model/NavObjBase.h"
#include "store/model/TestConfig.h"
#include "store/ui/PmtDirectoryDlg.h"
#include "tests/support/DialogControls.h"
#include "tests/support/SolidBmp.h"
#include "tests/support/TimerHand.h"
#include "tools/samplecourse/SampleCourse.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace road;
using testsupport::NotifyControl;

// A test no page names, which the rows edit, delete and replace.
constexpr const char* kExtraTest = "EXTRA.TST";

// What a replaced test file holds afterwards.
const std::string kReplacement = "Aus einer Datei\r\n";

// What a row learnt while it drove its command (the file name of a page or
// book it took away), for the check of what was kept.
std::string g_gone;

class ChangeMarkRoadBase;

struct WritingCommand {
    const char* name;
    // Drives the command as the author does.
    void (*act)(ChangeMarkRoadBase& road);
    // Whether the saved course holds what the command wrote.
    bool (*kept)(const std::map<std::string, std::string>& records);
};

void PrintTo(const WritingCommand& command, std::ostream* os)
{
    *os << command.name;
}

class ChangeMarkRoadBase : public AuthorRoad {
public:
    using AuthorRoad::answers;
    using AuthorRoad::Command;
    using AuthorRoad::View;

    // How a dialog a row works in is left: with its OK, or closed as it
    // stands (what it changed stays changed).
    enum class Leave { WithOK, AsItStands };

    // The dialog the command opens, shown: work is done in it, then it is
    // left.
    template <class Dialog>
    void WorkIn(UINT nCommand, UINT templateId, const std::function<void(Dialog&)>& work, Leave leave)
    {
        bool shown = false;
        dialogs[templateId] = [&](platform::ModalStep& step) -> std::optional<int> {
            shown = true;
            auto* dlg = testsupport::DialogOf<Dialog>(step);
            work(*dlg);
            if (leave == Leave::AsItStands) {
                AfxPumpPendingMessages();
                return IDCANCEL;
            }
            NotifyControl(dlg, IDOK);
            return IDOK;
        };
        Command(nCommand);
        dialogs.erase(templateId);
        EXPECT_TRUE(shown);
    }

    // Tools > Configure Tests: the list of the course's tests; work is done
    // in it, then OK.
    void ConfigureTests(const std::function<void(CTestCfgSelectionDlg&)>& work)
    {
        WorkIn(ID_CONFIGURE_TESTS, IDD_TEST_SELECTION, work, Leave::WithOK);
    }

    // One test's dialog, opened from the list by the button: the title
    // typed, the first book ticked when asked, OK.
    void TestDialog(CTestCfgSelectionDlg& list, int nButton, const char* pszTitle, bool bTickBook)
    {
        bool shown = false;
        dialogs[IDD_TEST_CONFIG] = [&](platform::ModalStep& step) -> std::optional<int> {
            shown = true;
            auto* dlg = testsupport::DialogOf<CTestConfigDlg>(step);
            dlg->SetDlgItemText(IDC_TESTCFG_TITLE, pszTitle);
            if (bTickBook) {
                EXPECT_GT(dlg->m_BookList.GetItemCount(), 0);
                dlg->m_BookList.SetCheck(0, TRUE);
            }
            NotifyControl(dlg, IDOK);
            return IDOK;
        };
        NotifyControl(&list, nButton);
        dialogs.erase(IDD_TEST_CONFIG);
        EXPECT_TRUE(shown);
    }

    static void SelectRow(CAppListCtrl& list, const char* pszText, int nColumn)
    {
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (list.GetItemText(i, nColumn) == CString(pszText)) {
                list.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                AfxPumpPendingMessages();
                return;
            }
        ADD_FAILURE() << pszText << " is not listed";
    }

    // Tools > Page Store: the course's files; work is done in it, then OK.
    void PageStore(const std::function<void(CPmtDirectoryDlg&)>& work)
    {
        WorkIn(ID_PMT_DIRECTORY, IDD_PMT_DIRECTORY, work, Leave::WithOK);
    }

    std::string DiskFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = user.file(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // A dialog the command shows, answered by the hand given (which presses
    // the dialog's own buttons) with the result it returns.
    void Answer(UINT templateId, std::function<int(CWnd*)> hand)
    {
        dialogs[templateId] = [hand = std::move(hand)](platform::ModalStep& step) -> std::optional<int> {
            return hand(static_cast<CWnd*>(step.window));
        };
    }

    // Tools > Table of Contents: work is done in the tree and its buttons,
    // then the dialog is closed (what it changed stays changed).
    void Contents(const std::function<void(CTocDlg&)>& work) { WorkIn(ID_EDIT_TOC, IDD_TOC, work, Leave::AsItStands); }
    static void ClickPage(CTocDlg& toc, CNavObjBase* book, int nIndex)
    {
        HTREEITEM h = toc.FindPageItem(book, nIndex);
        ASSERT_NE(h, nullptr) << nIndex;
        ClickTreeItem(toc.m_tree, h);
    }
    static void ClickBook(CTocDlg& toc, CNavObjBase* book)
    {
        HTREEITEM h = toc.FindBookItem(book);
        ASSERT_NE(h, nullptr);
        ClickTreeItem(toc.m_tree, h);
    }
    CNavObjBase* Book(const char* pszName)
    {
        CNavObjBase* book = View()->GetCourse().FindBookByName(pszName, TRUE);
        EXPECT_NE(book, nullptr) << pszName;
        return book;
    }
    // A dialog that asks for a name: the name typed into its field, OK.
    void NameTyped(UINT templateId, UINT nField, const char* pszName)
    {
        Answer(templateId, [nField, pszName](CWnd* dlg) {
            dlg->SetDlgItemText(nField, pszName);
            NotifyControl(dlg, IDOK);
            return IDOK;
        });
    }
    // The page attributes dialog, or the book's.
    void PageNamed(const char* pszName) { NameTyped(IDD_PAGE_ATTRIBUTES, IDC_PAGE_NAME, pszName); }
    void BookNamed(const char* pszName) { NameTyped(IDD_BOOK_ATTRIBUTES, IDC_BOOK_NAME, pszName); }

    // The dialog's button pressed, and the question it asks answered.
    void PressAnswering(CWnd& dlg, UINT nButton, const char* pszQuestion, int nAnswer)
    {
        answers.Reply(pszQuestion, nAnswer);
        NotifyControl(&dlg, nButton);
        answers.ClearReplies();
    }
    // The command run, and the question it asks answered.
    void CommandAnswering(UINT nID, const char* pszQuestion, int nAnswer)
    {
        answers.Reply(pszQuestion, nAnswer);
        Command(nID);
        answers.ClearReplies();
    }
    // Tools > Build Index: no numbers in it, and the index shown closed.
    void BuildIndex()
    {
        Answer(IDD_INDEX, [](CWnd*) { return IDCANCEL; });
        CommandAnswering(ID_BUILD_INDEX, "Do you want to include numbers", IDNO);
    }

    // What was done wrote nothing into the course: the title has no "*",
    // Exit asks nothing (where Yes would save), and the course file keeps
    // its bytes.
    void ExpectUnmarkedOnExit(const std::string& file, const std::string& before)
    {
        EXPECT_FALSE(Contains(Doc()->GetTitle().GetString(), "*")) << Doc()->GetTitle().GetString();
        answers.messages.clear();
        QuitAnswering(IDYES);
        EXPECT_FALSE(answers.Saw("Save changes"));
        EXPECT_TRUE(FileBytes(file) == before);
    }

    // A placement the program asks for is made with a click on the page.
    void PlaceOnce(POINT at)
    {
        placements = 1;
        answers.onTracking = [this, at](platform::ModalStep&) -> std::optional<int> {
            return ClickToPlace(hand, placements, View()->GetSafeHwnd(), at);
        };
    }

    // The sample's first page's text, made the text the author works in.
    HWND ClickIntoText()
    {
        CPage* page = View()->GetCurrentPage();
        CPageElement* element = page ? page->GetFirstEditor() : nullptr;
        CWnd* wnd = element ? element->GetElementWindow() : nullptr;
        if (!wnd)
            return nullptr;
        Click(wnd->GetSafeHwnd(), POINT{20, 20});
        return ActiveTextWindow();
    }

    testsupport::TimerHand hand;
    int placements = 0;
    std::unique_ptr<CElementKindRegistration> imageKind = CImageElement::RegisterKind();

protected:
    void SetUp() override
    {
        g_gone.clear();
        // Each dialog the rows drive by its template (other dialogs, the
        // copy's progress among them, run as they do).
        answers.onDialog = [this](platform::ModalStep& step) -> std::optional<int> {
            const auto found = dialogs.find(step.templateId);
            return found == dialogs.end() ? std::nullopt : found->second(step);
        };
        folder = user.file("Übungen");
        std::filesystem::create_directories(folder);
        path = folder + "/Kürs.QXC";
        // Made under a plain name, then put in the folder.
        const std::string made = user.file("Made.QXC");
        // The sample's books and a book no page jumps to, which a row deletes.
        samplecourse::CourseSpec spec = samplecourse::SampleSpec();
        samplecourse::BookSpec appendix;
        appendix.name = "Anhang";
        appendix.bookId = 3;
        appendix.pages = {samplecourse::PageSpec{"Nachtrag", "Zuletzt"}};
        spec.books.push_back(appendix);
        ASSERT_TRUE(samplecourse::MakeCourse(made, spec));
        {
            CPmtStore store;
            ASSERT_TRUE(store.Open(made.c_str(), TRUE) && store.LoadTables());
            CTestConfig config;
            config.m_pStore = &store;
            config.SetTitle("Erster Test");
            ASSERT_TRUE(config.Save(kExtraTest));
            store.Close();
        }
        std::filesystem::rename(made, path);
        bytes = FileBytes(path);
    }

    void TearDown() override
    {
        AuthorRoad::TearDown();
        answers.onTracking = nullptr;
    }

public:
    using AuthorRoad::user;
    std::map<UINT, std::function<std::optional<int>(platform::ModalStep&)>> dialogs;
    std::string folder;
    std::string path;
    std::string bytes;
};

class ChangeMarkRoad : public ChangeMarkRoadBase, public ::testing::WithParamInterface<WritingCommand> {
protected:
    // The program on the course in Writer mode, the command run: the title
    // is marked at once (or, for a copy made by a worker, as soon as the
    // program looks again).
    void RunCommand()
    {
        Start(TRUE, path);
        ASSERT_FALSE(Doc()->IsModified());
        ASSERT_FALSE(Contains(Doc()->GetTitle().GetString(), "*"));
        GetParam().act(*this);
        EXPECT_TRUE(PumpUntil([this] { return Contains(Doc()->GetTitle().GetString(), " *"); }))
            << Doc()->GetTitle().GetString();
    }

    // The sub-files of the course file as saved; a course that cannot be
    // read holds none, and then no row counts as kept.
    bool Kept()
    {
        const auto records = Records(platform::ProgramPath(path).GetString());
        return !records.empty() && GetParam().kept(records);
    }
};

bool HasTestTitled(const std::map<std::string, std::string>& records, const std::string& title)
{
    for (const auto& [name, content] : records)
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".TST") == 0 && Contains(content, "\n" + title))
            return true;
    return false;
}

bool AnyHolds(const std::map<std::string, std::string>& records, const std::string& text)
{
    for (const auto& [name, content] : records)
        if (HoldsText(content, text))
            return true;
    return false;
}

bool AnyNamed(const std::map<std::string, std::string>& records, const std::string& part)
{
    for (const auto& [name, content] : records)
        if (Contains(name, part))
            return true;
    return false;
}

// A course of one book of its own, made under a plain name and put in the
// author's folder.
std::string OtherCourse(ChangeMarkRoadBase& road)
{
    samplecourse::CourseSpec spec;
    samplecourse::BookSpec book;
    book.name = "Fremdes Buch";
    book.bookId = 7;
    book.pages = {samplecourse::PageSpec{"Fremde Seite", "Fremdes Kapitel"}};
    spec.books = {book};
    const std::string made = road.user.file("Fremd.QXC");
    EXPECT_TRUE(samplecourse::MakeCourse(made, spec));
    const std::string path = road.folder + "/Fremd.QXC";
    std::filesystem::rename(made, path);
    return path;
}

const WritingCommand kCommands[] = {
    {"ANewTest",
     [](ChangeMarkRoadBase& road) {
         road.ConfigureTests(
             [&](CTestCfgSelectionDlg& list) { road.TestDialog(list, IDC_TESTSEL_NEW, "Zweiter Test", true); });
     },
     [](const std::map<std::string, std::string>& records) {
         return HasTestTitled(records, "Zweiter Test") && records.count(kExtraTest) == 1;
     }},
    {"ATestsTitleEdited",
     [](ChangeMarkRoadBase& road) {
         road.ConfigureTests([&](CTestCfgSelectionDlg& list) {
             ChangeMarkRoadBase::SelectRow(list.m_List, kExtraTest, 1);
             road.TestDialog(list, IDC_TESTSEL_EDIT, "Neuer Titel", false);
         });
     },
     [](const std::map<std::string, std::string>& records) {
         return records.count(kExtraTest) == 1 && HasTestTitled(records, "Neuer Titel");
     }},
    {"ATestDeleted",
     [](ChangeMarkRoadBase& road) {
         road.ConfigureTests([&](CTestCfgSelectionDlg& list) {
             ChangeMarkRoadBase::SelectRow(list.m_List, kExtraTest, 1);
             road.PressAnswering(list, IDC_TESTSEL_DELETE, "Do you really want to delete this test?", IDYES);
         });
     },
     [](const std::map<std::string, std::string>& records) { return records.count(kExtraTest) == 0; }},
    {"AFileDeletedInThePageStore",
     [](ChangeMarkRoadBase& road) {
         road.PageStore([&](CPmtDirectoryDlg& dlg) {
             ChangeMarkRoadBase::SelectRow(dlg.m_listFiles, kExtraTest, 0);
             road.PressAnswering(dlg, IDC_PMT_DELETE, "Confirm Deletion of", IDOK);
         });
     },
     [](const std::map<std::string, std::string>& records) { return records.count(kExtraTest) == 0; }},
    // The copy runs on a worker thread of the progress dialog.
    {"AFileReplacedInThePageStore",
     [](ChangeMarkRoadBase& road) {
         const std::string from = road.DiskFile("Ersatz.TST", kReplacement);
         road.PageStore([&](CPmtDirectoryDlg& dlg) {
             ChangeMarkRoadBase::SelectRow(dlg.m_listFiles, kExtraTest, 0);
             road.answers.files.push_back(platform::ProgramPath(from).GetString());
             NotifyControl(&dlg, IDC_PMT_REPLACE);
         });
     },
     [](const std::map<std::string, std::string>& records) {
         return records.count(kExtraTest) == 1 && records.at(kExtraTest) == kReplacement;
     }},
    // ---- the table of contents ----
    {"APageAddedInTheContents",
     [](ChangeMarkRoadBase& road) {
         road.PageNamed("Neue Seite");
         road.Contents([&](CTocDlg& toc) {
             ChangeMarkRoadBase::ClickPage(toc, road.Book("Lessons"), 1);
             NotifyControl(&toc, IDC_TOC_ADD);
         });
     },
     [](const std::map<std::string, std::string>& records) { return AnyHolds(records, "Neue Seite"); }},
    {"APageRenamedInTheContents",
     [](ChangeMarkRoadBase& road) {
         road.PageNamed("Umbenannt");
         road.Contents([&](CTocDlg& toc) {
             ChangeMarkRoadBase::ClickPage(toc, road.Book("Lessons"), 1);
             NotifyControl(&toc, IDC_TOC_EDIT);
         });
     },
     [](const std::map<std::string, std::string>& records) { return AnyHolds(records, "Umbenannt"); }},
    {"APageDeletedInTheContents",
     [](ChangeMarkRoadBase& road) {
         road.Contents([&](CTocDlg& toc) {
             CNavObjBase* book = road.Book("Lessons");
             g_gone = book->GetPageFileName(3).GetString();
             ChangeMarkRoadBase::ClickPage(toc, book, 3);
             road.PressAnswering(toc, IDC_TOC_DELETE, "Confirm Page Deletion", IDOK);
         });
     },
     [](const std::map<std::string, std::string>& records) {
         return !g_gone.empty() && records.count(g_gone) == 0;
     }},
    // The last page cut and pasted after the first.
    {"APageMovedInTheContents",
     [](ChangeMarkRoadBase& road) {
         road.Contents([&](CTocDlg& toc) {
             CNavObjBase* book = road.Book("Lessons");
             g_gone = book->GetFileName().GetString();
             ChangeMarkRoadBase::ClickPage(toc, book, 3);
             NotifyControl(&toc, IDC_TOC_CUT);
             ChangeMarkRoadBase::ClickPage(toc, book, 0);
             NotifyControl(&toc, IDC_TOC_PASTE);
         });
     },
     [](const std::map<std::string, std::string>& records) {
         if (records.count(g_gone) == 0)
             return false;
         const std::string& book = records.at(g_gone);
         const size_t moved = book.find("Summary");
         const size_t second = book.find("Practice");
         return moved != std::string::npos && second != std::string::npos && moved < second;
     }},
    {"ABookAddedInTheContents",
     [](ChangeMarkRoadBase& road) {
         road.BookNamed("Neues Buch");
         road.PageNamed("Erste Seite");
         road.Contents([&](CTocDlg& toc) { NotifyControl(&toc, IDC_TOC_NEW_BOOK); });
     },
     [](const std::map<std::string, std::string>& records) {
         return AnyHolds(records, "Neues Buch") && AnyHolds(records, "Erste Seite");
     }},
    {"ABookRenamedInTheContents",
     [](ChangeMarkRoadBase& road) {
         road.BookNamed("Aufgabenbuch");
         road.Contents([&](CTocDlg& toc) {
             ChangeMarkRoadBase::ClickBook(toc, road.Book("Lessons"));
             NotifyControl(&toc, IDC_TOC_EDIT);
         });
     },
     [](const std::map<std::string, std::string>& records) { return AnyHolds(records, "Aufgabenbuch"); }},
    {"ABookDeletedInTheContents",
     [](ChangeMarkRoadBase& road) {
         road.Contents([&](CTocDlg& toc) {
             CNavObjBase* book = road.Book("Anhang");
             g_gone = book->GetFileName().GetString();
             ChangeMarkRoadBase::ClickBook(toc, book);
             road.PressAnswering(toc, IDC_TOC_DELETE, "Confirm Book Deletion", IDOK);
         });
     },
     [](const std::map<std::string, std::string>& records) {
         return !g_gone.empty() && records.count(g_gone) == 0 && !AnyHolds(records, "Nachtrag");
     }},
    // ---- imports ----
    {"AnExchangeFileInserted",
     [](ChangeMarkRoadBase& road) {
         const std::string file = road.DiskFile(
             "Übungen/Seite.kxf", "OBJECT:COURSE{OBJECT:BOOK{OBJECT:PAGE{PAGE_NAME=\"Eingelesen\";\n};};};\n");
         road.answers.files.push_back(platform::ProgramPath(file).GetString());
         road.Answer(IDD_INTERCHANGE, [](CWnd* dlg) {
             NotifyControl(dlg, IDC_INTERCHANGE_IMPORT);
             return IDOK;
         });
         road.Command(ID_IMPORT_KXF);
     },
     [](const std::map<std::string, std::string>& records) { return AnyHolds(records, "Eingelesen"); }},
    {"AnRtfFileImportedIntoTheText",
     [](ChangeMarkRoadBase& road) {
         const std::string file = road.DiskFile("Übungen/Text.rtf", "{\\rtf1\\ansi Hereingeholt aus RTF\\par}");
         EXPECT_NE(road.ClickIntoText(), nullptr);
         road.answers.files.push_back(platform::ProgramPath(file).GetString());
         road.Command(ID_IMPORT_RTF);
     },
     [](const std::map<std::string, std::string>& records) { return AnyHolds(records, "Hereingeholt aus RTF"); }},
    {"ACourseInserted",
     [](ChangeMarkRoadBase& road) {
         const std::string other = OtherCourse(road);
         road.answers.files.push_back(platform::ProgramPath(other).GetString());
         road.CommandAnswering(ID_INSERT_COURSE, "Note that the following items", IDOK);
     },
     [](const std::map<std::string, std::string>& records) {
         return AnyHolds(records, "Fremdes Buch") && AnyHolds(records, "Fremde Seite");
     }},
    // Page > Template: the page takes the template's elements.
    {"ATemplateApplied",
     [](ChangeMarkRoadBase& road) {
         const std::string file = road.DiskFile("Übungen/Knopf.kxf",
                                                "OBJECT:COURSE{OBJECT:BOOK{OBJECT:PAGE{TEMPLATE_NAME=\"Knopf\";\n"
                                                "OBJECT:FCNBT{XPOS=40;YPOS=40;WIDTH=150;HEIGHT=30;"
                                                "TEXT=\"Vorlagenknopf\";};\n};};};\n");
         road.Answer(IDD_TEMPLATE_MANAGER, [file](CWnd* dlg) {
             static_cast<CTemplateManagerPage*>(dlg)->m_strChosenFile = platform::ProgramPath(file);
             return IDOK;
         });
         road.CommandAnswering(ID_EDIT_TEMPLATE, "All page elements will be deleted.", IDOK);
     },
     [](const std::map<std::string, std::string>& records) { return AnyHolds(records, "Vorlagenknopf"); }},
    // ---- media ----
    {"APictureFromTheMediaLibrary",
     [](ChangeMarkRoadBase& road) {
         const std::string picture = road.user.file("Übungen/Hafen.bmp");
         testsupport::WriteSolidBmp(picture, 120, 80, 30, 90, 200);
         road.Answer(IDD_MEDIA_LIBRARY, [picture](CWnd* dlg) {
             static_cast<CMediaLibraryDlg*>(dlg)->m_strChosen = platform::ProgramPath(picture);
             return IDOK;
         });
         road.PlaceOnce(POINT{300, 300});
         road.Command(ID_INSERT_FROM_LIBRARY);
     },
     [](const std::map<std::string, std::string>& records) { return AnyNamed(records, "Hafen"); }},
    // ---- the course's own settings and tools ----
    {"ACoursePropertyChanged",
     [](ChangeMarkRoadBase& road) {
         road.Answer(0, [](CWnd* pSheet) {
             auto* sheet = static_cast<CCourseSettingsDlg*>(pSheet);
             sheet->m_main.SetDlgItemText(IDC_COURSE_TITLE, "Hafenkurs");
             sheet->PressButton(PSBTN_OK);
             return IDOK;
         });
         road.Command(ID_EDIT_COURSE_PROPERTIES);
     },
     [](const std::map<std::string, std::string>& records) { return AnyHolds(records, "Hafenkurs"); }},
    {"AnIndexBuilt", [](ChangeMarkRoadBase& road) { road.BuildIndex(); },
     [](const std::map<std::string, std::string>& records) { return AnyNamed(records, ".IDX"); }},
};

// File > Exit, Close, Open (another course) and New each ask; No leaves
// the course file's bytes as they were.
TEST_P(ChangeMarkRoad, EveryWayOffTheCourseAsksAndNoLeavesItsFileAsItWas)
{
    const std::string other = user.file("Other.QXC");
    ASSERT_TRUE(samplecourse::MakeCourse(other, samplecourse::SampleSpec()));
    struct Way {
        const char* name;
        std::function<void()> leave;
    };
    const Way ways[] = {
        {"File > Exit", [] {}},
        {"File > Close", [this] { Command(ID_FILE_CLOSE); }},
        {"File > Open", [this, &other] { Open(other); }},
        {"File > New", [this] { Command(ID_FILE_NEW); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        RunCommand();
        answers.messages.clear();
        answers.Reply("Save changes", IDNO);
        way.leave();
        Quit();
        answers.ClearReplies();
        EXPECT_TRUE(answers.Saw("Save changes"));
        EXPECT_TRUE(FileBytes(path) == bytes);
    }
}

TEST_P(ChangeMarkRoad, ExitAsksAndYesKeepsWhatTheCommandWrote)
{
    RunCommand();
    answers.Reply("Save changes", IDYES);
    Quit();
    EXPECT_TRUE(answers.Saw("Save changes"));
    EXPECT_TRUE(Kept());
    EXPECT_COURSE_WHOLE(path);

    // Opened again, the course holds it and nothing asks to be saved.
    answers.messages.clear();
    Reopen(path);
    EXPECT_FALSE(Doc()->IsModified());
    Quit();
    EXPECT_FALSE(answers.Saw("Save changes"));
    EXPECT_TRUE(Kept());
}

INSTANTIATE_TEST_SUITE_P(EveryWritingCommand, ChangeMarkRoad, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<WritingCommand>& info) { return info.param.name; });

// What writes nothing into the course leaves it unmarked: the title has no
// " *", Exit asks nothing, and the course file keeps its bytes.
class NothingWritten : public ChangeMarkRoadBase {};

TEST_F(NothingWritten, OpeningTurningPagesAndBookmarksLeaveTheCourseUnmarked)
{
    // Every element kind the program makes, films among them.
    CProgramSetup program;
    struct Look {
        const char* name;
        BOOL bWriter;
        std::function<void()> act;
    };
    const auto turnPages = [this] {
        for (UINT nID : {ID_NEXT_PAGE, ID_NEXT_PAGE, ID_PREV_PAGE, ID_PAGE_LAST, ID_PAGE_FIRST}) {
            Command(nID);
            EXPECT_TRUE(WaitForPage());
        }
    };
    const auto chooseInContents = [this] {
        dialogs[IDD_TOC] = [this](platform::ModalStep& step) -> std::optional<int> {
            auto* toc = testsupport::DialogOf<CTocDlg>(step);
            ClickPage(*toc, Book("Lessons"), 2);
            NotifyControl(toc, IDOK);
            return IDOK;
        };
        Command(ID_EDIT_TOC);
        dialogs.erase(IDD_TOC);
        EXPECT_TRUE(WaitForPage());
        EXPECT_EQ(View()->GetShownPageIndex(), 2);
    };
    const auto addBookmark = [this] {
        bool shown = false;
        Answer(IDD_BOOKMARK, [&shown](CWnd* dlg) {
            shown = true;
            NotifyControl(dlg, IDC_BOOKMARK_ADD);
            NotifyControl(dlg, IDC_BOOKMARK_SAVE);
            NotifyControl(dlg, IDCANCEL);
            return IDCANCEL;
        });
        Command(ID_BOOKMARKS);
        dialogs.erase(IDD_BOOKMARK);
        EXPECT_TRUE(shown);
    };
    // Course Properties: the tabs looked at in turn, then Cancel.
    const auto lookAtProperties = [this](std::vector<int> tabs) {
        return [this, tabs] {
            bool shown = false;
            Answer(0, [&shown, tabs](CWnd* pSheet) {
                shown = true;
                auto* sheet = static_cast<CCourseSettingsDlg*>(pSheet);
                for (int nTab : tabs) {
                    EXPECT_TRUE(sheet->SetActivePage(nTab)) << nTab;
                    AfxPumpPendingMessages();
                }
                sheet->PressButton(PSBTN_CANCEL);
                return IDCANCEL;
            });
            Command(ID_EDIT_COURSE_PROPERTIES);
            dialogs.erase(0);
            EXPECT_TRUE(shown);
        };
    };
    const Look looks[] = {
        {"Writer mode, opened and left", TRUE, [] {}},
        {"Writer mode, Course Properties: Edit Users looked at and cancelled", TRUE, lookAtProperties({5})},
        {"Writer mode, Course Properties: Field Names, then Edit Users, cancelled", TRUE, lookAtProperties({4, 5})},
        {"Writer mode, Course Properties: every tab looked at and cancelled", TRUE,
         lookAtProperties({1, 2, 3, 4, 5, 0})},
        {"Writer mode, pages turned", TRUE, turnPages},
        {"Writer mode, a page chosen in the contents", TRUE, chooseInContents},
        {"Writer mode, a bookmark kept", TRUE, addBookmark},
        {"Writer mode, the contents opened and closed", TRUE, [this] { Contents([](CTocDlg&) {}); }},
        {"Writer mode, Configure Tests opened and closed", TRUE,
         [this] { ConfigureTests([](CTestCfgSelectionDlg&) {}); }},
        {"Writer mode, the page store opened and closed", TRUE, [this] { PageStore([](CPmtDirectoryDlg&) {}); }},
        // The film is taken into the course, then refused and its copy
        // deleted again.
        {"Writer mode, a film that cannot be shown refused", TRUE,
         [this] {
             const std::string film = folder + "/Kaputt.avi";
             std::filesystem::copy_file(std::string(MEDIA_TEST_DATA) + "/undecodable-mjpeg.avi", film,
                                        std::filesystem::copy_options::overwrite_existing);
             answers.files.push_back(platform::ProgramPath(film).GetString());
             // Chosen in the menu while the program's own event loop runs, as
             // the author's commands arrive (the film is tried in a loop of
             // its own inside it).
             hand.Post([this] {
                 Frame()->SendMessage(WM_COMMAND, ID_INSERT_VIDEO, 0);
                 PostQuitMessage(0);
             });
             platform::RunGuiEventLoop();
             platform::ResetQuit();
             bool told = false;
             for (const std::string& message : answers.messages)
                 told = told || Contains(message, "cannot be played");
             EXPECT_TRUE(told);
         }},
        {"Reader mode, pages turned", FALSE, turnPages},
        {"Reader mode, a page chosen in the contents", FALSE, chooseInContents},
        {"Reader mode, a bookmark kept", FALSE, addBookmark},
        {"Reader mode, an index built", FALSE, [this] { BuildIndex(); }},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        Start(look.bWriter, path);
        answers.messages.clear();
        look.act();
        EXPECT_TRUE(WaitForThePause());
        EXPECT_FALSE(Doc()->IsModified());
        ExpectUnmarkedOnExit(path, bytes);
    }
}

// Every page of the sample course (pictures, films, buttons, a background
// picture), visited through the table of contents in either mode with every
// element kind the program makes, leaves the course unmarked and its file as
// it was.
TEST_F(NothingWritten, EveryPageOfTheSampleVisitedThroughTheContentsMarksNothing)
{
    CProgramSetup program;
    const std::string sample = folder + "/Beispiel Ü.QXC";
    std::filesystem::copy_file(SAMPLE_COURSE_FILE, sample);
    const std::string sampleBytes = FileBytes(sample);
    for (const BOOL bWriter : {TRUE, FALSE}) {
        SCOPED_TRACE(bWriter ? "Writer mode" : "Reader mode");
        Start(bWriter, sample);
        int nVisited = 0;
        CNavObjArray& books = View()->GetCourse();
        for (int b = 0; b < books.GetBookCount(); ++b) {
            CNavObjBase* book = books.GetAt(b);
            for (int i = 0; i < book->GetPageCount(); ++i) {
                SCOPED_TRACE(book->GetPageName(i).GetString());
                bool listed = false;
                dialogs[IDD_TOC] = [&](platform::ModalStep& step) -> std::optional<int> {
                    auto* toc = testsupport::DialogOf<CTocDlg>(step);
                    // A reader's contents leave hidden pages out.
                    HTREEITEM h = toc->FindPageItem(book, i);
                    listed = h != nullptr;
                    if (!listed)
                        return IDCANCEL;
                    ClickTreeItem(toc->m_tree, h);
                    NotifyControl(toc, IDOK);
                    return IDOK;
                };
                Command(ID_EDIT_TOC);
                if (!listed)
                    continue;
                ++nVisited;
                EXPECT_TRUE(WaitForPage());
                EXPECT_TRUE(WaitForThePause());
                EXPECT_FALSE(Doc()->IsModified());
            }
        }
        dialogs.erase(IDD_TOC);
        EXPECT_GT(nVisited, 8);
        ExpectUnmarkedOnExit(sample, sampleBytes);
    }
}

} // namespace
