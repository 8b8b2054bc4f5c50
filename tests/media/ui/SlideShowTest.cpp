// The slide window driven as an author drives it: its context menu, the
// timed show (its timer ticks sent by the test), Add Image and the slide
// selection of Remove Image.
#include "images/Image.h"
#include "images/PictureProblems.h"
#include "media/SlideDialogs.h"
#include "platform/core/Path.h"
#include "media/SlideWnd.h"
#include "resources/ids/SlideDialogs.h"
#include "tests/support/ModalScript.h"
#include "tests/support/RunEvents.h"
#include "tests/support/SolidBmp.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A top-level window that keeps the slide indexes its slide window reports.
class ParentWnd : public CWnd {
public:
    ParentWnd() { CreateEx(0, nullptr, "Slides", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0); }
    std::vector<int> shown;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SLIDE_SHOWN) {
            shown.push_back(static_cast<int>(wParam));
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class SlideShow : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 5; ++i) {
            files.push_back(dir.file("slide" + std::to_string(i) + ".bmp"));
            testsupport::WriteSolidBmp(files.back(), 16, 12, static_cast<unsigned char>(40 * i), 0, 0);
        }
        wnd.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(10, 10, 210, 160), &parent, 779);
    }
    void TearDown() override
    {
        wnd.DestroyWindow();
        parent.DestroyWindow();
    }

    // Groups A (A1 A2 A3) and B (B1 B2) with long display times: the ticks
    // come from the test.
    void FillTwoGroups()
    {
        const char* names[] = {"A1", "A2", "A3", "B1", "B2"};
        for (int i = 0; i < 5; ++i)
            wnd.Series().AddSlide(-1, files[i].c_str(), names[i], i == 0 ? "A" : i == 3 ? "B" : nullptr, 60000,
                                  TRUE);
        parent.shown.clear();
    }

    // Right-clicks the window and chooses the command; the menu's item texts.
    CString Choose(UINT nCommand)
    {
        CString items;
        testsupport::ModalScript script;
        script.Expect(platform::ModalKind::Tracking, [&](platform::ModalStep& step) -> std::optional<int> {
            EXPECT_EQ(step.caption, CString("TrackPopupMenu"));
            items = step.text;
            return static_cast<int>(nCommand);
        });
        wnd.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
        return items;
    }

    static testsupport::ModalScript& ExpectMenuChoice(testsupport::ModalScript& script, UINT nCommand)
    {
        return script.Expect(platform::ModalKind::Tracking, [nCommand](platform::ModalStep&) -> std::optional<int> {
            return static_cast<int>(nCommand);
        });
    }
    void RightClick() { wnd.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20)); }

    CString ShownFile() const
    {
        CImage* pPicture = wnd.GetSlideWindow();
        return pPicture && pPicture->GetSafeHwnd() ? pPicture->GetFileName() : CString("-");
    }

    testsupport::TempDir dir;
    std::vector<std::string> files;
    ParentWnd parent;
    CSlideTrackerWnd wnd{0};
};

} // namespace

TEST_F(SlideShow, MenuStepsThroughTheWholeListAndTellsTheParent)
{
    FillTwoGroups();
    wnd.Series().GoToSlide(0);
    EXPECT_STREQ(ShownFile(), files[0].c_str());

    // First and Prev are grayed on slide 0: choosing one does nothing.
    const CString items = Choose(ID_SLIDE_FIRST);
    EXPECT_NE(items.Find("Start Slideshow"), -1);
    EXPECT_NE(items.Find("Hide Buttons"), -1);
    EXPECT_EQ(wnd.Series().GetCurrentIndex(), 0);

    struct Step {
        UINT nCommand;
        int nIndex;
        std::vector<int> notified;
    };
    const Step steps[] = {
        {ID_SLIDE_NEXT, 1, {1}},  // Next tells the parent
        {ID_SLIDE_LAST, 4, {}},   // the window commands ignore groups
        {ID_SLIDE_NEXT, 4, {}},   // grayed on the last slide
        {ID_SLIDE_PREV, 3, {}},   // Prev says nothing
        {ID_SLIDE_FIRST, 0, {}},
        {ID_SLIDE_PREV, 0, {}},   // grayed on slide 0
    };
    for (const Step& step : steps) {
        parent.shown.clear();
        Choose(step.nCommand);
        EXPECT_EQ(wnd.Series().GetCurrentIndex(), step.nIndex) << step.nCommand;
        EXPECT_EQ(parent.shown, step.notified) << step.nCommand;
        EXPECT_STREQ(ShownFile(), files[static_cast<size_t>(step.nIndex)].c_str()) << step.nCommand;
    }

    // Next by its plain id on the last slide keeps it, drops its window and
    // tells the parent; the next paint shows it again.
    wnd.Series().GoToSlide(4);
    parent.shown.clear();
    wnd.SendMessage(WM_COMMAND, 3, 0);
    EXPECT_EQ(wnd.Series().GetCurrentIndex(), 4);
    EXPECT_EQ(parent.shown, std::vector<int>{4});
    EXPECT_EQ(wnd.GetSlideWindow(), nullptr);
    wnd.CWnd::Invalidate();
    wnd.UpdateWindow();
    EXPECT_STREQ(ShownFile(), files[4].c_str());
}

TEST_F(SlideShow, HideButtonsTogglesItsText)
{
    FillTwoGroups();
    EXPECT_NE(Choose(ID_SLIDE_HIDE_BUTTONS).Find("Hide Buttons"), -1);
    EXPECT_FALSE(wnd.GetShowButtons());
    EXPECT_NE(Choose(ID_SLIDE_HIDE_BUTTONS).Find("Show Buttons"), -1);
    EXPECT_TRUE(wnd.GetShowButtons());
    EXPECT_NE(Choose(0).Find("Hide Buttons"), -1);
}

TEST_F(SlideShow, TimedShowRunsToTheEndOfTheGroup)
{
    FillTwoGroups();
    wnd.Series().GoToSlide(0);
    parent.shown.clear();
    Choose(ID_SLIDE_START);
    ASSERT_TRUE(wnd.IsShowRunning());
    // Start is grayed while the show runs; Stop is offered.
    EXPECT_FALSE(wnd.IsCommandEnabled(ID_SLIDE_START));
    EXPECT_TRUE(wnd.IsCommandEnabled(ID_SLIDE_STOP));
    wnd.SendMessage(WM_TIMER, SLIDE_SHOW_TIMER, 0);
    wnd.SendMessage(WM_TIMER, SLIDE_SHOW_TIMER, 0);
    EXPECT_EQ(wnd.Series().GetCurrentIndex(), 2);
    EXPECT_TRUE(wnd.IsShowRunning());
    // A3 is the last of group A: the next tick ends the show there.
    wnd.SendMessage(WM_TIMER, SLIDE_SHOW_TIMER, 0);
    EXPECT_EQ(wnd.Series().GetCurrentIndex(), 2);
    EXPECT_FALSE(wnd.IsShowRunning());
    EXPECT_EQ(parent.shown, (std::vector<int>{1, 2}));

    // Stop from the menu ends a show at once.
    wnd.Series().GoToSlide(3);
    Choose(ID_SLIDE_START);
    EXPECT_TRUE(wnd.IsShowRunning());
    Choose(ID_SLIDE_STOP);
    EXPECT_FALSE(wnd.IsShowRunning());

    // A slide shown for no time ends the show on the tick after it.
    wnd.Series().SetSlideTime(3, 0);
    Choose(ID_SLIDE_START);
    wnd.SendMessage(WM_TIMER, SLIDE_SHOW_TIMER, 0);
    EXPECT_EQ(wnd.Series().GetCurrentIndex(), 3);
    EXPECT_FALSE(wnd.IsShowRunning());
}

TEST_F(SlideShow, TimedShowAdvancesOnItsOwnTimer)
{
    wnd.Series().AddSlide(-1, files[0].c_str(), "A1", "A", 10, TRUE);
    wnd.Series().AddSlide(-1, files[1].c_str(), "A2", nullptr, 10, TRUE);
    wnd.Series().GoToSlide(0);
    ASSERT_TRUE(wnd.StartShow());
    EXPECT_TRUE(testsupport::RunUntil([&] { return !wnd.IsShowRunning(); }, 20000));
    EXPECT_EQ(wnd.Series().GetCurrentIndex(), 1);
}

TEST_F(SlideShow, AddImageAppendsThePicturesAndShowsTheFirst)
{
    testsupport::ModalScript script;
    ExpectMenuChoice(script, ID_SLIDE_ADD_IMAGE).ExpectFileDialog(files[0] + "\n" + files[1]);
    RightClick();
    ASSERT_EQ(wnd.Series().GetCount(), 2);
    EXPECT_STREQ(wnd.Series().GetSlide(1)->m_strFile, files[1].c_str());
    EXPECT_STREQ(wnd.Series().GetSlide(1)->m_strFullName, "");
    EXPECT_FALSE(wnd.Series().GetSlide(0)->m_bGroupStart);
    EXPECT_EQ(wnd.Series().GetSlideTime(0), 1000);
    EXPECT_STREQ(ShownFile(), files[0].c_str());

    // Cancel adds nothing.
    testsupport::ModalScript cancel;
    ExpectMenuChoice(cancel, ID_SLIDE_ADD_IMAGE).ExpectFileDialog(std::nullopt);
    RightClick();
    EXPECT_EQ(wnd.Series().GetCount(), 2);
}

TEST_F(SlideShow, RemoveImageDropsTheSelectedSlides)
{
    FillTwoGroups();
    wnd.Series().GoToSlide(3);
    // Remove Image is grayed without slides; here it opens the selection.
    testsupport::ModalScript script;
    ExpectMenuChoice(script, ID_SLIDE_REMOVE_IMAGE).ExpectDialog(IDD_SLIDE_SELECT, [&](platform::ModalStep& step) -> std::optional<int> {
        auto* dlg = static_cast<CSlideSelectDlg*>(static_cast<CWnd*>(step.window));
        CListBox* list = &dlg->m_list;
        EXPECT_EQ(list->GetCount(), 5);
        CString text;
        list->GetText(2, text);
        EXPECT_STREQ(text, files[2].c_str());
        dlg->SendMessage(WM_COMMAND, IDC_SLIDE_SELECT_ALL);
        EXPECT_EQ(list->GetSelCount(), 5);
        dlg->SendMessage(WM_COMMAND, IDC_SLIDE_SELECT_NONE);
        EXPECT_EQ(list->GetSelCount(), 0);
        // A slide before the current one: the current index stays, and
        // shows the slide now there.
        list->SetSel(0, TRUE);
        dlg->SendMessage(WM_COMMAND, IDC_SLIDE_SELECT_REMOVE);
        EXPECT_EQ(list->GetCount(), 4);
        EXPECT_EQ(wnd.Series().GetCount(), 4);
        EXPECT_EQ(wnd.Series().GetCurrentIndex(), 3);
        // The last two: the current index comes back into the list.
        list->SetSel(2, TRUE);
        list->SetSel(3, TRUE);
        dlg->SendMessage(WM_COMMAND, IDC_SLIDE_SELECT_REMOVE);
        return IDCANCEL; // removals stay
    });
    RightClick();
    ASSERT_EQ(wnd.Series().GetCount(), 2);
    EXPECT_STREQ(wnd.Series().GetSlide(0)->m_strFile, files[1].c_str());
    EXPECT_EQ(wnd.Series().GetCurrentIndex(), 1);
    wnd.CWnd::Invalidate();
    wnd.UpdateWindow();
    EXPECT_STREQ(ShownFile(), files[2].c_str());
}

TEST_F(SlideShow, APictureTooLargeToShowIsToldWithItsNameOncePerRun)
{
    // A picture whose header gives 9000 x 9000 pixels, past the largest the
    // program builds, between two that show, in a folder named beyond ASCII.
    images::ForgetToldWithoutCourse();
    const std::string big = dir.file("Dias \xC3\x9C riesig.bmp");
    {
        unsigned char header[54] = {'B', 'M'};
        auto put32 = [&](int at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                header[at + i] = static_cast<unsigned char>(v >> (8 * i));
        };
        put32(2, 54 + 4096);
        put32(10, 54);
        put32(14, 40);
        put32(18, 9000);
        put32(22, 9000);
        header[26] = 1;
        header[28] = 24;
        std::ofstream out(big, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        out.write(std::string(4096, '\0').data(), 4096);
    }
    std::vector<std::string> texts;
    struct Hook {
        platform::ModalHook previous;
        ~Hook() { platform::SetModalHook(previous); }
    } hook {platform::SetModalHook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind != platform::ModalKind::MessageBox)
            return std::nullopt;
        texts.push_back(step.text.GetString());
        return IDOK;
    })};
    wnd.Series().AddSlide(-1, files[0].c_str(), "A1", "A", 60000, TRUE);
    const CString bigName = platform::ProgramPath(big);
    wnd.Series().AddSlide(-1, bigName.GetString(), "A2", nullptr, 60000, TRUE);
    wnd.Series().AddSlide(-1, files[1].c_str(), "A3", nullptr, 60000, TRUE);
    // Added, then Run passes over it twice: it is told once, naming it,
    // and its slide holds no picture.
    for (int round = 0; round < 2; ++round) {
        wnd.Series().GoToSlide(0);
        ASSERT_TRUE(wnd.StartShow());
        wnd.SendMessage(WM_TIMER, SLIDE_SHOW_TIMER, 0);
        ASSERT_EQ(wnd.Series().GetCurrentIndex(), 1);
        ASSERT_NE(wnd.GetSlideWindow(), nullptr);
        EXPECT_FALSE(wnd.GetSlideWindow()->HasImage());
        wnd.SendMessage(WM_TIMER, SLIDE_SHOW_TIMER, 0);
        EXPECT_EQ(wnd.Series().GetCurrentIndex(), 2);
        EXPECT_TRUE(wnd.GetSlideWindow()->HasImage());
        wnd.StopShow();
    }
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("The picture " + std::string(bigName.GetString()) + " is too large to show"),
              std::string::npos)
        << texts[0];
}

// A slide whose picture cannot be shown (its file damaged after it was
// made a slide) is passed over by Run, told in one message a run that
// names it; a show whose last slide is such ends on the slide before it.
TEST_F(SlideShow, RunPassesOverASlideWhosePictureCannotBeShown)
{
    const std::string broken = dir.file("kaputt \xC3\xA4.bmp");
    testsupport::WriteSolidBmp(broken, 16, 12, 0, 200, 0);
    std::vector<std::string> texts;
    struct Hook {
        platform::ModalHook previous;
        ~Hook() { platform::SetModalHook(previous); }
    } hook {platform::SetModalHook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind != platform::ModalKind::MessageBox)
            return std::nullopt;
        texts.push_back(step.text.GetString());
        return IDOK;
    })};
    const CString brokenName = platform::ProgramPath(broken);
    wnd.Series().AddSlide(-1, files[0].c_str(), "A1", "A", 60000, TRUE);
    wnd.Series().AddSlide(-1, brokenName.GetString(), "A2", nullptr, 60000, TRUE);
    wnd.Series().AddSlide(-1, files[1].c_str(), "A3", nullptr, 60000, TRUE);
    wnd.Series().AddSlide(-1, brokenName.GetString(), "A4", nullptr, 60000, TRUE);
    std::ofstream(broken, std::ios::trunc) << "not a picture any more";
    ASSERT_TRUE(texts.empty());
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        wnd.Series().GoToSlide(0);
        ASSERT_TRUE(wnd.StartShow());
        wnd.SendMessage(WM_TIMER, SLIDE_SHOW_TIMER, 0);
        EXPECT_EQ(wnd.Series().GetCurrentIndex(), 2);
        ASSERT_NE(wnd.GetSlideWindow(), nullptr);
        EXPECT_TRUE(wnd.GetSlideWindow()->HasImage());
        EXPECT_TRUE(wnd.Series().IsShowRunning());
        // The last slide cannot be shown: the show ends on the one before.
        wnd.SendMessage(WM_TIMER, SLIDE_SHOW_TIMER, 0);
        EXPECT_EQ(wnd.Series().GetCurrentIndex(), 2);
        EXPECT_TRUE(wnd.GetSlideWindow()->HasImage());
        EXPECT_FALSE(wnd.Series().IsShowRunning());
        ASSERT_EQ(texts.size(), size_t(round)) << testing::PrintToString(texts);
        EXPECT_NE(texts.back().find(brokenName.GetString()), std::string::npos) << texts.back();
    }
}
