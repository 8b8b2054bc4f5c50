// Every kind of change an author makes in Writer mode reaches the working
// copy after the pause that follows it, and a program killed then (kill -9)
// gives it back: the next run that edits the course is offered the copy and
// shows the course as the author last saw it. The killed program is this
// test program again, in a process of its own, driven as an author drives
// the program (KilledEditRun); the test then starts the program afresh on
// the course and compares.
#include "tests/road/ui/AuthorRoad.h"

#include "images/ImageElement.h"
#include "platform/core/Path.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/SimulatedInput.h"
#include "questions/QuestionElement.h"
#include "resources/ids/CourseSettingsDlg.h"
#include "resources/ids/FunctionPropertySheet.h"
#include "resources/ids/TocDlg.h"
#include "resources/ids/ViewCommands.h"
#include "shell/CourseSettingsDlg.h"
#include "shell/TocDlg.h"
#include "store/model/NavObjBase.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SolidBmp.h"
#include "tests/support/TimerHand.h"
#include "text/ActionServices.h"
#include "text/FunctionButton.h"
#include "text/FunctionButtonElement.h"
#include "text/SheetFunctBtn.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace road;

// The whole message text: it selects the reply and is also counted by equality, so it must match
// the program's wording to the letter, line break included.
const std::string kOffer = "This course has changes that were never saved: the program ended while they were being "
                           "made.\nDo you want to take them back?";

// SendMessage returns after the handler has run, so the button's effect is there when the next
// step begins.
void ClickButton(CWnd* pWnd, int nId)
{
    pWnd->SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0);
}

// Shared by the killed run and by the test that starts it, so both describe the course with the
// same code. The changes are public because the table of edits takes their addresses from outside
// the class.
class KilledEdit : public AuthorRoad {
protected:
    void SetUp() override
    {
        EnsureGui();
        ActionServices services = GetActionServices();
        // Changes reported through the action services set the document's modified flag here. A
        // host that is no CMentoraView, or a view without a document, is passed over.
        services.markModified = [](CPageHost* pView) {
            auto* pMentoraView = dynamic_cast<CMentoraView*>(pView);
            if (CMentoraDoc* pDoc = pMentoraView ? pMentoraView->GetDocument() : nullptr)
                pDoc->SetModifiedFlag(TRUE);
        };
        m_actions = std::make_unique<ActionServicesInstaller>(services);
        m_questionKinds = CQuestionElement::RegisterKinds();
        // Answers mouse tracking in two ways. With a hand pending the loop runs on, since a drag
        // has its moves posted already; otherwise the placing clicks are made at placeAt.
        answers.onTracking = [this](platform::ModalStep&) -> std::optional<int> {
            // A drag runs on the hand posted before the press.
            if (hand.Pending())
                return std::nullopt;
            return ClickToPlace(hand, placements, View()->GetSafeHwnd(), placeAt);
        };
        // Hands a dialog to the first function queued for its template id. The property sheets
        // used here are queued under 0, the table of contents under IDD_TOC.
        answers.onDialog = [this](platform::ModalStep& step) -> std::optional<int> {
            auto found = hands.find(step.templateId);
            if (found == hands.end() || found->second.empty())
                return std::nullopt; // runs as it is
            // Copied and taken off the queue before it is called, so a dialog opened from within
            // it gets the next function and not this one again.
            auto handFor = found->second.front();
            found->second.pop_front();
            return handFor(static_cast<CWnd*>(step.window));
        };
    }
    // The base class tears down first, while the callbacks, question kinds and action services
    // still stand. The callbacks go next, because they capture this fixture.
    void TearDown() override
    {
        AuthorRoad::TearDown();
        answers.onDialog = nullptr;
        answers.onTracking = nullptr;
        m_questionKinds.clear();
        m_actions.reset();
    }

    CPage* Page() const { return View()->GetCurrentPage(); }
    // Must be called before the step that opens the dialog. Functions queued under one template id
    // are used in the order they were added.
    void Expect(UINT templateId, std::function<int(CWnd*)> handFor) { hands[templateId].push_back(std::move(handFor)); }

    // The page's function button whose face reads so.
    CFunctionButton* Button(const std::string& face) const
    {
        // Empty slots and elements whose window is no function button are passed over. The face is
        // compared with its ampersand, so "&Tip" matches and "Tip" does not; no match gives null.
        for (int i = 0; i < Page()->GetCount(PageSlotTable::Buttons); ++i)
            if (CPageElement* element = Page()->GetSlot(PageSlotTable::Buttons, i))
                if (auto* button = dynamic_cast<CFunctionButton*>(element->GetElementWindow());
                    button && std::string(button->m_strFaceText.GetString()) == face)
                    return button;
        return nullptr;
    }
    // The road:: prefix is needed here and in CtrlZ: the member's name hides the helper's, and
    // without it the lookup would stop at this class.
    void Drag(HWND hWnd, POINT from, CSize by) { road::Drag(hand, hWnd, from, by); }
    void CtrlZ() { road::CtrlZ(Frame()); }

public:
    // ---- the author's changes, on the sample's first page ----
    void InsertTextBox()
    {
        // A failed ASSERT leaves just the method it stands in. The killed run therefore asks
        // HasFatalFailure after the change, before it waits and reports.
        HWND hText = AddTextBox();
        ASSERT_NE(hText, nullptr);
        Type(hText, "Neuer Kasten");
    }
    void InsertPicture()
    {
        const std::string picture = user.file("Hafen.bmp");
        testsupport::WriteSolidBmp(picture, 120, 80, 30, 90, 200);
        // The file name and the one placing click are set up before the command, which asks for
        // both while it runs.
        answers.files.push_back(picture);
        placements = 1;
        Command(ID_INSERT_IMAGE);
        ASSERT_EQ(Page()->GetCount(PageSlotTable::Images), 1);
    }
    // Presses the page near its corner first and the button second, so the button is the last
    // thing pressed when the command comes. ID_DELETE_IMAGE deletes buttons as well as pictures.
    void DeleteButton(const std::string& face)
    {
        CFunctionButton* button = Button(face);
        ASSERT_NE(button, nullptr) << face;
        Press(View()->GetSafeHwnd(), POINT{10, 10});
        Press(button->GetSafeHwnd(), POINT{20, 10});
        Command(ID_DELETE_IMAGE);
        ASSERT_EQ(Button(face), nullptr) << face;
    }
    void DeleteJump() { DeleteButton(jumpFace); }
    void MoveJump()
    {
        CFunctionButton* button = Button(jumpFace);
        ASSERT_NE(button, nullptr);
        Press(View()->GetSafeHwnd(), POINT{10, 10});
        // Grabs the button inside its face and takes it 60 to the right and 80 down.
        Drag(button->GetSafeHwnd(), POINT{30, 12}, CSize(60, 80));
    }
    void ResizeJump()
    {
        CFunctionButton* button = Button(jumpFace);
        ASSERT_NE(button, nullptr);
        Press(View()->GetSafeHwnd(), POINT{10, 10});
        // Unlike the move, the resize presses the button before the drag, so it is already
        // selected when its corner is grabbed.
        Press(button->GetSafeHwnd(), POINT{30, 12});
        CRect client;
        button->GetClientRect(&client);
        // The grip is 2 pixels in from the lower right corner, worked out from the size the button
        // has now: a client area of 120 by 30 would be grabbed at (118, 28).
        Drag(button->GetSafeHwnd(), POINT{client.right - 2, client.bottom - 2}, CSize(50, 40));
    }
    void RenameJump()
    {
        CFunctionButton* button = Button(jumpFace);
        ASSERT_NE(button, nullptr);
        // Queued before the double-click, because the sheet opens and closes while that click is
        // handled.
        Expect(0, [](CWnd* pSheet) {
            auto* sheet = static_cast<CSheetFunctBtn*>(pSheet);
            // The face field is on one of the sheet's pages, whose position is not assumed: the
            // pages are made active in turn until one has the control.
            for (int i = 0; i < sheet->GetPageCount(); ++i) {
                sheet->SetActivePage(i);
                if (CWnd* face = sheet->GetActivePage()->GetDlgItem(IDC_FUNCTBTN_FACE_TEXT)) {
                    face->SetWindowText("&Zu den Lektionen");
                    break;
                }
            }
            sheet->PressButton(PSBTN_OK);
            return IDOK;
        });
        Press(View()->GetSafeHwnd(), POINT{10, 10});
        Press(button->GetSafeHwnd(), POINT{30, 12});
        // Completes the double-click: the press before it is the first click, then come the second
        // button-down, as WM_LBUTTONDBLCLK, and its release.
        platform::SimulateMouseButton(button->GetSafeHwnd(), WM_LBUTTONDBLCLK, POINT{30, 12});
        platform::SimulateMouseButton(button->GetSafeHwnd(), WM_LBUTTONUP, POINT{30, 12});
        AfxPumpPendingMessages();
        // Looked up under the new face, since jumpFace no longer names a button on the page.
        ASSERT_NE(Button("&Zu den Lektionen"), nullptr);
    }
    void RetitleCourse()
    {
        Expect(0, [](CWnd* pSheet) {
            auto* sheet = static_cast<CCourseSettingsDlg*>(pSheet);
            // The title is set in the sheet's main page and takes effect through OK; the check
            // after the command reads it from the view's settings.
            sheet->m_main.SetDlgItemText(IDC_COURSE_TITLE, "Hafenkurs");
            sheet->PressButton(PSBTN_OK);
            return IDOK;
        });
        Command(ID_EDIT_COURSE_PROPERTIES);
        ASSERT_EQ(std::string(View()->GetCourseSettings().m_strTitle.GetString()), "Hafenkurs");
    }
    // The first page copied in the table of contents and pasted after the
    // second.
    void PastePage()
    {
        CNavObjBase* intro = View()->FindBookById(1);
        ASSERT_NE(intro, nullptr);
        const int nPages = intro->GetPageCount();
        // The function captures locals by reference, which holds because the command below runs
        // the dialog to its end before this method returns.
        Expect(IDD_TOC, [&](CWnd* pWnd) {
            auto* toc = static_cast<CTocDlg*>(pWnd);
            CTreeCtrl& tree = toc->m_tree;
            auto click = [&](HTREEITEM h) { ClickTreeItem(tree, h); };
            click(toc->FindPageItem(intro, 0));
            ClickButton(toc, IDC_TOC_COPY);
            click(toc->FindPageItem(intro, 1));
            ClickButton(toc, IDC_TOC_PASTE);
            AfxPumpPendingMessages();
            // Cancel closes the contents after the paste has been carried out; the page count
            // below shows that the pasted page stays.
            return IDCANCEL;
        });
        Command(ID_EDIT_TOC);
        ASSERT_EQ(intro->GetPageCount(), nPages + 1);
    }
    // A deletion taken back with Ctrl+Z after the working copy had it: the
    // copy takes the button back too.
    void UndoDelete()
    {
        // The move gives the run a change that outlasts the undo. Without it, Ctrl+Z would bring
        // the page back to its first state, and the test's check that "before" and "after" differ
        // would fail.
        MoveJump();
        DeleteButton(popupFace);
        // Waits so that the working copy holds the deletion before it is undone; the run's own
        // wait afterwards must then bring the copy up to date again.
        ASSERT_TRUE(WaitForThePause());
        CtrlZ();
        ASSERT_NE(Button(popupFace), nullptr);
    }

protected:
    // The course as the author sees it: its title, its books and pages, the
    // page shown and every element on it with its place and what it shows.
    std::string Describe()
    {
        // Built as one string so that it can cross from the killed process to the test as printed
        // text and be compared there by equality. A new kind of edit must show in it, or the test
        // takes the change as not made.
        std::string d = "title=" + std::string(View()->GetCourseSettings().m_strTitle.GetString());
        // Looks at book ids 1 and 2 and skips one that is absent; a book with another id would not
        // appear.
        for (int nBook : {1, 2})
            if (CNavObjBase* book = View()->FindBookById(nBook)) {
                d += " | book " + std::string(book->GetName().GetString()) + ":";
                for (int i = 0; i < book->GetPageCount(); ++i)
                    d += " [" + std::string(book->GetPageName(i).GetString()) + "]";
            }
        // Book id and page index of what is shown, with -1 for the book when none is current.
        d += " | shown " + std::to_string(View()->GetCurrentBook() ? View()->GetCurrentBook()->GetBookId() : -1) + "/" +
             std::to_string(View()->GetShownPageIndex());
        // The tables are walked in a fixed order with a bar before each, so an element that
        // changes tables changes the text even if its place is the same.
        for (PageSlotTable table : {PageSlotTable::Images, PageSlotTable::Videos, PageSlotTable::Buttons,
                                    PageSlotTable::Questions, PageSlotTable::Editors}) {
            d += " |";
            for (int i = 0; i < Page()->GetCount(table); ++i) {
                CPageElement* element = Page()->GetSlot(table, i);
                if (!element)
                    continue;
                // An element reads as its rectangle and then its content: a button might give
                // "(40,60,160,90 &Tip)". Pictures, videos and questions give the rectangle alone.
                const CRect rc = element->GetRect();
                d += " (" + std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) +
                     "," + std::to_string(rc.bottom);
                if (auto* button = dynamic_cast<CFunctionButton*>(element->GetElementWindow()))
                    d += " " + std::string(button->m_strFaceText.GetString());
                if (table == PageSlotTable::Editors)
                    if (CEditor* editor = CEditorElement::EditorOf(element))
                        d += " " + ShownText(editor->GetSafeHwnd());
                d += ")";
            }
        }
        // Line breaks become slashes because the killed run prints the description on one line and
        // Line() reads up to the first line break. The test's own description passes through here
        // too, so the two stay comparable.
        for (char& c : d)
            if (c == '\n' || c == '\r')
                c = '/';
        return d;
    }

    // Shared by the drags and the placing clicks; whether it is pending tells the tracking
    // callback which of the two is under way.
    testsupport::TimerHand hand;
    // Where a new element is placed, in the view's window.
    POINT placeAt{400, 300};
    // Clicks to make for the next placing; InsertPicture sets it to 1 before its command.
    int placements = 0;
    std::map<UINT, std::deque<std::function<int(CWnd*)>>> hands;
    const std::string jumpFace = "&Jump to the lessons";
    const std::string popupFace = "&Tip";

    // Held as members, so the picture and button kinds are registered before SetUp runs and last
    // beyond TearDown. The question kinds are instead registered in SetUp and dropped in TearDown.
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

// The name does double duty: it tells the killed run through the environment which change to make,
// and it names the test, so it must be unique and made of characters a test name may have.
struct EditCase {
    const char* name;
    void (KilledEdit::*make)();
};

// Makes a failing test report the case by its name instead of by the bytes of the struct.
void PrintTo(const EditCase& edit, std::ostream* os)
{
    *os << edit.name;
}

// Read by both processes. They are the same program, so a name sent by the test is found again in
// the killed run.
const EditCase kEdits[] = {
    {"TextBoxInsertedAndTyped", &KilledEdit::InsertTextBox},
    {"PictureInserted", &KilledEdit::InsertPicture},
    {"ButtonDeleted", &KilledEdit::DeleteJump},
    {"ButtonMoved", &KilledEdit::MoveJump},
    {"ButtonResized", &KilledEdit::ResizeJump},
    {"ButtonSettingsChanged", &KilledEdit::RenameJump},
    {"CourseSettingsChanged", &KilledEdit::RetitleCourse},
    {"PagePastedInTheContents", &KilledEdit::PastePage},
    {"DeletionTakenBackWithCtrlZ", &KilledEdit::UndoDelete},
};

// The killed run: started by KilledEdits with the change to make, the
// course and the user's cache (where the working copy goes); skipped
// otherwise.
class KilledEditRun : public KilledEdit {};

TEST_F(KilledEditRun, MakesTheChangeWaitsForThePauseAndIsKilled)
{
    // Without the variable this is an ordinary run of the whole test program, where killing the
    // process would end the other tests as well.
    const char* name = std::getenv("BREVAL_KILLED_EDIT");
    if (!name)
        GTEST_SKIP() << "the killed run of KilledEdits";
    // The working copy goes where the test looks for it.
    ScopedEnv cache("XDG_CACHE_HOME", std::getenv("BREVAL_KILLED_CACHE"));
    // Stays null for a name not in the table, which the assertion below reports before the program
    // is started.
    const EditCase* edit = nullptr;
    for (const EditCase& c : kEdits)
        if (std::string(c.name) == name)
            edit = &c;
    ASSERT_NE(edit, nullptr) << name;
    Start(TRUE, std::getenv("BREVAL_KILLED_COURSE"));
    ASSERT_TRUE(Doc()->IsEditing());
    // Printed before the change, so the test can tell a change that did nothing from one that was
    // kept.
    std::printf("before=%s\n", Describe().c_str());
    (this->*edit->make)();
    // Stops a run whose change failed part way. It then ends without the kill, and the test sees
    // the wrong exit status together with the output.
    ASSERT_FALSE(HasFatalFailure());
    const bool kept = WaitForThePause();
    std::printf("after=%s\nkept=%d\n", Describe().c_str(), kept ? 1 : 0);
    // SIGKILL gives the process no chance to write out its buffers, so lines still held in stdout
    // would be lost without this.
    std::fflush(stdout);
    ::raise(SIGKILL);
}

class KilledEdits : public KilledEdit, public ::testing::WithParamInterface<EditCase> {};

// Returns the value of a "key=value" line, or an empty string if there is none. In "\nkept=1\n"
// the key "kept" is found at 0, the value starts at 0 + 4 + 2 = 6 and ends at the line break at 7,
// giving "1". The leading line break keeps a key from matching inside a line.
std::string Line(const std::string& out, const std::string& key)
{
    const size_t at = out.find("\n" + key + "=");
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + key.size() + 2;
    return out.substr(start, out.find('\n', start) - start);
}

TEST_P(KilledEdits, AreOfferedBackAfterAKill)
{
    const EditCase& edit = GetParam();
    const std::string folder = user.file("\xC3\x9C"
                                         "bungen");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string course = folder + "/K\xC3\xBCrs.QXC";
    ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(course).str(), samplecourse::SampleSpec()));
    // The course's bytes before either process opens it, compared after the kill and again after
    // the changes are taken back.
    const std::string original = WholeFile(course);
    const std::string tmp = user.file("tmp");
    ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);

    std::string out;
    int ended = 0;
    {
        // The child inherits these variables. They end with the block, so the program started
        // later in this process does not run under them.
        ScopedEnv what("BREVAL_KILLED_EDIT", edit.name);
        ScopedEnv where("BREVAL_KILLED_COURSE", course);
        ScopedEnv cache("BREVAL_KILLED_CACHE", user.file("cache"));
        // The killed run's own folders stay inside this test's.
        ScopedEnv temp("TMPDIR", tmp);
        ScopedEnv platformName("QT_QPA_PLATFORM", "offscreen");
        // readlink writes no closing null. The zeroed buffer, with one byte held back, supplies
        // it.
        char self[4096] = {};
        ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
        // The line break put in front lets Line() find a key on the very first line of output.
        out = "\n" + testsupport::ProgramOutput({self, "--gtest_filter=KilledEditRun.*"}, -1, &ended);
    }
    // 128 plus the signal number, here 137, marks an end by that signal. A skipped run or a failed
    // assertion in the child ends otherwise and stops the test here.
    ASSERT_EQ(ended, 128 + SIGKILL) << out;
    EXPECT_EQ(Line(out, "kept"), "1") << out;
    const std::string before = Line(out, "before"), after = Line(out, "after");
    ASSERT_FALSE(after.empty()) << out;
    // Guards the comparison further down: with an edit that did nothing, the untouched course
    // would match "after" and the test would pass without proving anything.
    ASSERT_NE(before, after) << "the change was not made";
    // The course file is as it was.
    EXPECT_TRUE(WholeFile(course) == original);

    // Writer mode again: the changes are offered, taken back and shown.
    answers.Reply(kOffer, IDYES);
    Start(TRUE, course);
    // Counted and not just looked for, so an offer made twice fails as well.
    EXPECT_EQ(std::count(answers.messages.begin(), answers.messages.end(), kOffer), 1);
    ASSERT_TRUE(Doc()->IsEditing());
    // The changes taken back are in the open document and not yet in the course file, so the
    // document counts as modified while the file keeps its original bytes.
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(Describe(), after);
    EXPECT_TRUE(WholeFile(course) == original);
}

// Makes one test per row of the table and names it after the row, so a single kind of change can
// be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Changes, KilledEdits, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

} // namespace
