// Reader Mode as an author uses it to look at an edit as a learner will see
// it: the switch asks nothing and writes nothing, the reader sees the
// course as edited, and back in Writer mode the edits and the changed mark
// are as they were. The question to save comes when the course is closed,
// from either mode; No leaves the course file's bytes as they were.
#include "tests/road/ui/AuthorRoad.h"

#include "platform/ui/SimulatedInput.h"
#include "resources/ids/ViewCommands.h"
#include "shell/ProgramMode.h"

namespace {

using namespace road;

class ReaderPreviewRoad : public AuthorRoad {
protected:
    void SetUp() override { EnsureGui(); }

    // A saved course of one page with a text box that says "Anfang".
    void MakeCourse()
    {
        path = AuthorsCourse();
        Start(TRUE);
        NewCourse();
        HWND text = AddTextBox();
        ASSERT_NE(text, nullptr);
        Click(text, POINT{20, 20});
        Type(text, "Anfang");
        ASSERT_TRUE(SaveAs(platform::ProgramPath(path).GetString()));
        bytes = FileBytes(path);
    }
    // The Reader Mode button, and the loop run until the mode has changed.
    void SwitchMode()
    {
        const BOOL bWasWriter = IsWriterMode();
        Command(ID_READER_MODE);
        ASSERT_TRUE(WaitForMode(!bWasWriter));
        ASSERT_TRUE(View()->IsPageShown());
    }
    std::string Shown()
    {
        HWND text = ActiveTextWindow();
        return text ? ShownText(text) : std::string();
    }
    std::string Title()
    {
        CString title;
        Frame()->GetWindowText(title);
        return title.GetString();
    }

    std::string path;
    std::string bytes;
};

// Three times: an edit, Reader Mode (the edit shown, nothing asked, the
// mark kept), Writer mode again (the edit there to go on with). Closing
// asks; No keeps the file as it was.
TEST_F(ReaderPreviewRoad, ReaderModeShowsTheEditsAsksNothingAndKeepsThemForTheAuthor)
{
    MakeCourse();
    std::string expected = "Anfang";
    for (const char* added : {" eins", " zwei", " drei"}) {
        SCOPED_TRACE(added);
        HWND text = ActiveTextWindow();
        ASSERT_NE(text, nullptr);
        Click(text, POINT{200, 20});
        platform::SimulateKey(text, VK_END, true);
        platform::SimulateKey(text, VK_END, false);
        Type(text, added);
        expected += added;
        EXPECT_TRUE(Doc()->IsModified());
        const std::string title = Title();
        answers.messages.clear();

        SwitchMode();
        EXPECT_FALSE(IsWriterMode());
        EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
        EXPECT_EQ(Shown(), expected);
        EXPECT_TRUE(Doc()->IsModified());
        EXPECT_EQ(Title(), title);
        EXPECT_TRUE(FileBytes(path) == bytes);

        // A reader turning pages writes nothing into the course.
        Command(ID_FIRST_PAGE);
        Command(ID_LAST_PAGE);
        EXPECT_EQ(Title(), title);

        SwitchMode();
        EXPECT_TRUE(IsWriterMode());
        EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
        EXPECT_EQ(Shown(), expected);
        EXPECT_TRUE(Doc()->IsModified());
        EXPECT_EQ(Title(), title);
        EXPECT_TRUE(FileBytes(path) == bytes);
    }
    CloseCourse(IDNO);
    EXPECT_TRUE(answers.Saw("Save changes"));
    EXPECT_TRUE(FileBytes(path) == bytes);
}

// An unchanged course goes to Reader mode and back without a mark, and
// closes without a question.
TEST_F(ReaderPreviewRoad, AnUnchangedCourseStaysUnchangedThroughReaderMode)
{
    MakeCourse();
    answers.messages.clear();
    SwitchMode();
    EXPECT_FALSE(Doc()->IsModified());
    SwitchMode();
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(Shown(), "Anfang");
    CloseCourse(IDCANCEL);
    EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
    EXPECT_TRUE(FileBytes(path) == bytes);
}

// Closed from Reader mode, the course asks as from Writer mode: Yes saves
// what the author edited (not what the reader did), and it is there when
// the course is opened again.
TEST_F(ReaderPreviewRoad, ClosingInReaderModeAsksAndYesSavesTheEdits)
{
    MakeCourse();
    HWND text = ActiveTextWindow();
    ASSERT_NE(text, nullptr);
    Click(text, POINT{200, 20});
    platform::SimulateKey(text, VK_END, true);
    platform::SimulateKey(text, VK_END, false);
    Type(text, " gespeichert");
    SwitchMode();
    EXPECT_EQ(Shown(), "Anfang gespeichert");
    EXPECT_TRUE(FileBytes(path) == bytes);
    CloseCourse(IDYES);
    EXPECT_TRUE(answers.Saw("Save changes"));
    EXPECT_FALSE(FileBytes(path) == bytes);
    EXPECT_COURSE_WHOLE(path);
    Reopen(path, TRUE);
    EXPECT_EQ(Shown(), "Anfang gespeichert");
    EXPECT_FALSE(Doc()->IsModified());
}

} // namespace
