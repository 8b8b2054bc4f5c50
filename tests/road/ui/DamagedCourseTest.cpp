// A course whose parts fail their checks: opened for editing, it says what
// is damaged, counts nothing as an edit and closes with whatever the author
// answers.
#include "tests/road/ui/AuthorRoad.h"

#include "platform/core/File.h"
#include "shell/ProgramSetup.h"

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

} // namespace
