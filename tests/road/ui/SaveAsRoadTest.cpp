// Saving as an author does, through the commands and the file dialog: a
// Save As that cannot write where it was told leaves the course as it was
// (title, change mark, recent files, pages) and says which folder is
// missing; a course with a long name beyond the code page is saved and
// read again; a saved course keeps the permissions its file had.
#include "tests/road/ui/AuthorRoad.h"

#include "foundation/RegistrySettings.h"
#include "platform/core/Path.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

using namespace road;

// Every file below the folder whose name is the name given.
std::vector<std::string> FilesNamed(const std::string& folder, const std::string& name)
{
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.path().filename().string() == name)
            found.push_back(entry.path().string());
    return found;
}

struct MissingFolder {
    const char* name;
    const char* made;  // the folder there is, or nullptr
    const char* named; // the folder the author names
};

const MissingFolder kMissing[] = {
    {"a folder differing in case", "casedir", "CASEDIR"},
    {"a folder that does not exist", nullptr, "nowhere"},
};

class SaveAsRoad : public AuthorRoad {
protected:
    std::string Held(const std::string& nativePath) const { return platform::ProgramPath(nativePath).GetString(); }
    std::string ExpectedMessage(const std::string& target, const std::string& folder) const
    {
        return "Can't save file.\n" + target + "\nThe folder " + folder + " does not exist.";
    }
};

TEST_F(SaveAsRoad, ASaveAsWhereTheFolderIsNotLeavesTheCourseAsItWas)
{
    for (const MissingFolder& c : kMissing) {
        SCOPED_TRACE(c.name);
        if (c.made)
            std::filesystem::create_directory(user.file(c.made));
        const std::string folder = user.file(c.named);
        const std::string target = folder + "/fall.QXC";

        // A new course, never saved: File > Close asks to save it, and the
        // Save As dialog gets the path.
        Start(TRUE);
        NewCourse();
        HWND text = AddTextBox();
        ASSERT_NE(text, nullptr);
        Click(text, POINT{20, 20});
        Type(text, "Kept words");
        ASSERT_TRUE(Doc()->IsModified());
        const CString title = Doc()->GetTitle();
        answers.messages.clear();
        answers.Reply("Save changes", IDYES);
        answers.files.push_back(target);
        Command(ID_FILE_CLOSE);
        answers.ClearReplies();
        EXPECT_TRUE(answers.files.empty());
        ASSERT_EQ(answers.messages.size(), 2u);
        EXPECT_EQ(answers.messages[1], ExpectedMessage(target, folder));
        // Still the author's unsaved course, every page at hand.
        EXPECT_TRUE(IsWriterMode());
        EXPECT_TRUE(Doc()->IsModified());
        EXPECT_TRUE(Doc()->IsNewCourse());
        EXPECT_EQ(Doc()->GetTitle(), title);
        EXPECT_TRUE(Doc()->GetPathName().IsEmpty());
        EXPECT_TRUE(View()->IsPageShown());
        EXPECT_TRUE(Contains(ShownText(text), "Kept words"));
        EXPECT_TRUE(FilesNamed(user.file(""), "fall.QXC").empty());
        EXPECT_TRUE(FilesNamed(user.file(""), "fall.TMP").empty());

        // Saved where the author can: the words are in it.
        const std::string saved = user.file(std::string("Kurs ") + c.named + ".QXC");
        ASSERT_TRUE(SaveAs(saved));
        ASSERT_EQ(PageRecords(saved).size(), 1u);
        EXPECT_TRUE(HoldsText(PageRecords(saved).begin()->second, "Kept words"));

        // A saved course: File Save As names the folder that is not there.
        Click(text, POINT{20, 20});
        Type(text, "More ");
        ASSERT_TRUE(Doc()->IsModified());
        const CString savedTitle = Doc()->GetTitle();
        const std::string bytes = FileBytes(saved);
        answers.messages.clear();
        EXPECT_FALSE(SaveAs(target));
        EXPECT_EQ(answers.messages, std::vector<std::string>{ExpectedMessage(target, folder)});
        EXPECT_EQ(Doc()->GetTitle(), savedTitle);
        EXPECT_EQ(std::string(Doc()->GetPathName().GetString()), saved);
        EXPECT_EQ(std::string(running->app->GetRecentFile(0).GetString()), saved);
        EXPECT_TRUE(Doc()->IsModified());
        EXPECT_TRUE(FileBytes(saved) == bytes);
        EXPECT_TRUE(FilesNamed(user.file(""), "fall.QXC").empty());

        // Leaving still asks about the changes.
        answers.messages.clear();
        QuitAnswering(IDNO);
        EXPECT_TRUE(answers.Saw("Save changes"));
        EXPECT_TRUE(FileBytes(saved) == bytes);
    }
}

// "Учебный курс" and more, 80 Cyrillic letters, in "Übungen": held by the
// program in far more than 260 bytes.
std::string EightyCyrillicLetters()
{
    const char* letters[] = {"\xD0\x90", "\xD0\x91", "\xD0\x92", "\xD0\x93", "\xD0\x94", "\xD0\x95", "\xD0\x96", "\xD0\x97",
                             "\xD0\xB0", "\xD0\xB1", "\xD0\xB2", "\xD0\xB3", "\xD0\xB4", "\xD0\xB5", "\xD0\xB6", "\xD0\xB7"};
    std::string name;
    for (int i = 0; i < 80; ++i)
        name += letters[i % 16];
    return name;
}

TEST_F(SaveAsRoad, ACourseNamedInEightyCyrillicLettersIsSavedAndReadAgain)
{
    const std::string folder = user.file("\xC3\x9C"
                                         "bungen");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string path = folder + "/" + EightyCyrillicLetters() + ".QXC";
    ASSERT_GT(platform::ProgramPath(path).GetLength(), 400);

    Start(TRUE);
    NewCourse();
    HWND text = AddTextBox();
    ASSERT_NE(text, nullptr);
    Click(text, POINT{20, 20});
    Type(text, "First words");
    answers.messages.clear();
    ASSERT_TRUE(SaveAs(Held(path))) << (answers.messages.empty() ? "" : answers.messages.front());
    EXPECT_TRUE(answers.messages.empty());
    Quit();

    // Opened from its long path, changed and saved again.
    Reopen(path);
    ASSERT_TRUE(Doc()->IsEditing());
    EXPECT_EQ(std::string(Doc()->GetTitle().GetString()).rfind(Held(EightyCyrillicLetters()), 0), 0u);
    // (The course's records are read as the program names the file.)
    ASSERT_EQ(PageRecords(Held(path)).size(), 1u);
    EXPECT_TRUE(HoldsText(PageRecords(Held(path)).begin()->second, "First words"));
    Doc()->SetModifiedFlag(TRUE);
    answers.messages.clear();
    ASSERT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.front());
    EXPECT_TRUE(answers.messages.empty());
    Quit();
    Reopen(path);
    EXPECT_TRUE(View()->IsPageShown());
    EXPECT_TRUE(HoldsText(PageRecords(Held(path)).begin()->second, "First words"));
    Quit();
}

TEST_F(SaveAsRoad, ASavedCourseKeepsThePermissionsOfItsFile)
{
    const std::string path = user.file("Private.QXC");
    Start(TRUE);
    NewCourse();
    ASSERT_TRUE(SaveAs(path));
    Quit();
    for (int nRecycle : {1, 0}) {
        for (mode_t mode : {0600, 0640}) {
            SCOPED_TRACE(::testing::Message() << "trash backup " << nRecycle << ", mode " << std::oct << mode);
            g_regUseRecycleBin = nRecycle;
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
            Reopen(path);
            HWND text = AddTextBox();
            ASSERT_NE(text, nullptr);
            Click(text, POINT{20, 20});
            Type(text, "Private");
            ASSERT_TRUE(Save());
            struct stat st{};
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, mode);
            Quit();
        }
    }
    g_regUseRecycleBin = 1;
}

} // namespace
