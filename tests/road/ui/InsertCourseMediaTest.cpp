// Insert > File > course, when the other course holds a medium under a name
// this course already gives one of its own: the course's own pictures stay
// its own. Other bytes under the name stop the insert before anything is
// copied, with the names told; the same bytes come in as one file.
#include "tests/road/ui/AuthorRoad.h"
#include "tests/store/StoreCheck.h"
#include "tests/support/SolidBmp.h"

#include <sys/stat.h>

#include <filesystem>

namespace {

using namespace road;

// Both tests in this file use this fixture; the second stands in a later anonymous namespace of
// the same translation unit.
class InsertCourseMedia : public AuthorRoad {
protected:
    // Reads the names in course order from the open document, so comparing a list taken before the
    // insert with one taken after it shows an added, lost or moved book.
    std::vector<std::string> BookNames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < View()->GetCourse().GetSize(); ++i)
            names.emplace_back(View()->GetCourse().GetAt(i)->GetName().GetString());
        return names;
    }
};

// One run of the test. The pictures share the size 40 by 30, green 120 and blue 60, so red alone
// decides: 200 gives other bytes than the course's own red of 20, and 20 gives the same bytes.
struct MediaRow {
    const char* what;
    unsigned char theirRed; // the other course's picture of the same name
    bool inserted;
};

TEST_F(InsertCourseMedia, AMediumOfTheSameNameKeepsTheCoursesOwnBytes)
{
    const MediaRow rows[] = {
        {"the other course's picture of that name is another picture", 200, false},
        {"the other course's picture of that name is the same picture", 20, true},
    };
    // The literal is split because a hex escape takes in as many hex digits as follow, and the "b"
    // of "bungen" is one. "K\xC3\xBCrs" needs no split, as "r" is no hex digit.
    const std::string folder = user.file("\xC3\x9C"
                                         "bungen");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // Two folders let both pictures carry the file name Bild.bmp, the name under which they meet
    // in the course.
    const std::string mine = folder + "/Eigene Bilder";
    const std::string theirs = folder + "/Fremde Bilder";
    ASSERT_EQ(::mkdir(mine.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(theirs.c_str(), 0700), 0);
    testsupport::WriteSolidBmp(mine + "/Bild.bmp", 40, 30, 20, 120, 60);
    // Read once before the loop and compared in both rows, as the own picture is not written
    // again.
    const std::string ownBytes = FileBytes(mine + "/Bild.bmp");
    const std::string path = folder + "/K\xC3\xBCrs.QXC";

    for (const MediaRow& row : rows) {
        SCOPED_TRACE(row.what);
        ::unlink(path.c_str());
        // Both courses are made afresh in each row, so nothing the first row did to them reaches
        // the second.
        samplecourse::CourseSpec spec = samplecourse::SampleSpec();
        spec.mediaFiles = {platform::ProgramPath(mine + "/Bild.bmp").str()};
        ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(path).str(), spec));
        testsupport::WriteSolidBmp(theirs + "/Bild.bmp", 40, 30, row.theirRed, 120, 60);
        samplecourse::CourseSpec otherSpec;
        samplecourse::BookSpec book;
        book.name = "Fremdes Buch";
        book.bookId = 7;
        book.pages = {samplecourse::PageSpec{"Fremde Seite", "Fremdes Kapitel"}};
        otherSpec.books = {book};
        otherSpec.mediaFiles = {platform::ProgramPath(theirs + "/Bild.bmp").str()};
        const std::string other = folder + "/Fremd.QXC";
        ::unlink(other.c_str());
        ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(other).str(), otherSpec));
        // Taken before the program opens the course, so a change made by opening, refusing or
        // leaving would show too.
        const std::string before = FileBytes(path);

        Start(TRUE, path);
        ASSERT_TRUE(Doc()->IsEditing());
        const std::vector<std::string> books = BookNames();
        answers.messages.clear();
        // The file choice and the reply are queued before the command, which asks for them while
        // it runs.
        answers.files.push_back(platform::ProgramPath(other).GetString());
        answers.Reply("Note that the following items", IDOK);
        Command(ID_INSERT_COURSE);
        answers.ClearReplies();

        if (!row.inserted) {
            // Told once which files, and nothing came in.
            ASSERT_EQ(2u, answers.messages.size());
            // Two messages are expected here, the note answered above and then the refusal, so the
            // refusal is the last one.
            const std::string& told = answers.messages.back();
            // rfind with position 0 can match at the very start and nowhere else, so this checks
            // how the message begins and leaves open what follows the file list.
            EXPECT_EQ(0u, told.rfind("These files of the course to be inserted have the names of other files of this "
                                     "course:\nBild.bmp\n",
                                     0))
                << told;
            EXPECT_EQ(books, BookNames());
            EXPECT_FALSE(Doc()->IsModified());
            Quit();
            EXPECT_TRUE(FileBytes(path) == before) << "the course file is as it was";
        } else {
            EXPECT_EQ(1u, answers.messages.size()) << answers.messages.back();
            std::vector<std::string> expected = books;
            // The inserted book comes after the course's own books.
            expected.push_back("Fremdes Buch");
            EXPECT_EQ(expected, BookNames());
            // Saved first, because the store check and the records below read the file on disk and
            // not the open document.
            ASSERT_TRUE(Save());
            EXPECT_EQ(std::vector<std::string>(), storetest::StoreProblems(path));
            Quit();
        }
        // Reached in both rows after Quit, so the file is in its final state: untouched after a
        // refusal, saved after an insert.
        const auto records = Records(platform::ProgramPath(path).GetString());
        ASSERT_EQ(1u, records.count("Bild.bmp"));
        EXPECT_TRUE(records.at("Bild.bmp") == ownBytes) << "the course's own picture keeps its bytes";
    }
}

} // namespace

namespace {

using namespace road;

// A chosen file that is not there (gone since it was picked) or is no
// course at all: the author hears why, and the course is as it was.
TEST_F(InsertCourseMedia, AFileThatCannotBeReadAsACourseIsTold)
{
    const std::string folder = user.file("\xC3\x9C"
                                         "bungen");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string path = folder + "/K\xC3\xBCrs.QXC";
    ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(path).str(), samplecourse::SampleSpec()));
    const std::string notes = folder + "/Notizen.QXC";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // program reads it. The file has a course's extension, so its content must give it away.
    std::ofstream(notes, std::ios::binary) << "Nur ein paar Notizen, kein Kurs.\n";
    struct Row {
        std::string file;
        std::string told;
    };
    // Verschwunden.QXC is never written. The expected texts are compared whole, with the path as
    // the program's own text spells it.
    const Row rows[] = {
        {folder + "/Verschwunden.QXC", "Can't open " + platform::ProgramPath(folder + "/Verschwunden.QXC").str() + "."},
        {notes, platform::ProgramPath(notes).str() + "\nis not a course file, so it cannot be inserted."},
    };
    Start(TRUE, path);
    const std::vector<std::string> books = BookNames();
    // One running program serves both rows, so the second insert also shows that the first failure
    // left the command usable.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        // Cleared so that the count of two below, the note and then the reason, belongs to this
        // row alone.
        answers.messages.clear();
        answers.files.push_back(platform::ProgramPath(row.file).GetString());
        answers.Reply("Note that the following items", IDOK);
        Command(ID_INSERT_COURSE);
        answers.ClearReplies();
        ASSERT_EQ(2u, answers.messages.size());
        EXPECT_EQ(row.told, answers.messages.back());
        EXPECT_EQ(books, BookNames());
        EXPECT_FALSE(Doc()->IsModified());
    }
}

} // namespace
