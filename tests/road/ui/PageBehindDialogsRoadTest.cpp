// In Writer mode the page stays drawn behind the dialogs the author opens
// from it, as in Reader mode: what the view shows while the Table of
// Contents or Course Properties is open is what it showed before.
// (Behind the Table of Contents the page showed only its colour: the page
// is let go while the dialog may move or delete it.)
#include "tests/road/ui/AuthorRoad.h"

#include "platform/ui/SimulatedInput.h"
#include "resources/ids/TocDlg.h"
#include "resources/ids/ViewCommands.h"

namespace {

using namespace road;

class PageBehindDialogsRoad : public AuthorRoad {
protected:
    void SetUp() override
    {
        EnsureGui();
        Start(TRUE);
        NewCourse();
        HWND text = AddTextBox();
        ASSERT_NE(text, nullptr);
        Click(text, POINT{20, 20});
        Type(text, "WWWW MMMM WWWW MMMM");
        // The caret does not blink into the pictures compared.
        View()->SetFocus();
        AfxPumpPendingMessages();
    }
    // The view's pixels over the text box and around it.
    std::vector<COLORREF> ShownPage()
    {
        std::vector<COLORREF> pixels;
        for (int y = 90; y < 200; y += 3)
            for (int x = 90; x < 440; x += 3)
                pixels.push_back(platform::ShownPixel(View()->GetSafeHwnd(), POINT{x, y}));
        return pixels;
    }
};

TEST_F(PageBehindDialogsRoad, ThePageStaysDrawnBehindTheTableOfContentsAndCourseProperties)
{
    const std::vector<COLORREF> before = ShownPage();
    // The page shows its text: not all of it is one colour.
    ASSERT_NE(std::count(before.begin(), before.end(), before.front()), static_cast<long>(before.size()));
    const struct {
        const char* name;
        UINT command;
    } dialogs[] = {
        {"Table of Contents", ID_EDIT_TOC},
        {"Course Properties", ID_EDIT_COURSE_PROPERTIES},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        std::vector<COLORREF> behind;
        answers.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            if (!step.window)
                return std::nullopt;
            static_cast<CWnd*>(step.window)->ShowWindow(SW_SHOW);
            AfxPumpPendingMessages();
            behind = ShownPage();
            return IDCANCEL;
        };
        Command(d.command);
        answers.onDialog = nullptr;
        ASSERT_FALSE(behind.empty());
        EXPECT_TRUE(behind == before);
        ASSERT_TRUE(WaitForPage());
        EXPECT_TRUE(ShownPage() == before);
    }
}

} // namespace
