// What a new course shows: the text an author types into a new course's
// first text box is read back from the screen's pixels, in Reader mode as a
// learner meets it and in Writer mode as the author made it, and the two
// show the box the same way.
#include "tests/road/ui/AuthorRoad.h"

#include "tests/support/WindowPixels.h"

namespace {

using namespace road;

// Insert > Text Box places its box here.
constexpr int kBoxLeft = 100;
constexpr int kBoxTop = 100;
constexpr int kBoxWidth = 320;
constexpr int kBoxHeight = 240;

int Distance(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

class NewCourseLooks : public AuthorRoad {
protected:
    testpixels::WindowPixels ViewPixels()
    {
        AfxPumpPendingMessages();
        return testpixels::DrawnPixels(*View(), kBoxLeft + kBoxWidth + 40, kBoxTop + kBoxHeight + 40);
    }
    // Pixels of the box's top lines that stand out from the colour behind
    // them: the strokes of the letters a reader can see.
    static int LetterPixels(const testpixels::WindowPixels& shown, COLORREF behind)
    {
        int n = 0;
        for (int y = kBoxTop; y < kBoxTop + 60; ++y)
            for (int x = kBoxLeft; x < kBoxLeft + kBoxWidth; ++x)
                if (Distance(shown.At(x, y), behind) > 120)
                    ++n;
        return n;
    }
};

TEST_F(NewCourseLooks, TheFirstTextOfANewCourseIsSeenByTheLearnerAsTheAuthorSawIt)
{
    Start(TRUE);
    NewCourse();
    HWND text = AddTextBox();
    ASSERT_NE(text, nullptr);
    Click(text, POINT{20, 20});
    Type(text, "Hello learner WWW MMM");
    const std::string path = user.file("Looks.QXC");
    ASSERT_TRUE(SaveAs(path)) << (answers.messages.empty() ? "" : answers.messages.back());

    // The author's view: a blank part of the box and the page beside it.
    const testpixels::WindowPixels writer = ViewPixels();
    ASSERT_FALSE(writer.Empty());
    const COLORREF crWriterPage = writer.At(kBoxLeft - 40, kBoxTop + 50);
    const COLORREF crWriterBox = writer.At(kBoxLeft + kBoxWidth - 30, kBoxTop + kBoxHeight - 30);
    Quit();

    // The learner's view of the saved course.
    Start(FALSE, path);
    ASSERT_NE(ActiveTextWindow(), nullptr);
    EXPECT_TRUE(Contains(ShownText(ActiveTextWindow()), "Hello learner"));
    const testpixels::WindowPixels reader = ViewPixels();
    ASSERT_FALSE(reader.Empty());
    const COLORREF crPage = reader.At(kBoxLeft - 40, kBoxTop + 50);
    const COLORREF crBox = reader.At(kBoxLeft + kBoxWidth - 30, kBoxTop + kBoxHeight - 30);
    // The letters stand out from what is behind them.
    EXPECT_GT(LetterPixels(reader, crBox), 40) << std::hex << "box " << crBox << " page " << crPage;

    // What the author saw is what the learner sees: the page and the box.
    EXPECT_EQ(crWriterPage, crPage);
    EXPECT_EQ(crWriterBox, crBox);
}

// The save question names the course, not the window's title with its
// modified mark and page name.
TEST_F(NewCourseLooks, TheSaveQuestionOfANewCourseNamesItUntitled)
{
    Start(TRUE);
    NewCourse();
    HWND text = AddTextBox();
    ASSERT_NE(text, nullptr);
    Click(text, POINT{20, 20});
    Type(text, "Unsaved");
    ASSERT_TRUE(Contains(Doc()->GetTitle().GetString(), "Untitled *"));
    CloseCourse(IDNO);
    EXPECT_EQ(answers.messages, std::vector<std::string>{"Save changes to Untitled?"});
}

} // namespace
