// Saves into a course store that fills up half way: whatever fails, the
// sub-file written before (a book, the list of books, a page) stays as it
// was, and the store stays a valid store.
#include "platform/core/StringArray.h"
#include "platform/resources/EmbeddedFiles.h"
#include "store/AppFile.h"
#include "store/Crc.h"
#include "store/model/NavObjArray.h"
#include "store/model/NavObjBase.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "tests/store/model/BookTestSupport.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using booktest::MessageRecorder;

class SafeSave : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterEmbeddedResources();
    }
    void SetUp() override
    {
        m_path = m_dir.file("course.qxc");
        ASSERT_TRUE(m_store.CreateFile(m_path.c_str(), 64, 256, 512));
        ASSERT_TRUE(m_store.Open(m_path.c_str(), TRUE));
        ASSERT_TRUE(m_store.LoadTables());
        // Room for every directory entry of the tests from the start, so
        // that only the sub-files themselves take sectors.
        CPmtSubFile dir(&m_store);
        ASSERT_TRUE(dir.PreExtendDirectory(40));
    }
    void TearDown() override
    {
        if (m_store.IsOpen())
            m_store.Close();
    }

    // Takes all but `leave` free sectors with a sub-file of its own.
    void FillStore(int leave)
    {
        CPmtSubFile sub(&m_store);
        ASSERT_TRUE(sub.Create("FILLER"));
        int free = m_store.CountFreeSectors();
        ASSERT_GT(free, leave);
        std::string bytes(static_cast<size_t>(free - leave + 1) * 512, 'f');
        ASSERT_EQ(static_cast<int>(bytes.size()), sub.Write(bytes.data(), static_cast<int>(bytes.size())));
        sub.Close();
        ASSERT_EQ(leave, m_store.CountFreeSectors());
    }

    // Closes and opens the store again, as the next session would.
    void Reload()
    {
        ASSERT_TRUE(m_store.Close());
        ASSERT_TRUE(m_store.Open(m_path.c_str(), TRUE));
        ASSERT_TRUE(m_store.LoadTables());
    }

    std::string Read(const char* name) { return storetest::ReadSubFile(m_store, name, "<missing>"); }

    testsupport::TempDir m_dir;
    std::string m_path;
    CPmtStore m_store;
};

CNavObjBase* NewBook(CPmtStore* store, const char* file, int id, int pages)
{
    auto* book = new CNavObjBase(store, id);
    book->SetFileName(file);
    book->SetName(file);
    for (int i = 0; i < pages; ++i)
        book->AddPage("A page with a name long enough to take room", "", FALSE, FALSE);
    return book;
}

TEST_F(SafeSave, FailedBookSaveKeepsTheBookOnDisk)
{
    MessageRecorder boxes;
    {
        std::unique_ptr<CNavObjBase> book(NewBook(&m_store, "MAIN.NAV", 4711, 3));
        book->SetModified(TRUE);
        ASSERT_TRUE(book->Save(0));
    }
    const std::string before = Read("MAIN.NAV");
    FillStore(2);
    {
        std::unique_ptr<CNavObjBase> book(NewBook(&m_store, "MAIN.NAV", 4711, 60));
        book->SetModified(TRUE);
        EXPECT_FALSE(book->Save(0));
        EXPECT_TRUE(book->IsModified());
    }
    // One message for each try (the save, and the book's own as it goes),
    // that says why.
    ASSERT_FALSE(boxes.messages.empty());
    for (const std::string& m : boxes.messages)
        EXPECT_EQ(m, "Can't save book file MAIN.NAV.\nFile is Full");
    EXPECT_EQ(2, m_store.CountFreeSectors()); // the staging copy was given back

    Reload();
    EXPECT_EQ(before, Read("MAIN.NAV"));
    CNavObjBase back(&m_store, 1);
    back.SetFileName("MAIN.NAV");
    ASSERT_TRUE(back.Load(1));
    EXPECT_EQ(4711, back.GetBookId());
    EXPECT_EQ(3, back.GetPageCount());
    std::unique_ptr<CStringArray> names(m_store.GetSubFileNames());
    EXPECT_EQ(2, names->GetSize()); // MAIN.NAV and FILLER, no staging file left
}

TEST_F(SafeSave, FailedBookListSaveKeepsTheList)
{
    MessageRecorder boxes;
    {
        CNavObjArray course;
        course.Add(NewBook(&m_store, "MAIN.NAV", 1, 1));
        course.GetAt(0)->SetModified(TRUE);
        ASSERT_TRUE(course.SaveBooks(&m_store));
        course.RemoveAll(0);
    }
    ASSERT_EQ("MAIN.NAV", Read("NAV.LST"));
    FillStore(1);
    {
        // Many books with long names: their list needs more than the one
        // sector left. The books themselves are unchanged and not written.
        CNavObjArray course;
        for (int i = 0; i < 40; ++i) {
            CString name;
            name.Format("A BOOK WITH A RATHER LONG FILE NAME NUMBER %02d.NAV", i);
            course.Add(NewBook(&m_store, name, 100 + i, 0));
        }
        EXPECT_FALSE(course.SaveBooks(&m_store));
        course.RemoveAll(0);
    }
    EXPECT_EQ(boxes.messages, std::vector<std::string>{"Can't save the list of books NAV.LST.\nFile is Full"});

    Reload();
    EXPECT_EQ("MAIN.NAV", Read("NAV.LST"));
    CNavObjArray back;
    std::string list = Read("NAV.LST");
    EXPECT_EQ(1, back.LoadBooks(&m_store, list.c_str(), "~"));
    EXPECT_EQ(1, back.GetAt(0)->GetBookId());
}

TEST_F(SafeSave, FailedPageWriteKeepsThePage)
{
    const char* page = "0000000100000002000000030000000400000005.PG";
    const std::string oldPage(700, 'p');
    storetest::WriteSubFile(m_store, page, oldPage);
    FillStore(3);
    MessageRecorder boxes;
    bool thrown = false;
    try {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(file.OpenFile(&m_store, page, CFile::modeCreate | CFile::modeWrite));
        std::string half(1000, 'n');
        file.Write(half.data(), static_cast<UINT>(half.size())); // fits
        std::string rest(4000, 'n');
        file.Write(rest.data(), static_cast<UINT>(rest.size())); // does not
        file.Close();
    } catch (CFileException* e) {
        thrown = e->m_cause == CFileException::diskFull;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(oldPage, Read(page));
    EXPECT_EQ(3, m_store.CountFreeSectors());

    // Abort also keeps the old page; a whole write replaces it in its place.
    {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(file.OpenFile(&m_store, page, CFile::modeCreate | CFile::modeWrite));
        file.Write("new", 3);
        file.Abort();
    }
    EXPECT_EQ(oldPage, Read(page));
    CPmtSubFile probe(&m_store);
    const int index = probe.FindEntry(page);
    {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(file.OpenFile(&m_store, page, CFile::modeCreate | CFile::modeWrite));
        file.Write("new", 3);
        file.Close();
    }
    EXPECT_EQ("new", Read(page));
    EXPECT_EQ(index, probe.FindEntry(page)); // same directory place

    Reload();
    EXPECT_EQ("new", Read(page));
    std::unique_ptr<CStringArray> names(m_store.GetSubFileNames());
    EXPECT_EQ(2, names->GetSize());
}

TEST_F(SafeSave, NewSubFileThatFailsIsNotLeftBehind)
{
    FillStore(2);
    MessageRecorder boxes;
    try {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        ASSERT_TRUE(file.OpenFile(&m_store, "NEW.TST", CFile::modeCreate | CFile::modeWrite));
        std::string big(5000, 't');
        file.Write(big.data(), static_cast<UINT>(big.size()));
        file.Close();
    } catch (CFileException* e) {
        e->Delete();
    }
    EXPECT_FALSE(CAppFile::SubFileExists(&m_store, "NEW.TST"));
    EXPECT_EQ(2, m_store.CountFreeSectors());
}

// The record's CRC made to match its bytes again, so that what was changed
// in them is read as it stands.
void MatchCrc(std::string& bytes)
{
    int32_t used = 0;
    std::memcpy(&used, bytes.data() + 28, 4);
    const DWORD crc = ComputeCrc32(bytes.data() + DC_HEADER_SIZE, static_cast<unsigned>(used), 0xFFFFFFFFu);
    std::memcpy(bytes.data() + 40, &crc, 4);
}

// The book of the file, read as the course reads it.
std::unique_ptr<CNavObjBase> ReadBook(CPmtStore& store, const char* file)
{
    auto book = std::make_unique<CNavObjBase>(&store, 9);
    book->SetFileName(file);
    book->Load(1);
    return book;
}

// A book record whose first variable has version 1 (the CRC made to match).
std::string BookWithBadVariableVersion(CPmtStore& store)
{
    {
        std::unique_ptr<CNavObjBase> book(NewBook(&store, "BAD.NAV", 55, 2));
        book->SetModified(TRUE);
        book->Save(0);
    }
    std::string bytes = storetest::ReadSubFile(store, "BAD.NAV");
    bytes[DC_HEADER_SIZE + 4] = 1;
    MatchCrc(bytes);
    storetest::WriteSubFile(store, "BAD.NAV", bytes);
    return bytes;
}

// A book file written by a book read from the damaged one: it holds no
// damage, and the book read from it has what the edited book had.
void ExpectSoundBook(CPmtStore& store, const char* file, int nPages)
{
    const std::unique_ptr<CNavObjBase> book = ReadBook(store, file);
    EXPECT_FALSE(book->IsDamaged());
    ASSERT_EQ(nPages, book->GetPageCount());
    EXPECT_EQ(CString("edited"), book->GetPageName(nPages - 1));
    for (int i = 0; i < nPages; ++i)
        EXPECT_EQ(55, book->GetPageId(i)) << i;
}

TEST_F(SafeSave, BookWithBadVariableVersionIsToldOnceAndWrittenMendedWhenChanged)
{
    const std::string damaged = BookWithBadVariableVersion(m_store);
    MessageRecorder boxes;
    boxes.dialogAnswer = IDOK; // the hex dump
    {
        const std::unique_ptr<CNavObjBase> book = ReadBook(m_store, "BAD.NAV");
        EXPECT_TRUE(book->IsDamaged());
        ASSERT_EQ(1u, boxes.messages.size());
        EXPECT_EQ("Invalid Variable Version", boxes.messages[0]);
        // Read again while the course is open: not told again.
        book->Load(1);
        EXPECT_EQ(1u, boxes.messages.size());
        // Unchanged, the book file keeps its bytes.
        EXPECT_TRUE(book->Save(0));
        EXPECT_EQ(damaged, Read("BAD.NAV"));
        // The damaged entry was the page count: the pages are counted anew.
        ASSERT_EQ(2, book->GetPageCount());
        book->AddPage("edited", "", FALSE, FALSE);
        EXPECT_TRUE(book->Save(0));
    }
    EXPECT_NE(damaged, Read("BAD.NAV"));
    ExpectSoundBook(m_store, "BAD.NAV", 3);
    EXPECT_EQ(1u, boxes.messages.size());
}

// A book record whose variable of the first page's hidden flag, or of a
// page's id or GUID word, cannot be walked: its version set to 1, its size
// set to 0, to a negative size or to one past the record's end (the CRC
// made to match). The book is told damaged once, shows every page, and an
// edit writes a sound book that still names every page's file.
TEST_F(SafeSave, ABookEntryNoWalkPassesIsToldOnceAndAnEditWritesItMended)
{
    struct Row {
        const char* what;
        int at; // the field of the variable changed
        int32_t value;
    };
    const Row rows[] = {
        {"version 1", 4, 1},
        {"size 0", 12, 0},
        {"negative size", 12, -32},
        {"size past the record's end", 12, 0x40000},
    };
    for (int nId : {DC_NAV_PAGE_HIDDEN, DC_NAV_PAGE_ID + 1, DC_NAV_PAGE_GUID2 + 2}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + ", id " + std::to_string(nId));
            std::vector<CString> files;
            {
                std::unique_ptr<CNavObjBase> book(NewBook(&m_store, "BAD.NAV", 55, 3));
                book->SetModified(TRUE);
                ASSERT_TRUE(book->Save(0));
                for (int i = 0; i < 3; ++i)
                    files.push_back(book->GetPageFileName(i));
            }
            // The page files the book names, for the one whose name lost a
            // part to be found by.
            for (const CString& file : files)
                storetest::WriteSubFile(m_store, file.GetString(), "page");
            std::string bytes = storetest::ReadSubFile(m_store, "BAD.NAV");
            int32_t used = 0;
            std::memcpy(&used, bytes.data() + 28, 4);
            size_t at = DC_HEADER_SIZE;
            for (int32_t id = -1, size = 0; at < DC_HEADER_SIZE + static_cast<size_t>(used);
                 at += static_cast<size_t>(size)) {
                std::memcpy(&id, bytes.data() + at + 8, 4);
                std::memcpy(&size, bytes.data() + at + 12, 4);
                if (id == nId || size <= 0)
                    break;
            }
            ASSERT_LT(at, DC_HEADER_SIZE + static_cast<size_t>(used));
            std::memcpy(bytes.data() + at + static_cast<size_t>(row.at), &row.value, 4);
            MatchCrc(bytes);
            storetest::WriteSubFile(m_store, "BAD.NAV", bytes);

            MessageRecorder boxes;
            boxes.dialogAnswer = IDOK; // the hex dump
            {
                const std::unique_ptr<CNavObjBase> book = ReadBook(m_store, "BAD.NAV");
                EXPECT_TRUE(book->IsDamaged());
                ASSERT_EQ(1u, boxes.messages.size());
                // What is wrong: another version, or which entry's size.
                if (row.at == 4)
                    EXPECT_EQ("Invalid Variable Version", boxes.messages[0]);
                else
                    EXPECT_EQ(boxes.messages[0].rfind("Invalid Variable Size: the entry " + std::to_string(nId) +
                                                          " of the record ",
                                                      0),
                              0u)
                        << boxes.messages[0];
                ASSERT_EQ(3, book->GetPageCount());
                for (int i = 0; i < 3; ++i) {
                    EXPECT_EQ(CString("A page with a name long enough to take room"), book->GetPageName(i)) << i;
                    EXPECT_EQ(files[static_cast<size_t>(i)], book->GetPageFileName(i)) << i;
                }
                book->AddPage("edited", "", FALSE, FALSE);
                EXPECT_TRUE(book->Save(0));
            }
            EXPECT_NE(bytes, Read("BAD.NAV"));
            ExpectSoundBook(m_store, "BAD.NAV", 4);
            for (const CString& file : files)
                CPmtSubFile(&m_store).Delete(file);
        }
    }
}

} // namespace
