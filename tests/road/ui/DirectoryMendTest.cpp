// A course whose directory or list of books is damaged, opened in Writer
// mode: the damage is told once, by the name of what it changed; a page is
// added and the course saved; the saved course passes the store's check
// and the course check, every page of the sound course reads back its own
// bytes, and the course opens again without a word.
#include "tests/road/ui/AuthorRoad.h"

#include "platform/core/File.h"
#include "platform/core/Path.h"
#include "shell/ProgramSetup.h"
#include "store/PmtSubFile.h"
#include "store/model/NavObjArray.h"
#include "store/model/NavObjBase.h"
#include "store/model/PageNames.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/store/StoreCheck.h"
#include "tests/support/CourseCheck.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace road;

// A directory entry of a course: where it lies and what it names.
struct DirEntry {
    int index = -1;
    std::string name;
    int slot = -1;
};

// The course's page files, in directory order.
std::vector<DirEntry> PageEntries(const std::string& prog)
{
    std::vector<DirEntry> pages;
    CPmtStore store;
    if (!store.Open(prog.c_str(), FALSE) || !store.LoadTables())
        return pages;
    std::unique_ptr<CStringArray> names(store.GetSubFileNames());
    for (INT_PTR i = 0; names && i < names->GetSize(); ++i) {
        const std::string name = names->GetAt(i).GetString();
        if (name.size() <= 3 || name.compare(name.size() - 3, 3, ".PG") != 0)
            continue;
        CPmtSubFile sub(&store);
        if (!sub.Open(name.c_str()))
            continue;
        pages.push_back({sub.GetEntryIndex(), name, sub.GetSlot()});
        sub.Close();
    }
    store.Close();
    return pages;
}

// Writes a word into a directory entry (268: its slot).
void PutEntryWord(const std::string& prog, int index, int at, int32_t value)
{
    CPmtStore store;
    ASSERT_TRUE(store.Open(prog.c_str(), TRUE) && store.LoadTables());
    ASSERT_EQ(4, store.WriteSubFile(store.GetDirectorySlot(), &value, 4, index * PMT_DIR_ENTRY_SIZE + at));
    ASSERT_TRUE(store.Close());
}

// Puts a first sector into the slot table (PMT_SECTOR_FREE marks the slot
// free), the chains left as they are.
void PutSlotHead(const std::string& path, int slot, int sector)
{
    std::vector<unsigned char> b = storetest::ReadBytes(path);
    storetest::PutLe32(b, 96 + 4 * static_cast<size_t>(slot), static_cast<uint32_t>(sector));
    storetest::WriteBytes(path, b);
}

void FreeSlot(const std::string& path, int slot)
{
    PutSlotHead(path, slot, PMT_SECTOR_FREE);
}

int FirstSector(const std::string& path, int slot)
{
    return static_cast<int>(storetest::Le32(storetest::ReadBytes(path), 96 + 4 * static_cast<size_t>(slot)));
}

// The sectors of a slot's chain, and a sector's link.
std::vector<int> ChainOf(const std::string& path, int slot)
{
    const std::vector<unsigned char> b = storetest::ReadBytes(path);
    const size_t slots = storetest::Le32(b, 54);
    std::vector<int> chain;
    for (int s = FirstSector(path, slot); s >= 0 && chain.size() < b.size();
         s = static_cast<int>(storetest::Le32(b, 96 + 4 * (slots + static_cast<size_t>(s)))))
        chain.push_back(s);
    return chain;
}

void PutLink(const std::string& path, int sector, int link)
{
    std::vector<unsigned char> b = storetest::ReadBytes(path);
    const size_t slots = storetest::Le32(b, 54);
    storetest::PutLe32(b, 96 + 4 * (slots + static_cast<size_t>(sector)), static_cast<uint32_t>(link));
    storetest::WriteBytes(path, b);
}

void PutSubFile(const std::string& prog, const char* name, const std::string& bytes)
{
    CPmtStore store;
    ASSERT_TRUE(store.Open(prog.c_str(), TRUE) && store.LoadTables());
    ASSERT_NO_FATAL_FAILURE(storetest::WriteSubFile(store, name, bytes));
    ASSERT_TRUE(store.Close());
}

// What the course check finds that is no loose end.
std::vector<std::string> Damage(const std::string& path)
{
    std::vector<std::string> damage = testsupport::CheckCourse(path);
    const std::vector<std::string> loose = testsupport::LooseEnds(path);
    damage.erase(std::remove_if(damage.begin(), damage.end(),
                                [&](const std::string& f) { return std::count(loose.begin(), loose.end(), f) > 0; }),
                 damage.end());
    return damage;
}

struct DirectoryMend : AuthorRoad {};

} // namespace

TEST_F(DirectoryMend, ADamagedDirectoryOrBookListIsToldMendedAndSavedWithEveryPageItsOwn)
{
    CProgramSetup program;
    const std::string made = AuthorsFolder() + "/Vorlage.QXC";
    const std::string madeProg = platform::ProgramPath(made).GetString();
    ASSERT_TRUE(samplecourse::MakeCourse(madeProg, samplecourse::SampleSpec()));
    const std::map<std::string, std::string> sound = CourseSubFiles(madeProg);
    ASSERT_EQ(sound.count("NAV.LST"), 1u);
    ASSERT_EQ(sound.at("NAV.LST"), "BOOK0001.NAV~BOOK0002.NAV");
    const std::vector<std::string> soundDamage = Damage(made);
    const std::vector<DirEntry> pages = PageEntries(madeProg);
    ASSERT_GE(pages.size(), 2u);
    const DirEntry first = pages[0], second = pages[1];
    // Pages are told by their book and page.
    std::function<CString(const CString&)> namer;
    CPmtStore named;
    ASSERT_TRUE(named.Open(madeProg.c_str(), FALSE) && named.LoadTables());
    namer = PageNamer(named);
    auto page = [&](const DirEntry& e) { return std::string(namer(e.name.c_str()).GetString()); };
    auto Page = [&](const DirEntry& e) {
        std::string text = page(e);
        if (!text.empty())
            text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        return text;
    };
    ASSERT_EQ(page(first).rfind("page \"", 0), 0u) << page(first);
    // Two pages of more than one sector, for chains that meet after their
    // first sector.
    std::vector<DirEntry> longer;
    for (const DirEntry& page : pages)
        if (ChainOf(made, page.slot).size() > 1)
            longer.push_back(page);
    ASSERT_GE(longer.size(), 2u);

    // Each damage, the words that tell it and the list of books a save
    // writes.
    const struct {
        const char* what;
        std::function<void(const std::string& path, const std::string& prog)> damage;
        std::string told;
        std::string list;
    } cases[] = {
        {"a page's entry names the slot of a page after it; its own chain is in a slot no entry names",
         [&](const std::string&, const std::string& prog) { PutEntryWord(prog, first.index, 268, second.slot); },
         Page(first) + " named the sectors of " + page(second) + "; its own sectors were found and are its own again.",
         sound.at("NAV.LST")},
        {"a page's entry names the slot of a page before it; its own chain is in no slot",
         [&](const std::string& path, const std::string& prog) {
             PutEntryWord(prog, second.index, 268, first.slot);
             FreeSlot(path, second.slot);
         },
         Page(second) + " named the sectors of " + page(first) + "; its own sectors were found and are its own again.",
         sound.at("NAV.LST")},
        {"two pages share a sector: a page's slot starts at the first sector of a page before it",
         [&](const std::string& path, const std::string&) { PutSlotHead(path, second.slot, FirstSector(path, first.slot)); },
         Page(second) + " named sectors that were not marked as its own; they are its own again.", sound.at("NAV.LST")},
        {"two pages share sectors: a page's first sector runs into the last sector of a page before it",
         [&](const std::string& path, const std::string&) {
             PutLink(path, ChainOf(path, longer[1].slot).front(), ChainOf(path, longer[0].slot).back());
         },
         Page(longer[1]) + " shared sectors with " + page(longer[0]) + "; its own sectors were found and are its own again.",
         sound.at("NAV.LST")},
        {"a page's slot is marked free; its chain is in no slot",
         [&](const std::string& path, const std::string&) { FreeSlot(path, first.slot); },
         Page(first) + " named sectors that were not marked as its own; they are its own again.", sound.at("NAV.LST")},
        {"the list of books names a book the course does not hold",
         [&](const std::string&, const std::string& prog) { PutSubFile(prog, "NAV.LST", "BOOK0001.NAV~XYZK0002.NAV"); },
         "XYZK0002.NAV is not in the course.", sound.at("NAV.LST")},
        {"a book file is empty",
         [&](const std::string&, const std::string& prog) { PutSubFile(prog, "BOOK0001.NAV", ""); },
         "BOOK0001.NAV is empty.", "BOOK0002.NAV"},
        {"the list of books is empty",
         [&](const std::string&, const std::string& prog) { PutSubFile(prog, "NAV.LST", ""); },
         "The list of books of this course (NAV.LST) is empty.", sound.at("NAV.LST")},
        {"the list of books is zeroed",
         [&](const std::string&, const std::string& prog) { PutSubFile(prog, "NAV.LST", std::string(25, '\0')); },
         "The list of books of this course (NAV.LST) is empty.", sound.at("NAV.LST")},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = AuthorsCourse();
        const std::string prog = platform::ProgramPath(path).GetString();
        ::unlink(path.c_str());
        ASSERT_EQ(0, platform::CopyFileAtomically(made, path, false));
        ASSERT_NO_FATAL_FAILURE(c.damage(path, prog));

        answers.messages.clear();
        Start(TRUE, path, false);
        ASSERT_TRUE(WaitForPage());
        ASSERT_TRUE(Doc()->IsEditing());
        Command(ID_PAGE_NEW);
        ASSERT_TRUE(WaitForPage());
        // The sample points at a medium it does not hold: the saved course
        // is compared with it below.
        checkSavedCourses = false;
        ASSERT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.back());
        Quit();
        int nTold = 0;
        for (const std::string& m : answers.messages) {
            nTold += m.find(c.told) != std::string::npos;
            EXPECT_EQ(m.find("Can't save"), std::string::npos) << m;
            EXPECT_EQ(m.find("is kept as it was"), std::string::npos) << m;
        }
        EXPECT_EQ(nTold, 1) << "told: " << c.told;

        const std::vector<std::string> problems = storetest::StoreProblems(path);
        EXPECT_TRUE(problems.empty()) << problems.front();
        EXPECT_EQ(Damage(path), soundDamage);
        const std::map<std::string, std::string> saved = CourseSubFiles(prog);
        for (const auto& [name, bytes] : sound) {
            if (name.size() <= 3 || name.compare(name.size() - 3, 3, ".PG") != 0)
                continue;
            ASSERT_EQ(saved.count(name), 1u) << name;
            EXPECT_TRUE(saved.at(name) == bytes) << name << " does not read back its own bytes";
        }
        ASSERT_EQ(saved.count("NAV.LST"), 1u);
        EXPECT_EQ(saved.at("NAV.LST"), c.list);

        // Opened again, the course says nothing of itself (the program may
        // advise a larger display).
        answers.messages.clear();
        Start(TRUE, path, false);
        ASSERT_TRUE(WaitForPage());
        Quit();
        for (const std::string& m : answers.messages)
            EXPECT_EQ(m.rfind("This course is best", 0), 0u) << m;
    }
}

// A first book that holds no page: the course opens on the first book that
// has pages, and says so once; Next goes on from there.
TEST_F(DirectoryMend, AFirstBookWithoutPagesOpensTheCourseOnTheFirstBookWithPages)
{
    CProgramSetup program;
    const std::string path = AuthorsCourse();
    const std::string prog = platform::ProgramPath(path).GetString();
    ::unlink(path.c_str());
    ASSERT_TRUE(samplecourse::MakeCourse(prog, samplecourse::SampleSpec()));
    CDataChunk empty;
    empty.SetName("NAV_CHK");
    empty.SetTypeId(NAV_RECORD_TYPE_ID);
    empty.SetInt(DC_NAV_NEW_PAGE_ID, 0);
    empty.SetInt(DC_NAV_ORG_BOOK_ID, 9);
    empty.SetString(DC_NAV_NAME, "Leer");
    empty.UpdateCRC(TRUE);
    const std::vector<unsigned char> bytes = storetest::StoredRecord(empty);
    ASSERT_NO_FATAL_FAILURE(PutSubFile(prog, "BOOK0009.NAV", std::string(bytes.begin(), bytes.end())));
    ASSERT_NO_FATAL_FAILURE(PutSubFile(prog, "NAV.LST", "BOOK0009.NAV~BOOK0001.NAV~BOOK0002.NAV"));

    for (BOOL bWriter : {FALSE, TRUE}) {
        SCOPED_TRACE(bWriter ? "Writer mode" : "Reader mode");
        answers.messages.clear();
        Start(bWriter, path, false);
        ASSERT_TRUE(WaitForPage());
        ASSERT_NE(View()->GetCurrentBook(), nullptr);
        EXPECT_GT(View()->GetCurrentBook()->GetPageCount(), 0);
        EXPECT_NE(std::string(View()->GetCurrentBook()->GetName().GetString()), "Leer");
        int nTold = 0;
        for (const std::string& m : answers.messages)
            nTold += m.rfind("The first book of this course, \"Leer\", holds no page. The course opens on the book \"", 0) == 0;
        EXPECT_EQ(nTold, 1);
        Quit();
    }
}

namespace {

int EntryIndex(const std::string& prog, const char* name)
{
    CPmtStore store;
    if (!store.Open(prog.c_str(), FALSE) || !store.LoadTables())
        return -1;
    CPmtSubFile sub(&store);
    const int index = sub.FindEntry(name);
    store.Close();
    return index;
}

} // namespace

// A size in a directory entry that says less than the sub-file's own bytes
// (a book's size of 0, a page's size at the end of a record before its
// last): the course is read in Reader mode, switched to Writer mode, a page
// added and saved. Every sub-file is then what the undamaged course holds
// when it is saved the same way, the list of books included, and the mend
// was told.
TEST_F(DirectoryMend, ASizeThatSaysLessThanTheBytesLosesNothingThroughASave)
{
    CProgramSetup program;
    const std::string made = AuthorsFolder() + "/Vorlage.QXC";
    const std::string madeProg = platform::ProgramPath(made).GetString();
    ASSERT_TRUE(samplecourse::MakeCourse(madeProg, samplecourse::SampleSpec()));
    const std::map<std::string, std::string> sound = CourseSubFiles(madeProg);
    ASSERT_EQ(sound.at("NAV.LST"), "BOOK0001.NAV~BOOK0002.NAV");
    // A page of more than two records.
    std::string page;
    for (const auto& [name, bytes] : sound)
        if (page.empty() && name.size() > 3 && name.compare(name.size() - 3, 3, ".PG") == 0 && storetest::RecordEnds(bytes).size() >= 2)
            page = name;
    ASSERT_FALSE(page.empty());
    const int pageEnd = storetest::RecordEnds(sound.at(page)).back();

    // Read, switched to Writer mode, a page added and saved.
    auto edit = [&](const std::string& path, std::vector<std::string>& told) {
        answers.messages.clear();
        Start(FALSE, path, false);
        ASSERT_TRUE(WaitForPage());
        Command(ID_READER_MODE);
        ASSERT_TRUE(Doc()->IsEditing());
        Command(ID_PAGE_NEW);
        ASSERT_TRUE(WaitForPage());
        checkSavedCourses = false;
        ASSERT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.back());
        Quit();
        told = answers.messages;
    };
    const std::string path = AuthorsCourse();
    const std::string prog = platform::ProgramPath(path).GetString();
    std::vector<std::string> told;
    ::unlink(path.c_str());
    ASSERT_EQ(0, platform::CopyFileAtomically(made, path, false));
    ASSERT_NO_FATAL_FAILURE(edit(path, told));
    const std::map<std::string, std::string> savedSound = CourseSubFiles(prog);
    ASSERT_EQ(savedSound.at("NAV.LST"), sound.at("NAV.LST"));
    // What two saves of the undamaged course write differently: the added
    // page's file (its name is new each time), the book that holds it and
    // the settings' time. Of those, a book is judged by the pages it lists.
    ::unlink(path.c_str());
    ASSERT_EQ(0, platform::CopyFileAtomically(made, path, false));
    ASSERT_NO_FATAL_FAILURE(edit(path, told));
    std::set<std::string> differ;
    for (const auto& [name, bytes] : CourseSubFiles(prog))
        if (!savedSound.count(name) || savedSound.at(name) != bytes)
            differ.insert(name);
    for (const auto& [name, bytes] : savedSound)
        if (!sound.count(name))
            differ.insert(name);
    ASSERT_LE(differ.size(), 4u);
    auto pagesOf = [&](const std::string& bytes) {
        std::vector<std::string> pages;
        CNavObjBase book;
        if (book.LoadFromBuffer(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int>(bytes.size())))
            for (int k = 0; k < book.GetPageCount(); ++k) {
                CString file = book.GetPageFileName(k);
                file.MakeUpper();
                if (sound.count(file.GetString()))
                    pages.push_back(file.GetString());
            }
        return pages;
    };

    // The page as the author knows it: by its book and page.
    std::string pageCalled;
    {
        CPmtStore named;
        ASSERT_TRUE(named.Open(madeProg.c_str(), FALSE) && named.LoadTables());
        pageCalled = PageNamer(named)(page.c_str()).GetString();
    }
    ASSERT_EQ(pageCalled.rfind("page \"", 0), 0u);
    // A book is told by its name.
    std::string firstBook, secondBook;
    {
        CPmtStore named;
        ASSERT_TRUE(named.Open(madeProg.c_str(), FALSE) && named.LoadTables());
        firstBook = PageNamer(named)("BOOK0001.NAV").GetString();
        secondBook = PageNamer(named)("BOOK0002.NAV").GetString();
    }
    ASSERT_EQ(firstBook.rfind("book \"", 0), 0u) << firstBook;
    firstBook = "B" + firstBook.substr(1);
    secondBook = "B" + secondBook.substr(1);
    ASSERT_EQ(page.rfind("00000001", 0), 0u) << "the page is not in the first book";
    const std::string pageTold = " was " + std::to_string(pageEnd) + " bytes long by its entry, but its own bytes run whole to " +
                                 std::to_string(sound.at(page).size());
    const struct {
        std::string what;
        std::vector<std::pair<std::string, int>> sizes; // entry, the size it is given
        std::vector<std::string> told;
    } cases[] = {
        {"the first book's size is 0", {{"BOOK0001.NAV", 0}}, {firstBook + " was 0 bytes long by its entry"}},
        {"the second book's size is 0", {{"BOOK0002.NAV", 0}}, {secondBook + " was 0 bytes long by its entry"}},
        {"the first book's size is 7", {{"BOOK0001.NAV", 7}}, {firstBook + " was 7 bytes long by its entry"}},
        {"a page's size ends with its record before its last", {{page, pageEnd}}, {pageTold}},
        // Its page is told by its book and page all the same.
        {"the first book's size is 0, and a page of it ends with its record before its last",
         {{"BOOK0001.NAV", 0}, {page, pageEnd}},
         {firstBook + " was 0 bytes long by its entry", "P" + pageCalled.substr(1) + pageTold}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(path.c_str());
        ASSERT_EQ(0, platform::CopyFileAtomically(made, path, false));
        for (const auto& [name, size] : c.sizes) {
            const int index = EntryIndex(prog, name.c_str());
            ASSERT_GE(index, 0);
            ASSERT_NO_FATAL_FAILURE(PutEntryWord(prog, index, 272, size));
        }
        ASSERT_NO_FATAL_FAILURE(edit(path, told));
        for (const std::string& line : c.told) {
            int nTold = 0;
            for (const std::string& m : told)
                nTold += m.find(line) != std::string::npos;
            std::string all;
            for (const std::string& m : told)
                all += m + "\n";
            EXPECT_EQ(nTold, 1) << "told: " << line << "\nmessages:\n" << all;
        }
        for (const std::string& m : told)
            EXPECT_EQ(m.find(page), std::string::npos) << "the page is named by its file: " << m;
        const std::map<std::string, std::string> saved = CourseSubFiles(prog);
        for (const auto& [name, bytes] : savedSound) {
            if (differ.count(name) && !sound.count(name))
                continue; // the added page
            const auto it = saved.find(name);
            if (it == saved.end()) {
                ADD_FAILURE() << name << " is gone";
                continue;
            }
            if (differ.count(name) && name.size() > 4 && name.compare(name.size() - 4, 4, ".NAV") == 0) {
                EXPECT_EQ(pagesOf(it->second), pagesOf(bytes)) << name << " does not list its pages";
                EXPECT_FALSE(pagesOf(bytes).empty());
            } else if (!differ.count(name)) {
                EXPECT_TRUE(it->second == bytes) << name << " is not what the undamaged course saves";
            }
        }
        size_t nNew = 0;
        for (const auto& [name, bytes] : saved)
            nNew += savedSound.count(name) == 0;
        EXPECT_EQ(nNew, 1u) << "more than the added page is new";
        EXPECT_TRUE(storetest::StoreProblems(path).empty());
    }
}

// A page of the second book whose packed form gives a plain length no
// stream of its size can have: told, by its book and page, when the course
// opens, before anyone turns to it.
TEST_F(DirectoryMend, ADamagedPageInAnyBookIsToldWhenTheCourseOpens)
{
    CProgramSetup program;
    const std::string path = AuthorsCourse();
    const std::string prog = platform::ProgramPath(path).GetString();
    ::unlink(path.c_str());
    ASSERT_TRUE(samplecourse::MakeCourse(prog, samplecourse::SampleSpec()));
    std::string page;
    for (const auto& [name, bytes] : CourseSubFiles(prog))
        if (page.empty() && name.rfind("00000002", 0) == 0 && name.size() > 3 && name.compare(name.size() - 3, 3, ".PG") == 0)
            page = name;
    ASSERT_FALSE(page.empty());
    std::function<CString(const CString&)> namer;
    std::string called;
    {
        CPmtStore named;
        ASSERT_TRUE(named.Open(prog.c_str(), FALSE) && named.LoadTables());
        called = PageNamer(named)(page.c_str()).GetString();
    }
    ASSERT_EQ(called.rfind("page \"", 0), 0u);
    // '!', an absurd plain length, the packed length, a stream.
    std::string packed = "!";
    for (uint32_t v : {0x7FFFFFF0u, 8u})
        for (int k = 0; k < 4; ++k)
            packed += static_cast<char>(v >> (8 * k));
    packed += std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    ASSERT_NO_FATAL_FAILURE(PutSubFile(prog, page.c_str(), packed));

    answers.messages.clear();
    Start(FALSE, path, false);
    ASSERT_TRUE(WaitForPage());
    Quit();
    int nTold = 0;
    for (const std::string& m : answers.messages)
        nTold += m.rfind("Pages of this course are damaged:", 0) == 0 &&
                 m.find("P" + called.substr(1) + ": the length of its compressed form cannot be true.") != std::string::npos;
    EXPECT_EQ(nTold, 1);
}

// Reader mode reads what Writer mode would save: a book whose entry gives
// no size while its bytes are whole is read whole, every page of the
// course there, in one message that names the book by its name; the
// course file is not written. Writer mode then shows the same pages.
TEST_F(DirectoryMend, ReaderModeReadsTheCourseAsWriterModeMendsIt)
{
    CProgramSetup program;
    const std::string made = AuthorsFolder() + "/Vorlage.QXC";
    const std::string madeProg = platform::ProgramPath(made).GetString();
    ASSERT_TRUE(samplecourse::MakeCourse(madeProg, samplecourse::SampleSpec()));
    auto pagesShown = [&] {
        int nPages = 0;
        CNavObjArray& books = View()->GetCourse();
        for (int b = 0; b < books.GetBookCount(); ++b)
            nPages += books.GetAt(b)->GetPageCount();
        return nPages;
    };
    Start(FALSE, made);
    const int nSound = pagesShown();
    Quit();
    ASSERT_GT(nSound, 2);
    std::string strBook;
    int nIndex = -1;
    {
        CPmtStore store;
        ASSERT_TRUE(store.Open(madeProg.c_str(), FALSE) && store.LoadTables());
        strBook = PageNamer(store)("BOOK0001.NAV").GetString();
        CPmtSubFile sub(&store);
        ASSERT_TRUE(sub.Open("BOOK0001.NAV"));
        nIndex = sub.GetEntryIndex();
        sub.Close();
    }
    ASSERT_EQ(strBook.rfind("book \"", 0), 0u) << strBook;

    const std::string path = AuthorsCourse();
    const std::string prog = platform::ProgramPath(path).GetString();
    ::unlink(path.c_str());
    ASSERT_EQ(0, platform::CopyFileAtomically(made, path, false));
    ASSERT_NO_FATAL_FAILURE(PutEntryWord(prog, nIndex, 272, 0));
    const std::vector<unsigned char> damaged = storetest::ReadBytes(path);

    answers.messages.clear();
    Start(FALSE, path);
    EXPECT_EQ(pagesShown(), nSound);
    Quit();
    int nTold = 0;
    for (const std::string& m : answers.messages) {
        if (m.find("is damaged") == std::string::npos)
            continue;
        ++nTold;
        EXPECT_NE(m.find("B" + strBook.substr(1)), std::string::npos) << m;
        EXPECT_EQ(m.find("BOOK0001.NAV"), std::string::npos) << m;
    }
    EXPECT_EQ(nTold, 1);
    for (const std::string& m : answers.messages)
        EXPECT_EQ(m.find("is empty"), std::string::npos) << m;
    EXPECT_TRUE(storetest::ReadBytes(path) == damaged) << "reading wrote the course file";

    answers.messages.clear();
    Start(TRUE, path);
    ASSERT_TRUE(Doc()->IsEditing());
    EXPECT_EQ(pagesShown(), nSound);
    Quit();
}
