// The sample course's text form: it reads into the books and pages the
// tests' course has, element records and media files reach the course, and
// a mistake in the text is reported with its line.
#include "tests/shell/ui/ShellTestSupport.h"

#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/model/NavObjArray.h"
#include "tools/samplecourse/CourseText.h"

#include <fstream>

namespace {

using namespace shelltest;

TEST(SampleCourseText, HoldsTheBooksAndPagesOfTheTestsCourse)
{
    samplecourse::CourseSpec text;
    std::string problem;
    ASSERT_TRUE(samplecourse::ReadCourseText(SAMPLE_TEXT_DIR "/Sample.kxf", &text, &problem)) << problem;
    // The course built in code is the measure here: every book and page it has must stand at the
    // same position in the text.
    const samplecourse::CourseSpec code = samplecourse::SampleSpec();
    EXPECT_EQ(code.title, text.title);
    EXPECT_EQ(code.width, text.width);
    EXPECT_EQ(code.height, text.height);
    // The text may hold more books than the code, but only after the shared ones, since the
    // comparison goes by index. The check is fatal because a shorter list would be read past its
    // end. The same holds for the pages below.
    ASSERT_GE(text.books.size(), code.books.size());
    for (size_t b = 0; b < code.books.size(); ++b) {
        EXPECT_EQ(code.books[b].name, text.books[b].name);
        EXPECT_EQ(code.books[b].bookId, text.books[b].bookId);
        ASSERT_GE(text.books[b].pages.size(), code.books[b].pages.size());
        for (size_t p = 0; p < code.books[b].pages.size(); ++p) {
            EXPECT_EQ(code.books[b].pages[p].name, text.books[b].pages[p].name);
            EXPECT_EQ(code.books[b].pages[p].chapter, text.books[b].pages[p].chapter);
            EXPECT_EQ(code.books[b].pages[p].hidden, text.books[b].pages[p].hidden);
        }
    }
}

// The sample's finished test mails and uploads its results to stand-ins on
// this machine (the tests' course sends nothing).
TEST(SampleCourseText, TheSampleSendsItsResultsToLoopbackStandIns)
{
    samplecourse::CourseSpec text;
    std::string problem;
    ASSERT_TRUE(samplecourse::ReadCourseText(SAMPLE_TEXT_DIR "/Sample.kxf", &text, &problem)) << problem;
    const samplecourse::TrackingSpec& t = text.tracking;
    EXPECT_TRUE(t.track && t.sendEmail && t.sendFtp);
    EXPECT_EQ(t.emailRecipient, "teacher@localhost");
    EXPECT_EQ(t.ftpAddress, "ftp://127.0.0.1:2121/");
    EXPECT_EQ(t.ftpUser, "");
    EXPECT_EQ(t.ftpPassword, "");
    // The counterpart built in code must have all three switches off; a single one turned on fails
    // the check.
    const samplecourse::TrackingSpec none = samplecourse::SampleSpec().tracking;
    EXPECT_FALSE(none.track || none.sendEmail || none.sendFtp);
}

TEST(SampleCourseText, RecordsAndMediaReachTheCourse)
{
    IsolatedUser user;
    const std::string source = user.file("s.kxf");
    // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
    // closed before ReadCourseText opens it.
    std::ofstream(source) << "OBJECT:COURSE{COURSENAME=\"T\";OBJECT:BOOK{NAME=\"B\";ORG_BOOK_ID=4;\n"
                             "OBJECT:PAGE{PAGE_NAME=\"P\";?INT_202=0x123456;\n"
                             "OBJECT:IMAGE{XPOS=5;MEDIA=\"pic.png\";};};};};\n";
    std::ofstream(user.file("pic.png")) << "not really a picture";
    samplecourse::CourseSpec spec;
    std::string problem;
    ASSERT_TRUE(samplecourse::ReadCourseText(source, &spec, &problem)) << problem;
    ASSERT_EQ(1u, spec.books.size());
    ASSERT_EQ(1u, spec.books[0].pages.size());
    // The page's numbered field arrives as its colour, while the records checked next carry its
    // content.
    EXPECT_EQ(0x123456, spec.books[0].pages[0].colour);
    EXPECT_FALSE(spec.books[0].pages[0].records.empty());
    // The image element gives just a file name; the list set here tells MakeCourse where the file
    // itself lies.
    spec.mediaFiles = {user.file("pic.png")};
    const std::string course = user.file("t.qxc");
    ASSERT_TRUE(samplecourse::MakeCourse(course, spec, &problem)) << problem;

    CPmtStore store;
    ASSERT_TRUE(store.Open(course.c_str(), FALSE));
    ASSERT_TRUE(store.LoadTables());
    EXPECT_TRUE(CAppFile::SubFileExists(&store, "pic.png"));
    // The number is the ORG_BOOK_ID from the text above, and the book's file name carries it in
    // four digits: 4 gives BOOK0004.NAV. The name has to be set before Load.
    CNavObjBase book(&store, 4);
    book.SetFileName("BOOK0004.NAV");
    ASSERT_TRUE(book.Load(TRUE));
    CAppFile page;
    page.SetMode(APPFILE_SUBFILE);
    ASSERT_TRUE(page.OpenFile(&store, book.GetPageFileName(0), CFile::modeRead));
    // Sized to the whole file first, because Read writes straight into the string's buffer. A
    // short read would leave zeros at the end, and the searches below would then miss what was not
    // read.
    std::string bytes(page.GetLength(), '\0');
    page.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    page.Close();
    // The source text has no PAGEDATA object, so this name was added when the course was made. The
    // other two come from the image element.
    EXPECT_NE(std::string::npos, bytes.find("PAGEDATA"));
    EXPECT_NE(std::string::npos, bytes.find("IMAGE"));
    EXPECT_NE(std::string::npos, bytes.find("pic.png"));
    store.Close();
}

TEST(SampleCourseText, MistakesNameTheirLine)
{
    IsolatedUser user;
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"OBJECT:COURSE{\nOBJECT:BOOK{\nOBJECT:PAGE{\n?INT_999=1;};};};", ":4: Can't output data"},
        {"OBJECT:COURSE{\nCOLOUR=1;};", ":2: Unknown variable"},
        {"OBJECT:COURSE{OBJECT:BOOK{\nORG_BOOK_ID=0;};};", ":2: Can't output data"},
        {"OBJECT:COURSE{OBJECT:BOOK{OBJECT:PAGE{\nOBJECT:PAGEDATA{};};};};", ":2: Can't output data"},
        {"OBJECT:COURSE{", ":2: Unexpected end of file"},
    };
    for (const Case& c : cases) {
        const std::string source = user.file("bad.kxf");
        // Opening for output empties the file, so each case replaces the one before it under the
        // same name.
        std::ofstream(source) << c.text;
        samplecourse::CourseSpec spec;
        std::string problem;
        EXPECT_FALSE(samplecourse::ReadCourseText(source, &spec, &problem)) << c.text;
        // Searched for and not compared whole, so the message may have other text around the
        // expected part.
        EXPECT_NE(std::string::npos, problem.find(c.expected)) << problem;
    }
}

} // namespace
