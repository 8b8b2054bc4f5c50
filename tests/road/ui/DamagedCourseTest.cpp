// A course whose parts fail their checks: opened for editing, it says what
// is damaged, counts nothing as an edit and closes with whatever the author
// answers.
#include "tests/road/ui/AuthorRoad.h"

#include "platform/core/File.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Path.h"
#include "shell/ProgramSetup.h"
#include "store/PmtSubFile.h"
#include "store/model/NavObjBase.h"
#include "tests/store/StoreCheck.h"
#include "tests/support/CourseCheck.h"

#include <cstring>

namespace {

using namespace road;

class DamagedCourse : public AuthorRoad {};

// Turns the last byte of every book file of the course, so that each fails
// its check.
void DamageBooks(const std::string& path)
{
    std::map<std::string, std::string> books;
    for (auto& [name, bytes] : CourseSubFiles(path))
        if (name.size() > 4 && CString(name.substr(name.size() - 4).c_str()).CompareNoCase(".NAV") == 0)
            books[name] = bytes;
    ASSERT_FALSE(books.empty());
    CPmtStore store;
    ASSERT_TRUE(store.Open(path.c_str(), TRUE) && store.LoadTables());
    for (auto& [name, bytes] : books) {
        ASSERT_FALSE(bytes.empty());
        bytes.back() ^= 0x55;
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(file.OpenFile(&store, name.c_str(), CFile::modeCreate | CFile::modeWrite));
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        file.Close();
    }
    store.Flush();
    store.Close();
}

TEST_F(DamagedCourse, ACourseWhoseBooksFailTheirCheckClosesWithTheDefaultAnswer)
{
    ::mkdir(user.file("courses").c_str(), 0700);
    const std::string path = user.file("courses/Damaged.QXC");
    ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
    DamageBooks(path);
    const std::string bytes = FileBytes(path);

    CProgramSetup program;
    // Opened to be read, then taken into Writer mode with its button.
    Start(FALSE, path, false);
    // Long enough for the first page to be shown.
    PumpFor(1500);
    EXPECT_TRUE(answers.Saw("Bad CRC on Nav chunk."));
    EXPECT_TRUE(Enabled(ID_READER_MODE));
    Command(ID_READER_MODE);
    PumpFor(500);
    ASSERT_NE(View(), nullptr);
    EXPECT_FALSE(View()->IsReaderMode());
    EXPECT_FALSE(answers.Saw("Can't open ."));
    ASSERT_NE(Doc(), nullptr);
    EXPECT_TRUE(Doc()->IsEditing());
    EXPECT_FALSE(Doc()->IsModified());

    // File Close, every question answered with its default button.
    answers.messages.clear();
    Command(ID_FILE_CLOSE);
    PumpFor(100);
    EXPECT_FALSE(answers.Saw("Save changes"));
    EXPECT_FALSE(answers.Saw("Can't save"));
    EXPECT_TRUE(Doc() == nullptr || Doc()->GetPathName().IsEmpty()) << "the course is still open";
    Quit();
    EXPECT_TRUE(FileBytes(path) == bytes);
}

// Where a sub-file's bytes lie in a course file, and what they are.
struct Held {
    int slot = -1;
    int entry = -1;
    int size = 0;
    std::string bytes;
};

Held HeldBytes(CPmtStore& store, const char* name)
{
    Held held;
    CPmtSubFile sub(&store);
    if (!sub.Open(name))
        return held;
    held = Held{sub.GetSlot(), sub.GetEntryIndex(), sub.GetSize(), std::string()};
    sub.Close();
    return held;
}

std::string ChainBytes(const std::string& path, const Held& held)
{
    CPmtStore store;
    if (!store.Open(path.c_str(), FALSE) || !store.LoadTables())
        return "<no course>";
    std::string bytes(static_cast<size_t>(held.size), '\0');
    bytes.resize(static_cast<size_t>(std::max(0, store.ReadSubFile(held.slot, bytes.data(), held.size, 0))));
    return bytes;
}

// A course whose directory is damaged: the entry of the page shown first has
// a state of no meaning, and the name of the book list has no end. Opened
// for editing, a page added and the course saved: both damaged sub-files
// keep their bytes where they were, no page takes the damaged page's name,
// and the file is a sound course.
TEST_F(DamagedCourse, DamagedDirectoryEntriesKeepTheirBytesThroughAnEditAndASave)
{
    ::mkdir(user.file("courses").c_str(), 0700);
    const std::string path = user.file("courses/Directory.QXC");
    ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
    CProgramSetup program;
    Start(TRUE, path);
    ASSERT_NE(View(), nullptr);
    const std::string pageFile = View()->GetCurrentBook()->GetPageFileName(View()->GetShownPageIndex()).GetString();
    Quit();

    Held page, list;
    {
        CPmtStore store;
        ASSERT_TRUE(store.Open(path.c_str(), TRUE) && store.LoadTables());
        page = HeldBytes(store, pageFile.c_str());
        list = HeldBytes(store, "NAV.LST");
        ASSERT_GE(page.slot, 0);
        ASSERT_GE(list.slot, 0);
        const uint32_t state = 0x3F3F3F3F;
        ASSERT_EQ(4, store.WriteSubFile(store.GetDirectorySlot(), &state, 4, page.entry * PMT_DIR_ENTRY_SIZE + 280));
        std::string name = "NAV.LST";
        name.resize(256, '~');
        ASSERT_EQ(256, store.WriteSubFile(store.GetDirectorySlot(), name.data(), 256, list.entry * PMT_DIR_ENTRY_SIZE + 8));
        ASSERT_TRUE(store.Close());
    }
    page.bytes = ChainBytes(path, page);
    list.bytes = ChainBytes(path, list);
    ASSERT_EQ(static_cast<size_t>(page.size), page.bytes.size());

    answers.messages.clear();
    Start(TRUE, path, false);
    PumpFor(1500);
    ASSERT_NE(View(), nullptr);
    EXPECT_TRUE(answers.Saw("Can't open " + pageFile + "."));
    bool reported = false;
    for (const std::string& m : answers.messages)
        reported = reported || m.find("has an unknown state") != std::string::npos;
    EXPECT_TRUE(reported);
    Command(ID_PAGE_NEW);
    ASSERT_TRUE(WaitForPage());
    EXPECT_NE(pageFile, std::string(View()->GetCurrentBook()->GetPageFileName(View()->GetShownPageIndex()).GetString()));
    // The damaged entries keep their bytes, so the saved course still has a
    // page only a damaged entry holds and a name without its end: the course
    // check would list exactly the damage made here.
    checkSavedCourses = false;
    ASSERT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.back());
    Quit();

    EXPECT_EQ(page.bytes, ChainBytes(path, page));
    EXPECT_EQ(list.bytes, ChainBytes(path, list));
    const std::vector<std::string> problems = storetest::StoreProblems(path);
    EXPECT_TRUE(problems.empty()) << problems.front();
    // No new page file took the damaged page's name.
    EXPECT_EQ(0u, CourseSubFiles(path).count(pageFile));
}

} // namespace

namespace {

// The in-use directory entries of a course: name by entry number.
std::map<int, std::string> DirectoryEntries(const std::string& path)
{
    std::map<int, std::string> entries;
    CPmtStore store;
    if (!store.Open(path.c_str(), FALSE) || !store.LoadTables())
        return entries;
    CPmtSubFile sub(&store);
    for (int i = sub.FindFirst(); i >= 0; i = sub.FindNext(i))
        entries[i] = sub.EntryName().GetString();
    store.Close();
    return entries;
}

// Writes a state word into a directory entry of a course file.
void PutState(const std::string& path, int entry, uint32_t state)
{
    CPmtStore store;
    ASSERT_TRUE(store.Open(path.c_str(), TRUE) && store.LoadTables());
    ASSERT_EQ(4, store.WriteSubFile(store.GetDirectorySlot(), &state, 4, entry * PMT_DIR_ENTRY_SIZE + 280));
    ASSERT_TRUE(store.Close());
}

bool EndsWith(const std::string& name, const char* end)
{
    const size_t n = std::strlen(end);
    return name.size() >= n && CString(name.substr(name.size() - n).c_str()).CompareNoCase(end) == 0;
}

} // namespace

// The state word of one directory entry damaged (the free state, which
// would end every walk of the directory there; the deleted state on an
// entry that still names its sectors; states of no meaning), on the entry
// of the page shown first or on one before the book files. Opened in Writer
// mode, a page added and saved twice: the author is told by the course's
// name, and once the word is put back every book and page is there.
TEST_F(DamagedCourse, ADamagedDirectoryStateLosesNoPageThroughTwoSaves)
{
    const std::string folder = user.file("\xC3\x9C"
                                         "bungen");
    ::mkdir(folder.c_str(), 0700);
    const std::string made = folder + "/Vorlage.QXC";
    // Courses are named to the store as the program names them.
    auto prog = [](const std::string& system) { return std::string(platform::ProgramPath(system).GetString()); };
    ASSERT_TRUE(samplecourse::MakeCourse(prog(made), samplecourse::SampleSpec()));
    CProgramSetup program;
    Start(TRUE, made);
    ASSERT_NE(View(), nullptr);
    const std::string pageFile = View()->GetCurrentBook()->GetPageFileName(View()->GetShownPageIndex()).GetString();
    Quit();
    const std::map<int, std::string> entries = DirectoryEntries(prog(made));
    int pageEntry = -1, firstBook = -1;
    for (const auto& [k, name] : entries) {
        if (name == pageFile)
            pageEntry = k;
        if (firstBook < 0 && EndsWith(name, ".NAV"))
            firstBook = k;
    }
    ASSERT_GE(pageEntry, 0);
    ASSERT_GT(firstBook, 0);
    // The entry in use just before the first book file.
    int beforeBooks = -1;
    for (const auto& [k, name] : entries)
        if (k < firstBook)
            beforeBooks = k;
    ASSERT_GE(beforeBooks, 0);
    const std::map<std::string, std::string> original = CourseSubFiles(prog(made));
    const std::vector<std::string> checkedBefore = testsupport::CheckCourse(made);
    // The saves keep the damaged entry as it is found: the course is checked
    // once its byte is put back, below.
    checkSavedCourses = false;

    for (int entry : {pageEntry, beforeBooks}) {
        for (uint32_t state : {0u, 2u, 3u, 5u, 0xFFFFFFFFu}) {
            SCOPED_TRACE("entry " + std::to_string(entry) + " (" + entries.at(entry) + "), state " +
                         std::to_string(state));
            const std::string path = folder + "/K\xC3\xBCrs.QXC";
            ::unlink(path.c_str());
            ASSERT_EQ(0, platform::CopyFileAtomically(made, path, false));
            PutState(prog(path), entry, state);

            answers.messages.clear();
            Start(TRUE, path, false);
            PumpFor(1500);
            ASSERT_NE(View(), nullptr);
            int nTold = 0;
            for (const std::string& m : answers.messages)
                if (m.find("is damaged") != std::string::npos) {
                    ++nTold;
                    EXPECT_NE(m.find("The course file " + prog(path)),
                              std::string::npos)
                        << m;
                    EXPECT_EQ(m.find("/work/"), std::string::npos) << m;
                }
            EXPECT_EQ(nTold, 1);
            for (int i = 0; i < 2; ++i) {
                Command(ID_PAGE_NEW);
                PumpFor(200);
                ASSERT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.back());
            }
            Quit();

            PutState(prog(path), entry, 1);
            const std::map<std::string, std::string> after = CourseSubFiles(prog(path));
            for (const auto& [name, bytes] : original) {
                if (!EndsWith(name, ".PG") && !EndsWith(name, ".NAV"))
                    continue;
                ASSERT_EQ(after.count(name), 1u) << name;
                if (EndsWith(name, ".PG"))
                    EXPECT_TRUE(after.at(name) == bytes) << name;
            }
            const std::vector<std::string> problems = storetest::StoreProblems(path);
            EXPECT_TRUE(problems.empty()) << problems.front();
            // Nothing points at nothing that did not before the damage (the
            // sample names a medium of a link it does not hold).
            EXPECT_EQ(testsupport::CheckCourse(path), checkedBefore);
        }
    }
}
