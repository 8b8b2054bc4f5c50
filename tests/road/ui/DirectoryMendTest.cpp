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
#include "store/model/NavObjBase.h"
#include "store/model/PageNames.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/store/StoreCheck.h"
#include "tests/support/CourseCheck.h"

#include <algorithm>
#include <cctype>
#include <functional>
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
