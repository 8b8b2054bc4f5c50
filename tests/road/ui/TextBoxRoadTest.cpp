// Text boxes as an author meets them: a new box takes the typing at once, a
// second one stands beside the first, what shows through a box takes the
// mouse there, and Text > Import takes in the text files other programs
// write. Only mouse and key messages reach the program.
#include "tests/road/ui/AuthorRoad.h"

#include "foundation/RegistrySettings.h"
#include "platform/core/Codepage.h"
#include "platform/core/Path.h"
#include "platform/profile/Profile.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/SimulatedInput.h"
#include "resources/ids/MainFrame.h"
#include "resources/ids/ViewCommands.h"
#include "store/model/Page.h"
#include "tests/support/CourseCheck.h"
#include "tests/support/TimerHand.h"
#include "text/FunctionAction.h"
#include "text/FunctionButton.h"
#include "text/FunctionButtonElement.h"
#include "text/PageFunctBtnFunction.h"
#include "text/SheetFunctBtn.h"

#include <filesystem>

namespace {

using namespace road;

class TextBoxRoad : public AuthorRoad {
protected:
    void SetUp() override
    {
        EnsureGui();
        // Elements the author places follow the pointer to a click there.
        answers.onTracking = [this](platform::ModalStep&) -> std::optional<int> {
            return ClickToPlace(hand, placements, View()->GetSafeHwnd(), placeAt);
        };
        // The button's sheet: Previous Page, the rest as it stands.
        answers.onDialog = [this](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != 0)
                return std::nullopt;
            ++sheets;
            auto* sheet = static_cast<CSheetFunctBtn*>(step.window);
            CTreeCtrl& tree = static_cast<CPageFunctBtnFunction*>(sheet->GetPage(0))->GetTree();
            for (HTREEITEM cat = tree.GetRootItem(); cat; cat = tree.GetNextSiblingItem(cat))
                for (HTREEITEM item = tree.GetChildItem(cat); item; item = tree.GetNextSiblingItem(item))
                    if (static_cast<int>(static_cast<LONG_PTR>(tree.GetItemData(item))) == FA_PREV_PAGE)
                        tree.SelectItem(item);
            for (int i = 0; i < 10 && sheet->GetActiveIndex() < sheet->GetPageCount() - 1; ++i)
                sheet->PressButton(PSBTN_NEXT);
            sheet->PressButton(PSBTN_FINISH);
            return IDCANCEL;
        };
    }
    void TearDown() override
    {
        AuthorRoad::TearDown();
        answers.onDialog = nullptr;
        answers.onTracking = nullptr;
    }

    // A new course saved in the author's folder "Übungen", on its page.
    void StartOnNewPage(const std::string& name = "Kürs.QXC")
    {
        std::filesystem::create_directories(user.file("Übungen"));
        path = user.file("Übungen/" + name);
        programPath = platform::ProgramPath(path).GetString();
        Start(TRUE);
        NewCourse();
        // The file dialog hands over the name in the program's text.
        ASSERT_TRUE(SaveAs(programPath));
    }
    CPage* Page() const { return View()->GetCurrentPage(); }
    CPageElement* Editor(int i) const { return Page()->GetSlot(PageSlotTable::Editors, i); }
    HWND TextWindow(int i) const { return Editor(i)->GetElementWindow()->GetSafeHwnd(); }
    CRect PlaceOf(CPageElement* element) const
    {
        CRect rc;
        element->GetElementWindow()->GetWindowRect(&rc);
        View()->ScreenToClient(&rc);
        return rc;
    }
    // Types where the keyboard is, as the author's fingers do.
    void TypeOn(const std::string& text) { Type(Frame()->GetSafeHwnd(), text, true); }
    // A press and release where the screen shows the point of the page.
    void ClickOnPage(CPoint at)
    {
        platform::SimulateMouseButtonAt(View()->GetSafeHwnd(), WM_LBUTTONDOWN, at);
        platform::SimulateMouseButtonAt(View()->GetSafeHwnd(), WM_LBUTTONUP, at);
        AfxPumpPendingMessages();
    }
    // A double click where the screen shows the point of the page, after a
    // moment without clicks, in the messages the desktop delivers.
    void DoubleClickOnPage(CPoint at, const std::vector<UINT>& messages)
    {
        PumpFor(1000);
        for (UINT message : messages)
            platform::SimulateMouseButtonAt(View()->GetSafeHwnd(), message, at);
        AfxPumpPendingMessages();
    }
    // A point of the area where the box shows text of its own.
    CPoint TextPointIn(CPageElement* box, const CRect& area) const
    {
        HWND hText = box->GetElementWindow()->GetSafeHwnd();
        const CRect rcBox = PlaceOf(box);
        for (int y = area.top; y < area.bottom; y += 2)
            for (int x = area.left; x < area.right; x += 2)
                if (!IsTerBlankAt(hText, POINT{x - rcBox.left, y - rcBox.top}) && rcBox.PtInRect(CPoint(x, y)))
                    return CPoint(x, y);
        return CPoint(-1, -1);
    }

    std::string path;        // as the system names it
    std::string programPath; // as the program holds it
    testsupport::TimerHand hand;
    POINT placeAt{400, 300};
    int placements = 0;
    int sheets = 0; // the button's Function Properties opened
    CElementKindRegistration buttonKind{CFunctionButtonElement::Kind()};
};

// Insert > Text Box, then typing at once: the new box takes it. Each
// further box stands on the first place of the page, in grid steps, where
// it covers none of the others, and takes the typing in its turn; all of
// it is in the course.
TEST_F(TextBoxRoad, ANewTextBoxTakesTheTypingAtOnceBesideTheOthers)
{
    struct Case {
        const char* name;
        int nGrid;
        int nBoxes;
        int nWidth, nHeight; // the new course's pages
    };
    const Case cases[] = {{"four boxes on a page of 800 by 600, fine grid", 10, 4, 800, 600},
                          {"boxes to the corner of a page of 640 by 480, coarse grid", 100, 7, 640, 480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::WriteProfileInt("SCREENSIZE", "Width", c.nWidth);
        platform::WriteProfileInt("SCREENSIZE", "Height", c.nHeight);
        StartOnNewPage(std::string("Kürs ") + std::to_string(c.nBoxes) + ".QXC");
        g_regGridSize = c.nGrid;
        const CRect rcPage = View()->GetClientRect();
        // How many boxes the page holds side by side from (100, 100) on, in
        // grid steps.
        auto fit = [&](LONG nRoom, int nSize) {
            const int nStride = (nSize + c.nGrid - 1) / c.nGrid * c.nGrid;
            return nRoom < 100 + nSize ? 0 : static_cast<int>((nRoom - 100 - nSize) / nStride + 1);
        };
        const int nRoom = fit(rcPage.Width(), 320) * fit(rcPage.Height(), 240);
        ASSERT_EQ(rcPage.Size(), CSize(c.nWidth, c.nHeight));
        for (int i = 0; i < c.nBoxes; ++i) {
            Command(ID_INSERT_TEXT_BOX);
            ASSERT_EQ(Page()->GetCount(PageSlotTable::Editors), i + 1);
            TypeOn("Box" + std::to_string(i));
            EXPECT_TRUE(Contains(ShownText(TextWindow(i)), "Box" + std::to_string(i))) << ShownText(TextWindow(i));
            const CRect rc = PlaceOf(Editor(i));
            EXPECT_EQ(rc.Size(), CSize(320, 240));
            EXPECT_TRUE(rc.left >= 0 && rc.top >= 0 && rc.right <= rcPage.right && rc.bottom <= rcPage.bottom)
                << "box " << i << " leaves the page";
            for (int k = 0; k < i; ++k) {
                EXPECT_NE(PlaceOf(Editor(k)).TopLeft(), rc.TopLeft()) << "box " << i << " covers box " << k;
                EXPECT_FALSE(Contains(ShownText(TextWindow(k)), "Box" + std::to_string(i)));
            }
            // While the page has room, a new box covers none of the others:
            // the first one at (100, 100), the next on the first free place.
            if (i == 0)
                EXPECT_EQ(rc.TopLeft(), CPoint(100, 100));
            if (i < nRoom)
                for (int k = 0; k < i; ++k) {
                    CRect common;
                    EXPECT_FALSE(common.IntersectRect(&rc, PlaceOf(Editor(k)))) << "box " << i << " over box " << k;
                }
        }
        ASSERT_TRUE(Save());
        EXPECT_COURSE_WHOLE(path);
        const auto saved = PageRecords(programPath);
        ASSERT_EQ(saved.size(), 1u);
        for (int i = 0; i < c.nBoxes; ++i)
            EXPECT_TRUE(HoldsText(saved.begin()->second, "Box" + std::to_string(i))) << i;
        Quit();
    }
}

// A button under a transparent text box: where the box shows no text the
// button takes the mouse, selected by the author's press, its Function
// Properties opened by the author's double click, and run by the learner's
// click; where the box's text lies over it, the text keeps it.
TEST_F(TextBoxRoad, AButtonUnderATextBoxTakesTheClickWhereTheBoxShowsNoText)
{
    StartOnNewPage();
    Command(ID_PAGE_NEW);
    ASSERT_TRUE(WaitForPage());
    const int nSecond = View()->GetShownPageIndex();
    ASSERT_GT(nSecond, 0);
    // The button stands in the box's lower part, the text begins at its top.
    placeAt = POINT{200, 250};
    placements = 1;
    Command(ID_INSERT_BUTTON);
    ASSERT_EQ(Page()->GetCount(PageSlotTable::Buttons), 1);
    CPageElement* button = Page()->GetSlot(PageSlotTable::Buttons, 0);
    Command(ID_INSERT_TEXT_BOX);
    ASSERT_EQ(Page()->GetCount(PageSlotTable::Editors), 1);
    CPageElement* box = Editor(0);
    TypeOn("Hafen");
    ASSERT_TRUE(Contains(ShownText(TextWindow(0)), "Hafen"));
    const CRect rcButton = PlaceOf(button);
    ASSERT_TRUE(PlaceOf(box).PtInRect(rcButton.TopLeft()) && PlaceOf(box).PtInRect(rcButton.BottomRight()));
    const CPoint onButton = rcButton.CenterPoint();

    // Writer mode: a press there selects the button; one in the box's text
    // gives the box the caret again.
    ClickOnPage(onButton);
    EXPECT_TRUE(button->IsSelected());
    const CPoint onText = TextPointIn(box, PlaceOf(box));
    ASSERT_GE(onText.x, 0);
    ClickOnPage(onText);
    EXPECT_FALSE(button->IsSelected());
    EXPECT_EQ(View()->GetActiveEditor(), box);
    // A double click there opens the button's Function Properties once:
    // told as a double click, or as a second press soon after the first
    // (as the desktop tells it when the button took the mouse at the
    // first press).
    struct DoubleClick {
        const char* name;
        std::vector<UINT> messages;
    };
    const DoubleClick doubleClicks[] = {
        {"a double click", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {"two presses", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
    };
    for (const DoubleClick& d : doubleClicks) {
        SCOPED_TRACE(d.name);
        sheets = 0;
        DoubleClickOnPage(onButton, d.messages);
        EXPECT_TRUE(button->IsSelected());
        EXPECT_EQ(sheets, 1);
    }
    ASSERT_TRUE(Save());
    EXPECT_COURSE_WHOLE(path);
    Quit();

    // Reader mode: the click runs the button's jump.
    Reopen(path, FALSE);
    Command(ID_NEXT_PAGE);
    ASSERT_TRUE(PumpUntil([&] { return View()->GetShownPageIndex() == nSecond; }));
    ClickOnPage(onButton);
    EXPECT_TRUE(PumpUntil([&] { return View()->GetShownPageIndex() == nSecond - 1; }));
}

TEST_F(TextBoxRoad, TheTextOverAButtonKeepsTheMouseInReaderMode)
{
    StartOnNewPage();
    Command(ID_PAGE_NEW);
    ASSERT_TRUE(WaitForPage());
    const int nSecond = View()->GetShownPageIndex();
    // The button lies under the box's first lines.
    placeAt = POINT{150, 130};
    placements = 1;
    Command(ID_INSERT_BUTTON);
    Command(ID_INSERT_TEXT_BOX);
    TypeOn("Hafen Hafen Hafen Hafen");
    const CRect rcButton = PlaceOf(Page()->GetSlot(PageSlotTable::Buttons, 0));
    ASSERT_TRUE(Save());
    EXPECT_COURSE_WHOLE(path);
    Quit();

    Reopen(path, FALSE);
    Command(ID_NEXT_PAGE);
    ASSERT_TRUE(PumpUntil([&] { return View()->GetShownPageIndex() == nSecond; }));
    const CPoint onText = TextPointIn(Editor(0), rcButton);
    ASSERT_GE(onText.x, 0) << "no text over the button";
    ClickOnPage(onText);
    EXPECT_TRUE(WaitForJump(View()));
    EXPECT_EQ(View()->GetShownPageIndex(), nSecond);
}

// Text > Import from the author's folder "Übungen": plain text as UTF-8
// (with or without a byte-order mark) or in the course's code page, and
// RTF from pandoc. What came in is in the course after reopening.
TEST_F(TextBoxRoad, TextImportTakesInTextFilesOfEveryEncodingAndRtf)
{
    struct Case {
        const char* file;
        const char* shown; // UTF-8
    };
    const Case cases[] = {
        {"import-utf8.txt", "Grüße aus Köln … Курс"},
        {"import-utf8-bom.txt", "Grüße aus Köln … Курс"},
        {"import-cp1252.txt", "Grüße aus Köln …"},
        {"import-greeting.rtf", "Der Kurs beginnt … Курс."},
    };
    StartOnNewPage();
    std::vector<std::string> expected;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.file);
        const std::string copy = user.file(std::string("Übungen/") + c.file);
        std::filesystem::copy_file(std::string(RICHTEXT_TEST_DATA) + "/" + c.file, copy);
        Command(ID_INSERT_TEXT_BOX);
        ASSERT_EQ(Page()->GetCount(PageSlotTable::Editors), static_cast<int>(i) + 1);
        answers.files.push_back(platform::ProgramPath(copy).GetString());
        Command(ID_IMPORT_RTF);
        EXPECT_TRUE(answers.files.empty()) << "no file dialog";
        EXPECT_FALSE(answers.Saw("Error: Can't import"));
        const std::string shown = platform::ToUtf8(ShownText(TextWindow(static_cast<int>(i))).c_str());
        EXPECT_TRUE(Contains(shown, c.shown)) << shown;
        EXPECT_FALSE(Contains(shown, "\xC3\x83")) << "read in the wrong code page: " << shown;
        expected.push_back(c.shown);
    }
    ASSERT_TRUE(Save());
    EXPECT_COURSE_WHOLE(path);
    Quit();
    Reopen(path);
    ASSERT_EQ(Page()->GetCount(PageSlotTable::Editors), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(Contains(platform::ToUtf8(ShownText(TextWindow(static_cast<int>(i))).c_str()), expected[i]))
            << cases[i].file;
}

} // namespace
