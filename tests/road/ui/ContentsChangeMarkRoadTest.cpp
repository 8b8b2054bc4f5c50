// Opening the Table of Contents and closing it changes nothing: a course
// left as it was keeps no change mark ("Untitled *") and asks nothing when
// it is closed, whether it is new or saved, and whichever way the dialog
// ends.
#include "tests/road/ui/AuthorRoad.h"

#include "resources/ids/TocDlg.h"
#include "resources/ids/ViewCommands.h"

namespace {

using namespace road;

class ContentsChangeMarkRoad : public AuthorRoad {
protected:
    void SetUp() override { EnsureGui(); }
    std::string Title()
    {
        CString title;
        Frame()->GetWindowText(title);
        return title.GetString();
    }
};

TEST_F(ContentsChangeMarkRoad, OpeningTheTableOfContentsMarksNothing)
{
    const struct {
        const char* name;
        bool saved;
        int answer;
    } cases[] = {
        {"a new course, OK", false, IDOK},
        {"a new course, closed", false, IDCANCEL},
        {"a saved course, OK", true, IDOK},
        {"a saved course, closed", true, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(TRUE);
        NewCourse();
        if (c.saved) {
            ASSERT_TRUE(SaveAs(user.file("Inhalt.QXC")));
        }
        ASSERT_FALSE(Doc()->IsModified());
        const std::string title = Title();
        for (int i = 0; i < 2; ++i) {
            bool shown = false;
            answers.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
                if (step.templateId != IDD_TOC)
                    return std::nullopt;
                shown = true;
                return c.answer;
            };
            Command(ID_EDIT_TOC);
            answers.onDialog = nullptr;
            EXPECT_TRUE(shown);
            ASSERT_TRUE(WaitForPage());
            ASSERT_TRUE(WaitForThePause());
            EXPECT_FALSE(Doc()->IsModified());
            EXPECT_EQ(Title(), title);
        }
        answers.messages.clear();
        CloseCourse(IDCANCEL);
        EXPECT_FALSE(answers.Saw("Save changes"));
        Quit();
    }
}

} // namespace
