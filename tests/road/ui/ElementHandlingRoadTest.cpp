// Every kind of element an author places on a page, handled as the author
// handles it in Writer mode: inserted through its command and placed with a
// click, selected with a click, dragged to another place, put back with
// Ctrl+Z, its settings opened and, at last, deleted. Only mouse and key
// messages reach the program, as a person sends them: nothing is selected
// or focused by a call.
#include "tests/road/ui/AuthorRoad.h"

#include "images/HotspotDlg.h"
#include "images/Image.h"
#include "images/ImageElement.h"
#include "images/ImageFilmAdapter.h"
#include "images/MarkerDlg.h"
#include "images/PageMarkerText.h"
#include "images/TextMarkerWindow.h"
#include "media/AudioFileDialog.h"
#include "media/AviWindow.h"
#include "media/MciDevice.h"
#include "media/MciElement.h"
#include "media/MediaElementKinds.h"
#include "media/MediaLibraryDlg.h"
#include "platform/media/AudioOut.h"
#include "platform/core/Codepage.h"
#include "platform/gdi/Font.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WindowApi.h"
#include "questions/QuestionElement.h"
#include "questions/ExplorerCtrl.h"
#include "questions/QuestionHolder.h"
#include "questions/StreamingMedia.h"
#include "resources/ids/BackgroundDlg.h"
#include "resources/ids/ExplorerConfigDlg.h"
#include "resources/ids/FibOptionsDlg.h"
#include "resources/ids/MatchQuestionDlg.h"
#include "resources/ids/McQuestionDlg.h"
#include "resources/ids/MediaChooser.h"
#include "resources/ids/MediaPlayers.h"
#include "resources/ids/StreamingMediaDlg.h"
#include "resources/ids/ViewCommands.h"
#include "resources/resource.h"
#include "shell/PlacementTracker.h"
#include "shell/ProgramSetup.h"
#include "store/model/Page.h"
#include "tests/support/CourseCheck.h"
#include "tests/support/HelpRequests.h"
#include "tests/support/SolidBmp.h"
#include "tests/support/TimerHand.h"
#include "tests/support/WindowPixels.h"
#include "text/ActionServices.h"
#include "text/FunctionButton.h"
#include "text/FunctionButtonElement.h"

#include <deque>
#include <filesystem>
#include <fstream>

namespace {

using namespace road;

// The disk name of a course the program saved under a path the test gave
// it: the program takes the path as its own text and writes the name in
// UTF-8.
std::string SavedFile(const std::string& path)
{
    return platform::ToUtf8(path);
}

std::string MediaFixture(const char* name)
{
    return std::string(MEDIA_TEST_DATA) + "/" + name;
}

// How the author opens an element's settings.
enum class Settings {
    AtInsertion, // the editor opens when the element is placed
    DoubleClick, // a double click on the element
    RightClick,  // the right button: the element's menu or its dialog
    None,        // through its own controls, tested with the question windows
};

struct KindCase {
    const char* name;
    UINT nInsert;
    PageSlotTable table;
    // Where the author grips the element, in its window, to drag it.
    POINT grip;
    Settings settings;
    // The dialog its settings open (0: a property sheet; -1: its menu).
    int settingsDialog;

    // A text box stands where its command puts it; it is gripped by its
    // frame and clicked in its text, where a click gives it the caret
    // rather than a selection; Page > Delete Text Window deletes it.
    bool IsText() const { return table == PageSlotTable::Editors; }
    bool PlacedByAuthor() const { return !IsText(); }
    POINT Click() const { return IsText() ? POINT{40, 40} : grip; }
    UINT DeleteCommand() const { return IsText() ? UINT(ID_DELETE_TEXT_WINDOW) : UINT(ID_DELETE_IMAGE); }
};

class ElementRoad : public AuthorRoad {
protected:
    void SetUp() override
    {
        EnsureGui();
        platform::UseSilentAudioForTesting(true);
        ActionServices services = GetActionServices();
        services.markModified = [](CPageHost* pView) {
            if (auto* pMentoraView = dynamic_cast<CMentoraView*>(pView))
                pMentoraView->ElementChanged();
        };
        m_actions = std::make_unique<ActionServicesInstaller>(services);
        m_questionKinds = CQuestionElement::RegisterKinds();
        picture = user.file("Hafen.bmp");
        testsupport::WriteSolidBmp(picture, 120, 80, 30, 90, 200);
        film = user.file("Film.avi");
        std::filesystem::copy_file(MediaFixture("rgb-sound.avi"), film);

        answers.onTracking = [this](platform::ModalStep& step) -> std::optional<int> {
            if (step.caption == "TrackPopupMenu") {
                ++menusShown;
                lastMenu = step.text.GetString();
                return NextMenuChoice(menuChoices);
            }
            // A drag runs on the hand posted before the press.
            if (hand.Pending())
                return std::nullopt;
            if (whilePlacing)
                whilePlacing();
            return ClickToPlace(hand, placements, View()->GetSafeHwnd(), placeAt);
        };
        // Every dialog is seen; the elements' settings are closed as the
        // author closes them unless a test answers them otherwise, and the
        // rest (the copy into the course) run as they are.
        answers.onDialog = [this](platform::ModalStep& step) -> std::optional<int> {
            dialogsShown.push_back(step.templateId);
            if (onDialog)
                if (auto answer = onDialog(step))
                    return answer;
            for (UINT settings : {0u, UINT(IDD_MC_QUESTION_DLG), UINT(IDD_FIB_OPTIONS), UINT(IDD_MATCH_QUESTION_DLG),
                                  UINT(IDD_STREAMING_MEDIA), UINT(IDD_EXPLORER_CONFIG)})
                if (step.templateId == settings)
                    return IDCANCEL;
            return std::nullopt;
        };
    }
    void TearDown() override
    {
        AuthorRoad::TearDown();
        answers.onDialog = nullptr;
        answers.onTracking = nullptr;
        m_questionKinds.clear();
        m_actions.reset();
        platform::UseSilentAudioForTesting(false);
    }

    // A new course, saved (films need a course file), showing its page.
    void StartOnNewPage()
    {
        Start(TRUE);
        NewCourse();
        ASSERT_TRUE(SaveAs(user.file("Übungen.QXC")));
        Frame()->MoveWindow(0, 0, 1000, 800);
        AfxPumpPendingMessages();
    }
    CPage* Page() const { return View()->GetCurrentPage(); }
    // The saved course opened afresh in Reader mode; the page's one picture,
    // or nothing when the page is not as saved.
    CImage* ReopenAsReaderWithOnePicture(const std::string& course)
    {
        Quit();
        Start(TRUE);
        Open(course);
        Command(ID_READER_MODE);
        EXPECT_TRUE(View()->IsReaderMode());
        EXPECT_EQ(Page()->GetCount(PageSlotTable::Images), 1);
        if (!View()->IsReaderMode() || Page()->GetCount(PageSlotTable::Images) != 1)
            return nullptr;
        return dynamic_cast<CImage*>(Last(PageSlotTable::Images)->GetElementWindow());
    }
    CPageElement* Last(PageSlotTable table) const
    {
        const int n = Page()->GetCount(table);
        return n > 0 ? Page()->GetSlot(table, n - 1) : nullptr;
    }
    CRect PlaceOf(CPageElement* element) const
    {
        CRect rc;
        element->GetElementWindow()->GetWindowRect(&rc);
        View()->ScreenToClient(&rc);
        return rc;
    }
    static void DoubleClick(HWND hWnd, POINT at)
    {
        Press(hWnd, at);
        platform::SimulateMouseButton(hWnd, WM_LBUTTONDBLCLK, at);
        platform::SimulateMouseButton(hWnd, WM_LBUTTONUP, at);
        AfxPumpPendingMessages();
    }
    void Drag(HWND hWnd, POINT from, CSize by) { road::Drag(hand, hWnd, from, by); }
    // Whether the author's click took the element: selected, or for a text
    // box the one the text commands go to (a click made by a test does not
    // move the desktop's keyboard focus).
    bool Taken(const KindCase& c, CPageElement* element) const
    {
        return c.IsText() ? View()->GetActiveEditor() == element : element->IsSelected() != FALSE;
    }
    // Inserted by its Insert command and placed with one click; a picture or
    // a film is chosen in the file dialog, and the button's property sheet
    // is finished as it stands.
    void InsertByMenu(const KindCase& c)
    {
        placements = 1;
        if (c.nInsert == ID_INSERT_IMAGE)
            answers.files.push_back(picture);
        if (c.nInsert == ID_INSERT_VIDEO)
            answers.files.push_back(film);
        onDialog = [](platform::ModalStep& step) -> std::optional<int> {
            return step.templateId == 0 ? std::optional<int>(IDOK) : std::nullopt;
        };
        Command(c.nInsert);
        onDialog = nullptr;
    }
    // Clicked and deleted as the author deletes the kind.
    void DeleteByHand(const KindCase& c, HWND hElement)
    {
        Press(View()->GetSafeHwnd(), POINT{10, 10});
        Press(hElement, c.Click());
        answers.Reply("Confirm Editor Deletion", IDOK);
        Command(c.DeleteCommand());
        answers.ClearReplies();
    }
    void CtrlZ() { road::CtrlZ(Frame()); }

    std::string picture;
    std::string film;
    testsupport::TimerHand hand;
    POINT placeAt{400, 300};
    int placements = 0;
    int menusShown = 0;
    // The items of the menu shown last, one a line.
    std::string lastMenu;
    std::deque<UINT> menuChoices;
    // Looks at the page while the author is about to place an element.
    std::function<void()> whilePlacing;
    std::vector<UINT> dialogsShown;
    std::function<std::optional<int>(platform::ModalStep&)> onDialog;

    CMediaElementKinds mediaKinds;
    CElementKindRegistration imageKind{
        PageElementKind{"IMAGE", PageSlotTable::Images,
                        [](const PageElementContext& context) -> std::unique_ptr<CPageElement> {
                            return std::make_unique<CImageElement>(context);
                        },
                        nullptr}};
    CElementKindRegistration buttonKind{CFunctionButtonElement::Kind()};

private:
    std::vector<std::unique_ptr<CElementKindRegistration>> m_questionKinds;
    std::unique_ptr<ActionServicesInstaller> m_actions;
};


const KindCase kKinds[] = {
    {"picture", ID_INSERT_IMAGE, PageSlotTable::Images, {30, 30}, Settings::RightClick, -1},
    {"film", ID_INSERT_VIDEO, PageSlotTable::Videos, {20, 20}, Settings::RightClick, -1},
    {"button", ID_INSERT_BUTTON, PageSlotTable::Buttons, {30, 30}, Settings::DoubleClick, 0},
    {"multiple choice", ID_INSERT_MC_QUESTION, PageSlotTable::Questions, {4, 4}, Settings::AtInsertion,
     IDD_MC_QUESTION_DLG},
    {"multiple multiple choice", ID_INSERT_MMC_QUESTION, PageSlotTable::Questions, {4, 4}, Settings::AtInsertion,
     IDD_MC_QUESTION_DLG},
    {"true or false", ID_INSERT_TF_QUESTION, PageSlotTable::Questions, {4, 4}, Settings::AtInsertion,
     IDD_MC_QUESTION_DLG},
    {"ordered", ID_INSERT_ORDERED_QUESTION, PageSlotTable::Questions, {4, 4}, Settings::AtInsertion,
     IDD_MC_QUESTION_DLG},
    {"fill in the blank", ID_INSERT_FIB_QUESTION, PageSlotTable::Questions, {4, 4}, Settings::AtInsertion,
     IDD_FIB_OPTIONS},
    {"matching", ID_INSERT_MATCHING_QUESTION, PageSlotTable::Questions, {4, 4}, Settings::AtInsertion,
     IDD_MATCH_QUESTION_DLG},
    {"list", ID_INSERT_LIST_QUESTION, PageSlotTable::Questions, {4, 4}, Settings::None, 0},
    {"score display", ID_INSERT_SCORE_DISPLAY, PageSlotTable::Questions, {4, 4}, Settings::None, 0},
    {"streaming media", ID_INSERT_STREAMING_MEDIA, PageSlotTable::Questions, {40, 40}, Settings::RightClick,
     IDD_STREAMING_MEDIA},
    // The browser keeps the mouse to itself: the author grips its frame.
    {"web browser", ID_INSERT_WEB_BROWSER, PageSlotTable::Questions, {3, 3}, Settings::RightClick,
     IDD_EXPLORER_CONFIG},
    // Its right button opens the Text menu.
    {"text box", ID_INSERT_TEXT_BOX, PageSlotTable::Editors, {150, 2}, Settings::RightClick, -1},
};

TEST_F(ElementRoad, EveryKindIsSelectedMovedPutBackOpenedAndDeletedByHand)
{
    StartOnNewPage();
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        dialogsShown.clear();
        menusShown = 0;
        const int before = Page()->GetCount(c.table);

        // ---- inserted and placed with a click ----
        InsertByMenu(c);
        ASSERT_EQ(Page()->GetCount(c.table), before + 1) << (answers.messages.empty() ? "" : answers.messages.back());
        CPageElement* element = Last(c.table);
        ASSERT_NE(element, nullptr);
        ASSERT_NE(element->GetElementWindow(), nullptr);
        const HWND hElement = element->GetElementWindow()->GetSafeHwnd();
        const CRect placed = PlaceOf(element);
        if (c.PlacedByAuthor()) {
            EXPECT_NEAR(placed.CenterPoint().x, placeAt.x, 1);
            EXPECT_NEAR(placed.CenterPoint().y, placeAt.y, 1);
        }
        if (c.settings == Settings::AtInsertion) {
            EXPECT_EQ(std::count(dialogsShown.begin(), dialogsShown.end(), UINT(c.settingsDialog)), 1);
        }

        // ---- a click on the bare page leaves nothing selected; a click
        // on the element selects it (a picture on its own first press) ----
        Press(View()->GetSafeHwnd(), POINT{10, 10});
        EXPECT_FALSE(element->IsSelected());
        Press(hElement, c.Click());
        EXPECT_TRUE(Taken(c, element));

        // ---- dragged to another place ----
        Drag(hElement, c.grip, CSize(60, 40));
        const CRect moved = PlaceOf(element);
        EXPECT_NE(moved, placed) << "the drag did not move it";

        // ---- Ctrl+Z puts it back ----
        CtrlZ();
        EXPECT_EQ(PlaceOf(element), placed);

        // ---- its settings ----
        dialogsShown.clear();
        switch (c.settings) {
        case Settings::DoubleClick:
            DoubleClick(hElement, c.grip);
            EXPECT_EQ(std::count(dialogsShown.begin(), dialogsShown.end(), UINT(c.settingsDialog)), 1);
            break;
        case Settings::RightClick:
            Press(hElement, c.Click(), WM_RBUTTONDOWN, WM_RBUTTONUP);
            if (c.settingsDialog < 0)
                EXPECT_EQ(menusShown, 1);
            else
                EXPECT_EQ(std::count(dialogsShown.begin(), dialogsShown.end(), UINT(c.settingsDialog)), 1);
            // A text box's right button opens the Text menu.
            if (c.IsText()) {
                EXPECT_TRUE(Contains(lastMenu, "Select All") && Contains(lastMenu, "Cu&t")) << lastMenu;
            }
            break;
        default:
            break;
        }
        ASSERT_EQ(Page()->GetCount(c.table), before + 1);

        // ---- selected again and deleted with Page > Delete Image (a text
        // box with Page > Delete Text Window) ----
        Press(hElement, c.Click());
        ASSERT_TRUE(Taken(c, element));
        answers.Reply("Confirm Editor Deletion", IDOK);
        Command(c.DeleteCommand());
        answers.ClearReplies();
        EXPECT_EQ(Page()->GetCount(c.table), before);
        EXPECT_FALSE(::IsWindow(hElement));

        // ---- Ctrl+Z brings it back where it stood ----
        CtrlZ();
        ASSERT_EQ(Page()->GetCount(c.table), before + 1);
        CPageElement* back = Last(c.table);
        ASSERT_NE(back->GetElementWindow(), nullptr);
        EXPECT_EQ(PlaceOf(back), placed);
        EXPECT_TRUE(back->GetElementWindow()->IsWindowVisible());
        DeleteByHand(c, back->GetElementWindow()->GetSafeHwnd());
        EXPECT_EQ(Page()->GetCount(c.table), before);
    }
}

// An element stays on the page: placed with the pointer past the page's
// bottom right corner it stands in that corner, and dragged by its grip far
// past the edges (moved, or resized where the grip is a handle) it stops at
// them (a text box by its frame too).
TEST_F(ElementRoad, EveryKindStaysOnThePageWhereverThePointerGoes)
{
    StartOnNewPage();
    const CRect page = View()->GetClientRect();
    placeAt = POINT{page.right + 40, page.bottom + 40};
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        const int before = Page()->GetCount(c.table);
        InsertByMenu(c);
        ASSERT_EQ(Page()->GetCount(c.table), before + 1) << (answers.messages.empty() ? "" : answers.messages.back());
        CPageElement* element = Last(c.table);
        const HWND hElement = element->GetElementWindow()->GetSafeHwnd();
        const CRect placed = PlaceOf(element);
        EXPECT_TRUE(page.left <= placed.left && page.top <= placed.top && placed.right <= page.right &&
                    placed.bottom <= page.bottom)
            << "placed at " << placed.left << "," << placed.top << " " << placed.Width() << "x" << placed.Height();
        if (c.PlacedByAuthor()) {
            EXPECT_EQ(placed.right, page.right);
            EXPECT_EQ(placed.bottom, page.bottom);
        }
        for (const CSize by : {CSize(page.Width(), 0), CSize(0, page.Height()), CSize(-page.Width(), -page.Height())}) {
            Press(View()->GetSafeHwnd(), POINT{10, 10});
            Press(hElement, c.Click());
            Drag(hElement, c.grip, by);
            const CRect moved = PlaceOf(element);
            EXPECT_TRUE(page.left <= moved.left && page.top <= moved.top && moved.right <= page.right &&
                        moved.bottom <= page.bottom)
                << "dragged by " << by.cx << "," << by.cy << " to " << moved.left << "," << moved.top << " "
                << moved.Width() << "x" << moved.Height();
        }
        DeleteByHand(c, hElement);
        EXPECT_EQ(Page()->GetCount(c.table), before);
    }
}

// Ctrl+Z after Page > Delete Image brings the deleted element back where it
// stood, with its settings, selected; saved and read again, it is there.
TEST_F(ElementRoad, CtrlZBringsBackEveryKindDeletedByHand)
{
    StartOnNewPage();
    const std::string path = user.file("Übungen.QXC");
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        InsertByMenu(c);
        ASSERT_EQ(Page()->GetCount(c.table), 1) << (answers.messages.empty() ? "" : answers.messages.back());
        HWND hElement = Last(c.table)->GetElementWindow()->GetSafeHwnd();
        if (c.IsText()) {
            // The text box has text of its own to bring back.
            Press(hElement, c.Click());
            Type(hElement, "Harbour");
        }
        const std::string shown = c.IsText() ? ShownText(hElement) : std::string();
        const CRect placed = PlaceOf(Last(c.table));
        ASSERT_TRUE(Save());
        const auto saved = PageRecords(path);
        ASSERT_EQ(saved.size(), 1u);

        // ---- selected and deleted with Page > Delete Image (or Delete
        // Text Window) ----
        Press(View()->GetSafeHwnd(), POINT{10, 10});
        Press(hElement, c.Click());
        ASSERT_TRUE(Taken(c, Last(c.table)));
        answers.Reply("Confirm Editor Deletion", IDOK);
        Command(c.DeleteCommand());
        answers.ClearReplies();
        ASSERT_EQ(Page()->GetCount(c.table), 0);
        EXPECT_FALSE(::IsWindow(hElement));

        // ---- Ctrl+Z: back in its place, shown and selected ----
        Doc()->SetModifiedFlag(FALSE);
        CtrlZ();
        ASSERT_EQ(Page()->GetCount(c.table), 1);
        CPageElement* back = Last(c.table);
        ASSERT_NE(back->GetElementWindow(), nullptr);
        EXPECT_EQ(PlaceOf(back), placed);
        EXPECT_TRUE(back->GetElementWindow()->IsWindowVisible());
        if (c.IsText()) {
            EXPECT_EQ(ShownText(back->GetElementWindow()->GetSafeHwnd()), shown);
            EXPECT_EQ(View()->GetActiveEditor(), back);
        } else {
            EXPECT_TRUE(back->IsSelected());
        }
        EXPECT_TRUE(Doc()->IsModified());
        // A second Ctrl+Z has nothing more to bring back.
        CtrlZ();
        EXPECT_EQ(Page()->GetCount(c.table), 1);

        // ---- saved, its record is as it was; read again, it is there ----
        ASSERT_TRUE(Save());
        EXPECT_EQ(PageRecords(path), saved);
        // Deleted once more and left unsaved, the course is opened again
        // from its file.
        auto deleteByHand = [&] { DeleteByHand(c, Last(c.table)->GetElementWindow()->GetSafeHwnd()); };
        deleteByHand();
        ASSERT_EQ(Page()->GetCount(c.table), 0);
        answers.messages.clear();
        answers.Reply("Save changes", IDNO);
        Open(path);
        answers.ClearReplies();
        EXPECT_TRUE(answers.Saw("Save changes"));
        ASSERT_TRUE(WaitForPage());
        ASSERT_EQ(Page()->GetCount(c.table), 1);
        EXPECT_EQ(PlaceOf(Last(c.table)), placed);

        // ---- deleted again, the page is bare for the next kind ----
        deleteByHand();
        ASSERT_EQ(Page()->GetCount(c.table), 0);
        ASSERT_TRUE(Save());
        // A save forgets the deletion: Ctrl+Z brings nothing back.
        CtrlZ();
        EXPECT_EQ(Page()->GetCount(c.table), 0);
    }
}

// A button dragged, then a film deleted through its own menu: Ctrl+Z brings
// the film back, the later action, and the next Ctrl+Z puts the button back.
TEST_F(ElementRoad, CtrlZTakesBackADeletionAndAMoveNewestFirst)
{
    StartOnNewPage();
    placements = 1;
    placeAt = POINT{600, 500};
    onDialog = [](platform::ModalStep& step) -> std::optional<int> {
        return step.templateId == 0 ? std::optional<int>(IDOK) : std::nullopt;
    };
    Command(ID_INSERT_BUTTON);
    onDialog = nullptr;
    ASSERT_EQ(Page()->GetCount(PageSlotTable::Buttons), 1);
    CPageElement* button = Last(PageSlotTable::Buttons);
    const HWND hButton = button->GetElementWindow()->GetSafeHwnd();
    const CRect buttonPlaced = PlaceOf(button);

    placements = 1;
    placeAt = POINT{250, 200};
    answers.files.push_back(film);
    Command(ID_INSERT_VIDEO);
    ASSERT_EQ(Page()->GetCount(PageSlotTable::Videos), 1);
    const CRect filmPlaced = PlaceOf(Last(PageSlotTable::Videos));
    const HWND hFilm = Last(PageSlotTable::Videos)->GetElementWindow()->GetSafeHwnd();

    Press(View()->GetSafeHwnd(), POINT{900, 60});
    Press(hButton, POINT{30, 30});
    Drag(hButton, POINT{30, 30}, CSize(-80, -60));
    const CRect buttonMoved = PlaceOf(button);
    ASSERT_NE(buttonMoved, buttonPlaced);

    menuChoices.push_back(ID_VIDEO_DELETE);
    Press(hFilm, POINT{20, 20}, WM_RBUTTONDOWN, WM_RBUTTONUP);
    ASSERT_TRUE(PumpUntil([&] { return Page()->GetCount(PageSlotTable::Videos) == 0; }));

    CtrlZ();
    ASSERT_EQ(Page()->GetCount(PageSlotTable::Videos), 1);
    EXPECT_EQ(PlaceOf(Last(PageSlotTable::Videos)), filmPlaced);
    EXPECT_EQ(PlaceOf(button), buttonMoved);
    CtrlZ();
    EXPECT_EQ(PlaceOf(button), buttonPlaced);
    EXPECT_EQ(Page()->GetCount(PageSlotTable::Videos), 1);
}

// A button deleted, then a picture inserted: Ctrl+Z takes the picture back
// out, the author's last action, and only the next Ctrl+Z brings the button
// back.
TEST_F(ElementRoad, CtrlZTakesBackAnInsertionBeforeTheDeletionBeforeIt)
{
    StartOnNewPage();
    const std::string path = user.file("Übungen.QXC");
    placements = 1;
    placeAt = POINT{600, 500};
    onDialog = [](platform::ModalStep& step) -> std::optional<int> {
        return step.templateId == 0 ? std::optional<int>(IDOK) : std::nullopt;
    };
    Command(ID_INSERT_BUTTON);
    onDialog = nullptr;
    ASSERT_EQ(Page()->GetCount(PageSlotTable::Buttons), 1);
    const CRect buttonPlaced = PlaceOf(Last(PageSlotTable::Buttons));
    ASSERT_TRUE(Save());
    const auto saved = PageRecords(path);

    Press(View()->GetSafeHwnd(), POINT{900, 60});
    Press(Last(PageSlotTable::Buttons)->GetElementWindow()->GetSafeHwnd(), POINT{30, 30});
    Command(ID_DELETE_IMAGE);
    ASSERT_EQ(Page()->GetCount(PageSlotTable::Buttons), 0);

    placements = 1;
    placeAt = POINT{250, 200};
    answers.files.push_back(picture);
    Command(ID_INSERT_IMAGE);
    ASSERT_EQ(Page()->GetCount(PageSlotTable::Images), 1);
    const HWND hPicture = Last(PageSlotTable::Images)->GetElementWindow()->GetSafeHwnd();

    CtrlZ();
    EXPECT_EQ(Page()->GetCount(PageSlotTable::Images), 0);
    EXPECT_FALSE(::IsWindow(hPicture));
    EXPECT_EQ(Page()->GetCount(PageSlotTable::Buttons), 0) << "the deletion went back before the insertion";
    CtrlZ();
    ASSERT_EQ(Page()->GetCount(PageSlotTable::Buttons), 1);
    EXPECT_EQ(PlaceOf(Last(PageSlotTable::Buttons)), buttonPlaced);
    EXPECT_EQ(Page()->GetCount(PageSlotTable::Images), 0);
    // The button's own insertion was saved: nothing more goes back.
    CtrlZ();
    EXPECT_EQ(Page()->GetCount(PageSlotTable::Buttons), 1);
    ASSERT_TRUE(Save());
    EXPECT_EQ(PageRecords(path), saved);
}

// Typed into a text box just inserted: Ctrl+Z takes back the typing, and
// the next Ctrl+Z the box.
TEST_F(ElementRoad, CtrlZTakesBackTheTypingThenTheTextBox)
{
    StartOnNewPage();
    const HWND hText = AddTextBox();
    ASSERT_NE(hText, nullptr);
    Press(hText, POINT{40, 40});
    const std::string empty = ShownText(hText);
    Type(hText, "Kai");
    ASSERT_NE(ShownText(hText), empty);
    CtrlZ();
    ASSERT_EQ(Page()->GetCount(PageSlotTable::Editors), 1);
    EXPECT_EQ(ShownText(hText), empty);
    CtrlZ();
    EXPECT_EQ(Page()->GetCount(PageSlotTable::Editors), 0);
    EXPECT_FALSE(::IsWindow(hText));
    EXPECT_EQ(View()->GetActiveEditor(), nullptr);
}

// An element's own Delete, in its menu or its dialog, takes it off the page
// and out of the course.
TEST_F(ElementRoad, AnElementsOwnDeleteTakesItOffThePage)
{
    StartOnNewPage();
    // The streaming element: its dialog's Delete, confirmed.
    placements = 1;
    Command(ID_INSERT_STREAMING_MEDIA);
    ASSERT_EQ(Page()->GetCount(PageSlotTable::Questions), 1);
    CPageElement* streaming = Last(PageSlotTable::Questions);
    HWND hStreaming = streaming->GetElementWindow()->GetSafeHwnd();
    onDialog = [](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId != IDD_STREAMING_MEDIA)
            return std::nullopt;
        auto* dlg = static_cast<CWnd*>(step.window);
        EXPECT_TRUE(testsupport::ClickControl(*dlg, IDC_STREAMING_DELETE));
        AfxPumpPendingMessages();
        return IDCANCEL;
    };
    answers.Reply("Confirm deletion of streaming media.", IDOK);
    Press(View()->GetSafeHwnd(), POINT{10, 10});
    Press(hStreaming, POINT{40, 40});
    EXPECT_TRUE(streaming->IsSelected());
    Press(hStreaming, POINT{40, 40}, WM_RBUTTONDOWN, WM_RBUTTONUP);
    onDialog = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return Page()->GetCount(PageSlotTable::Questions) == 0; }))
        << (answers.messages.empty() ? "" : answers.messages.back());
    EXPECT_FALSE(::IsWindow(hStreaming));

    // The web browser: its dialog's Delete, confirmed.
    placements = 1;
    Command(ID_INSERT_WEB_BROWSER);
    ASSERT_EQ(Page()->GetCount(PageSlotTable::Questions), 1);
    HWND hBrowser = Last(PageSlotTable::Questions)->GetElementWindow()->GetSafeHwnd();
    onDialog = [](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId != IDD_EXPLORER_CONFIG)
            return std::nullopt;
        auto* dlg = static_cast<CWnd*>(step.window);
        EXPECT_TRUE(testsupport::ClickControl(*dlg, IDC_EXPLORER_DELETE));
        AfxPumpPendingMessages();
        return IDOK;
    };
    answers.Reply("Confirm Deletion from Book", IDOK);
    Press(View()->GetSafeHwnd(), POINT{10, 10});
    Press(hBrowser, POINT{3, 3});
    Press(hBrowser, POINT{3, 3}, WM_RBUTTONDOWN, WM_RBUTTONUP);
    onDialog = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return Page()->GetCount(PageSlotTable::Questions) == 0; }));
    EXPECT_FALSE(::IsWindow(hBrowser));

    // The film: Delete Video in its menu, confirmed.
    placements = 1;
    answers.files.push_back(film);
    Command(ID_INSERT_VIDEO);
    ASSERT_EQ(Page()->GetCount(PageSlotTable::Videos), 1);
    HWND hFilm = Last(PageSlotTable::Videos)->GetElementWindow()->GetSafeHwnd();
    menuChoices.push_back(ID_VIDEO_DELETE);
    Press(hFilm, POINT{20, 20}, WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_TRUE(menuChoices.empty());
    EXPECT_TRUE(PumpUntil([&] { return Page()->GetCount(PageSlotTable::Videos) == 0; }));
    EXPECT_FALSE(::IsWindow(hFilm));

    // Saved and read again, the page holds neither.
    ASSERT_TRUE(Save());
    const auto pages = PageRecords(user.file("Übungen.QXC"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_FALSE(Contains(pages.begin()->second, "WEBMEDIA")) << pages.begin()->second;
    EXPECT_FALSE(Contains(pages.begin()->second, "EXPLORER")) << pages.begin()->second;
    EXPECT_FALSE(Contains(pages.begin()->second, "OBJECT:VIDEO")) << pages.begin()->second;
}

// An element deleted through its own dialog's Delete comes back with Ctrl+Z
// where it stood, as one deleted with Page > Delete Image does.
TEST_F(ElementRoad, CtrlZBringsBackWhatAnElementsOwnDeleteTookAway)
{
    StartOnNewPage();
    const struct {
        const char* name;
        UINT nInsert;
        UINT dialog;
        int deleteButton;
        const char* question;
        POINT grip;
    } cases[] = {
        {"streaming media", ID_INSERT_STREAMING_MEDIA, IDD_STREAMING_MEDIA, IDC_STREAMING_DELETE,
         "Confirm deletion of streaming media.", POINT{40, 40}},
        {"web browser", ID_INSERT_WEB_BROWSER, IDD_EXPLORER_CONFIG, IDC_EXPLORER_DELETE, "Confirm Deletion from Book",
         POINT{3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        placements = 1;
        Command(c.nInsert);
        ASSERT_EQ(Page()->GetCount(PageSlotTable::Questions), 1);
        const CRect placed = PlaceOf(Last(PageSlotTable::Questions));
        const HWND hElement = Last(PageSlotTable::Questions)->GetElementWindow()->GetSafeHwnd();
        onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != c.dialog)
                return std::nullopt;
            EXPECT_TRUE(testsupport::ClickControl(*static_cast<CWnd*>(step.window), c.deleteButton));
            AfxPumpPendingMessages();
            return IDCANCEL;
        };
        answers.Reply(c.question, IDOK);
        Press(View()->GetSafeHwnd(), POINT{10, 10});
        Press(hElement, c.grip);
        Press(hElement, c.grip, WM_RBUTTONDOWN, WM_RBUTTONUP);
        onDialog = nullptr;
        answers.ClearReplies();
        ASSERT_TRUE(PumpUntil([&] { return Page()->GetCount(PageSlotTable::Questions) == 0; }));

        CtrlZ();
        ASSERT_EQ(Page()->GetCount(PageSlotTable::Questions), 1);
        CPageElement* back = Last(PageSlotTable::Questions);
        ASSERT_NE(back->GetElementWindow(), nullptr);
        EXPECT_EQ(PlaceOf(back), placed);
        EXPECT_TRUE(back->GetElementWindow()->IsWindowVisible());
        Press(View()->GetSafeHwnd(), POINT{10, 10});
        Press(back->GetElementWindow()->GetSafeHwnd(), c.grip);
        Command(ID_DELETE_IMAGE);
        ASSERT_EQ(Page()->GetCount(PageSlotTable::Questions), 0);
    }
}

// A web browser or streaming element made larger by its corner handle and
// put back with Ctrl+Z: what it holds and its handles take the old size
// again at once.
TEST_F(ElementRoad, CtrlZOfAResizeFitsTheHeldViewAndTheHandlesToTheFrame)
{
    StartOnNewPage();
    const struct {
        const char* name;
        UINT nInsert;
        POINT grip;
    } cases[] = {
        {"web browser", ID_INSERT_WEB_BROWSER, POINT{3, 3}},
        {"streaming media", ID_INSERT_STREAMING_MEDIA, POINT{40, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        placements = 1;
        Command(c.nInsert);
        ASSERT_EQ(Page()->GetCount(PageSlotTable::Questions), 1);
        CPageElement* element = Last(PageSlotTable::Questions);
        auto* holder = dynamic_cast<CQuestionHolder*>(element->GetElementWindow());
        ASSERT_NE(holder, nullptr);
        const CRect placed = PlaceOf(element);
        // The view the frame holds: where it stands in the frame.
        auto heldRect = [&] {
            CWnd* held = holder->GetBrowser() ? static_cast<CWnd*>(holder->GetBrowser())
                                              : static_cast<CWnd*>(holder->GetStreamingMedia());
            CRect rc;
            if (held && held->GetSafeHwnd()) {
                held->GetWindowRect(&rc);
                holder->ScreenToClient(&rc);
            }
            return rc;
        };
        const CRect heldAtFirst = heldRect();
        ASSERT_FALSE(heldAtFirst.IsRectEmpty());

        Press(View()->GetSafeHwnd(), POINT{10, 10});
        Press(holder->GetSafeHwnd(), c.grip);
        ASSERT_TRUE(element->IsSelected());
        CRect client;
        holder->GetClientRect(&client);
        Drag(holder->GetSafeHwnd(), POINT{client.right - 3, client.bottom - 3}, CSize(80, 60));
        ASSERT_GT(PlaceOf(element).Width(), placed.Width()) << "the drag did not resize it";
        EXPECT_GT(heldRect().Width(), heldAtFirst.Width());

        CtrlZ();
        EXPECT_EQ(PlaceOf(element), placed);
        EXPECT_EQ(heldRect(), heldAtFirst);
        holder->GetClientRect(&client);
        const CRect handles = holder->GetTracker().m_rect;
        EXPECT_LE(handles.right, client.right) << "handles stand beyond the frame";
        EXPECT_LE(handles.bottom, client.bottom) << "handles stand beyond the frame";
        EXPECT_GE(handles.right, client.right - 2) << "handles stand inside the frame";
        EXPECT_GE(handles.bottom, client.bottom - 2) << "handles stand inside the frame";

        Press(View()->GetSafeHwnd(), POINT{10, 10});
        Press(holder->GetSafeHwnd(), c.grip);
        Command(ID_DELETE_IMAGE);
        ASSERT_EQ(Page()->GetCount(PageSlotTable::Questions), 0);
    }
}

// Select in a film's menu asks for another film, which the element then
// shows where it stands; saved, the course holds it and the page names it.
TEST_F(ElementRoad, AFilmsSelectTakesAnotherFilmInItsPlace)
{
    StartOnNewPage();
    const std::string path = user.file("Übungen.QXC");
    const std::string second = user.file("Hafenrundfahrt.avi");
    std::filesystem::copy_file(MediaFixture("stereo-sound.avi"), second);
    placements = 1;
    answers.files.push_back(film);
    Command(ID_INSERT_VIDEO);
    ASSERT_EQ(Page()->GetCount(PageSlotTable::Videos), 1);
    CPageElement* element = Last(PageSlotTable::Videos);
    const HWND hFilm = element->GetElementWindow()->GetSafeHwnd();
    const CRect placed = PlaceOf(element);
    ASSERT_EQ(std::string(element->GetMediaFileName().GetString()), "Film.avi");
    ASSERT_TRUE(Save());

    // Chooser cancelled: the film stays.
    Press(View()->GetSafeHwnd(), POINT{10, 10});
    menuChoices.push_back(ID_VIDEO_SELECT);
    Press(hFilm, POINT{20, 20}, WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_TRUE(menuChoices.empty());
    EXPECT_EQ(answers.unansweredFiles, 1) << "no chooser";
    EXPECT_EQ(std::string(element->GetMediaFileName().GetString()), "Film.avi");
    EXPECT_FALSE(Doc()->IsModified());

    // Another film chosen.
    menuChoices.push_back(ID_VIDEO_SELECT);
    answers.files.push_back(second);
    Press(hFilm, POINT{20, 20}, WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_TRUE(answers.files.empty());
    EXPECT_EQ(std::string(element->GetMediaFileName().GetString()), "Hafenrundfahrt.avi");
    EXPECT_EQ(PlaceOf(element), placed);
    EXPECT_TRUE(Doc()->IsModified());
    ASSERT_TRUE(Save());
    const auto records = Records(path);
    EXPECT_EQ(records.count("Hafenrundfahrt.avi"), 1u);
    const auto pages = PageRecords(path);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(HoldsText(pages.begin()->second, "Hafenrundfahrt.avi")) << pages.begin()->second;
}

// Typed text, a click on the bare page, a button dragged: Ctrl+Z takes back
// the drag, the author's last action, and the next Ctrl+Z the typing.
TEST_F(ElementRoad, CtrlZTakesBackTheLastActionWhereverTheKeyboardWas)
{
    StartOnNewPage();
    placements = 1;
    onDialog = [](platform::ModalStep& step) -> std::optional<int> {
        return step.templateId == 0 ? std::optional<int>(IDOK) : std::nullopt;
    };
    placeAt = POINT{600, 500};
    Command(ID_INSERT_BUTTON);
    onDialog = nullptr;
    CPageElement* button = Last(PageSlotTable::Buttons);
    ASSERT_NE(button, nullptr);
    const HWND hButton = button->GetElementWindow()->GetSafeHwnd();
    const CRect placed = PlaceOf(button);

    const HWND hText = AddTextBox();
    ASSERT_NE(hText, nullptr);
    Press(hText, POINT{20, 20});
    const std::string empty = ShownText(hText);
    Type(hText, "Harbour");
    const std::string typed = ShownText(hText);
    ASSERT_NE(typed, empty);

    Press(View()->GetSafeHwnd(), POINT{900, 60});
    Press(hButton, POINT{30, 30});
    Drag(hButton, POINT{30, 30}, CSize(-80, -60));
    ASSERT_NE(PlaceOf(button), placed);

    CtrlZ();
    EXPECT_EQ(PlaceOf(button), placed);
    EXPECT_EQ(ShownText(hText), typed);
    CtrlZ();
    EXPECT_EQ(ShownText(hText), empty);
    EXPECT_EQ(PlaceOf(button), placed);
}

// Text > Import in a text box asks for the file and takes in an RTF file
// another program wrote.
TEST_F(ElementRoad, TextImportAsksForTheFileAndTakesItIn)
{
    StartOnNewPage();
    const HWND hText = AddTextBox();
    ASSERT_NE(hText, nullptr);
    Press(hText, POINT{20, 20});
    answers.files.push_back(std::string(RICHTEXT_TEST_DATA) + "/pandoc-sample.rtf");
    Doc()->SetModifiedFlag(FALSE);
    Command(ID_IMPORT_RTF);
    EXPECT_TRUE(answers.files.empty()) << "no file dialog";
    EXPECT_FALSE(answers.Saw("Error: Can't import"));
    const std::string text = ShownText(hText);
    EXPECT_TRUE(Contains(text, "Safety rules")) << text;
    EXPECT_TRUE(Contains(text, "Keep the area clean")) << text;
    EXPECT_TRUE(Doc()->IsModified());
}

// A film, a sound and a MIDI tune from the media library are placed with a
// click, as the Insert menu's elements are, and nothing of them shows on the
// page until then; Escape takes the film back out.
TEST_F(ElementRoad, MediaFromTheLibraryArePlacedByTheAuthor)
{
    StartOnNewPage();
    const std::string sound = user.file("Glocke.wav");
    std::filesystem::copy_file(MediaFixture("tone-11k-mono-8.wav"), sound);
    std::filesystem::create_directory(user.file("Übungen"));
    const std::string tune = user.file("Übungen/Melodie.mid");
    std::filesystem::copy_file(MediaFixture("notes.mid"), tune);
    auto takeFromLibrary = [&](const std::string& path) {
        onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != IDD_MEDIA_LIBRARY)
                return std::nullopt;
            // The library hands over program paths, as every dialog does.
            static_cast<CMediaLibraryDlg*>(step.window)->m_strChosen = platform::ProgramPath(path);
            return IDOK;
        };
        Command(ID_INSERT_FROM_LIBRARY);
        onDialog = nullptr;
    };
    // The page's windows in sight, the hatched rectangle that follows the
    // mouse aside.
    auto shownWindows = [&] {
        int n = 0;
        for (CWnd* p = View()->GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT))
            n += p->IsWindowVisible() && !dynamic_cast<CPlacementTracker*>(p) ? 1 : 0;
        return n;
    };
    const struct {
        const std::string& path;
        PageSlotTable table;
        POINT at;
    } takes[] = {{film, PageSlotTable::Videos, POINT{500, 400}},
                 {sound, PageSlotTable::Buttons, POINT{200, 150}},
                 {tune, PageSlotTable::Buttons, POINT{700, 150}}};
    for (const auto& take : takes) {
        SCOPED_TRACE(take.path);
        placements = 1;
        placeAt = take.at;
        const int before = Page()->GetCount(take.table);
        const int shownBefore = shownWindows();
        int shownWhilePlacing = -1;
        whilePlacing = [&] { shownWhilePlacing = shownWindows(); };
        answers.messages.clear();
        takeFromLibrary(take.path);
        whilePlacing = nullptr;
        EXPECT_EQ(placements, 0) << "no placement";
        EXPECT_EQ(shownWhilePlacing, shownBefore) << "an element showed before it was placed";
        EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
        ASSERT_EQ(Page()->GetCount(take.table), before + 1);
        CPageElement* made = Last(take.table);
        const CRect rc = PlaceOf(made);
        // Where the pointer was, as far as the page lets it: the whole
        // element stays on the page.
        const CRect page = View()->GetClientRect();
        const auto within = [](LONG centre, LONG size, LONG room) {
            return std::max<LONG>(0, std::min<LONG>(centre - size / 2, room - size)) + size / 2;
        };
        EXPECT_NEAR(rc.CenterPoint().x, within(take.at.x, rc.Width(), page.Width()), 1);
        EXPECT_NEAR(rc.CenterPoint().y, within(take.at.y, rc.Height(), page.Height()), 1);
        EXPECT_TRUE(rc.left >= 0 && rc.top >= 0 && rc.right <= page.right && rc.bottom <= page.bottom)
            << rc.left << "," << rc.top << " " << rc.Width() << "x" << rc.Height();
        EXPECT_TRUE(made->GetElementWindow()->IsWindowVisible());
    }
    // The tune is the course's own, played by its button.
    auto* tuneButton = dynamic_cast<CFunctionButton*>(Last(PageSlotTable::Buttons)->GetElementWindow());
    ASSERT_NE(tuneButton, nullptr);
    EXPECT_EQ(tuneButton->m_Action.m_nFunction, FA_AUDIO);
    EXPECT_EQ(std::string(tuneButton->m_Action.m_strMediaFile.GetString()), "Melodie.mid");
    ASSERT_TRUE(Save());
    EXPECT_EQ(Records(user.file("Übungen.QXC")).count("Melodie.mid"), 1u);
    EXPECT_COURSE_WHOLE(SavedFile(user.file("Übungen.QXC")));

    // The placement cancelled: no second film.
    placements = 0;
    takeFromLibrary(film);
    EXPECT_EQ(Page()->GetCount(PageSlotTable::Videos), 1);
}

// What the page cannot take from the library (a folder, a file of no kind
// it knows) is refused with a message, never in silence.
TEST_F(ElementRoad, WhatThePageCannotTakeFromTheLibraryIsRefusedWithAMessage)
{
    StartOnNewPage();
    const std::string folder = user.file("Klänge");
    std::filesystem::create_directory(folder);
    const std::string notes = user.file("Notizen.doc");
    std::ofstream(notes) << "x";
    for (const std::string& path : {folder, notes}) {
        SCOPED_TRACE(path);
        answers.messages.clear();
        placements = 1;
        onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != IDD_MEDIA_LIBRARY)
                return std::nullopt;
            // The library hands over program paths, as every dialog does.
            static_cast<CMediaLibraryDlg*>(step.window)->m_strChosen = platform::ProgramPath(path);
            return IDOK;
        };
        Command(ID_INSERT_FROM_LIBRARY);
        onDialog = nullptr;
        EXPECT_EQ(placements, 1) << "placed";
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_TRUE(Contains(answers.messages[0], "cannot be placed on a page")) << answers.messages[0];
        EXPECT_FALSE(Doc()->IsModified());
    }
}

// Clicks into a field and types the text key by key, as a person does
// (letters with their keys, any other character as the text it types; the
// text given in UTF-8).
void TypeInto(CWnd& field, const std::string& text)
{
    CRect rc;
    field.GetClientRect(&rc);
    platform::SimulateMouseButton(field.GetSafeHwnd(), WM_LBUTTONDOWN, rc.CenterPoint());
    platform::SimulateMouseButton(field.GetSafeHwnd(), WM_LBUTTONUP, rc.CenterPoint());
    for (size_t i = 0; i < text.size();) {
        // One character, with the bytes of its UTF-8 form.
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
            ++n;
        // The window layer takes typed text in the program's code page.
        const CString typed = platform::FromUtf8(text.substr(i, n));
        const unsigned char c = static_cast<unsigned char>(text[i]);
        UINT vk = 0;
        if (std::isalnum(c))
            vk = static_cast<UINT>(std::toupper(c));
        else if (c == ' ')
            vk = VK_SPACE;
        const UINT modifiers = std::isupper(c) ? MK_SHIFT : 0;
        platform::SimulateKey(field.GetSafeHwnd(), vk, true, typed.GetString(), modifiers);
        platform::SimulateKey(field.GetSafeHwnd(), vk, false, "", modifiers);
        i += n;
    }
    AfxPumpPendingMessages();
}

// For as long as it lives, the media chooser itself comes up (the answers'
// file dialog is passed by) and the test works it as the author does; what
// the test returns is the chooser's answer when it did not end itself.
// Every other step goes to the hook that was there.
class ChooserByHand {
public:
    explicit ChooserByHand(std::function<int(CAudioFileDialog&)> work)
    {
        m_previous = platform::SetModalHook([this, work = std::move(work)](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != IDD_AUDIO_FILE)
                return m_previous ? m_previous(step) : std::nullopt;
            if (step.kind != platform::ModalKind::Dialog)
                return std::nullopt;
            return work(*static_cast<CAudioFileDialog*>(step.window));
        });
    }
    ~ChooserByHand() { platform::SetModalHook(std::move(m_previous)); }
    ChooserByHand(const ChooserByHand&) = delete;
    ChooserByHand& operator=(const ChooserByHand&) = delete;

    // Types the text into the chooser's file name and takes it with OK: a
    // folder opens, a file ends the chooser.
    static void TypeAndTake(CAudioFileDialog& chooser, const std::string& text)
    {
        CWnd* name = chooser.GetDlgItem(IDC_CHOOSER_FILE_NAME);
        ASSERT_NE(name, nullptr);
        TypeInto(*name, text);
        testsupport::ClickControl(chooser, IDC_CHOOSER_OK);
        AfxPumpPendingMessages();
    }

private:
    platform::ModalHook m_previous;
};

// Select on a picture that shows a film opens the chooser on films, with
// Play Continuously offered; the film chosen there, with that box ticked,
// plays in the picture over and over once the course is read again.
TEST_F(ElementRoad, AFilmPicturesSelectTakesAnotherFilmThatPlaysInALoop)
{
    // The whole program's parts: pictures play films as they do for a user.
    CProgramSetup program;
    StartOnNewPage();
    const std::string path = user.file("Übungen.QXC");
    std::filesystem::create_directory(user.file("Übungen"));
    const std::string loop = user.file("Übungen/Schleife.avi");
    std::filesystem::copy_file(MediaFixture("rgb-sound.avi"), loop);
    // The author types the film's name into the picture chooser.
    placements = 1;
    answers.files.push_back(film);
    Command(ID_INSERT_IMAGE);
    ASSERT_EQ(Page()->GetCount(PageSlotTable::Images), 1) << (answers.messages.empty() ? "" : answers.messages.back());
    auto* picture = dynamic_cast<CImage*>(Last(PageSlotTable::Images)->GetElementWindow());
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->GetFilm(), nullptr) << (answers.messages.empty() ? "" : answers.messages.back());
    EXPECT_FALSE(picture->m_bPlayContinuously);
    const HWND hPicture = picture->GetSafeHwnd();

    // The chooser itself comes up this time, and the author works it.
    std::string title;
    std::vector<std::string> listed;
    bool continuousOffered = false;
    ChooserByHand chooserByHand([&](CAudioFileDialog& chooser) {
        CString text;
        chooser.GetWindowText(text);
        title = text.GetString();
        CWnd* continuous = chooser.GetDlgItem(IDC_CHOOSER_PLAY_CONTINUOUSLY);
        continuousOffered = continuous && continuous->IsWindowEnabled();
        // The folder typed into the name and taken with OK; then the film.
        ChooserByHand::TypeAndTake(chooser, user.file("Übungen"));
        for (const CString& item : chooser.ListedNames())
            listed.push_back(item.GetString());
        testsupport::ClickControl(chooser, IDC_CHOOSER_PLAY_CONTINUOUSLY);
        ChooserByHand::TypeAndTake(chooser, "Schleife.avi");
        return IDCANCEL;
    });
    Press(View()->GetSafeHwnd(), POINT{10, 10});
    Press(hPicture, POINT{30, 30});
    ASSERT_TRUE(picture->m_bSelected);
    menuChoices.push_back(ID_IMAGE_SELECT);
    Press(hPicture, POINT{30, 30}, WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_TRUE(menuChoices.empty());
    EXPECT_EQ(title, "Select Video File");
    EXPECT_TRUE(continuousOffered);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Schleife.avi"), listed.end());
    EXPECT_EQ(std::string(picture->GetFileName().GetString()), "Schleife.avi");
    EXPECT_TRUE(picture->m_bPlayContinuously);
    ASSERT_TRUE(Save());
    EXPECT_EQ(Records(path).count("Schleife.avi"), 1u);
    EXPECT_COURSE_WHOLE(SavedFile(path));

    // Read again: the picture plays the film, and starts it again at its end.
    picture = ReopenAsReaderWithOnePicture(path);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(std::string(picture->GetFileName().GetString()), "Schleife.avi");
    EXPECT_TRUE(picture->m_bPlayContinuously);
    auto position = [&]() -> long {
        auto* adapter = dynamic_cast<CImageFilmAdapter<CAviWindow>*>(picture->GetFilm());
        platform::MediaDevice* device = adapter ? adapter->m_player.GetDevice() : nullptr;
        return device && device->GetMode() == MCI_MODE_PLAY ? static_cast<long>(device->GetPosition()) : -1;
    };
    long furthest = -1;
    EXPECT_TRUE(PumpUntil([&] { furthest = std::max(furthest, position()); return furthest > 0; }, 10000));
    // Back at the start and playing on: it went round.
    EXPECT_TRUE(PumpUntil(
        [&] {
            const long now = position();
            if (now >= 0 && furthest > 800 && now < furthest / 2)
                return true;
            furthest = std::max(furthest, now);
            return false;
        },
        15000))
        << "furthest " << furthest;
}

// A marker added with a click shows its whole text on the page, where the
// picture is drawn smaller than in the Marker dialog, in Writer mode and
// when the course is read again.
TEST_F(ElementRoad, AMarkerAddedWithAClickShowsItsWholeTextOnThePage)
{
    // The whole program's parts: pictures play films as they do for a user.
    CProgramSetup program;
    StartOnNewPage();
    const std::string path = user.file("Übungen.QXC");
    const std::string wide = user.file("Karte.bmp");
    testsupport::WriteSolidBmp(wide, 400, 260, 250, 250, 250);
    const char* const texts[] = {"Look here now", "HERE"};
    // The ink of a marker's window: its leftmost and rightmost dark
    // columns, and the number of bands of rows it takes.
    struct Ink {
        int left = -1, right = -1, bands = 0;
    };
    auto inkOf = [](CWnd& marker) {
        CRect rc;
        marker.GetClientRect(&rc);
        const testpixels::WindowPixels drawn = testpixels::DrawnPixels(marker, rc.Width(), rc.Height());
        Ink ink;
        bool inBand = false;
        for (int y = 0; y < drawn.height; ++y) {
            bool dark = false;
            for (int x = 0; x < drawn.width; ++x)
                if (GetRValue(drawn.At(x, y)) < 0x60) {
                    dark = true;
                    ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                }
            if (dark && !inBand)
                ++ink.bands;
            inBand = dark;
        }
        return ink;
    };
    // How wide the text is in the font the marker draws it in.
    auto textWidth = [](CTextMarkerWindow& marker) {
        const CImageMarker& m = marker.m_marker;
        LOGFONT lf = m.m_font.GetLogFont();
        if (m.m_dScaledFontHeight != 0.0 && m.m_rect.Height() != 0)
            lf.lfHeight = -static_cast<LONG>(m.m_dScaledFontHeight * m.m_rcWindow.Height() / m.m_rect.Height());
        CClientDC dc(&marker);
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* pOld = dc.SelectObject(&font);
        const int cx = dc.GetTextExtent(m.m_strText).cx;
        dc.SelectObject(pOld);
        return cx;
    };
    auto expectWholeText = [&](CImage& picture) {
        ASSERT_EQ(picture.m_markers.GetSize(), 2);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(texts[i]);
            CTextMarkerWindow* marker = picture.m_markers.GetAt(i).m_pWindow;
            ASSERT_NE(marker, nullptr);
            EXPECT_EQ(std::string(marker->m_marker.m_strText.GetString()), texts[i]);
            const Ink ink = inkOf(*marker);
            const int width = textWidth(*marker);
            EXPECT_EQ(ink.bands, 1) << "the text is broken into lines";
            EXPECT_GE(ink.right - ink.left + 1, width - 3) << "ink " << ink.left << "-" << ink.right;
        }
    };

    placements = 1;
    placeAt = POINT{400, 300};
    answers.files.push_back(wide);
    Command(ID_INSERT_IMAGE);
    ASSERT_EQ(Page()->GetCount(PageSlotTable::Images), 1) << (answers.messages.empty() ? "" : answers.messages.back());
    auto* picture = dynamic_cast<CImage*>(Last(PageSlotTable::Images)->GetElementWindow());
    ASSERT_NE(picture, nullptr);
    const HWND hPicture = picture->GetSafeHwnd();
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != IDD_MARKER)
                return std::nullopt;
            auto& dlg = *static_cast<CMarkerDlg*>(step.window);
            CWnd* field = dlg.m_pTextPage->GetDlgItem(IDC_MARKER_TEXT);
            EXPECT_NE(field, nullptr);
            if (!field)
                return IDCANCEL;
            TypeInto(*field, text);
            testsupport::ClickControl(dlg, IDC_MARKER_ADD);
            Press(dlg.m_pPreview->GetSafeHwnd(), POINT{60, 80});
            testsupport::ClickControl(dlg, IDOK);
            AfxPumpPendingMessages();
            return IDOK;
        };
        Press(View()->GetSafeHwnd(), POINT{10, 10});
        Press(hPicture, POINT{30, 30});
        menuChoices.push_back(ID_IMAGE_MARKERS);
        Press(hPicture, POINT{30, 30}, WM_RBUTTONDOWN, WM_RBUTTONUP);
        onDialog = nullptr;
    }
    expectWholeText(*picture);
    ASSERT_TRUE(Save());
    EXPECT_COURSE_WHOLE(SavedFile(path));

    picture = ReopenAsReaderWithOnePicture(path);
    ASSERT_NE(picture, nullptr);
    expectWholeText(*picture);
}


// A film's name typed into the chooser in another letter case than the
// file's (the disk tells them apart, the chooser does not): the film the
// chooser found is placed under its real name, and the saved course holds
// it; a folder typed so lists its files. A name that matches nothing, or
// that differs in letter case alone from more than one film, is told, and
// nothing is placed.
TEST_F(ElementRoad, AFilmNameTypedInAnotherCaseIsPlacedUnderItsRealName)
{
    StartOnNewPage();
    const std::string path = user.file("Übungen.QXC");
    std::filesystem::create_directory(user.file("Übungen"));
    std::filesystem::copy_file(MediaFixture("rgb-sound.avi"), user.file("Übungen/Übung.avi"));
    std::filesystem::copy_file(MediaFixture("rgb-sound.avi"), user.file("Übungen/Report.AVI"));
    std::filesystem::copy_file(MediaFixture("rgb-sound.avi"), user.file("Übungen/REPORT.avi"));
    const struct {
        const char* folder;
        const char* typed;
        bool placed;
    } cases[] = {
        {"Übungen", "übung.avi", true},
        {"übungen", "ÜBUNG.AVI", true},
        {"Übungen", "Übung2.avi", false},
        // The bytes of "Übung" read as other letters name another file.
        {"Übungen", "Ãœbung.avi", false},
        // Two names differ from it in letter case alone: it means neither.
        {"Übungen", "report.avi", false},
    };
    const CString realName = platform::FromUtf8("Übung.avi");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const int before = Page()->GetCount(PageSlotTable::Videos);
        answers.messages.clear();
        // The author opens the folder in the chooser, then types the name.
        bool chooserShown = false;
        std::vector<CString> listed;
        ChooserByHand chooserByHand([&](CAudioFileDialog& chooser) {
            chooserShown = true;
            ChooserByHand::TypeAndTake(chooser, user.file(c.folder));
            listed = chooser.ListedNames();
            ChooserByHand::TypeAndTake(chooser, c.typed);
            return IDCANCEL;
        });
        placements = 1;
        Command(ID_INSERT_VIDEO);
        EXPECT_TRUE(chooserShown);
        EXPECT_TRUE(std::find(listed.begin(), listed.end(), realName) != listed.end())
            << "the folder lists " << listed.size() << " names";
        if (!c.placed) {
            EXPECT_EQ(Page()->GetCount(PageSlotTable::Videos), before);
            ASSERT_EQ(answers.messages.size(), 1u);
            EXPECT_TRUE(Contains(answers.messages[0], "File not found.")) << answers.messages[0];
            EXPECT_TRUE(Contains(answers.messages[0], platform::FromUtf8(c.typed).GetString())) << answers.messages[0];
            continue;
        }
        ASSERT_EQ(Page()->GetCount(PageSlotTable::Videos), before + 1)
            << (answers.messages.empty() ? "nothing said" : answers.messages.back());
        EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
        EXPECT_EQ(Last(PageSlotTable::Videos)->GetMediaFileName(), realName);
    }
    ASSERT_TRUE(Save());
    EXPECT_COURSE_WHOLE(SavedFile(path));
    const auto records = Records(path);
    EXPECT_EQ(records.count(realName.GetString()), 1u);
    const auto pages = PageRecords(path);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(HoldsText(pages.begin()->second, realName.GetString())) << pages.begin()->second;
}

} // namespace

// A click that only selects (the bare page, then an element of each kind, on
// a course read afresh) changes nothing: the title shows no mark, the page
// has nothing to write, closing asks nothing and the file keeps its bytes,
// the pages left on the way included.
TEST_F(ElementRoad, AClickThatOnlySelectsLeavesTheCourseUnchanged)
{
    StartOnNewPage();
    const std::string path = SavedFile(user.file("Übungen.QXC"));
    bool first = true;
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        if (!first) {
            Command(ID_PAGE_NEW);
            ASSERT_TRUE(WaitForPage());
        }
        first = false;
        InsertByMenu(c);
        ASSERT_EQ(Page()->GetCount(c.table), 1) << (answers.messages.empty() ? "" : answers.messages.back());
    }
    ASSERT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.back());
    const std::string saved = FileBytes(path);
    Quit();

    Reopen(path);
    ASSERT_FALSE(View()->IsReaderMode());
    answers.messages.clear();
    first = true;
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        if (!first) {
            Command(ID_NEXT_PAGE_CMD);
            ASSERT_TRUE(WaitForPage());
        }
        first = false;
        ASSERT_EQ(Page()->GetCount(c.table), 1);
        CPageElement* element = Last(c.table);
        ASSERT_NE(element->GetElementWindow(), nullptr);
        // A selected element takes a press into its move loop, which the
        // release, posted by the hand, ends where it began.
        const HWND hElement = element->GetElementWindow()->GetSafeHwnd();
        const auto click = [this](HWND hWnd, POINT at) {
            hand.Post([hWnd, at] { platform::SimulateMouseButton(hWnd, WM_LBUTTONUP, at); });
            platform::SimulateMouseButton(hWnd, WM_LBUTTONDOWN, at);
            ASSERT_TRUE(PumpUntil([this] { return !hand.Pending(); }));
            AfxPumpPendingMessages();
        };
        click(View()->GetSafeHwnd(), POINT{10, 10});
        click(hElement, c.Click());
        EXPECT_TRUE(Taken(c, element));
        click(hElement, c.Click());
        EXPECT_TRUE(Taken(c, element));
        EXPECT_FALSE(Doc()->IsModified());
        EXPECT_FALSE(Contains(Doc()->GetTitle().GetString(), "*")) << Doc()->GetTitle().GetString();
        EXPECT_FALSE(Page()->HasUnsavedChanges());
    }
    answers.Reply("Save changes", IDNO);
    Quit();
    EXPECT_FALSE(answers.Saw("Save changes"));
    EXPECT_TRUE(FileBytes(path) == saved);
}

// A background picture chosen with Insert > Background Image marks the
// course changed at once: the title shows "*", Save writes it, and the
// reopened page has it.
TEST_F(ElementRoad, ABackgroundPictureMarksTheCourseChangedAtOnce)
{
    StartOnNewPage();
    ASSERT_TRUE(Save());
    ASSERT_FALSE(Doc()->IsModified());
    answers.files.push_back(picture);
    onDialog = [](platform::ModalStep& step) -> std::optional<int> {
        return step.templateId == 0 ? std::optional<int>(IDOK) : std::nullopt;
    };
    Command(ID_INSERT_BACKGROUND_IMAGE);
    onDialog = nullptr;
    ASSERT_NE(Page()->GetBackgroundImage(), nullptr);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_TRUE(Contains(Doc()->GetTitle().GetString(), "*")) << Doc()->GetTitle().GetString();
    ASSERT_TRUE(Save());
    EXPECT_FALSE(Contains(Doc()->GetTitle().GetString(), "*")) << Doc()->GetTitle().GetString();
}

// A page's background colour offers its menu (Edit, Delete) to the author
// who right-clicks it; a reader's right click on it shows no menu and
// changes nothing, as on every other element.
TEST_F(ElementRoad, TheBackgroundColoursMenuIsTheAuthorsOnly)
{
    // The whole program's parts: the background asks the program's mode.
    CProgramSetup program;
    StartOnNewPage();
    const std::string path = user.file("Übungen.QXC");
    onDialog = [](platform::ModalStep& step) -> std::optional<int> {
        return step.templateId == IDD_BACKGROUND_COLOR ? std::optional<int>(IDOK) : std::nullopt;
    };
    Command(ID_INSERT_BACKGROUND_COLOR);
    onDialog = nullptr;
    ASSERT_NE(Page()->GetGradient(), nullptr);
    ASSERT_TRUE(Save());
    const HWND hBackground = Page()->GetGradient()->GetElementWindow()->GetSafeHwnd();

    menusShown = 0;
    Press(hBackground, POINT{600, 500}, WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_EQ(menusShown, 1);
    EXPECT_TRUE(Contains(lastMenu, "Edit") && Contains(lastMenu, "Delete")) << lastMenu;

    Command(ID_READER_MODE);
    ASSERT_TRUE(View()->IsReaderMode());
    ASSERT_NE(Page()->GetGradient(), nullptr);
    menusShown = 0;
    const size_t messages = answers.messages.size();
    Press(Page()->GetGradient()->GetElementWindow()->GetSafeHwnd(), POINT{600, 500}, WM_RBUTTONDOWN, WM_RBUTTONUP);
    EXPECT_EQ(menusShown, 0) << lastMenu;
    EXPECT_EQ(answers.messages.size(), messages);
    EXPECT_NE(Page()->GetGradient(), nullptr);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_COURSE_WHOLE(SavedFile(path));
}
