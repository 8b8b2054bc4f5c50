// The author's road, end to end: a new course is made, saved, filled with
// pages and formatted text, saved, closed and found again record by record;
// answering No keeps the file as last saved; reading a course never writes
// it; a lower-case name is kept.
#include "tests/road/ui/AuthorRoad.h"
#include "tests/support/DiskFiles.h"

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shell/ProgramSetup.h"
#include "tools/samplecourse/SampleCourse.h"

namespace {

using namespace road;

// The names of the page files whose records hold the text.
std::vector<std::string> PagesHolding(const std::map<std::string, std::string>& pages, const std::string& text)
{
    std::vector<std::string> names;
    for (const auto& [name, records] : pages)
        if (HoldsText(records, text))
            names.push_back(name);
    return names;
}

class Road : public AuthorRoad {};

TEST_F(Road, ANewCourseIsTypedSavedClosedAndFoundAgainRecordByRecord)
{
    Start(TRUE);
    NewCourse();
    ASSERT_TRUE(Doc()->IsNewCourse());
    EXPECT_FALSE(Doc()->IsModified());
    // The author's commands work in it.
    for (UINT nID : std::initializer_list<UINT>{ID_INSERT_TEXT_BOX, ID_PAGE_NEW, ID_FILE_SAVE, ID_FILE_SAVE_AS})
        EXPECT_TRUE(Enabled(nID)) << nID;

    // Save As writes a whole course: settings, book list, one book, one page.
    const std::string path = user.file("Road.QXC");
    ASSERT_TRUE(SaveAs(path)) << (answers.messages.empty() ? "" : answers.messages.back());
    auto made = Records(path);
    EXPECT_EQ(made.count("CourseSettings.cfg"), 1u);
    EXPECT_EQ(made.count("NAV.LST"), 1u);
    EXPECT_EQ(PageRecords(path).size(), 1u);

    // Text typed and made bold marks the course modified at once.
    HWND text = AddTextBox();
    ASSERT_NE(text, nullptr);
    Doc()->SetModifiedFlag(FALSE); // the insert itself marked it; typing must too
    Click(text, POINT{20, 20});
    Type(text, "Hello road");
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_TRUE(Contains(Doc()->GetTitle().GetString(), "Road *"));
    CtrlKey(text, 'A');
    Command(ID_TEXT_BOLD);

    // A new page has its file at once and takes text of its own.
    Command(ID_PAGE_NEW);
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(View()->GetShownPageIndex(), 1);
    HWND second = AddTextBox();
    ASSERT_NE(second, nullptr);
    Click(second, POINT{20, 20});
    Type(second, "Second page");

    ASSERT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.back());
    EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
    const auto saved = Records(path);
    const auto pages = PageRecords(path);
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(PagesHolding(pages, "Hello road").size(), 1u) << pages.begin()->second;
    EXPECT_EQ(PagesHolding(pages, "Second page").size(), 1u);
    // Bold, as the rich text of the record says.
    EXPECT_TRUE(HoldsText(pages.at(PagesHolding(pages, "Hello road")[0]), "\\b Hello road"));

    // Saved: closing asks nothing and leaves the file as it is.
    CloseCourse(IDCANCEL);
    EXPECT_FALSE(answers.Saw("Save changes"));
    EXPECT_TRUE(Records(path) == saved);

    // A fresh program shows it all again.
    Reopen(path);
    ASSERT_NE(ActiveTextWindow(), nullptr);
    EXPECT_TRUE(Contains(ShownText(ActiveTextWindow()), "Hello road"));
    Command(ID_NEXT_PAGE_CMD);
    ASSERT_NE(ActiveTextWindow(), nullptr);
    EXPECT_TRUE(Contains(ShownText(ActiveTextWindow()), "Second page"));
    EXPECT_FALSE(Doc()->IsModified());

    // Read and saved again unchanged, every record is the same.
    ExpectSavedAgainUnchanged(path, saved);
}

TEST_F(Road, AnsweringNoKeepsTheFileAsLastSaved)
{
    Start(TRUE);
    NewCourse();
    const std::string path = user.file("Kept.QXC");
    ASSERT_TRUE(SaveAs(path));
    HWND text = AddTextBox();
    ASSERT_NE(text, nullptr);
    Click(text, POINT{20, 20});
    Type(text, "Kept text");
    ASSERT_TRUE(Save());
    const std::string bytes = FileBytes(path);

    // An edit, then No when the course closes: the file keeps its bytes.
    Click(text, POINT{20, 20});
    Type(text, " and more");
    CloseCourse(IDNO);
    EXPECT_TRUE(answers.Saw("Save changes"));
    EXPECT_TRUE(FileBytes(path) == bytes);

    // Opening another course asks too; No keeps the file.
    const std::string other = user.file("Other.QXC");
    ASSERT_TRUE(samplecourse::MakeCourse(other, samplecourse::SampleSpec()));
    Reopen(path);
    text = ActiveTextWindow();
    ASSERT_NE(text, nullptr);
    Click(text, POINT{20, 20});
    Type(text, "Dropped");
    answers.messages.clear();
    answers.Reply("Save changes", IDNO);
    Open(other);
    answers.ClearReplies();
    EXPECT_TRUE(answers.Saw("Save changes"));
    EXPECT_EQ(std::string(Doc()->GetPathName().GetString()), other);
    EXPECT_TRUE(FileBytes(path) == bytes);

    // The same through File > Exit, and through a page change first.
    Reopen(path);
    text = ActiveTextWindow();
    ASSERT_NE(text, nullptr);
    Click(text, POINT{20, 20});
    Type(text, "Lost words");
    Command(ID_PAGE_NEW);
    answers.Reply("Save changes", IDNO);
    answers.messages.clear();
    Quit();
    EXPECT_TRUE(answers.Saw("Save changes"));
    EXPECT_TRUE(FileBytes(path) == bytes);

    Reopen(path);
    EXPECT_EQ(View()->GetCurrentBook()->GetPageCount(), 1);
    EXPECT_FALSE(Contains(ShownText(ActiveTextWindow()), "Lost words"));
    EXPECT_FALSE(Contains(ShownText(ActiveTextWindow()), "and more"));
}

TEST_F(Road, ReadingACourseNeverWritesIt)
{
    const std::string path = user.file("Sample.QXC");
    ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
    const std::string bytes = FileBytes(path);
    Start(FALSE, path);
    for (int i = 0; i < 6; ++i)
        Command(ID_NEXT_PAGE_CMD);
    Command(ID_PREV_PAGE_CMD);
    Command(ID_FILE_CLOSE);
    Quit();
    EXPECT_TRUE(FileBytes(path) == bytes);
    EXPECT_FALSE(answers.Saw("Save changes"));
}

// An author who only leafs through a course has changed nothing: no page
// counts as changed, and closing asks no question. The program's own set-up
// makes every element of the pages, pictures and buttons among them.
TEST_F(Road, LeafingThroughACourseInWriterModeChangesNothing)
{
    CProgramSetup program;
    // The sample course that ./run.sh opens.
    const std::string path = user.file("Sample.QXC");
    std::filesystem::copy_file(SAMPLE_COURSE_FILE, path);
    Start(TRUE, path);
    CNavObjArray& books = View()->GetCourse();
    for (int b = 0; b < books.GetBookCount(); ++b) {
        CNavObjBase* book = books.GetAt(b);
        View()->SetCurrentBook(book);
        for (int i = 0; i < book->GetPageCount(); ++i) {
            View()->GoToPage(i);
            ASSERT_TRUE(WaitForPage());
            ASSERT_TRUE(WaitForThePause());
            SCOPED_TRACE(book->GetPageName(i).GetString());
            ASSERT_NE(nullptr, View()->GetCurrentPage());
            EXPECT_FALSE(View()->GetCurrentPage()->HasUnsavedChanges());
            EXPECT_FALSE(Doc()->IsModified());
        }
    }
    // Once saved, an edited page is unchanged again: leaving it and coming
    // back asks for no save.
    View()->SetCurrentBook(books.GetAt(0));
    View()->GoToPage(0);
    Type(ActiveTextWindow(), "x");
    EXPECT_TRUE(Doc()->IsModified());
    ASSERT_TRUE(Save());
    View()->GoToPage(1);
    View()->GoToPage(0);
    EXPECT_FALSE(Doc()->IsModified());
    Command(ID_FILE_CLOSE);
    Quit();
    EXPECT_FALSE(answers.Saw("Save changes"));
}

// A course opened for reading and then taken into Writer mode is not
// changed by the switch: the page shown is made again for the author and
// nothing counts as an edit.
TEST_F(Road, TakingAReadCourseIntoWriterModeChangesNothing)
{
    CProgramSetup program;
    const std::string path = user.file("Sample.QXC");
    std::filesystem::copy_file(SAMPLE_COURSE_FILE, path);
    const std::string bytes = FileBytes(path);
    Start(FALSE, path);
    for (int i = 0; i < 2; ++i) {
        Command(ID_READER_MODE);
        ASSERT_TRUE(PumpUntil([this] { return View() && !View()->IsReaderMode(); }));
        ASSERT_TRUE(WaitForPage());
        ASSERT_TRUE(WaitForThePause());
        EXPECT_FALSE(Doc()->IsModified()) << "page " << i;
        const int nWas = View()->GetShownPageIndex();
        Command(ID_NEXT_PAGE_CMD);
        ASSERT_TRUE(PumpUntil([&] { return View()->IsPageShown() && View()->GetShownPageIndex() != nWas; }));
        ASSERT_TRUE(WaitForThePause());
        EXPECT_FALSE(Doc()->IsModified()) << "page " << i;
        Command(ID_READER_MODE);
        ASSERT_TRUE(PumpUntil([this] { return View() && View()->IsReaderMode(); }));
        ASSERT_TRUE(WaitForPage());
    }
    Command(ID_FILE_CLOSE);
    Quit();
    EXPECT_FALSE(answers.Saw("Save changes"));
    EXPECT_TRUE(FileBytes(path) == bytes);
}

TEST_F(Road, ALowerCaseNameIsKeptAndOpensWhateverTheCaseTyped)
{
    Start(TRUE);
    NewCourse();
    const std::string path = user.file("author.qxc");
    ASSERT_TRUE(SaveAs(path));
    EXPECT_TRUE(FileExists(path));
    EXPECT_FALSE(FileExists(user.file("author.QXC")));
    HWND text = AddTextBox();
    Click(text, POINT{20, 20});
    Type(text, "small letters");
    ASSERT_TRUE(Save());
    EXPECT_FALSE(FileExists(user.file("author.QXC")));
    CloseCourse();

    // Save As adds the extension only where none was typed.
    Start(TRUE);
    NewCourse();
    ASSERT_TRUE(SaveAs(user.file("plain.qxc")));
    answers.files.push_back(user.file("named"));
    Command(ID_FILE_SAVE_AS);
    EXPECT_TRUE(FileExists(user.file("named.qxc")));
    EXPECT_FALSE(FileExists(user.file("named")));
    answers.files.push_back(user.file("kept.course"));
    Command(ID_FILE_SAVE_AS);
    EXPECT_TRUE(FileExists(user.file("kept.course")));
    EXPECT_FALSE(FileExists(user.file("kept.QXC")));
    Quit();

    // The Open dialog takes the name with its extension in capitals.
    Start(TRUE);
    Open(user.file("author.QXC"));
    ASSERT_TRUE(Doc()->GetPageStore()->IsOpen()) << (answers.messages.empty() ? "" : answers.messages.back());
    EXPECT_EQ(std::string(Doc()->GetPathName().GetString()), path);
    EXPECT_TRUE(Contains(ShownText(ActiveTextWindow()), "small letters"));
    Type(ActiveTextWindow(), "x");
    ASSERT_TRUE(Save());
    EXPECT_FALSE(FileExists(user.file("author.QXC")));
    EXPECT_EQ(PagesHolding(PageRecords(path), "small letters").size(), 1u);
}

} // namespace

namespace {

// The working copy's folder of the running program.
std::string WorkingFolder(CMentoraDoc* doc)
{
    std::string working = doc->GetWorkingPath().GetString();
    return working.substr(0, working.rfind('/'));
}

// What a crash leaves: the working copy's folder with no program holding it,
// named as the program names them, and the record of the ended run that
// made it, as the program writes it.
std::string LeaveCrashedCopy(CMentoraDoc* doc, const std::string& name)
{
    const std::string from = WorkingFolder(doc);
    const std::string to = std::string(CMentoraDoc::WorkingCopyRoot().GetString()) + "/" + name;
    ::mkdir(to.c_str(), 0700);
    for (const char* file : {"course.QXC", "origin", "changed", "lock"}) {
        std::ofstream(to + "/" + file, std::ios::binary) << FileBytes(from + "/" + file);
    }
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    struct stat st{};
    ::lstat(to.c_str(), &st);
    const std::string records = CMentoraDoc::MadeRecordRoot().GetString();
    ::mkdir(records.c_str(), 0700);
    const unsigned long long born = testsupport::BirthOf(to);
    std::ofstream(records + "/" + std::to_string(ended) + "-" + name.substr(name.size() - 1) + "aaaaa.made")
        << "pid " << ended << " 0\nD " << st.st_dev << " " << st.st_ino << " " << born << " " << to << "\n";
    return to;
}

TEST_F(Road, AWorkingCopyLeftByACrashIsOfferedBack)
{
    Start(TRUE);
    NewCourse();
    const std::string path = user.file("Crash.QXC");
    ASSERT_TRUE(SaveAs(path));
    const std::string bytes = FileBytes(path);
    HWND text = AddTextBox();
    Click(text, POINT{20, 20});
    Type(text, "Unsaved words");
    Command(ID_SAVE_PAGE); // into the working copy, as the program does on the way
    const std::string taken = LeaveCrashedCopy(Doc(), "4001-1-1");
    // A second copy with more in it: it still holds something the course
    // lacks once the first is taken back and saved.
    Type(text, " More words");
    Command(ID_SAVE_PAGE);
    const std::string dropped = LeaveCrashedCopy(Doc(), "4001-2-1");
    answers.Reply("Save changes", IDNO);
    Quit();
    EXPECT_TRUE(FileBytes(path) == bytes);

    // The next run offers the changes back; Yes takes them, marked modified.
    answers.ClearReplies();
    answers.Reply("This course has changes that were never saved", IDYES);
    Reopen(path);
    EXPECT_TRUE(answers.Saw("This course has changes that were never saved"));
    EXPECT_TRUE(Doc()->IsModified());
    ASSERT_NE(ActiveTextWindow(), nullptr);
    EXPECT_TRUE(Contains(ShownText(ActiveTextWindow()), "Unsaved words"));
    ASSERT_TRUE(Save());
    EXPECT_EQ(PagesHolding(PageRecords(path), "Unsaved words").size(), 1u);
    Quit();
    // The copy taken back is gone with the run that took it.
    EXPECT_EQ(FileExists(taken) + FileExists(dropped), 1);

    // No throws the left copy away: it is not offered again.
    answers.ClearReplies();
    answers.messages.clear();
    answers.Reply("This course has changes that were never saved", IDNO);
    Reopen(path);
    EXPECT_TRUE(answers.Saw("This course has changes that were never saved"));
    EXPECT_FALSE(Doc()->IsModified());
    Quit();
    EXPECT_FALSE(FileExists(taken) || FileExists(dropped));
    answers.messages.clear();
    Reopen(path);
    EXPECT_FALSE(answers.Saw("This course has changes that were never saved"));

    // A left copy that held no unsaved change goes without a question.
    const std::string quiet = LeaveCrashedCopy(Doc(), "4001-3-1");
    ::unlink((quiet + "/changed").c_str());
    Quit();
    Reopen(path);
    EXPECT_FALSE(answers.Saw("This course has changes that were never saved"));
    EXPECT_FALSE(FileExists(quiet));
}

TEST_F(Road, ACoursesPasswordsHoldInBothModes)
{
    Start(TRUE);
    NewCourse();
    const std::string path = user.file("Guarded.QXC");
    CCourseSettings& settings = View()->GetCourseSettings();
    settings.m_bWriterPassword = 1;
    settings.m_dwWriterPasswordCrc = PasswordChecksum("writer");
    settings.m_bReaderPassword = 1;
    settings.m_dwReaderPasswordCrc = PasswordChecksum("reader");
    ASSERT_TRUE(SaveAs(path));
    Quit();
    const std::string bytes = FileBytes(path);

    struct Case {
        const char* name;
        BOOL writer;
        std::vector<std::string> typed;
        bool opened, editing;
    };
    const Case cases[] = {
        {"reader without the password", FALSE, {}, false, false},
        {"reader with a wrong password", FALSE, {"writer"}, false, false},
        {"reader with the password", FALSE, {"reader"}, true, false},
        {"writer without the reader password", TRUE, {"writer"}, false, false},
        {"writer with a wrong writer password", TRUE, {"reader", "wrong"}, true, false},
        {"writer with both passwords", TRUE, {"reader", "writer"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.passwords.assign(c.typed.begin(), c.typed.end());
        Start(c.writer, path, false);
        const bool shown = PumpUntil([this] { return View() && View()->IsPageShown(); }, 1000);
        EXPECT_EQ(shown, c.opened);
        if (shown) {
            EXPECT_EQ(IsWriterMode() != FALSE, c.editing);
            EXPECT_EQ(Doc()->IsEditing() != FALSE, c.editing);
        }
        Quit();
        EXPECT_TRUE(FileBytes(path) == bytes);
    }

    // Entering Writer mode from Reader mode asks the Writer password.
    answers.passwords = {"reader"};
    Start(FALSE, path);
    answers.passwords = {"wrong"};
    Command(ID_READER_MODE);
    EXPECT_FALSE(IsWriterMode());
    EXPECT_FALSE(Doc()->IsEditing());
    answers.passwords = {"writer"};
    Command(ID_READER_MODE);
    EXPECT_TRUE(IsWriterMode());
    EXPECT_TRUE(Doc()->IsEditing());
}

} // namespace

namespace {

CSize ViewClientSize(CMentoraView* view)
{
    CRect rc;
    view->CWnd::GetClientRect(&rc);
    return rc.Size();
}

TEST_F(Road, TheWholePageIsVisibleInBothModes)
{
    Start(TRUE);
    NewCourse();
    // A course of 400 x 300 pixel pages (the Custom window size).
    CCourseSettings& settings = View()->GetCourseSettings();
    settings.SetScreenSize(400, 300, 6);
    settings.ApplyDisplay(FALSE);
    AfxPumpPendingMessages();
    // The menu and the author's bars are outside the page.
    EXPECT_EQ(ViewClientSize(View()), CSize(400, 300));
    const std::string path = user.file("Small.QXC");
    Doc()->SetModifiedFlag(TRUE);
    ASSERT_TRUE(SaveAs(path));

    // Reader mode shows fewer bars: the frame follows, the page stays whole.
    Command(ID_READER_MODE);
    ASSERT_FALSE(IsWriterMode());
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(ViewClientSize(View()), CSize(400, 300));
    // The frame keeps that size.
    Frame()->MoveWindow(0, 0, 700, 560);
    AfxPumpPendingMessages();
    EXPECT_EQ(ViewClientSize(View()), CSize(400, 300));

    // A fresh start on the course in Reader mode fits the page too.
    Reopen(path, FALSE);
    Command(ID_FIRST_PAGE);
    EXPECT_EQ(ViewClientSize(View()), CSize(400, 300));
}

} // namespace

namespace {

TEST_F(Road, SwitchingModesEditsAfterwardsShowsTheEditsAndNoDropsThemOnClosing)
{
    Start(TRUE);
    NewCourse();
    const std::string path = user.file("Modes.QXC");
    ASSERT_TRUE(SaveAs(path));
    HWND text = AddTextBox();
    Click(text, POINT{20, 20});
    Type(text, "Base");
    ASSERT_TRUE(Save());
    Quit();
    const std::string bytes = FileBytes(path);

    // Read first, then Writer mode: the text on the page takes typing.
    Start(FALSE, path);
    Command(ID_READER_MODE);
    ASSERT_TRUE(IsWriterMode());
    ASSERT_TRUE(WaitForPage());
    text = ActiveTextWindow();
    ASSERT_NE(text, nullptr);
    Click(text, POINT{20, 20});
    Type(text, "Extra");
    EXPECT_TRUE(Doc()->IsModified());
    const std::string edited = ShownText(text);
    EXPECT_TRUE(Contains(edited, "Extra")) << edited;

    // Back to Reader mode: nothing is asked, and the reader sees the edit.
    answers.messages.clear();
    Command(ID_READER_MODE);
    EXPECT_FALSE(IsWriterMode());
    ASSERT_TRUE(WaitForPage());
    EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
    ASSERT_NE(ActiveTextWindow(), nullptr);
    EXPECT_EQ(ShownText(ActiveTextWindow()), edited);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_TRUE(FileBytes(path) == bytes);
    // Quitting asks; No leaves the course as last saved.
    QuitAnswering(IDNO);
    EXPECT_TRUE(answers.Saw("Save changes"));
    EXPECT_TRUE(FileBytes(path) == bytes);
    Start(FALSE, path);
    ASSERT_NE(ActiveTextWindow(), nullptr);
    EXPECT_FALSE(Contains(ShownText(ActiveTextWindow()), "Extra"));
    EXPECT_TRUE(Contains(ShownText(ActiveTextWindow()), "Base"));
}

} // namespace

namespace {

// Gives the first button of a page of the course a picture of the course as
// its face (the page written in its plain form, each record's check sum
// true). The button's place as its record holds it: left, top, width,
// height.
std::vector<int> GivePictureFace(const std::string& path, const std::string& pageFile, const std::string& picture)
{
    std::vector<int> place;
    CPmtStore store;
    if (!store.Open(path.c_str(), TRUE) || !store.LoadTables())
        return place;
    std::string plain;
    {
        CPage page(nullptr, nullptr, CGuidValue(), pageFile.c_str(), &store, 0);
        CPageBufferHolder buffer;
        if (page.LoadPageFileToBuffer(buffer))
            plain.assign(reinterpret_cast<const char*>(buffer.GetData()), static_cast<size_t>(buffer.GetLength()));
    }
    std::string changed;
    for (int at = 0; at < static_cast<int>(plain.size());) {
        CDataChunk record;
        int nTotal = 0;
        const auto* p = reinterpret_cast<const BYTE*>(plain.data()) + at;
        if (!record.LoadFromBlock(p, static_cast<int>(plain.size()) - at, &nTotal) || nTotal <= 0) {
            changed += plain.substr(static_cast<size_t>(at));
            break;
        }
        at += nTotal;
        if (record.GetName() != "FCNBT" || !place.empty()) {
            changed.append(reinterpret_cast<const char*>(p), static_cast<size_t>(nTotal));
            continue;
        }
        for (int id = 0; id < 4; ++id) {
            int n = 0;
            record.GetInt(id, n);
            place.push_back(n);
        }
        record.SetString(26, CString(picture.c_str()));
        record.UpdateCRC(TRUE);
        int nSize = 0;
        std::unique_ptr<BYTE[]> bytes(record.GetHandle(&nSize));
        changed.append(reinterpret_cast<const char*>(bytes.get()), static_cast<size_t>(nSize));
    }
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    if (!file.OpenFile(&store, pageFile.c_str(), CFile::modeCreate | CFile::modeWrite))
        return std::vector<int>();
    file.Write(changed.data(), static_cast<UINT>(changed.size()));
    file.Close();
    store.Close();
    return place;
}

} // namespace

// A button whose face is a picture keeps its size: the picture is laid out
// in the button's own face. The author who goes to its page in Writer mode
// finds the button where its record puts it, nothing counts as changed, and
// closing asks nothing and leaves the file as it was.
TEST_F(Road, VisitingAPageWithAPictureFacedButtonChangesNothing)
{
    CProgramSetup program;
    const std::string folder = user.file("\xC3\x9C"
                                         "bungen");
    ::mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/Kn\xC3\xB6pfe.QXC";
    // The store is named as the program names files.
    const std::string prog = platform::ProgramPath(path).GetString();
    ASSERT_TRUE(samplecourse::MakeCourse(prog, samplecourse::SampleSpec()));
    Start(TRUE, path);
    ASSERT_NE(nullptr, View());
    const std::string pageFile = View()->GetCurrentBook()->GetPageFileName(1).GetString();
    Quit();
    std::string picture;
    for (const auto& [name, bytes] : CourseSubFiles(prog))
        for (const char* ext : {".BMP", ".bmp", ".PNG", ".png"})
            if (picture.empty() && name.size() > 4 && name.compare(name.size() - 4, 4, ext) == 0)
                picture = name;
    ASSERT_FALSE(picture.empty());
    const std::vector<int> place = GivePictureFace(prog, pageFile, picture);
    ASSERT_EQ(place.size(), 4u);
    const std::string bytes = FileBytes(path);

    Start(TRUE, path);
    Command(ID_NEXT_PAGE_CMD);
    ASSERT_TRUE(WaitForPage());
    ASSERT_EQ(1, View()->GetShownPageIndex());
    CPage* page = View()->GetCurrentPage();
    ASSERT_NE(nullptr, page);
    CPageElement* button = page->GetSlot(PageSlotTable::Buttons, 0);
    ASSERT_NE(nullptr, button);
    CWnd* face = button->GetElementWindow();
    ASSERT_NE(nullptr, face);
    // Shown and painted.
    ASSERT_TRUE(PumpUntil([&] { return face->IsWindowVisible(); }));
    face->UpdateWindow();
    AfxPumpPendingMessages(); // what painting posted has run
    EXPECT_EQ(button->GetRect(), CRect(place[0], place[1], place[0] + place[2], place[1] + place[3]));
    EXPECT_FALSE(page->HasUnsavedChanges());
    EXPECT_FALSE(Doc()->IsModified());
    Command(ID_FILE_CLOSE);
    Quit();
    EXPECT_FALSE(answers.Saw("Save changes"));
    EXPECT_TRUE(FileBytes(path) == bytes);
}
