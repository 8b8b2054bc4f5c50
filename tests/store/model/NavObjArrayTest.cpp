/*
 * Exercises a course as an ordered array of books: loading and saving the books named in a list,
 * finding them, stepping between them, building a test book from a stored configuration, and
 * writing the contents page and text dump. The store-backed tests first write books and
 * configurations into a temporary course, then let CNavObjArray read them. Building a test also
 * draws on installed model services, which tell the questions of a page and the order of Random
 * entries, so these must be in place before BuildTestBook runs.
 */
#include "store/model/NavObjArray.h"

#include "store/model/ModelServices.h"
#include "tests/store/model/BookTestSupport.h"
#include "platform/core/MemFile.h"
#include "store/model/TestConfig.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>
#include <random>

namespace {

using booktest::FakePages;
using booktest::MessageRecorder;

std::string MemText(CMemFile& file)
{
    DWORD length = file.GetLength();
    std::string text(length, '\0');
    // Writing left the position at the end of the data, so without the rewind the read would find
    // nothing.
    file.SeekToBegin();
    if (length)
        file.Read(text.data(), length);
    return text;
}

// A book in memory; pattern: one character per page, 'h' hidden.
CNavObjBase* NewBook(CPmtStore* store, const char* file, int id, const char* name, const char* pattern)
{
    // The caller owns the returned book: SaveBook holds it in a unique_ptr, while the tests pass
    // it to CNavObjArray::Add and do not delete it afterwards.
    auto* book = new CNavObjBase(store, id);
    book->SetFileName(file);
    book->SetName(name);
    for (const char* p = pattern; *p; ++p)
        book->AddPage("", "", FALSE, *p == 'h');
    return book;
}

class CourseFixture : public booktest::StoreFixture {
protected:
    void SaveBook(const char* file, int id, const char* name, const char* pattern)
    {
        std::unique_ptr<CNavObjBase> book(NewBook(&m_store, file, id, name, pattern));
        book->SetModified(TRUE);
        ASSERT_TRUE(book->Save(0));
    }

    // One entry of a test configuration. An include of 0 leaves the book out, and a toAsk of 0
    // asks for all its questions.
    struct Entry {
        const char* file;
        int include;
        int toAsk;
        int order;
    };
    void SaveTest(const char* name, std::initializer_list<Entry> entries)
    {
        CTestConfig config;
        config.m_pStore = &m_store;
        config.SetTitle("Exam");
        config.m_bShowCertificate = 1;
        config.m_nCertBookId = 42;
        config.m_dMinPercent = 75.0;
        config.m_strCertPageName = "Well done";
        for (const Entry& e : entries) {
            CTestBookEntry entry;
            entry.SetBookFile(e.file);
            entry.SetInclude(e.include);
            entry.SetQuestionsToAsk(e.toAsk);
            entry.SetOrder(e.order);
            config.Add(entry);
        }
        ASSERT_TRUE(config.Save(name));
    }
};

// The doubled separator and the one at the end produce no books, and the list text given back has
// separators only between names. The first book loaded becomes the current one.
TEST_F(CourseFixture, LoadBooksSkipsEmptyNamesAndKeepsOrder)
{
    SaveBook("A.NAV", 1, "Alpha", "..");
    SaveBook("B.NAV", 2, "Beta", ".");
    CNavObjArray course;
    char list[] = "A.NAV~~B.NAV~";
    EXPECT_EQ(2, course.LoadBooks(&m_store, list, "~"));
    ASSERT_EQ(2, course.GetSize());
    EXPECT_STREQ("Alpha", course.GetAt(0)->GetName());
    EXPECT_STREQ("Beta", course.GetAt(1)->GetName());
    EXPECT_EQ(course.GetAt(0), course.m_pCurrentBook);
    EXPECT_EQ(2, course.GetAt(0)->GetPageCount());
    EXPECT_STREQ("A.NAV~B.NAV", course.GetBookListText());
}

// Without a vector for missing names, a name whose file cannot be read still counts and yields a
// fresh book, hence 3. The box about the shared id 5 names the later of the two books.
TEST_F(CourseFixture, DuplicateIdsAreReportedOnceAndKept)
{
    SaveBook("A.NAV", 5, "First", ".");
    SaveBook("B.NAV", 5, "Second", ".");
    MessageRecorder recorder;
    CNavObjArray course;
    EXPECT_EQ(3, course.LoadBooks(&m_store, "A.NAV~B.NAV~MISSING.NAV", "~"));
    ASSERT_EQ(1u, recorder.messages.size());
    EXPECT_NE(std::string::npos, recorder.messages[0].find("The book titled \"Second\""));
    EXPECT_EQ(3, course.GetSize());
    EXPECT_STREQ("MAIN", course.GetAt(2)->GetName()); // unreadable: a fresh book
}

// Asked for what is missing, the list's books whose files the store lacks
// or holds with no book in them are left out and named, in list order; the
// list written again names the books that are there.
TEST_F(CourseFixture, LoadBooksNamesTheBooksThatAreNotThereAndLeavesThemOut)
{
    SaveBook("A.NAV", 5, "First", ".");
    SaveBook("B.NAV", 6, "Second", ".");
    WriteSubFile("EMPTY.NAV", "");
    WriteSubFile("ZEROS.NAV", std::string(80, '\0'));
    MessageRecorder recorder;
    CNavObjArray course;
    std::vector<CString> missing;
    EXPECT_EQ(2, course.LoadBooks(&m_store, "EMPTY.NAV~A.NAV~MISSING.NAV~ZEROS.NAV~B.NAV", "~", &missing));
    EXPECT_TRUE(recorder.messages.empty());
    ASSERT_EQ(2, course.GetSize());
    // The list began with a name that was left out, so the current book is the first one loaded,
    // not the first one named.
    EXPECT_EQ(course.GetAt(0), course.m_pCurrentBook);
    EXPECT_STREQ("First", course.m_pCurrentBook->GetName());
    ASSERT_EQ(3u, missing.size());
    EXPECT_STREQ("EMPTY.NAV", missing[0]);
    EXPECT_STREQ("MISSING.NAV", missing[1]);
    EXPECT_STREQ("ZEROS.NAV", missing[2]);
    EXPECT_TRUE(course.SaveBooks(&m_store));
    EXPECT_EQ("A.NAV~B.NAV", ReadSubFile("NAV.LST"));
    EXPECT_EQ("", ReadSubFile("EMPTY.NAV"));
}

TEST_F(CourseFixture, SaveBooksWritesTheListOfListedBooks)
{
    CNavObjArray course;
    course.Add(NewBook(&m_store, "MAIN.NAV", 1, "MAIN", "..."));
    CNavObjBase* test = NewBook(&m_store, "T.NAV", 2, "T", ".");
    // An unlisted book stays in the array but is kept out of both NAV.LST and the store.
    test->SetListed(FALSE);
    course.Add(NewBook(&m_store, "X.NAV", 3, "X", "."));
    course.Add(test);
    EXPECT_TRUE(course.SaveBooks(&m_store));
    // No separator after the last listed name, even with an unlisted book after it.
    EXPECT_EQ("MAIN.NAV~X.NAV", ReadSubFile("NAV.LST"));
    EXPECT_FALSE(CAppFile::SubFileExists(&m_store, "T.NAV"));

    CNavObjArray back;
    std::string list = ReadSubFile("NAV.LST");
    EXPECT_EQ(2, back.LoadBooks(&m_store, list.c_str(), "~"));
    EXPECT_EQ(3, back.GetAt(0)->GetPageCount());
    EXPECT_EQ(3, back.GetAt(1)->GetBookId());
}

TEST(NavObjArray, FindingAndNaming)
{
    CNavObjArray course;
    course.Add(NewBook(nullptr, "MAIN.NAV", 1, "MAIN", "."));
    course.Add(NewBook(nullptr, "B.NAV", 2, "Basics", "."));
    EXPECT_TRUE(course.IsBookNameUsed("main"));
    // Names are compared whole and without regard to case here, whereas FindBookByName ignores
    // case only when its second argument is TRUE.
    EXPECT_FALSE(course.IsBookNameUsed("mains"));
    EXPECT_EQ(course.GetAt(1), course.FindBookById(2));
    EXPECT_EQ(nullptr, course.FindBookById(3));
    EXPECT_EQ(nullptr, course.FindBookByName("basics", FALSE));
    EXPECT_EQ(course.GetAt(1), course.FindBookByName("basics", TRUE));
    int id = course.MakeUniqueBookId();
    EXPECT_FALSE(course.IsBookIdUsed(id));
    EXPECT_TRUE(course.RemoveBookByName("BASICS", TRUE));
    EXPECT_FALSE(course.RemoveBookByName("BASICS", TRUE));
    EXPECT_EQ(1, course.GetSize());
}

// An argument of 1 passes over books whose pages are all hidden, while 0 accepts them; a book with
// no pages is passed over either way. From A the next book is D with 1 and B with 0. From D the
// previous one is A with 1 and B with 0, since C is empty. The search does not wrap round.
TEST(NavObjArray, NextAndPreviousBookWithPages)
{
    CNavObjArray course;
    course.Add(NewBook(nullptr, "A.NAV", 1, "A", ".."));
    course.Add(NewBook(nullptr, "B.NAV", 2, "B", "hh"));
    course.Add(NewBook(nullptr, "C.NAV", 3, "C", ""));
    course.Add(NewBook(nullptr, "D.NAV", 4, "D", "h."));
    course.m_pCurrentBook = course.GetAt(0);
    EXPECT_EQ(course.GetAt(3), course.GetNextBookWithPages(1));
    EXPECT_EQ(course.GetAt(1), course.GetNextBookWithPages(0));
    course.m_pCurrentBook = course.GetAt(3);
    EXPECT_EQ(nullptr, course.GetNextBookWithPages(1));
    EXPECT_EQ(course.GetAt(0), course.GetPrevBookWithPages(1));
    EXPECT_EQ(course.GetAt(1), course.GetPrevBookWithPages(0));
    CNavObjBase stranger(nullptr, 9);
    course.m_pCurrentBook = &stranger;
    EXPECT_EQ(nullptr, course.GetNextBookWithPages(0));
    // The stranger is destroyed before the course, so the pointer must not be left on it.
    course.m_pCurrentBook = nullptr;
}

// Test building: books with questions per page, one configuration entry, and
// the page indexes the test book should hold.
class TestBuilding : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        SetPermutationSource(nullptr);
    }
    void TearDown() override
    {
        m_services.reset();
        CourseFixture::TearDown();
    }
    // Installs the order a Random entry takes, until the next one or the
    // end of the test.
    void SetPermutationSource(std::function<std::vector<int>(int n)> source)
    {
        // The earlier installer goes first, so that the services copied next are those FakePages
        // installed and not a set that still holds the last source.
        m_services.reset();
        ModelServices services = GetModelServices();
        services.permutation = std::move(source);
        m_services.emplace(services);
    }
    // Questions per page of book 1 ("Q.NAV"), as counts.
    void AddBook(CNavObjArray& course, int id, const char* file, const std::vector<int>& questionsPerPage,
                 const char* hidden = nullptr)
    {
        // A hidden pattern must have one character per entry of questionsPerPage, because the
        // pages come from the pattern and the question lists from the counts.
        std::string pattern(questionsPerPage.size(), '.');
        if (hidden)
            pattern = hidden;
        course.Add(NewBook(&m_store, file, id, file, pattern.c_str()));
        // Question numbers run on through the book from its id times 100, so book 1 starts at 100
        // and book 2 at 200. A page without questions gets no map entry, and FakePages answers 0
        // for it.
        int q = id * 100;
        for (size_t page = 0; page < questionsPerPage.size(); ++page)
            for (int k = 0; k < questionsPerPage[page]; ++k)
                m_pages.questions[{id, static_cast<int>(page)}].push_back(q++);
    }
    // Traces each page of the test book back to its index in the source book by page id and GUID,
    // in test order; -1 marks a page the source book does not have.
    std::vector<int> PagesOf(CNavObjBase& test, CNavObjBase& book)
    {
        std::vector<int> pages;
        for (int i = 0; i < test.GetPageCount(); ++i)
            pages.push_back(book.FindPage(test.GetPageId(i), test.GetPageGuid(i)));
        return pages;
    }

    // Must stay above m_services: members are destroyed in reverse order, and the installed
    // services hold callbacks that point into this object.
    FakePages m_pages;
    std::optional<ModelServicesInstaller> m_services;
};

// Questions are numbered through the book in page order, and a page is entered once, however many
// of its questions are drawn. With counts {2, 1, 2}, questions 0 and 1 are on page 0, 2 is on page
// 1, and 3 and 4 are on page 2; asking two from {2, 0, 4, 1, 3} draws 2 and 0, giving pages {1,
// 0}. Forward takes pages from the front until enough questions are gathered: {3, 1} with two
// asked stops after page 0.
TEST_F(TestBuilding, ForwardAndRandomOrders)
{
    struct Case {
        const char* name;
        std::vector<int> questions; // per page
        int toAsk;
        int order;
        std::vector<int> permutation; // Random only
        std::vector<int> pages;
    } cases[] = {
        {"forward first page only", {3, 1}, 2, TEST_ORDER_FORWARD, {}, {0}},
        {"forward all", {3, 1}, 0, TEST_ORDER_FORWARD, {}, {0, 1}},
        {"forward too many", {1, 0, 2}, 9, TEST_ORDER_FORWARD, {}, {0, 2}},
        {"random one page", {5}, 2, TEST_ORDER_RANDOM, {3, 1, 4, 0, 2}, {0}},
        {"random reversed", {2, 1, 2}, 5, TEST_ORDER_RANDOM, {4, 3, 2, 1, 0}, {2, 1, 0}},
        {"random two asked", {2, 1, 2}, 2, TEST_ORDER_RANDOM, {2, 0, 4, 1, 3}, {1, 0}},
        {"random neighbours", {1, 3, 1}, 2, TEST_ORDER_RANDOM, {2, 3, 0, 1, 4}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reuses book id 1 and AddBook appends, so old questions would otherwise add to
        // the next case's counts.
        m_pages.questions.clear();
        CNavObjArray course;
        AddBook(course, 1, "Q.NAV", c.questions);
        SaveTest("T.TST", {{"Q.NAV", 1, c.toAsk, c.order}});
        std::vector<int> permutation = c.permutation;
        // Captured by value because this source stays installed after the loop body ends. The
        // order asked for spans all the book's questions, so {2, 1, 2} gives 5 even when only two
        // are to be asked.
        SetPermutationSource([permutation](int n) {
            EXPECT_EQ(static_cast<int>(permutation.size()), n);
            return permutation;
        });
        CString title;
        std::unique_ptr<CNavObjBase> test(course.BuildTestBook("T.TST", &m_store, title));
        ASSERT_NE(nullptr, test);
        EXPECT_EQ(c.pages, PagesOf(*test, *course.GetAt(0)));
    }
}

// Asking for 0 takes all nine questions, so a page with three of them is drawn three times and
// must still appear once.
TEST_F(TestBuilding, SeededRandomTakesEveryPageOnce)
{
    CNavObjArray course;
    AddBook(course, 1, "Q.NAV", {2, 1, 3, 1, 2});
    SaveTest("T.TST", {{"Q.NAV", 1, 0, TEST_ORDER_RANDOM}});
    // Captured by reference below, so the source must not be called once the test body has
    // returned, though it stays installed until TearDown.
    std::mt19937 generator(1234);
    SetPermutationSource([&generator](int n) {
        std::vector<int> order(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            order[static_cast<size_t>(i)] = i;
        std::shuffle(order.begin(), order.end(), generator);
        return order;
    });
    CString title;
    std::unique_ptr<CNavObjBase> test(course.BuildTestBook("T.TST", &m_store, title));
    ASSERT_NE(nullptr, test);
    std::vector<int> pages = PagesOf(*test, *course.GetAt(0));
    // Sorted because the page order depends on how std::shuffle uses the generator, which differs
    // between standard libraries.
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ((std::vector<int> {0, 1, 2, 3, 4}), pages);
}

// A user-driven entry ignores the number to ask: one question is asked for and two pages have
// none, yet all three pages come over. The hidden flag is not carried along, and the pages form
// one chapter named after the configuration's title. The page id stays that of the source book, so
// FindPage can still match it there.
TEST_F(TestBuilding, UserDrivenTakesEveryPageShown)
{
    CNavObjArray course;
    AddBook(course, 1, "Q.NAV", {0, 1, 0}, ".h.");
    SaveTest("T.TST", {{"Q.NAV", 1, 1, TEST_ORDER_USER_DRIVEN}});
    CString title;
    std::unique_ptr<CNavObjBase> test(course.BuildTestBook("T.TST", &m_store, title));
    ASSERT_NE(nullptr, test);
    EXPECT_STREQ("Exam", title);
    EXPECT_EQ((std::vector<int> {0, 1, 2}), PagesOf(*test, *course.GetAt(0)));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(test->IsPageHidden(i));
        EXPECT_EQ(i == 0, test->IsChapterStart(i));
        EXPECT_STREQ("Exam", test->GetEntry(i).strChapterName);
        EXPECT_EQ(1, test->GetPageId(i));
    }
    EXPECT_STREQ("T.TST", test->GetName());
    EXPECT_FALSE(test->IsListed());
    EXPECT_EQ(1, test->m_bShowCertificate);
    EXPECT_EQ(42, test->m_nCertBookId);
    EXPECT_DOUBLE_EQ(75.0, test->m_dMinPercent);
    EXPECT_STREQ("Well done", test->m_strCertPageName);
    // Every book's score list was rebuilt from its pages.
    EXPECT_EQ(1, course.GetAt(0)->GetScoreList().GetSize());
}

TEST_F(TestBuilding, EntriesAcrossBooksAndSkippedEntries)
{
    CNavObjArray course;
    AddBook(course, 1, "A.NAV", {1, 1});
    AddBook(course, 2, "B.NAV", {0, 0});
    AddBook(course, 3, "C.NAV", {2});
    SaveTest("T.TST", {{"A.NAV", 1, 1, TEST_ORDER_FORWARD},
                       {"B.NAV", 1, 0, TEST_ORDER_FORWARD},
                       {"MISSING.NAV", 1, 0, TEST_ORDER_FORWARD},
                       {"a.nav", 1, 0, TEST_ORDER_FORWARD},
                       {"C.NAV", 0, 0, TEST_ORDER_FORWARD},
                       {"C.NAV", 1, 0, 7}});
    CString title;
    std::unique_ptr<CNavObjBase> test(course.BuildTestBook("T.TST", &m_store, title));
    ASSERT_NE(nullptr, test);
    ASSERT_EQ(1, test->GetPageCount()); // order 7 contributes nothing
    EXPECT_EQ(0, course.GetAt(0)->FindPage(test->GetPageId(0), test->GetPageGuid(0)));
}

// The two entries offer 200 pages each, so the second is cut short after 56 of them.
TEST_F(TestBuilding, TestBookHoldsAtMost256Pages)
{
    CNavObjArray course;
    AddBook(course, 1, "Q.NAV", std::vector<int>(200, 1));
    SaveTest("T.TST", {{"Q.NAV", 1, 0, TEST_ORDER_USER_DRIVEN}, {"Q.NAV", 1, 0, TEST_ORDER_FORWARD}});
    CString title;
    std::unique_ptr<CNavObjBase> test(course.BuildTestBook("T.TST", &m_store, title));
    ASSERT_NE(nullptr, test);
    EXPECT_EQ(NAV_MAX_PAGES, test->GetPageCount());
}

// A configuration that loads but gives nothing to ask is explained in one message box. One that is
// absent or cannot be read gives nullptr without a box.
TEST_F(TestBuilding, Failures)
{
    CNavObjArray course;
    AddBook(course, 1, "EMPTY.NAV", {0, 0});
    AddBook(course, 2, "Q.NAV", {1});
    SaveTest("NONE.TST", {{"Q.NAV", 0, 0, 0}});
    SaveTest("NOQ.TST", {{"EMPTY.NAV", 1, 0, 0}});
    WriteSubFile("BAD.TST", "{459FD4D9-B21F-11d4-8AEE-204C4F4F5022}\r\nT\r\n");
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"NONE.TST", "This test does not have any books included in it."},
        {"NOQ.TST", "None of the books included in this\ntest have any questions in them."},
        {"MISSING.TST", nullptr},
        {"BAD.TST", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MessageRecorder recorder;
        CString title;
        EXPECT_EQ(nullptr, course.BuildTestBook(c.file, &m_store, title));
        if (c.message) {
            ASSERT_EQ(1u, recorder.messages.size());
            EXPECT_EQ(c.message, recorder.messages[0]);
        } else {
            EXPECT_TRUE(recorder.messages.empty());
        }
    }
}

TEST(NavObjArrayText, HtmlTableOfContents)
{
    CNavObjArray course;
    CNavObjBase* book = NewBook(nullptr, "A.NAV", 1, "Intro </script><script>alert(\"x\")", "");
    book->SetPageEntry(0, 1, CGuidValue(), "Start", "Part \"one\"", TRUE, FALSE, FALSE, FALSE);
    book->SetPageEntry(1, 1, CGuidValue(), "Hidden", "", FALSE, TRUE, FALSE, FALSE);
    // The entries were filled in directly rather than through AddPage, so the count is set by
    // hand.
    book->SetPageCount(2);
    course.Add(book);
    CMemFile out;
    course.WriteHtmlToc(out, "Course & 'more'");
    // Names land inside script strings, so quotes, angle brackets, ampersands and apostrophes are
    // written as hex escapes; a closing script tag in a book's name would otherwise end the script
    // block early. The hidden page is listed too.
    std::string expected =
        "<html>\r\n"
        "  <head>\r\n"
        "<STYLE>BODY { background:white;color:black;font-family:Arial;};</STYLE>\r\n"
        "<SCRIPT Language=JavaScript>\r\n"
        "function showIt(page)\r\n"
        "{ javascript:self.opener.showPage(page);\r\n"
        "  self.close();\r\n"
        "};\r\n"
        "\r\n"
        "   foldersTree = gFld(\"Course \\x26 \\x27more\\x27\", \"\");\r\n"
        "B0 = insFld(foldersTree, gFld(\"Intro \\x3C/script\\x3E\\x3Cscript\\x3Ealert(\\x22x\\x22)\", \"\"))\r\n"
        "  B0C1 = insFld(B0, gFld(\"Part \\x22one\\x22\", \"\"))\r\n"
        "    insDoc(B0C1, gLnk(3, \"Start\", \"javascript:showIt(\\\"Start.htm\\\");\"));\r\n"
        "    insDoc(B0C1, gLnk(3, \"Hidden\", \"javascript:showIt(\\\"Hidden.htm\\\");\"));\r\n"
        "     initializeDocument();\r\n"
        "   </script>\r\n"
        "  </head>\r\n"
        "  <body bgcolor=white>\r\n"
        "  </body>\r\n"
        "</html>\r\n";
    EXPECT_EQ(expected, MemText(out));
}

TEST(NavObjArrayText, CourseDumpFramesBooks)
{
    FakePages pages;
    CNavObjArray course;
    course.Add(NewBook(nullptr, "A.NAV", 1, "A", "."));
    course.Add(NewBook(nullptr, "B.NAV", 2, "B", ""));
    CMemFile out;
    ASSERT_TRUE(course.DumpText(out, TRUE));
    std::string text = MemText(out);
    EXPECT_EQ(0u, text.find("OBJECT:COURSE\n{\n  OBJECT:BOOK\n    {\n"));
    EXPECT_NE(std::string::npos, text.find("      PAGE 0\n  };\n  OBJECT:BOOK\n"));
    EXPECT_EQ(text.size() - 3, text.rfind("};\n"));
}

} // namespace
