/*
 * Runs small course texts through CTemplateFileParser and checks what ends up in the store, which
 * error code and line come back, and what is logged. A test writes its text into the TestStore's
 * temporary folder, parses it into that store, and reads the page file back with Records.
 * ParseFile builds into one page file named by the caller, while ParseFileIntoCourse asks a host
 * for a new page file for each page. The host classes here play the course: they hand out page
 * files, may refuse them, and note the calls they get. SetLogListBox is static, so a test that
 * sets it must clear it again.
 */
#include "exchange/CourseBuildSink.h"
#include "exchange/TemplateFileParser.h"
#include "foundation/GuidValue.h"
#include "platform/gdi/GuiInit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Wnd.h"
#include "tests/exchange/ExchangeTestSupport.h"
#include "tests/support/ListBoxLines.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <vector>

using exchangetest::Records;
using exchangetest::TestStore;

namespace {

// Binary mode keeps the line feeds as written, which the tests on line numbers rely on. The stream
// is a temporary, so it is flushed and closed before the path is handed to a parser.
std::string WriteText(TestStore& s, const std::string& name, const std::string& text)
{
    std::string path = s.dir.file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(CourseBuildSinks, PageFileHoldsObjectsInTextOrderWithSubRecords)
{
    TestStore s;
    std::string path = WriteText(s, "p.kxf",
                                 "OBJECT:BOOK{NAME=\"ignored\";OBJECT:PAGE{PAGE_NAME=\"Intro\";TEMPLATE_NAME=\"Blank\";\n"
                                 "OBJECT:IMAGE{XPOS=5;MEDIA=\"a.bmp\";OBJECT:ACTJMP{SUBCHUNK_ID=9300;NAV_OBJECT=\"Next\";};"
                                 "OBJECT:ACTFEED{FUNCTION=3;};};\n"
                                 "OBJECT:VERYLONGTYPENAME{?INT_1=1;};OBJECT:GRADIENT{COLOR=255;};};};\n");
    CTemplateFileParser parser;
    int line = 0;
    ASSERT_EQ(TPE_OK, parser.ParseFile(path.c_str(), &line, "TEMP.PG", &s.store));
    EXPECT_EQ(4, line);
    auto records = Records(s.Sub("TEMP.PG"));
    // Only top-level objects count as records: ACTJMP and ACTFEED are stored inside IMAGE, and the
    // book's NAME leaves no record in the page file.
    ASSERT_EQ(4u, records.size());
    // Page values make the page's own record, first.
    EXPECT_STREQ("PAGEDATA", records[0]->GetName());
    EXPECT_STREQ("Intro", records[0]->GetString(203));
    EXPECT_STREQ("Blank", records[0]->GetString(5));
    EXPECT_STREQ("IMAGE", records[1]->GetName());
    // Record names are cut to 11 characters, so VERYLONGTYPENAME is stored as VERYLONGTYP.
    EXPECT_STREQ("VERYLONGTYP", records[2]->GetName());
    EXPECT_STREQ("GRADIENT", records[3]->GetName());
    int value = 0;
    ASSERT_TRUE(records[1]->GetInt(0, value));
    EXPECT_EQ(5, value);
    // GetSubChunk hands back an object the caller must free, hence the unique_ptr. The key 9300 is
    // the SUBCHUNK_ID given in the text.
    std::unique_ptr<CDataChunk> jump(records[1]->GetSubChunk(9300));
    ASSERT_TRUE(jump);
    EXPECT_STREQ("ACTJMP", jump->GetName());
    EXPECT_STREQ("Next", jump->GetString(14008));
    EXPECT_FALSE(jump->FindVariable(50)) << "the sub-record id is where it goes, not a variable";
    // ACTFEED gives no SUBCHUNK_ID, so it is kept under -1.
    std::unique_ptr<CDataChunk> feedback(records[1]->GetSubChunk(-1));
    ASSERT_TRUE(feedback);
    EXPECT_STREQ("ACTFEED", feedback->GetName());
}

// A record built from the text is saved with its kind's type id, as the
// program's own elements save theirs; a kind without one keeps -1.
TEST(CourseBuildSinks, EachRecordTakesItsKindsTypeId)
{
    struct Row {
        const char* page;
        std::vector<std::pair<const char*, int>> ids; // record, type id, in file order
    };
    // The first row gets its PAGEDATA from a bare page value, the second from an explicit PAGEDATA
    // object, and both must carry type id 200. The ACTFEED within FCNBT is missing from the list
    // because it is a sub-record.
    const Row rows[] = {
        {"PAGE_NAME=\"Intro\";OBJECT:IMAGE{XPOS=5;};OBJECT:BKGIMG{XPOS=0;};OBJECT:VIDEO{XPOS=1;};"
         "OBJECT:FCNBT{TEXT=\"Go\";OBJECT:ACTFEED{SUBCHUNK_ID=14100;FUNCTION=3;};};OBJECT:TERTEXT{XPOS=2;};"
         "OBJECT:GRADIENT{COLOR=255;};",
         {{"PAGEDATA", 200}, {"IMAGE", 10000}, {"BKGIMG", 10000}, {"VIDEO", 11000}, {"FCNBT", 100},
          {"TERTEXT", 1400}, {"GRADIENT", -1}}},
        {"OBJECT:PAGEDATA{PAGE_NAME=\"Own\";};OBJECT:MC{XPOS=3;};", {{"PAGEDATA", 200}, {"MC", -1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        TestStore s;
        const std::string path = WriteText(s, "p.kxf", std::string("OBJECT:BOOK{OBJECT:PAGE{") + row.page + "};};\n");
        CTemplateFileParser parser;
        int line = 0;
        ASSERT_EQ(TPE_OK, parser.ParseFile(path.c_str(), &line, "TEMP.PG", &s.store));
        auto records = Records(s.Sub("TEMP.PG"));
        // The sizes must agree before the loop, since the index runs over the records but also
        // reads row.ids.
        ASSERT_EQ(row.ids.size(), records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_STREQ(row.ids[i].first, records[i]->GetName());
            EXPECT_EQ(row.ids[i].second, records[i]->GetTypeId()) << row.ids[i].first;
        }
    }
}

TEST(CourseBuildSinks, ErrorLeavesTheOldPageFileAndWritesNothingHalfBuilt)
{
    TestStore s;
    s.Put("TEMP.PG", "old page");
    std::string bad = WriteText(s, "bad.kxf", "OBJECT:BOOK{OBJECT:PAGE{OBJECT:IMAGE{XPOS=1;};\nOBJECT:IMAGE{XPOS=x;};};};");
    CTemplateFileParser parser;
    int line = 0;
    EXPECT_EQ(TPE_INTEGER_EXPECTED, parser.ParseFile(bad.c_str(), &line, "TEMP.PG", &s.store));
    EXPECT_EQ(2, line);
    EXPECT_EQ("old page", s.Sub("TEMP.PG"));

    // An object that cannot be stored is refused with its line.
    std::string undef = WriteText(s, "undef.kxf", "OBJECT:BOOK{OBJECT:PAGE{\nOBJECT:UNDEF{};};};");
    EXPECT_EQ(TPE_CANT_OUTPUT, parser.ParseFile(undef.c_str(), &line, "TEMP.PG", &s.store));
    EXPECT_EQ(2, line);
    EXPECT_EQ("old page", s.Sub("TEMP.PG"));

    // Pages that closed before the error stay built.
    std::string two = WriteText(s, "two.kxf",
                                "OBJECT:BOOK{OBJECT:PAGE{OBJECT:GRADIENT{COLOR=1;};};\nOBJECT:PAGE{OBJECT:X{");
    EXPECT_EQ(TPE_UNEXPECTED_EOF, parser.ParseFile(two.c_str(), &line, "NEW.PG", &s.store));
    EXPECT_EQ(3, line);
    auto records = Records(s.Sub("NEW.PG"));
    ASSERT_EQ(1u, records.size());
    EXPECT_STREQ("GRADIENT", records[0]->GetName());

    EXPECT_EQ(TPE_CANT_READ_FILE, parser.ParseFile(s.dir.file("none.kxf").c_str(), &line, "TEMP.PG", &s.store));
    // The line still held 3 from the read before, so this shows that a file that can't be opened
    // sets it to 1 and does not leave the old value.
    EXPECT_EQ(1, line);
}

// Both pages are written under the one name given to ParseFile, so the second replaces the first
// instead of adding to it.
TEST(CourseBuildSinks, LastPageWinsAndRereadingGivesTheSameFile)
{
    TestStore s;
    std::string path = WriteText(s, "two.kxf",
                                 "OBJECT:BOOK{OBJECT:PAGE{OBJECT:A{?INT_1=1;};};OBJECT:PAGE{OBJECT:B{?INT_1=2;};};};");
    CTemplateFileParser parser;
    int line = 0;
    ASSERT_EQ(TPE_OK, parser.ParseFile(path.c_str(), &line, "TEMP.PG", &s.store));
    std::string first = s.Sub("TEMP.PG");
    auto records = Records(first);
    ASSERT_EQ(1u, records.size());
    EXPECT_STREQ("B", records[0]->GetName());
    // The same parser object reads the file again. Equal bytes show that nothing of the first read
    // is carried over into the second.
    ASSERT_EQ(TPE_OK, parser.ParseFile(path.c_str(), &line, "TEMP.PG", &s.store));
    EXPECT_EQ(first, s.Sub("TEMP.PG"));
}

class FakeHost : public CImportPageHost {
public:
    int pages = 0;
    std::vector<std::string> built;
    BOOL CreateNewPage(CString& strPageFile) override
    {
        // The counter is raised before it is formatted, so the first page is PAGE1.PG and pages
        // always equals the number of the page made last.
        strPageFile.Format("PAGE%d.PG", ++pages);
        return TRUE;
    }
    BOOL PageBuilt(const CString& strSourcePath) override
    {
        built.emplace_back(strSourcePath.GetString());
        return TRUE;
    }
};

TEST(CourseBuildSinks, CourseModeMakesOnePagePerPageRead)
{
    TestStore s;
    std::string path = WriteText(s, "c.kxf",
                                 "OBJECT:COURSE{OBJECT:BOOK{OBJECT:PAGE{OBJECT:A{?INT_1=1;};};"
                                 "OBJECT:PAGE{OBJECT:B{?INT_1=2;};};};};");
    CTemplateFileParser parser;
    FakeHost host;
    parser.SetHost(&host);
    int line = 0;
    ASSERT_EQ(TPE_OK, parser.ParseFileIntoCourse(path.c_str(), &line, &s.store));
    EXPECT_EQ(2, host.pages);
    // PageBuilt gets the path of the text file, not of the page file, so a source with two pages
    // reports the same path twice.
    EXPECT_EQ((std::vector<std::string> {path, path}), host.built);
    EXPECT_STREQ("A", Records(s.Sub("PAGE1.PG"))[0]->GetName());
    EXPECT_STREQ("B", Records(s.Sub("PAGE2.PG"))[0]->GetName());

    // Without a host no page is made and the first page value fails.
    CTemplateFileParser alone;
    std::string value = WriteText(s, "v.kxf", "OBJECT:BOOK{OBJECT:PAGE{\nPAGE_NAME=\"x\";};};");
    EXPECT_EQ(TPE_UNKNOWN, alone.ParseFileIntoCourse(value.c_str(), &line, &s.store));
    EXPECT_EQ(2, line);
}

// A host that gives every page it makes an identity of its own: book 7
// and the GUID 10n+1 to 10n+4 for page n.
class NamingHost : public FakeHost {
public:
    BOOL NewPageIdentity(int& nBookId, CGuidValue& pageGuid) const override
    {
        nBookId = 7;
        // The values come from the current count, so they fit only if the page was made with
        // CreateNewPage before its identity is asked for. For the second page they are 21, 22, 23
        // and 24.
        pageGuid.SetDWords(10 * pages + 1, 10 * pages + 2, 10 * pages + 3, 10 * pages + 4);
        return TRUE;
    }
};

// A page's own record in the course names the book and the page its new
// entry gives it, whatever the text said: from a PAGEDATA object, from the
// page's values, and for a page that said none.
TEST(CourseBuildSinks, CourseModeWritesThePagesIdentityAsItsEntryGivesIt)
{
    TestStore s;
    std::string path = WriteText(s, "c.kxf",
                                 "OBJECT:COURSE{OBJECT:BOOK{"
                                 "OBJECT:PAGE{OBJECT:PAGEDATA{PAGE_NAME=\"Eins\";?INT_206=99;?INT_207=1;"
                                 "?INT_208=2;?INT_209=3;?INT_210=4;};OBJECT:A{?INT_1=1;};};"
                                 "OBJECT:PAGE{PAGE_NAME=\"Zwei\";?INT_206=99;?INT_207=5;?INT_208=6;?INT_209=7;"
                                 "?INT_210=8;};};};");
    CTemplateFileParser parser;
    NamingHost host;
    parser.SetHost(&host);
    int line = 0;
    ASSERT_EQ(TPE_OK, parser.ParseFileIntoCourse(path.c_str(), &line, &s.store));
    ASSERT_EQ(2, host.pages);
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        bool found = false;
        for (const auto& record : Records(s.Sub(("PAGE" + std::to_string(n) + ".PG").c_str()))) {
            // The first page also holds the record A, which carries no identity and is passed
            // over.
            if (std::string(record->GetName()) != "PAGEDATA")
                continue;
            found = true;
            int value = 0;
            EXPECT_TRUE(record->GetInt(206, value));
            EXPECT_EQ(7, value);
            for (int i = 0; i < 4; ++i) {
                // Variables 207 to 210 hold the four parts of the GUID in order. On page 2 with i
                // = 3, variable 210 must be 24, although the text said 8.
                EXPECT_TRUE(record->GetInt(207 + i, value));
                EXPECT_EQ(10 * n + 1 + i, value) << i;
            }
            CString name;
            EXPECT_TRUE(record->LookupString(203, name));
            EXPECT_EQ(CString(n == 1 ? "Eins" : "Zwei"), name);
        }
        // Without this flag a page file lacking a PAGEDATA record would pass, because the checks
        // in the loop would never run.
        EXPECT_TRUE(found);
    }
}

// A host whose course takes the pages up to a point: the reader stores no
// page after the first that could not be stored whole (or made), reads the
// rest only to name them, and the read ends well.
class FillingHost : public CImportPageHost {
public:
    std::vector<std::string> events;
    int pages = 0;
    int refuseMediaOf = 0;        // PageBuilt fails for this page
    int noPageFrom = 0;           // no page can be made from this one on
    BOOL CreateNewPage(CString& strPageFile) override
    {
        // pages + 1 is the number of the page being asked for. With noPageFrom = 2 the first call
        // compares 1 and makes PAGE1.PG; the second compares 2 and refuses, leaving the count at
        // 1. Zero turns the refusal off.
        if (noPageFrom && pages + 1 >= noPageFrom)
            return FALSE;
        strPageFile.Format("PAGE%d.PG", ++pages);
        events.push_back("made " + std::to_string(pages));
        return TRUE;
    }
    BOOL PageBuilt(const CString&) override
    {
        // The event is noted before the answer is given, so a refused page still shows "built 2"
        // in the list. With refuseMediaOf at 0 no page is refused, since the count is at least 1
        // once a page has been made.
        events.push_back("built " + std::to_string(pages));
        return pages != refuseMediaOf;
    }
    void PageNotStored(int nPage, const CString& strName) override
    {
        events.push_back("not stored " + std::to_string(nPage) + " " + strName.GetString());
    }
    void PageLeftOut(int nPage, const CString& strName) override
    {
        // A page without a name leaves the blank at the end, as in "left out 4 ", and the expected
        // lists must keep it.
        events.push_back("left out " + std::to_string(nPage) + " " + strName.GetString());
    }
};

TEST(CourseBuildSinks, CourseModeStoresNoPageAfterOneThatCouldNotBeStored)
{
    // The second page's text, larger than the whole store where the store
    // is to refuse it.
    auto text = [](size_t nSecond) {
        return "OBJECT:COURSE{OBJECT:BOOK{\nOBJECT:PAGE{PAGE_NAME=\"Eins\";OBJECT:A{?INT_1=1;};};\n"
               "OBJECT:PAGE{PAGE_NAME=\"Zwei\";OBJECT:B{?PCH_2=\"" +
               std::string(nSecond, 'x') +
               "\";};};\n"
               "OBJECT:PAGE{PAGE_NAME=\"Drei\";OBJECT:C{?INT_1=3;};};\n"
               "OBJECT:PAGE{OBJECT:D{?INT_1=4;};};\n};};\n";
    };
    enum class Stop { Media, NoPage, Store };
    const struct {
        const char* what;
        Stop stop;
        size_t nSecond;
        std::vector<std::string> events;
    } rows[] = {
        {"the second page's media are refused", Stop::Media, 100,
         {"made 1", "built 1", "made 2", "built 2", "not stored 2 Zwei", "left out 3 Drei", "left out 4 "}},
        {"no page can be made for the second page", Stop::NoPage, 100,
         {"made 1", "built 1", "left out 2 Zwei", "left out 3 Drei", "left out 4 "}},
        {"the store has no room for the second page's file", Stop::Store, 3u << 20,
         {"made 1", "built 1", "made 2", "not stored 2 Zwei", "left out 3 Drei", "left out 4 "}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TestStore s;
        const std::string path = WriteText(s, "Seiten.kxf", text(row.nSecond));
        FillingHost host;
        host.refuseMediaOf = row.stop == Stop::Media ? 2 : 0;
        host.noPageFrom = row.stop == Stop::NoPage ? 2 : 0;
        CTemplateFileParser parser;
        parser.SetHost(&host);
        int line = 0;
        {
            storetest::MessageRecorder boxes;
            // A page that can't be stored is reported through the host alone; the parser's own
            // result stays TPE_OK, so callers can't learn of it from the return value.
            EXPECT_EQ(TPE_OK, parser.ParseFileIntoCourse(path.c_str(), &line, &s.store));
        }
        EXPECT_EQ(row.events, host.events);
        const auto first = Records(s.Sub("PAGE1.PG"));
        // PAGE_NAME makes a PAGEDATA record that comes first, so A is at index 1.
        ASSERT_EQ(2u, first.size());
        EXPECT_STREQ("A", first[1]->GetName());
        // A page file the store refused is not left behind, not even in part.
        if (row.stop == Stop::Store)
            EXPECT_EQ("<missing>", s.Sub("PAGE2.PG"));
        // The third page is never made in any of the rows, so its file must be missing whichever
        // way the second one stopped.
        EXPECT_EQ("<missing>", s.Sub("PAGE3.PG"));
    }
}

TEST(CourseBuildSinks, LogLines)
{
    // This has to come before the first window is created.
    platform::EnsureGuiApplication();
    TestStore s;
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "log", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | LBS_USETABSTOPS, CRect(0, 0, 200, 100), &parent, 857));
    std::string path = WriteText(s, "l.kxf",
                                 "OBJECT:COURSE{OBJECT:BOOK{OBJECT:PAGE{OBJECT:IMAGE{XPOS=2;DC_TRANSITION=0.5;"
                                 "HOTSPOTS=\"0aFF\";MEDIA=\"m.bmp\";OBJECT:ACTJMP{SUBCHUNK_ID=5;MEDIA=\"s.wav\";};};};};};");
    // The log target is shared by all sinks, not tied to one parser. The parser lives in the inner
    // block so that anything its destructor closes happens while the list is still set, and the
    // pointer is cleared before the list window is destroyed.
    CCourseBuildSink::SetLogListBox(&list);
    {
        CTemplateFileParser parser;
        int line = 0;
        EXPECT_EQ(TPE_OK, parser.ParseFile(path.c_str(), &line, "TEMP.PG", &s.store));
    }
    CCourseBuildSink::SetLogListBox(nullptr);
    // Values are logged by type: 0.5 appears in exponent form, and the hex digits 0aFF appear as
    // upper-case byte pairs with a blank after each. SUBCHUNK_ID gets no line of its own, because
    // it only says where the sub-record goes. A sub-object is indented like its parent object, not
    // one step deeper.
    std::vector<std::string> expected = {
        "Create Course",
        "\tCreate Book",
        "\t\tCreate Page",
        "\t\t\tCreate Object(IMAGE);",
        "\t\t\t   WriteData(0, DC_APP_DB_XPOS, 2)",
        "\t\t\t   WriteData(200000, DC_TRANSITION, 5.000000e-01)",
        "\t\t\t   WriteData(10100, DC_IMG_HOTSPOTS, 0A FF )",
        "\t\t\t   WriteData(25, DC_APP_MEDIA, \"m.bmp\")",
        "\t\t\tCreate Sub Object(ACTJMP);",
        "\t\t\t   WriteData(25, DC_APP_MEDIA, \"s.wav\")",
        "\t\t\tClose SubObject",
        "\t\t\tClose Object",
        "\t\tClose Page",
        "\tClose Book",
        "Close Course",
    };
    EXPECT_EQ(expected, testsupport::ListBoxLines(list));
    list.DestroyWindow();
    parent.DestroyWindow();
}

// Both kinds of slash separate parts, and only a part that is exactly ".." is refused, so
// "..a.bmp" passes. "art\\.." is refused even though it would lead back to the folder itself, so
// the rule looks at the parts and not at where the path ends up. An empty name, a leading slash or
// backslash and a drive letter, even without a slash after it, are refused as well.
TEST(CourseBuildSinks, MediaNamesStayInsideTheFilesFolder)
{
    struct Case {
        const char* name;
        bool inside;
    } cases[] = {{"a.bmp", true},        {"art/a.bmp", true},     {"art\\a.bmp", true},  {"..a.bmp", true},
                 {"", false},            {"/etc/passwd", false},  {"\\srv\\a", false}, {"C:\\a.bmp", false},
                 {"c:a.bmp", false},     {"../a.bmp", false},     {"art/../../a", false}, {"art\\..", false},
                 {"..", false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, CTemplateFileParser::IsMediaNameInside(c.name) != FALSE) << c.name;
}

} // namespace
