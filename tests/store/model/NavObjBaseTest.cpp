/*
 * Pins down the behaviour of one book: a bounded list of page entries with flags, names and tags,
 * kept as a record in a course file. Many tests build the book in memory with no store and check
 * its entries after each change. The store tests put a saved book or a record assembled by
 * BookFile into a sub-file, then load it into a fresh book by file name. Where a message box may
 * come up, MessageRecorder answers it, and its presence or absence is part of the check. Tests of
 * the modified flag clear it before the step they measure.
 */
#include "store/model/NavObjBase.h"

#include "store/model/ModelServices.h"
#include "tests/store/model/BookTestSupport.h"
#include "platform/core/MemFile.h"
#include "store/model/QuestionScore.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using booktest::MessageRecorder;
using booktest::StoreFixture;

CGuidValue Guid(DWORD a, DWORD b, DWORD c, DWORD d)
{
    CGuidValue g;
    g.SetDWords(a, b, c, d);
    return g;
}

std::string MemText(CMemFile& file)
{
    DWORD length = file.GetLength();
    std::string text(length, '\0');
    file.SeekToBegin();
    if (length)
        file.Read(text.data(), length);
    return text;
}

// A book of n pages whose hidden flags follow the pattern ('h' hidden).
void FillBook(CNavObjBase& book, const char* pattern)
{
    for (const char* p = pattern; *p; ++p)
        book.AddPage("", "", FALSE, *p == 'h');
}

TEST(NavObjBase, NewBook)
{
    CNavObjBase book(nullptr, 7);
    EXPECT_STREQ("MAIN", book.GetName());
    EXPECT_STREQ("MAIN.NAV", book.GetFileName());
    EXPECT_EQ(7, book.GetBookId());
    EXPECT_EQ(0, book.GetPageCount());
    EXPECT_TRUE(book.IsListed());
    EXPECT_FALSE(book.IsModified());
    EXPECT_STREQ("NAV_CHK", book.GetRecord().GetName());
    EXPECT_EQ(NAV_RECORD_TYPE_ID, book.GetRecord().GetTypeId());
    // Starts at a value the record must not return, so a 0 can only have come from the record.
    int count = -1;
    EXPECT_TRUE(book.GetRecord().GetInt(DC_NAV_NEW_PAGE_ID, count));
    EXPECT_EQ(0, count);
    EXPECT_STREQ("MAIN", book.GetRecord().GetString(DC_NAV_NAME));
    EXPECT_EQ(-1, book.GetFirstPage(1));
    EXPECT_EQ(-1, book.m_nCertBookId);
    EXPECT_FALSE(book.GetBookGuid().IsNull());

    CNavObjBase random;
    EXPECT_GE(random.GetBookId(), 0);
    EXPECT_LE(random.GetBookId(), 32767);
}

// The name is the page id followed by the first two GUID numbers, each as eight upper-case hex
// digits, so id 255 begins 000000FF. The last two GUID numbers are added together as soon as
// either is not zero: 0 and 12 add 000000000000000C. A negative id is printed as its unsigned
// bits, -1 giving FFFFFFFF.
TEST(NavObjBase, PageFileNames)
{
    struct Case {
        int pageId;
        DWORD d[4];
        const char* name;
    } cases[] = {
        {255, {10, 11, 0, 0}, "000000FF0000000A0000000B.PG"},
        {255, {10, 11, 0, 12}, "000000FF0000000A0000000B000000000000000C.PG"},
        {255, {10, 11, 1, 0}, "000000FF0000000A0000000B0000000100000000.PG"},
        {-1, {0xDEADBEEFu, 0, 0, 0}, "FFFFFFFFDEADBEEF00000000.PG"},
        {32767, {0xFFFFFFFFu, 0x80000000u, 0, 0}, "00007FFFFFFFFFFF80000000.PG"},
    };
    CNavObjBase book(nullptr, 1);
    book.SetPageCount(5);
    for (int i = 0; i < 5; ++i) {
        const Case& c = cases[i];
        book.SetPageEntry(i, c.pageId, Guid(c.d[0], c.d[1], c.d[2], c.d[3]), "", "", 0, 0, 0, 0);
        EXPECT_STREQ(c.name, book.GetPageFileName(i)) << i;
    }
    EXPECT_STREQ("", book.GetPageFileName(5));
    EXPECT_STREQ("", book.GetPageFileName(-1));
}

// The HTML name of a page is made from its name, safe as a file name (no
// folder in it, nothing a shell or a file system would take otherwise), and
// no two pages of a book share one.
TEST(NavObjBase, PageHtmlFileNames)
{
    // Each run of characters that cannot stay becomes one underscore, with none left at either
    // end; if nothing remains, the name is page. "Welcome 2" turns into Welcome_2, which the
    // earlier welcome_2 already holds when case is ignored, hence Welcome_2_2, so the results
    // depend on the order of this table. The literals with the byte DC are split because the b
    // after it would be read as another hex digit.
    const struct {
        const char* page;
        const char* file;
    } cases[] = {
        {"Welcome", "Welcome.htm"},
        {"How to Move Around", "How_to_Move_Around.htm"},
        {"../../etc/passwd", "etc_passwd.htm"},
        {"C:\\Temp\\a:b*c?\"d\"<e>|f", "C_Temp_a_b_c_d_e_f.htm"},
        {"\xDC" "bungen & Kurs", "\xDC" "bungen_Kurs.htm"},
        {"  ...  ", "page.htm"},
        // Taken names: the next free number, whatever the letter case.
        {"welcome", "welcome_2.htm"},
        {"Welcome!", "Welcome_3.htm"},
        {"Welcome 2", "Welcome_2_2.htm"},
        {"...", "page_2.htm"},
    };
    CNavObjBase book(nullptr, 1);
    for (const auto& c : cases)
        book.AddPage(c.page, "", FALSE, FALSE);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        EXPECT_STREQ(cases[i].file, book.GetPageHtmlFileName(i)) << cases[i].page;
    // A page without a name of its own is named by its number.
    const int nUnnamed = book.AddPage("", "", FALSE, FALSE);
    // The ten pages above take indexes 0 to 9, so this one has index 10 and is counted from one.
    EXPECT_STREQ("Page_11.htm", book.GetPageHtmlFileName(nUnnamed));
    EXPECT_STREQ("", book.GetPageHtmlFileName(nUnnamed + 1));
    EXPECT_STREQ("", book.GetPageHtmlFileName(-1));
}

// Each result is a pair, first with hidden pages counted and then with them skipped. For "h..h" at
// page 1 the previous page is 0 or -1, and the last page is 3 or 2. The walks end with -1 and do
// not wrap round, and asking does not move the current page.
TEST(NavObjBase, WalksWithHiddenPages)
{
    struct Case {
        const char* pattern; // '.' shown, 'h' hidden
        int current;
        int first[2], next[2], prev[2], last[2]; // skip hidden 0, 1
    } cases[] = {
        {"....", 1, {0, 0}, {2, 2}, {0, 0}, {3, 3}},
        {"h..h", 1, {0, 1}, {2, 2}, {0, -1}, {3, 2}},
        {"hhhh", 0, {0, -1}, {1, -1}, {-1, -1}, {3, -1}},
        {".hh.", 0, {0, 0}, {1, 3}, {-1, -1}, {3, 3}},
        {".hh.", 3, {0, 0}, {-1, -1}, {2, 0}, {3, 3}},
        {"", 0, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}},
    };
    for (const Case& c : cases) {
        CNavObjBase book(nullptr, 3);
        FillBook(book, c.pattern);
        if (*c.pattern) {
            ASSERT_TRUE(book.SetCurrentPage(c.current));
        }
        for (int skip = 0; skip < 2; ++skip) {
            SCOPED_TRACE(std::string(c.pattern) + " skip " + std::to_string(skip));
            EXPECT_EQ(c.first[skip], book.GetFirstPage(skip));
            EXPECT_EQ(c.next[skip], book.GetNextPage(skip));
            EXPECT_EQ(c.prev[skip], book.GetPrevPage(skip));
            EXPECT_EQ(c.last[skip], book.GetLastPage(skip));
        }
        EXPECT_EQ(*c.pattern ? c.current : 0, book.GetCurrentPage());
    }
}

// Setting a flag to the value it already has, or using an index outside the pages, must leave the
// book unmodified. Page 1 starts out hidden and is no chapter start.
TEST(NavObjBase, OnlyAChangedHiddenOrChapterFlagMarksTheBookModified)
{
    struct Case {
        const char* what;
        std::function<void(CNavObjBase&)> set;
        bool modified;
        bool hidden1;
        bool start1;
    } cases[] = {
        {"same hidden flag", [](CNavObjBase& b) { b.SetPageHidden(1, TRUE); }, false, true, false},
        {"other hidden flag", [](CNavObjBase& b) { b.SetPageHidden(1, FALSE); }, true, false, false},
        {"same chapter start", [](CNavObjBase& b) { b.SetChapterStart(1, FALSE); }, false, true, false},
        {"other chapter start", [](CNavObjBase& b) { b.SetChapterStart(1, TRUE); }, true, true, true},
        {"page out of range",
         [](CNavObjBase& b) {
             b.SetPageHidden(5, FALSE);
             b.SetChapterStart(-1, TRUE);
         },
         false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNavObjBase book(nullptr, 3);
        FillBook(book, ".h.");
        book.SetModified(FALSE);
        c.set(book);
        EXPECT_EQ(c.modified, book.IsModified() != 0);
        EXPECT_EQ(c.hidden1, book.IsPageHidden(1) != 0);
        EXPECT_EQ(c.start1, book.IsChapterStart(1) != 0);
    }
}

// Generated names count pages from one, so index 20 is page 21, spelled out at first and written
// in digits once the numbering style is 1.
TEST(NavObjBase, PageNames)
{
    CNavObjBase book(nullptr, 3);
    for (int i = 0; i < 22; ++i)
        book.AddPage(i == 3 ? "Intro" : "", "", FALSE, FALSE);
    book.SetPageAutoNamed(20, TRUE);
    EXPECT_STREQ("Page Twenty One", book.GetPageName(20));
    book.SetPageNumberingStyle(1);
    EXPECT_STREQ("Page 21", book.GetPageName(20));
    EXPECT_STREQ("Intro", book.GetPageName(3));
    book.SetModified(FALSE);
    EXPECT_STREQ("Page 5", book.GetPageName(4)); // an empty name is filled in
    // Asking for the name stored it in the entry, yet the book is not marked as modified, so
    // merely showing a page does not count as a change.
    EXPECT_STREQ("Page 5", book.GetEntry(4).strPageName);
    EXPECT_FALSE(book.IsModified());
    EXPECT_STREQ("N/A", book.GetPageName(22));
    EXPECT_STREQ("N/A", book.GetPageName(-1));
}

// Chapters start at pages 1, 3 and 5 of 8. A page belongs to the nearest start at or before it, so
// page 2 is in Start and page 0 has no chapter. With automatic names on, the prefix is joined on
// without a space and only at the starting page: page 5 gives "Chapter ThreeSafety", page 7 just
// "Safety".
TEST(NavObjBase, ChapterNamesAndCounts)
{
    CNavObjBase book(nullptr, 3);
    const char* chapters[] = {"", "Start", "", "Tools", "", "Safety", "", ""};
    for (const char* c : chapters)
        book.AddPage("p", c, *c != 0, FALSE);
    EXPECT_STREQ("?", book.GetChapterName(0));
    EXPECT_STREQ("Start", book.GetChapterName(2));
    EXPECT_STREQ("Safety", book.GetChapterName(5));
    book.SetAutoChapterNames(TRUE);
    EXPECT_STREQ("Chapter ThreeSafety", book.GetChapterName(5));
    EXPECT_STREQ("Safety", book.GetChapterName(7));
    book.SetChapterNumberingStyle(1);
    EXPECT_STREQ("Chapter 1Start", book.GetChapterName(1));
    EXPECT_STREQ("?", book.GetChapterName(-4));
    EXPECT_STREQ("N/A", book.GetChapterName(8));

    EXPECT_EQ(3, book.GetChapterCount());
    EXPECT_EQ(2, book.GetChapterPageCount(4)); // chapter "Tools": pages 3 and 4
    EXPECT_EQ(3, book.GetChapterPageCount(6)); // "Safety" runs to the last page
    EXPECT_EQ(1, book.GetChapterPageCount(0)); // before the first chapter
    EXPECT_EQ(4, book.GetChapterLastPage(3));
    EXPECT_EQ(7, book.GetChapterLastPage(5));
    EXPECT_EQ(7, book.GetChapterLastPage(7));
    EXPECT_EQ(0, book.GetChapterLastPage(9));

    // The comparison is with the names that chapter starts show, prefix included, so plain Tools
    // counts as unused. The second argument is a page to leave out, which lets a chapter keep its
    // own name; -1 leaves out none.
    EXPECT_FALSE(book.IsChapterNameUnique("Chapter 2Tools", -1));
    EXPECT_TRUE(book.IsChapterNameUnique("Chapter 2Tools", 3));
    EXPECT_TRUE(book.IsChapterNameUnique("Tools", -1));
}

TEST(NavObjBase, AddingBeyondTheLimitIsRefused)
{
    MessageRecorder recorder;
    CNavObjBase book(nullptr, 3);
    for (int i = 0; i < NAV_MAX_PAGES; ++i)
        ASSERT_EQ(i, book.AddPage("", "", FALSE, FALSE));
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(-1, book.AddPage("", "", FALSE, FALSE));
    EXPECT_EQ(-1, book.InsertPage(3, "", "", FALSE, FALSE, FALSE));
    EXPECT_EQ(-1, book.SetPageEntry(0, 3, CGuidValue(1), "", "", 0, 0, 0, 1));
    // Three calls were refused with -1 but only two boxes came up, so a refusal shows in the
    // return value and not always in a box.
    ASSERT_EQ(2u, recorder.messages.size());
    EXPECT_EQ("Can't add any more pages.", recorder.messages[0]);
    EXPECT_EQ(NAV_MAX_PAGES, book.GetPageCount());
}

// Entries keep their order as they shift. From g0 g1 g2, inserting at 1 gives g0 new g1 g2, so g1
// sits at 2. After the append and the removal of page 0 the list is new g1 g2 end, and index 2
// holds g2.
TEST(NavObjBase, InsertAndDeleteKeepEntriesContiguous)
{
    CNavObjBase book(nullptr, 3);
    FillBook(book, "...");
    CGuidValue g0 = book.GetPageGuid(0), g1 = book.GetPageGuid(1), g2 = book.GetPageGuid(2);
    book.SetModified(FALSE);
    EXPECT_EQ(1, book.InsertPage(1, "new", "", FALSE, FALSE, TRUE));
    EXPECT_TRUE(book.IsModified());
    EXPECT_EQ(4, book.GetPageCount());
    EXPECT_TRUE(book.GetPageGuid(2) == g1);
    EXPECT_TRUE(book.IsPageAutoNamed(1));
    EXPECT_EQ(4, book.InsertPage(99, "end", "", FALSE, FALSE, FALSE)); // past the end: appended
    book.DeletePage(0);
    EXPECT_EQ(4, book.GetPageCount());
    EXPECT_TRUE(book.GetPageGuid(2) == g2);
    // The slot freed at the end is reset, so no stale id or GUID can be read from it.
    EXPECT_EQ(-1, book.GetPageId(4));
    EXPECT_TRUE(book.GetPageGuid(4).IsNull());
    book.DeletePage(4); // unused: nothing happens
    EXPECT_EQ(4, book.GetPageCount());
    (void)g0;
    book.SetModified(FALSE);
    book.DeleteAllPages();
    EXPECT_EQ(0, book.GetPageCount());
    // Unlike an insertion, clearing the whole list leaves the modified flag alone.
    EXPECT_FALSE(book.IsModified());
    EXPECT_EQ(-1, book.GetFirstPage(0));
}

TEST(NavObjBase, FindPageTagsAndScores)
{
    CNavObjBase book(nullptr, 12);
    FillBook(book, "...");
    CGuidValue g1 = book.GetPageGuid(1);
    EXPECT_EQ(1, book.FindPage(12, g1));
    EXPECT_EQ(-1, book.FindPage(13, g1));
    EXPECT_EQ(-1, book.FindPage(12, CGuidValue(1)));

    EXPECT_TRUE(book.GetPageGuidByTag(-1) == book.GetPageGuid(0));
    book.SetCurrentPage(2);
    book.SetCurrentPageTag(1);
    EXPECT_TRUE(book.GetPageGuidByTag(1) == book.GetPageGuid(2));
    // A tag that no page carries falls back to the first page, so the result does not tell whether
    // the tag was found.
    EXPECT_TRUE(book.GetPageGuidByTag(2) == book.GetPageGuid(0)); // no such tag
    book.ClearAllTags();
    EXPECT_EQ(-1, book.GetEntry(2).nTag);

    CQuestionScore score;
    score.m_nBookId = 12;
    score.SetPageGuid(g1);
    EXPECT_EQ(1, book.FindPageOfScore(score));

    book.AddQuestionScore(12, book.GetPageGuid(0), 1000, CGuidValue(1), "", 1, 0);
    book.AddQuestionScore(12, g1, 1000, CGuidValue(1), "", 1, 0);
    // This makes page 1's score one without a miss, while page 0's stays as it was added. Page 2
    // has no score at all, so pages 1 and 2 are both removed.
    book.GetScoreList().ElementAt(1).m_nEarned = 3;
    book.RemovePagesWithoutMisses();
    ASSERT_EQ(1, book.GetPageCount()); // only the page with a missed question stays
    EXPECT_EQ(0, book.FindPage(12, book.GetScoreList()[0].GetPageGuid()));
}

// The first argument picks which password is meant: setting number 1 leaves number 0 empty, so 0
// still passes.
TEST(NavObjBase, PasswordCheck)
{
    MessageRecorder recorder;
    CNavObjBase book(nullptr, 1);
    EXPECT_TRUE(book.CheckBookPassword(0)); // empty passes
    book.SetBookPassword(1, "secret");
    EXPECT_TRUE(book.CheckBookPassword(0));
    EXPECT_FALSE(book.CheckBookPassword(1)); // nobody to ask: stays closed
    // From here the recorder answers the password dialog itself, and the result follows the
    // button: OK opens the book and Cancel does not.
    recorder.dialogAnswer = IDOK;
    EXPECT_TRUE(book.CheckBookPassword(1));
    recorder.dialogAnswer = IDCANCEL;
    EXPECT_FALSE(book.CheckBookPassword(1));

    CString asked;
    ModelServices services = GetModelServices();
    services.checkBookPassword = [&asked](const CString& password) {
        asked = password;
        return TRUE;
    };
    const ModelServicesInstaller installed(services);
    // The dialog answer is still Cancel, so success here shows that an installed check is used in
    // place of the dialog.
    EXPECT_TRUE(book.CheckBookPassword(1));
    EXPECT_STREQ("secret", asked);
}

class NavObjBaseStore : public StoreFixture {};

TEST_F(NavObjBaseStore, SaveAndLoadRoundTrip)
{
    CGuidValue bookGuid;
    CGuidValue pageGuids[3];
    {
        CNavObjBase book(&m_store, 77);
        book.SetName("Safety \"first\"");
        book.SetFileName("SAFETY.NAV");
        book.SetAutoChapterNames(TRUE);
        book.AddPage("One", "Chapter", TRUE, FALSE);
        book.AddPage("Two", "", FALSE, TRUE);
        // The third page gets an id other than the book's own 77, and loading must bring back that
        // 5 and not the book's id.
        book.SetPageEntry(2, 5, Guid(1, 2, 3, 4), "Three", "", FALSE, FALSE, TRUE, FALSE);
        book.SetPageCount(3);
        bookGuid = book.GetBookGuid();
        for (int i = 0; i < 3; ++i)
            pageGuids[i] = book.GetPageGuid(i);
        book.SetModified(TRUE);
        EXPECT_TRUE(book.Save(0));
        EXPECT_FALSE(book.IsModified());
    }
    CNavObjBase back(&m_store, 1);
    back.SetFileName("SAFETY.NAV");
    ASSERT_TRUE(back.Load(1));
    EXPECT_EQ(77, back.GetBookId());
    EXPECT_STREQ("Safety \"first\"", back.GetName());
    EXPECT_TRUE(back.GetAutoChapterNames());
    EXPECT_TRUE(back.GetBookGuid() == bookGuid);
    ASSERT_EQ(3, back.GetPageCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(back.GetPageGuid(i) == pageGuids[i]) << i;
    EXPECT_TRUE(back.IsChapterStart(0));
    EXPECT_TRUE(back.IsPageHidden(1));
    EXPECT_EQ(5, back.GetPageId(2));
    EXPECT_TRUE(back.IsPageAutoNamed(2));
    EXPECT_STREQ("Two", back.GetEntry(1).strPageName);
    EXPECT_FALSE(back.IsModified());
}

// Neither book is saved explicitly, and the checks wait until both have been destroyed. The first
// was never changed, and the second was changed but is unlisted, so neither may leave a file.
TEST_F(NavObjBaseStore, UnmodifiedAndUnlistedBooksAreNotWritten)
{
    {
        CNavObjBase book(&m_store, 1);
        book.SetFileName("A.NAV");
    }
    {
        CNavObjBase test(&m_store, 2);
        test.SetFileName("T.NAV");
        test.SetListed(FALSE);
        test.AddPage("x", "", FALSE, FALSE);
    }
    EXPECT_FALSE(CAppFile::SubFileExists(&m_store, "A.NAV"));
    EXPECT_FALSE(CAppFile::SubFileExists(&m_store, "T.NAV"));
}

// A book file whose record claims pageCount pages, with variables for
// storedEntries entries.
std::string BookFile(int pageCount, int storedEntries, const char* recordName = "NAV_CHK")
{
    CDataChunk record;
    record.SetName(recordName);
    // Despite its name this variable holds the page count; the NewBook test reads it as 0 for an
    // empty book.
    record.SetInt(DC_NAV_NEW_PAGE_ID, pageCount);
    record.SetInt(DC_NAV_ORG_BOOK_ID, 9);
    record.SetString(DC_NAV_NAME, "Stored");
    for (int i = 0; i < storedEntries; ++i) {
        record.SetInt(DC_NAV_PAGE_ID + i, 9);
        record.SetInt(DC_NAV_PAGE_GUID1 + i, i + 1);
    }
    // The checksum must be brought up to date after the last value is set, or loading would report
    // a bad CRC.
    record.UpdateCRC(TRUE);
    int size = 0;
    // The block is handed over to the caller, who frees it with delete[] once the bytes are
    // copied.
    BYTE* block = record.GetHandle(&size);
    std::string bytes(reinterpret_cast<char*>(block), static_cast<size_t>(size));
    delete[] block;
    return bytes;
}

// The count is held between 0 and 256 and never exceeds the entries that exist: 44 with 45 entries
// stays 44, -5 becomes 0, and 3 with one entry becomes 1.
TEST_F(NavObjBaseStore, StoredCountsAreHonouredAndCapped)
{
    struct Case {
        int count, stored, expected;
    } cases[] = {{44, 45, 44}, {300, 300, 256}, {-5, 3, 0}, {3, 1, 1}};
    for (const Case& c : cases) {
        MessageRecorder recorder;
        WriteSubFile("C.NAV", BookFile(c.count, c.stored));
        CNavObjBase book(&m_store, 1);
        book.SetFileName("C.NAV");
        ASSERT_TRUE(book.Load(1));
        EXPECT_EQ(c.expected, book.GetPageCount()) << c.count;
        EXPECT_STREQ("Stored", book.GetName());
        if (c.expected < NAV_MAX_PAGES) {
            EXPECT_EQ(-1, book.GetPageId(c.expected));
        }
        if (c.count == 3) { // entries without variables keep the reset page id
            EXPECT_EQ(-1, book.GetPageId(2));
        }
    }
}

// A count of more pages than the book has entries for (a record written by
// another program, or damaged) is told once and the book holds the pages
// its entries give: New Page adds the next one. Entries past the count are
// those of deleted pages, and nothing is told of them.
TEST_F(NavObjBaseStore, APageCountItsEntriesContradictIsToldAndTakenFromThem)
{
    const struct {
        int count, stored, expected;
        bool told;
    } cases[] = {{300, 5, 5, true}, {3, 1, 1, true}, {44, 45, 44, false}, {5, 5, 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " pages, " + std::to_string(c.stored) + " entries");
        WriteSubFile("C.NAV", BookFile(c.count, c.stored));
        MessageRecorder recorder;
        // The same file is loaded twice, so a single message shows that one of the two loads stays
        // silent.
        for (int i = 0; i < 2; ++i) {
            CNavObjBase book(&m_store, 1);
            book.SetFileName("C.NAV");
            ASSERT_TRUE(book.Load(1));
            EXPECT_EQ(c.expected, book.GetPageCount());
            // The new page goes right after the pages that were kept: index 5 for a count of 300
            // with five entries, not 300.
            EXPECT_EQ(c.expected, book.AddPage("New", "", FALSE, FALSE));
            // Cleared before the book goes out of scope, so that the added page stays out of the
            // file the second pass reads.
            book.SetModified(FALSE);
        }
        if (c.told) {
            ASSERT_EQ(recorder.messages.size(), 1u);
            EXPECT_EQ(recorder.messages[0], "The book file C.NAV says it holds " + std::to_string(c.count) +
                                                " pages, but it has entries for " + std::to_string(c.stored) +
                                                "; it is read as a book of " + std::to_string(c.stored) + " pages.");
        } else {
            EXPECT_TRUE(recorder.messages.empty()) << recorder.messages.front();
        }
    }
}

TEST_F(NavObjBaseStore, LaterNavRecordWinsOtherRecordsSkipped)
{
    // The two records lie back to back in one file. The first has a foreign name and one page, so
    // a count of 2 shows that it was passed over and reading went on behind it.
    WriteSubFile("D.NAV", BookFile(1, 1, "OTHER") + BookFile(2, 2));
    CNavObjBase book(&m_store, 1);
    book.SetFileName("D.NAV");
    ASSERT_TRUE(book.Load(1));
    EXPECT_EQ(2, book.GetPageCount());
    EXPECT_EQ(9, book.GetBookId());
}

// Damage is not a failed load: Load returns TRUE and the book keeps the id and name it was made
// with. Damage to a real book record is told in one box, while a file of garbage or an empty one
// is passed over in silence.
TEST_F(NavObjBaseStore, DamagedFilesKeepTheFreshBook)
{
    std::string good = BookFile(2, 2);
    std::string badCrc = good;
    badCrc[good.size() - 1] ^= 0x55;
    std::string cut = good.substr(0, good.size() - 10);
    std::string badLength = good;
    badLength[30] = 0x7F; // used length far past the end
    struct Case {
        const char* name;
        std::string bytes;
        const char* message; // nullptr: none
    } cases[] = {
        {"crc", badCrc, "Bad CRC on Nav chunk."},
        {"cut", cut, "The book file E.NAV is damaged"},
        {"length", badLength, "The book file E.NAV is damaged"},
        {"garbage", std::string(100, 'x'), nullptr},
        {"empty", std::string(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder recorder;
        WriteSubFile("E.NAV", c.bytes);
        CNavObjBase book(&m_store, 4);
        book.SetFileName("E.NAV");
        EXPECT_TRUE(book.Load(1));
        EXPECT_EQ(0, book.GetPageCount());
        EXPECT_EQ(4, book.GetBookId());
        EXPECT_STREQ("MAIN", book.GetName());
        if (c.message) {
            ASSERT_EQ(1u, recorder.messages.size());
            EXPECT_EQ(0u, recorder.messages[0].find(c.message));
        } else {
            EXPECT_TRUE(recorder.messages.empty());
        }
    }
}

TEST_F(NavObjBaseStore, MissingFile)
{
    MessageRecorder recorder;
    CNavObjBase book(&m_store, 4);
    book.SetFileName("NONE.NAV");
    EXPECT_FALSE(book.Load(1));
    EXPECT_TRUE(recorder.messages.empty());
    // The argument decides whether a missing file is told: 1 stays silent and 0 shows the box, and
    // the result is FALSE both times.
    EXPECT_FALSE(book.Load(0));
    ASSERT_EQ(1u, recorder.messages.size());
    EXPECT_EQ("Can't open nav object file: NONE.NAV", recorder.messages[0]);
    // Names never reach the disk.
    book.SetFileName("../../etc/passwd");
    EXPECT_FALSE(book.Load(1));
}

TEST(NavObjBaseText, DumpWritesBookBlockWithPages)
{
    booktest::FakePages pages;
    CNavObjBase book(nullptr, 5);
    book.SetName("Dump");
    book.AddPage("P", "", FALSE, FALSE);
    book.SetPageEntry(0, 5, Guid(1, 2, 0, 0), "P", "", FALSE, FALSE, FALSE, FALSE);
    CMemFile out;
    ASSERT_TRUE(book.DumpText(out, FALSE));
    std::string text = MemText(out);
    EXPECT_EQ(0u, text.find("  OBJECT:BOOK\n    {\n"));
    EXPECT_NE(std::string::npos, text.find("      PAGE 0\n  };\n"));
    // The search gives the first match, so this closing line occurs once and is also the end of
    // the text.
    EXPECT_EQ(text.size() - 5, text.find("  };\n"));
    EXPECT_NE(std::string::npos, text.find(" = \"Dump\";\r\n"));
}

} // namespace
