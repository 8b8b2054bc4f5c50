// Writer-mode editing: each insert command places its element with the
// placement tracker driven by simulated mouse input, Escape and the right
// button cancel, deleting, Undo All, Clear, the grid size, new pages and the
// spell checks of page, book and course.
#include "tests/shell/ui/ShellTestSupport.h"

#include "foundation/RegistrySettings.h"
#include "platform/core/Codepage.h"
#include "platform/core/Path.h"
#include "platform/ui/CommandIds.h"
#include "foundation/ui/EditNumberDlg.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/SmallDialogs.h"
#include "resources/ids/ViewCommands.h"
#include "shell/PlacementTracker.h"
#include "resources/ids/CopyProgressDlg.h"
#include "store/AppFile.h"
#include "store/ui/CopyProgressDlg.h"
#include "store/model/Page.h"
#include "tests/store/model/PageTestSupport.h"
#include "tests/support/CourseCheck.h"
#include "tests/support/SystemNames.h"
#include "tests/support/SolidBmp.h"
#include "tests/support/TimerHand.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace shelltest;

// Runs a piece of test input from inside the program's own message loops,
// on a GUI made first.
struct GuiFirst {
    GuiFirst() { EnsureGui(); }
};
class InputPoster : private GuiFirst, public testsupport::TimerHand {};

enum class Gesture { Click, Escape, RightClick, ReleaseOnly };

class WriterEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = user.file("Sample.QXC");
        ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
        mode = std::make_unique<ScopedMode>(TRUE);
        running = std::make_unique<RunningApp>(std::vector<std::string>{path});
        ASSERT_TRUE(running->started);
        ASSERT_TRUE(running->WaitForFirstPage());
        v = running->view();
        v->GetParentFrame()->MoveWindow(0, 0, 900, 700);
        AfxPumpPendingMessages();
        script.messages.clear();
        // Placement loops are answered by the gestures queued for them.
        m_previous = platform::SetModalHook([this](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind == platform::ModalKind::FileDialog) {
                if (chosenFile.empty())
                    return IDCANCEL;
                step.text = chosenFile.c_str();
                return IDOK;
            }
            if (step.kind != platform::ModalKind::Tracking)
                return m_previous ? m_previous(step) : std::nullopt;
            // The largest the tracker's window has been.
            if (CWnd* shown = v->GetDlgItem(CPlacementTracker::CHILD_ID)) {
                CRect rc;
                shown->GetWindowRect(&rc);
                largestShown.cx = std::max<int>(largestShown.cx, rc.Width());
                largestShown.cy = std::max<int>(largestShown.cy, rc.Height());
            }
            // The loop wakes for other events too; the gesture already on
            // its way is waited for.
            if (poster.Pending())
                return std::nullopt;
            if (gestures.empty())
                return IDCANCEL; // never wait for a hand that does not come
            ++trackings;
            const Gesture g = gestures.front();
            gestures.pop_front();
            HWND hView = v->GetSafeHwnd();
            const POINT at = target;
            poster.Post([=] {
                platform::SimulateMouseMove(hView, POINT{at.x - 40, at.y - 30});
                platform::SimulateMouseMove(hView, at);
                switch (g) {
                case Gesture::Click:
                    platform::SimulateMouseButton(hView, WM_LBUTTONDOWN, at);
                    platform::SimulateMouseButton(hView, WM_LBUTTONUP, at);
                    break;
                case Gesture::ReleaseOnly:
                    platform::SimulateMouseButton(hView, WM_LBUTTONUP, at);
                    platform::SimulateKey(hView, VK_ESCAPE, true);
                    break;
                case Gesture::Escape:
                    platform::SimulateKey(hView, 'A', true, "a");
                    platform::SimulateKey(hView, VK_ESCAPE, true);
                    break;
                case Gesture::RightClick:
                    platform::SimulateMouseButton(hView, WM_RBUTTONDOWN, at);
                    break;
                }
            });
            return std::nullopt;
        });
    }
    void TearDown() override
    {
        platform::SetModalHook(m_previous);
        running.reset();
        mode.reset();
    }
    void Command(UINT nID)
    {
        running->frame()->SendMessage(WM_COMMAND, nID, 0);
        AfxPumpPendingMessages();
    }
    CPage* Page() const { return v->GetCurrentPage(); }
    int Count(PageSlotTable table) const { return Page()->GetCount(table); }
    pagetest::FakeElement* Element(PageSlotTable table, int i) const
    {
        return dynamic_cast<pagetest::FakeElement*>(Page()->GetSlot(table, i));
    }

    IsolatedUser user;
    ModalScript script;
    pagetest::FakeKinds kinds;
    InputPoster poster;
    std::string path;
    std::unique_ptr<ScopedMode> mode;
    std::unique_ptr<RunningApp> running;
    CMentoraView* v = nullptr;
    platform::ModalHook m_previous;
    std::deque<Gesture> gestures;
    CSize largestShown {0, 0};
    POINT target{300, 200};
    int trackings = 0;
    std::string chosenFile;
};

TEST_F(WriterEditing, EachPlacedInsertPutsItsElementWhereTheAuthorClicked)
{
    struct Case {
        UINT nID;
        const char* kind;
        CSize size; // the element's default size
    };
    const Case cases[] = {
        {ID_INSERT_MC_QUESTION, "MC", CSize(0, 0)},      {ID_INSERT_MMC_QUESTION, "MMC", CSize(0, 0)},
        {ID_INSERT_TF_QUESTION, "TF", CSize(0, 0)},      {ID_INSERT_FIB_QUESTION, "FIB", CSize(270, 45)},
        {ID_INSERT_ORDERED_QUESTION, "ORDER", CSize(0, 0)}, {ID_INSERT_MATCHING_QUESTION, "MATCH", CSize(0, 0)},
        {ID_INSERT_LIST_QUESTION, "LIST", CSize(220, 140)}, {ID_INSERT_SCORE_DISPLAY, "SCORE", CSize(0, 0)},
        {ID_INSERT_WEB_BROWSER, "EXPLORER", CSize(220, 140)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        target = POINT{200 + 10 * n, 150 + 5 * n};
        gestures.push_back(Gesture::Click);
        running->doc()->SetModifiedFlag(FALSE);
        Command(c.nID);
        ASSERT_EQ(Count(PageSlotTable::Questions), n + 1);
        pagetest::FakeElement* e = Element(PageSlotTable::Questions, n);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->m_strKind, c.kind);
        // Centred on the click, in the size the kind starts with.
        const CRect rc = e->GetRect();
        EXPECT_NEAR(rc.CenterPoint().x, target.x, 1);
        EXPECT_NEAR(rc.CenterPoint().y, target.y, 1);
        if (c.size.cx) {
            EXPECT_EQ(rc.Size(), c.size);
        }
        EXPECT_TRUE(running->doc()->IsModified());
        ++n;
    }
    EXPECT_EQ(trackings, n);
}

TEST_F(WriterEditing, EscapeOrTheRightButtonCancelsTheInsertion)
{
    for (Gesture g : {Gesture::Escape, Gesture::RightClick, Gesture::ReleaseOnly}) {
        running->doc()->SetModifiedFlag(FALSE);
        gestures.push_back(g);
        Command(ID_INSERT_TF_QUESTION);
        EXPECT_EQ(Count(PageSlotTable::Questions), 0);
        EXPECT_FALSE(running->doc()->IsModified());
        // The view gets its mouse back.
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
    }
    // The tracker's own window went with it.
    EXPECT_EQ(v->GetDlgItem(CPlacementTracker::CHILD_ID), nullptr);
}

TEST_F(WriterEditing, TheTrackerStartsCentredAndAPressBeforeTheLoopIsNeeded)
{
    CPlacementTracker tracker(2000, 100);
    gestures.push_back(Gesture::Escape);
    EXPECT_EQ(tracker.Track(v), 1);
    EXPECT_FALSE(tracker.WasPlaced());
    CRect client;
    v->CWnd::GetClientRect(&client);
    // Taller or wider than the view, it still starts centred.
    EXPECT_EQ(tracker.GetResult().CenterPoint(), client.CenterPoint());
    EXPECT_EQ(tracker.GetResult().Size(), CSize(2000, 100));

    // Another window holding the mouse: nothing is shown.
    v->SetCapture();
    CPlacementTracker second(10, 10);
    EXPECT_EQ(second.Track(v), 0);
    ::ReleaseCapture();
}

// The tracker's window, and the bitmap each of its paints draws into, show
// only what of the rectangle lies on the view: a picture larger than the
// page costs no window of its size. The placed rectangle keeps the size.
TEST_F(WriterEditing, TheTrackerShowsNoMoreThanTheView)
{
    CRect client;
    v->CWnd::GetClientRect(&client);
    const CSize sizes[] = {{7000, 7000}, {2000, 100}, {100, 3000}, {120, 80}};
    for (const CSize size : sizes) {
        SCOPED_TRACE(testing::Message() << size.cx << " x " << size.cy);
        largestShown = CSize(0, 0);
        CPlacementTracker tracker(size.cx, size.cy);
        gestures.push_back(Gesture::Click);
        ASSERT_EQ(tracker.Track(v), 1);
        ASSERT_TRUE(tracker.WasPlaced());
        EXPECT_GT(largestShown.cx, 0);
        EXPECT_LE(largestShown.cx, std::min<int>(size.cx, client.Width()));
        EXPECT_LE(largestShown.cy, std::min<int>(size.cy, client.Height()));
        EXPECT_EQ(tracker.GetResult().Size(), size);
        // One larger than the view keeps to its top left corner.
        if (size.cx > client.Width()) {
            EXPECT_EQ(tracker.GetResult().left, 0);
        }
        if (size.cy > client.Height()) {
            EXPECT_EQ(tracker.GetResult().top, 0);
        }
        if (size.cx <= client.Width() && size.cy <= client.Height()) {
            EXPECT_EQ(tracker.GetResult().CenterPoint(), CPoint(target));
        }
    }
}

TEST_F(WriterEditing, AnImageIsChosenCopiedIntoTheCourseAndPlaced)
{
    chosenFile = user.file("photo.bmp");
    testsupport::WriteSolidBmp(chosenFile, 16, 12, 40, 120, 200);
    // The copy runs in its progress dialog, on the dialog's own worker.
    gestures.push_back(Gesture::Click);
    Command(ID_INSERT_IMAGE);
    ASSERT_EQ(Count(PageSlotTable::Images), 1);
    pagetest::FakeElement* image = Element(PageSlotTable::Images, 0);
    // The element names the course's copy, not the disk file.
    EXPECT_EQ(image->m_strMedia, "photo.bmp");
    EXPECT_NEAR(image->GetRect().CenterPoint().x, target.x, 1);
    EXPECT_TRUE(CAppFile::SubFileExists(v->GetPageStore(), "photo.bmp"));
    EXPECT_TRUE(running->doc()->IsModified());

    // Cancelling the file dialog inserts nothing.
    chosenFile.clear();
    Command(ID_INSERT_IMAGE);
    EXPECT_EQ(Count(PageSlotTable::Images), 1);
}

// A picture chosen and a sound dropped from a folder named in any language
// go into the course under their own names, and stay there when the folder
// is gone.
class WriterEditingNamedFolder : public WriterEditing, public ::testing::WithParamInterface<testsupport::SystemName> {};

TEST_P(WriterEditingNamedFolder, APictureKeepsItsNameInTheCourseWhenItsFolderIsGone)
{
    const std::string name = GetParam().name;
    const std::string folder = user.file(name);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string picture = folder + "/" + name + ".bmp";
    testsupport::WriteSolidBmp(picture, 16, 12, 40, 120, 200);
    const std::string pictureBytes = [&picture] {
        std::ifstream in(picture, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    // The chooser hands over the file as the program holds names.
    chosenFile = platform::ProgramPath(picture).str();
    gestures.push_back(Gesture::Click);
    Command(ID_INSERT_IMAGE);
    ASSERT_EQ(Count(PageSlotTable::Images), 1);
    const CString member = platform::ProgramPath(name + ".bmp");
    EXPECT_EQ(Element(PageSlotTable::Images, 0)->m_strMedia, member);
    EXPECT_TRUE(CAppFile::SubFileExists(v->GetPageStore(), member));
    EXPECT_EQ(platform::ToUtf8(member.str()), name + ".bmp");

    // A sound dropped on the page from the same folder comes in alike.
    const std::string sound = folder + "/" + name + ".wav";
    std::ofstream(sound) << "a sound, as far as its name goes";
    ASSERT_TRUE(platform::SimulateFileDrop(v->GetSafeHwnd(), {platform::ProgramPath(sound)}, POINT{200, 150}));
    AfxPumpPendingMessages();
    const CString soundMember = platform::ProgramPath(name + ".wav");
    EXPECT_TRUE(CAppFile::SubFileExists(v->GetPageStore(), soundMember));

    Command(ID_FILE_SAVE);
    EXPECT_FALSE(running->doc()->IsModified());
    EXPECT_COURSE_WHOLE(path);
    running.reset();
    std::filesystem::remove_all(folder);
    const auto contents = CourseSubFiles(path);
    ASSERT_EQ(contents.count(member.GetString()), 1u);
    EXPECT_EQ(contents.at(member.GetString()), pictureBytes);
    ASSERT_EQ(contents.count(soundMember.GetString()), 1u);
    EXPECT_EQ(contents.at(soundMember.GetString()), "a sound, as far as its name goes");

    // Opened again, the course has its own copy under that name.
    running = std::make_unique<RunningApp>(std::vector<std::string>{path});
    ASSERT_TRUE(running->started);
    ASSERT_TRUE(running->WaitForFirstPage());
    EXPECT_TRUE(CAppFile::SubFileExists(running->view()->GetPageStore(), member));
}

INSTANTIATE_TEST_SUITE_P(Names, WriterEditingNamedFolder, ::testing::ValuesIn(testsupport::SystemNames()),
                         testsupport::SystemNameLabel());

TEST_F(WriterEditing, TextBoxAndAudioNeedNoPlacement)
{
    // On an empty page the first box stands at (100, 100), the next beside
    // it, clear of it.
    Command(ID_PAGE_CLEAR);
    Command(ID_INSERT_TEXT_BOX);
    Command(ID_INSERT_TEXT_BOX);
    ASSERT_EQ(Count(PageSlotTable::Editors), 2);
    EXPECT_TRUE(Element(PageSlotTable::Editors, 0)->GetRect() == CRect(100, 100, 420, 340));
    const CRect second = Element(PageSlotTable::Editors, 1)->GetRect();
    EXPECT_EQ(second.Size(), CSize(320, 240));
    CRect common;
    EXPECT_FALSE(common.IntersectRect(&second, Element(PageSlotTable::Editors, 0)->GetRect()));
    EXPECT_EQ(trackings, 0);

    Command(ID_INSERT_AUDIO);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].find("Audio insertion is done by adding a function\nbutton"), 0u);
}

TEST_F(WriterEditing, DeleteUndoAllAndClear)
{
    gestures = {Gesture::Click, Gesture::Click, Gesture::Click};
    Command(ID_INSERT_MC_QUESTION);
    Command(ID_INSERT_TF_QUESTION);
    Command(ID_INSERT_FIB_QUESTION);
    ASSERT_EQ(Count(PageSlotTable::Questions), 3);

    // Delete takes every selected element.
    Element(PageSlotTable::Questions, 0)->SetSelected(TRUE);
    Element(PageSlotTable::Questions, 2)->SetSelected(TRUE);
    running->doc()->SetModifiedFlag(FALSE);
    Command(ID_DELETE_IMAGE);
    ASSERT_EQ(Count(PageSlotTable::Questions), 1);
    EXPECT_EQ(Element(PageSlotTable::Questions, 0)->m_strKind, "TF");
    EXPECT_TRUE(running->doc()->IsModified());

    // Undo All asks first; Cancel keeps the page as it is.
    script.messageAnswers = {IDCANCEL};
    Command(ID_PAGE_UNDO_ALL);
    EXPECT_EQ(script.messages.back(),
              "Warning: you will lose all changes since your last save.\nAre you sure you want to do this.");
    EXPECT_EQ(Count(PageSlotTable::Questions), 1);
    // OK brings back the page as last saved: without the new question.
    script.messageAnswers = {IDOK};
    Command(ID_PAGE_UNDO_ALL);
    EXPECT_EQ(Count(PageSlotTable::Questions), 0);

    // Clear empties the page.
    gestures = {Gesture::Click};
    Command(ID_INSERT_MC_QUESTION);
    Command(ID_INSERT_TEXT_BOX);
    Command(ID_PAGE_CLEAR);
    EXPECT_EQ(Count(PageSlotTable::Questions), 0);
    EXPECT_EQ(Count(PageSlotTable::Editors), 0);
    EXPECT_EQ(v->GetActiveEditor(), nullptr);
}

TEST_F(WriterEditing, DeleteTextWindowAsksAboutTheActiveEditorOnly)
{
    Command(ID_PAGE_CLEAR);
    Command(ID_DELETE_TEXT_WINDOW); // no editor: nothing asked
    EXPECT_TRUE(script.messages.empty());
    Command(ID_INSERT_TEXT_BOX);
    v->SetActiveEditor(Page()->GetSlot(PageSlotTable::Editors, 0));
    script.messageAnswers = {IDCANCEL};
    Command(ID_DELETE_TEXT_WINDOW);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0], "Confirm Editor Deletion.\n\"TERTEXT\"");
    EXPECT_EQ(Count(PageSlotTable::Editors), 1);
    script.messageAnswers = {IDOK};
    Command(ID_DELETE_TEXT_WINDOW);
    EXPECT_EQ(Count(PageSlotTable::Editors), 0);
    EXPECT_EQ(v->GetActiveEditor(), nullptr);
}

TEST_F(WriterEditing, GridSizeTakesTwoToOneHundredAndReloadsThePage)
{
    g_regGridSize = 5;
    struct Case {
        std::vector<std::string> typed; // typed in turn, each with OK
        int expected;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {{"1", "100"}, 100, {"Please enter an integer between 2 and 100."}},
        {{"101", "2"}, 2, {"Please enter an integer between 2 and 100."}},
        {{"ten", "40"}, 40, {"Please enter an integer."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        script.messages.clear();
        script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != IDD_EDIT_NUMBER)
                return std::nullopt;
            auto* dlg = static_cast<CEditNumberDlg*>(step.window);
            CString title;
            dlg->GetWindowText(title);
            EXPECT_EQ(title, "Edit Grid Size");
            for (const std::string& text : c.typed) {
                dlg->SetDlgItemText(IDC_EDIT_NUMBER_VALUE, text.c_str());
                dlg->SendMessage(WM_COMMAND, IDOK, 0);
            }
            return IDOK;
        };
        gestures = {Gesture::Click};
        Command(ID_INSERT_MC_QUESTION); // not saved yet: the reload keeps it
        Command(ID_GRID_SIZE);
        EXPECT_EQ(g_regGridSize.GetValue(), c.expected);
        EXPECT_EQ(script.messages, c.messages);
        ASSERT_EQ(Count(PageSlotTable::Questions), 1);
        Command(ID_PAGE_CLEAR);
    }
    // Cancel leaves the size, even after an invalid number.
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        auto* dlg = static_cast<CEditNumberDlg*>(step.window);
        dlg->SetDlgItemText(IDC_EDIT_NUMBER_VALUE, "1");
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;
    };
    Command(ID_GRID_SIZE);
    EXPECT_EQ(g_regGridSize.GetValue(), 40);
}

TEST_F(WriterEditing, NewPageAddsAPageAtTheEndOfTheBookAndShowsIt)
{
    CNavObjBase* book = v->GetCurrentBook();
    const int nBefore = book->GetPageCount();
    Command(ID_PAGE_NEW);
    ASSERT_EQ(book->GetPageCount(), nBefore + 1);
    EXPECT_EQ(v->GetShownPageIndex(), nBefore);
    EXPECT_EQ(book->GetPageName(nBefore), "Page Name");
    EXPECT_TRUE(running->doc()->IsModified());
}

// A text element whose spell check is counted and can be stopped.
struct SpellState {
    int checks = 0;
    int answer = 1;
};
SpellState g_spell;

class SpellText : public pagetest::FakeElement {
public:
    using FakeElement::FakeElement;
    int SpellCheck() override
    {
        ++g_spell.checks;
        return g_spell.answer;
    }
};

TEST_F(WriterEditing, SpellCheckCourseVisitsEveryPageAndEndsOnTheLastBook)
{
    PageElementKind kind;
    kind.strRecordName = "TERTEXT";
    kind.table = PageSlotTable::Editors;
    kind.create = [](const PageElementContext& context) -> std::unique_ptr<CPageElement> {
        return std::make_unique<SpellText>("TERTEXT", context);
    };
    CElementKindRegistration text(kind);
    g_spell = SpellState();

    CNavObjBase* first = v->GetCurrentBook();
    Command(ID_INSERT_TEXT_BOX); // the first page of the first book has text
    Command(ID_SPELL_COURSE);
    const int nBooks = v->GetCourse().GetSize();
    ASSERT_GT(nBooks, 1);
    EXPECT_EQ(v->GetCurrentBook(), v->GetCourse().GetAt(nBooks - 1));
    EXPECT_GE(g_spell.checks, 1);

    // Stopped by the author: the check goes no further.
    v->SetCurrentBook(first);
    g_spell.answer = 0;
    const int nChecks = g_spell.checks;
    Command(ID_SPELL_COURSE);
    EXPECT_EQ(v->GetCurrentBook(), first);
    EXPECT_EQ(v->GetShownPageIndex(), 0);
    EXPECT_EQ(g_spell.checks, nChecks + 1);
}

} // namespace
