// What a window manager is told about the program's top-level windows, read
// as the manager reads it from an X server: a dialog without a sizing border
// has one size only (its WM_NORMAL_HINTS give the same smallest and largest
// size, so the manager draws no sizing handle under it and offers no
// maximise), and its frame offers a minimise or maximise button only where
// the dialog's style asks for one. Windows with a sizing border, and Zoom
// Image (which the program maximises), stay free to be sized.
//
// Under a window manager (openbox), a modal dialog stays above the window
// it blocks: a click on that window leaves the dialog on top, with the
// keyboard. A message box is a dialog of the window it belongs to.
//
// The windows are shown on an X server of the test's own, in a process of
// its own (the test program again, on the xcb platform).
#include "platform/resources/Resources.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"
#include "resources/ids/ConfirmMessageBox.h"
#include "resources/ids/CourseSettingsDlg.h"
#include "resources/ids/SlideDialogs.h"
#include "resources/ids/SmallDialogs.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/WinApp.h"
#include "tests/support/BusyMachine.h"
#include "tests/support/ModalScript.h"
#include "resources/ids/ImageMenu.h"
#include "resources/ids/ImageViewerDlg.h"
#include "resources/ids/MediaChooser.h"
#include "resources/ids/TocDlg.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RunEvents.h"
#include "tests/support/XDesktop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::ManagedWindow;
using testsupport::OnAnXServer;
using XServerView = testsupport::XDesktop;

struct DialogCase {
    UINT templateId;
    const char* what;
    bool oneSize;
    bool minimiseButton;
    bool maximiseButton;
};

std::ostream& operator<<(std::ostream& os, const DialogCase& c) { return os << c.what; }

class DialogOnX : public ::testing::TestWithParam<DialogCase> {};

// A dialog of the program's resources shown modeless; it then grows by its
// skin's margin, as every dialog of the program does after it is made.
TEST_P(DialogOnX, TellsTheWindowManagerWhetherItMayBeSized)
{
    if (!OnAnXServer())
        GTEST_SKIP() << "runs on an X server, from WindowManagerHints.DialogsOnAnXServer";
    const DialogCase& c = GetParam();
    XServerView server;
    ASSERT_TRUE(server.Connected());
    CDialog dialog(c.templateId);
    ASSERT_TRUE(dialog.Create(c.templateId));
    CString caption;
    dialog.GetWindowText(caption);
    ASSERT_FALSE(caption.IsEmpty());
    CRect rc;
    dialog.GetWindowRect(&rc);
    dialog.SetWindowPos(nullptr, 0, 0, rc.Width() + 20, rc.Height() + 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog.ShowWindow(SW_SHOW);
    CRect client;
    dialog.GetClientRect(&client);
    std::optional<ManagedWindow> shown;
    ASSERT_TRUE(testsupport::RunUntil([&] {
        shown = server.Find(caption.GetString());
        return shown && shown->width == client.Width() && shown->height == client.Height();
    })) << caption.GetString();
    EXPECT_EQ(shown->OneSizeOnly(), c.oneSize)
        << "min " << shown->minWidth << "x" << shown->minHeight << ", max " << shown->maxWidth << "x" << shown->maxHeight;
    if (c.oneSize) {
        EXPECT_EQ(shown->minWidth, client.Width());
        EXPECT_EQ(shown->minHeight, client.Height());
    }
    EXPECT_EQ(shown->minimiseButton, c.minimiseButton);
    EXPECT_EQ(shown->maximiseButton, c.maximiseButton);

    // The program itself still sizes a shown dialog, and the window manager
    // hears of the new size.
    dialog.GetWindowRect(&rc);
    dialog.SetWindowPos(nullptr, 0, 0, rc.Width() + 30, rc.Height() + 10, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog.GetClientRect(&client);
    const CRect before(0, 0, shown->width, shown->height);
    EXPECT_EQ(client.Width(), before.Width() + 30);
    EXPECT_EQ(client.Height(), before.Height() + 10);
    ASSERT_TRUE(testsupport::RunUntil([&] {
        shown = server.Find(caption.GetString());
        return shown && shown->width == client.Width() && shown->height == client.Height();
    })) << caption.GetString();
    if (c.oneSize) {
        EXPECT_TRUE(shown->OneSizeOnly());
        EXPECT_EQ(shown->maxWidth, client.Width());
        EXPECT_EQ(shown->maxHeight, client.Height());
    }
    dialog.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(
    ProgramDialogs, DialogOnX,
    ::testing::Values(DialogCase{IDD_TOC, "Table of Contents: one size, no minimise or maximise", true, false, false},
                      DialogCase{IDD_IMAGE_VIEWER, "Image Viewer: one size, no minimise or maximise", true, false, false},
                      DialogCase{IDD_MEDIA_LIBRARY, "Multimedia Library: one size, a minimise button", true, true, false},
                      DialogCase{IDD_ZOOM_IMAGE, "Zoom Image: sized by maximising, a maximise button", false, false,
                                 true}));

// The main window has a sizing border and both buttons.
TEST(FrameOnX, ASizingBorderLeavesTheWindowFreeToBeSized)
{
    if (!OnAnXServer())
        GTEST_SKIP() << "runs on an X server, from WindowManagerHints.DialogsOnAnXServer";
    XServerView server;
    ASSERT_TRUE(server.Connected());
    auto* frame = new CFrameWnd; // it deletes itself when destroyed
    ASSERT_TRUE(frame->Create(nullptr, "Rahmen", WS_OVERLAPPEDWINDOW, CRect(20, 20, 620, 420)));
    frame->ShowWindow(SW_SHOW);
    std::optional<ManagedWindow> shown;
    ASSERT_TRUE(testsupport::RunUntil([&] { return (shown = server.Find("Rahmen")).has_value(); }));
    EXPECT_FALSE(shown->OneSizeOnly());
    EXPECT_TRUE(shown->minimiseButton);
    EXPECT_TRUE(shown->maximiseButton);
    frame->DestroyWindow();
}

// One kind of modal window: Open runs it (modal, over the owner given) and
// calls check while it is up.
struct ModalCase {
    const char* what;
    std::function<void(CWnd* owner, const std::function<void(CWnd* modal)>& check)> open;
};

void RunDialog(UINT templateId, CWnd* owner, const std::function<void(CWnd*)>& whileUp)
{
    CDialog dialog(templateId, owner);
    testsupport::ModalScript script;
    script.ExpectDialog(templateId, [&](platform::ModalStep&) -> std::optional<int> {
        whileUp(&dialog);
        return IDCANCEL;
    });
    dialog.DoModal();
}

void RunSheet(bool wizard, CWnd* owner, const std::function<void(CWnd*)>& whileUp)
{
    CPropertySheet sheet(wizard ? "Assistent" : "Course Properties", owner);
    CPropertyPage page(IDD_COURSE_MAIN);
    sheet.AddPage(&page);
    if (wizard)
        sheet.SetWizardMode();
    testsupport::ModalScript script;
    script.ExpectDialog(0, [&](platform::ModalStep&) -> std::optional<int> {
        whileUp(&sheet);
        return IDCANCEL;
    });
    sheet.DoModal();
}

class ModalOnX : public ::testing::TestWithParam<ModalCase> {};

std::ostream& operator<<(std::ostream& os, const ModalCase& c) { return os << c.what; }

// The modal window is shown as its modal loop shows it; then the user
// clicks the main window beside it.
TEST_P(ModalOnX, AClickOnTheBlockedWindowLeavesTheDialogAboveIt)
{
    if (!OnAnXServer())
        GTEST_SKIP() << "runs on an X server, from WindowManagerHints.ModalDialogsUnderAWindowManager";
    XServerView server;
    ASSERT_TRUE(server.Connected());
    ASSERT_TRUE(testsupport::RunUntil([&] { return server.ManagerRunning(); }));
    // A caption of its own: the main window of the case before may still
    // be on the manager's list.
    const std::string title = "Hauptfenster " + std::string(GetParam().what);
    auto* frame = new CFrameWnd; // it deletes itself when destroyed
    ASSERT_TRUE(frame->Create(nullptr, title.c_str(), WS_OVERLAPPEDWINDOW, CRect(0, 0, 780, 560)));
    frame->ShowWindow(SW_SHOW);
    xcb_window_t main = XCB_NONE;
    ASSERT_TRUE(testsupport::RunUntil([&] { return (main = server.Client(title)) != XCB_NONE; }));

    std::vector<CWnd*> modals;
    std::function<void(CWnd*)> check = [&](CWnd* modal) {
        modal->ShowWindow(SW_SHOW);
        CString caption;
        modal->GetWindowText(caption);
        xcb_window_t dialog = XCB_NONE;
        ASSERT_TRUE(testsupport::RunUntil([&] {
            dialog = server.Client(caption.GetString());
            return dialog != XCB_NONE && server.Above(dialog, main);
        })) << caption.GetString() << ": " << server.Describe(dialog, main);
        // A point of the main window that no modal window covers.
        CRect rcMain;
        frame->GetWindowRect(&rcMain);
        std::vector<CRect> covered;
        for (CWnd* w : modals) {
            CRect rc;
            w->GetWindowRect(&rc);
            covered.push_back(rc);
        }
        CRect rc;
        modal->GetWindowRect(&rc);
        covered.push_back(rc);
        std::optional<CPoint> spot;
        for (int y = rcMain.bottom - 12; y > rcMain.top + 40 && !spot; y -= 20)
            for (int x = rcMain.left + 12; x < rcMain.right - 12 && !spot; x += 20) {
                bool free = true;
                for (const CRect& c : covered)
                    free = free && !c.PtInRect(CPoint(x, y));
                if (free)
                    spot = CPoint(x, y);
            }
        ASSERT_TRUE(spot.has_value());
        server.Click(spot->x, spot->y);
        // Whatever the manager does with the click, the dialog is soon on
        // top of the window it blocks, with the keyboard, and stays there.
        const auto clicked = std::chrono::steady_clock::now();
        EXPECT_TRUE(testsupport::RunUntil([&] { return server.Active() == dialog && server.Above(dialog, main); }, 10000))
            << "active " << server.Active() << ", " << server.Describe(dialog, main) << " after "
            << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clicked).count();
        testsupport::RunFor(400);
        EXPECT_TRUE(server.Above(dialog, main));
        for (CWnd* w : modals) {
            CString outer;
            w->GetWindowText(outer);
            EXPECT_TRUE(server.Above(dialog, server.Client(outer.GetString()))) << outer.GetString();
        }
    };
    GetParam().open(frame, [&](CWnd* modal) {
        check(modal);
        modals.push_back(modal);
    });
    frame->DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(
    ProgramDialogs, ModalOnX,
    ::testing::Values(
        ModalCase{"Add Group", [](CWnd* owner, const auto& check) { RunDialog(IDD_ADD_GROUP, owner, check); }},
        ModalCase{"Add Group over Template",
                  [](CWnd* owner, const auto& check) {
                      RunDialog(IDD_TEMPLATE_MANAGER, owner, [&](CWnd* manager) {
                          check(manager);
                          RunDialog(IDD_ADD_GROUP, manager, check);
                      });
                  }},
        ModalCase{"Add Group over a Template not shown yet",
                  [](CWnd* owner, const auto& check) {
                      RunDialog(IDD_TEMPLATE_MANAGER, owner,
                                [&](CWnd* manager) { RunDialog(IDD_ADD_GROUP, manager, check); });
                  }},
        // A box the program asks from inside a dialog, given the main window
        // (as its message boxes are): it belongs to the dialog, stands above
        // it, and the dialog takes no input until it is answered.
        ModalCase{"a box given the main window over Table of Contents",
                  [](CWnd* owner, const auto& check) {
                      RunDialog(IDD_TOC, owner, [&](CWnd* contents) {
                          check(contents);
                          RunDialog(IDD_ADD_GROUP, owner, [&](CWnd* box) {
                              EXPECT_EQ(box->GetOwner(), contents);
                              EXPECT_FALSE(contents->IsWindowEnabled());
                              check(box);
                          });
                          EXPECT_TRUE(contents->IsWindowEnabled());
                      });
                  }},
        ModalCase{"media chooser", [](CWnd* owner, const auto& check) { RunDialog(IDD_AUDIO_FILE, owner, check); }},
        ModalCase{"Course Properties", [](CWnd* owner, const auto& check) { RunSheet(false, owner, check); }},
        ModalCase{"a wizard", [](CWnd* owner, const auto& check) { RunSheet(true, owner, check); }}),
    [](const ::testing::TestParamInfo<ModalCase>& info) { return "Case" + std::to_string(info.index); });

// A number field that takes 2 to 100, as Grid Size's does.
class NumberDialog : public CDialog {
public:
    explicit NumberDialog(CWnd* owner) : CDialog(IDD_EDIT_NUMBER, owner) {}
    int value = 5;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_EDIT_NUMBER_VALUE, value);
        DDV_MinMaxInt(pDX, value, 2, 100);
    }
};

constexpr uint32_t kKeysymReturn = 0xff0d;

// A user of their own (a thread beside the program's) watches the screen
// until what they wait for shows, or gives up after a while.
bool UserWaitsFor(const std::function<bool()>& shown, int ms = 10000)
{
    ms = testsupport::RoomForABusyMachine(ms);
    for (int waited = 0; waited < ms && !shown(); waited += 10)
        ::usleep(10000);
    return shown();
}

// A number out of range, Enter: the message says so; Enter closes it, and
// the key the user types next goes into the field again, with no click.
TEST(TypingOnX, AfterTheRangeMessageTheFieldHasTheKeyboard)
{
    if (!OnAnXServer())
        GTEST_SKIP() << "runs on an X server, from WindowManagerHints.ModalDialogsUnderAWindowManager";
    XServerView server;
    ASSERT_TRUE(server.Connected());
    ASSERT_TRUE(testsupport::RunUntil([&] { return server.ManagerRunning(); }));
    CWinApp app("Tasten");
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Tastenfenster", WS_OVERLAPPEDWINDOW, CRect(0, 0, 780, 560)));
    app.m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    xcb_window_t main = XCB_NONE;
    ASSERT_TRUE(testsupport::RunUntil([&] { return (main = server.Client("Tastenfenster")) != XCB_NONE; }));

    NumberDialog dialog(frame);
    std::string typed, seen;
    testsupport::ModalScript script;
    script
        .ExpectDialog(IDD_EDIT_NUMBER,
                      [&](platform::ModalStep&) -> std::optional<int> {
                          dialog.ShowWindow(SW_SHOW);
                          CString caption;
                          dialog.GetWindowText(caption);
                          xcb_window_t shown = XCB_NONE;
                          EXPECT_TRUE(testsupport::RunUntil([&] {
                              return (shown = server.Client(caption.GetString())) != XCB_NONE;
                          }));
                          // A manager may leave a new window without the
                          // keyboard: the user clicks it first.
                          if (!testsupport::RunUntil([&] { return server.Active() == shown; }, 1000)) {
                              CPoint corner(4, 4);
                              dialog.ClientToScreen(&corner);
                              server.Click(corner.x, corner.y);
                          }
                          EXPECT_TRUE(testsupport::RunUntil([&] { return server.Active() == shown; }));
                          // The keys come from a user of their own, who waits
                          // for the message and for it to go.
                          std::atomic<bool> done{false};
                          std::thread user([&] {
                              XServerView keyboard;
                              for (int i = 0; i < 3; ++i)
                                  keyboard.Key('9'); // over 100, however it joins the 5
                              keyboard.Key(kKeysymReturn);
                              UserWaitsFor(
                                  [&] {
                                      const xcb_window_t a = keyboard.Active();
                                      return a != XCB_NONE && a != shown && a != main;
                                  },
                                  5000);
                              const xcb_window_t box = keyboard.Active();
                              keyboard.Key(kKeysymReturn);
                              UserWaitsFor(
                                  [&] {
                                      const xcb_window_t a = keyboard.Active();
                                      return a != box && a != XCB_NONE;
                                  },
                                  5000);
                              // A user looks before typing on: the dialog is
                              // the active window again (a loaded machine
                              // takes its time), and a moment passes.
                              UserWaitsFor([&] { return keyboard.Active() == shown; });
                              ::usleep(1500000);
                              seen = "dialog " + std::to_string(shown) + ", main " + std::to_string(main) +
                                     ", box " + std::to_string(box) + ", then " + std::to_string(keyboard.Active());
                              keyboard.Key('7');
                              done = true;
                          });
                          testsupport::RunUntil([&] { return done.load(); }, 30000);
                          CString text;
                          testsupport::RunUntil(
                              [&] {
                                  dialog.GetDlgItemText(IDC_EDIT_NUMBER_VALUE, text);
                                  return text.Find('7') >= 0;
                              },
                              10000);
                          user.join();
                          typed = text.GetString();
                          return IDCANCEL;
                      })
        .Expect(platform::ModalKind::MessageBox, [](platform::ModalStep& step) -> std::optional<int> {
            EXPECT_NE(step.text.str().find("between 2 and 100"), std::string::npos) << step.text.str();
            return std::nullopt; // the real box, closed by the key
        });
    dialog.DoModal();
    EXPECT_TRUE(script.Done());
    EXPECT_NE(typed.find('7'), std::string::npos) << typed << "; active windows: " << seen;
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
}

// Add Group opens from Page Templates: shown already, or not yet (the
// first time, after the message that a group must be made first). The user
// types at once, or clicks the first field once and types.
struct FirstFieldCase {
    const char* what;
    bool managerShown;
    bool messageFirst;
    bool click;
};

std::ostream& operator<<(std::ostream& os, const FirstFieldCase& c) { return os << c.what; }

class FirstFieldOnX : public ::testing::TestWithParam<FirstFieldCase> {};

TEST_P(FirstFieldOnX, TheNewDialogsFirstFieldTakesTheTyping)
{
    if (!OnAnXServer())
        GTEST_SKIP() << "runs on an X server, from WindowManagerHints.ModalDialogsUnderAWindowManager";
    const FirstFieldCase& c = GetParam();
    XServerView server;
    ASSERT_TRUE(server.Connected());
    ASSERT_TRUE(testsupport::RunUntil([&] { return server.ManagerRunning(); }));
    // The dialog of the case before has left the manager's list.
    ASSERT_TRUE(testsupport::RunUntil([&] { return server.Client("Add Group") == XCB_NONE; }, 10000));
    CWinApp app("Gruppen");
    const std::string title = "Vorlagen " + std::string(c.what);
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, title.c_str(), WS_OVERLAPPEDWINDOW, CRect(0, 0, 780, 560)));
    app.m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    xcb_window_t main = XCB_NONE;
    ASSERT_TRUE(testsupport::RunUntil([&] { return (main = server.Client(title)) != XCB_NONE; }));
    ASSERT_TRUE(testsupport::RunUntil([&] { return server.Active() == main; }));

    // The user, at a keyboard and mouse of their own: Return on the message,
    // then, once Add Group is up, a click on its first field where asked,
    // and the typing.
    std::atomic<bool> boxUp{false}, groupUp{false}, done{false};
    std::string boxCaption; // set before boxUp
    CPoint field;           // on the screen, set before groupUp
    std::string seen;
    std::thread user([&] {
        XServerView hand;
        if (c.messageFirst) {
            xcb_window_t box = XCB_NONE;
            UserWaitsFor([&] { return boxUp && (box = hand.Client(boxCaption)) != XCB_NONE && hand.Active() == box; });
            hand.Key(kKeysymReturn);
            UserWaitsFor([&] { return hand.Client(boxCaption) == XCB_NONE; });
        }
        xcb_window_t dialog = XCB_NONE;
        UserWaitsFor([&] { return groupUp && (dialog = hand.Client("Add Group")) != XCB_NONE; });
        if (c.click) {
            ::usleep(300000);
            hand.Click(field.x, field.y);
        }
        // A user looks before typing: the dialog has the keyboard.
        UserWaitsFor([&] { return hand.Active() == dialog; });
        ::usleep(300000);
        seen = "dialog " + std::to_string(dialog) + ", main " + std::to_string(main) + ", active " +
               std::to_string(hand.Active());
        for (uint32_t key : {'g', 'r', 'u', 'p', 'p', 'e'})
            hand.Key(key);
        done = true;
    });

    CString typed;
    auto runGroup = [&](CWnd* owner) {
        testsupport::ModalScript script;
        if (c.messageFirst) {
            // The real box, closed by the user's key.
            script.Expect(platform::ModalKind::MessageBox, [&](platform::ModalStep& step) -> std::optional<int> {
                boxCaption = step.caption.GetString();
                boxUp = true;
                return std::nullopt;
            });
            AfxMessageBox("You must first create a template group.", MB_OK | MB_ICONINFORMATION);
        }
        CDialog group(IDD_ADD_GROUP, owner);
        script.ExpectDialog(IDD_ADD_GROUP, [&](platform::ModalStep&) -> std::optional<int> {
            group.ShowWindow(SW_SHOW);
            CRect rc;
            group.GetDlgItem(IDC_ADDGROUP_NAME)->GetWindowRect(&rc);
            field = rc.CenterPoint();
            groupUp = true;
            testsupport::RunUntil([&] { return done.load(); }, 40000);
            testsupport::RunUntil(
                [&] {
                    group.GetDlgItemText(IDC_ADDGROUP_NAME, typed);
                    return typed == "gruppe";
                },
                5000);
            return IDCANCEL;
        });
        group.DoModal();
    };
    CDialog manager(IDD_TEMPLATE_MANAGER, frame);
    testsupport::ModalScript script;
    script.ExpectDialog(IDD_TEMPLATE_MANAGER, [&](platform::ModalStep&) -> std::optional<int> {
        if (c.managerShown) {
            manager.ShowWindow(SW_SHOW);
            CString caption;
            manager.GetWindowText(caption);
            xcb_window_t manager = XCB_NONE;
            EXPECT_TRUE(testsupport::RunUntil([&] {
                manager = server.Client(caption.GetString());
                return manager != XCB_NONE && server.Active() == manager;
            }));
        }
        runGroup(&manager);
        return IDCANCEL;
    });
    manager.DoModal();
    user.join();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(std::string(typed.GetString()), "gruppe") << seen;
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(
    AddGroup, FirstFieldOnX,
    ::testing::Values(FirstFieldCase{"over Page Templates, typed at once", true, false, false},
                      FirstFieldCase{"over Page Templates, one click first", true, false, true},
                      FirstFieldCase{"the first time, typed at once", false, true, false},
                      FirstFieldCase{"the first time, one click first", false, true, true}),
    [](const ::testing::TestParamInfo<FirstFieldCase>& info) { return "Case" + std::to_string(info.index); });

// A message box, the platform's plain one or the program's own, is to the
// window manager a dialog of the window it belongs to: its type is a
// dialog's, it is transient for that window, it has one size and asks for
// no minimise or maximise button. A box asked from inside a dialog, given
// the main window as the program's boxes are, belongs to the dialog. (A
// window manager may still put buttons of its own on every dialog: openbox
// 3.6 gives each a minimise button and a greyed maximise button.)
struct BoxCase {
    const char* what;
    bool programsOwn;
    bool fromDialog;
};

std::ostream& operator<<(std::ostream& os, const BoxCase& c) { return os << c.what; }

class BoxOnX : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxOnX, AMessageBoxIsADialogOfTheWindowItBelongsTo)
{
    if (!OnAnXServer())
        GTEST_SKIP() << "runs on an X server, from WindowManagerHints.ModalDialogsUnderAWindowManager";
    const BoxCase& c = GetParam();
    XServerView server;
    ASSERT_TRUE(server.Connected());
    ASSERT_TRUE(testsupport::RunUntil([&] { return server.ManagerRunning(); }));
    CWinApp app("Kasten");
    const std::string title = "Kastenfenster " + std::string(c.what);
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, title.c_str(), WS_OVERLAPPEDWINDOW, CRect(0, 0, 780, 560)));
    app.m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    xcb_window_t owner = XCB_NONE;
    ASSERT_TRUE(testsupport::RunUntil([&] { return (owner = server.Client(title)) != XCB_NONE; }));

    std::optional<ManagedWindow> box;
    auto ask = [&] {
        if (c.programsOwn) {
            // The program's own box, shown as its modal loop shows it.
            CDialog dialog(IDD_CONFIRM_MESSAGE_BOX, frame);
            testsupport::ModalScript script;
            script.ExpectDialog(IDD_CONFIRM_MESSAGE_BOX, [&](platform::ModalStep&) -> std::optional<int> {
                dialog.SetWindowText("Eigener Kasten");
                dialog.ShowWindow(SW_SHOW);
                xcb_window_t shown = XCB_NONE;
                EXPECT_TRUE(testsupport::RunUntil([&] { return (shown = server.Client("Eigener Kasten")) != XCB_NONE; }));
                if (shown != XCB_NONE)
                    box = server.Read(shown);
                return IDCANCEL;
            });
            dialog.DoModal();
            EXPECT_TRUE(script.Done());
            return;
        }
        // The real box, read and closed by a user of their own.
        std::string caption; // set before up
        std::atomic<bool> up{false};
        std::thread user([&] {
            XServerView eye;
            xcb_window_t shown = XCB_NONE;
            UserWaitsFor([&] { return up && (shown = eye.Client(caption)) != XCB_NONE && eye.Active() == shown; });
            if (shown != XCB_NONE)
                box = eye.Read(shown);
            eye.Key(kKeysymReturn);
        });
        testsupport::ModalScript script;
        script.Expect(platform::ModalKind::MessageBox, [&](platform::ModalStep& step) -> std::optional<int> {
            caption = step.caption.GetString();
            up = true;
            return std::nullopt;
        });
        AfxMessageBox("Kasten gesehen?", MB_OK | MB_ICONINFORMATION);
        user.join();
        EXPECT_TRUE(script.Done());
    };
    if (c.fromDialog) {
        RunDialog(IDD_TOC, frame, [&](CWnd* contents) {
            contents->ShowWindow(SW_SHOW);
            CString caption;
            contents->GetWindowText(caption);
            EXPECT_TRUE(testsupport::RunUntil([&] {
                owner = server.Client(caption.GetString());
                return owner != XCB_NONE && server.Active() == owner;
            }));
            ask();
        });
    } else {
        ask();
    }
    ASSERT_TRUE(box.has_value());
    EXPECT_TRUE(box->dialogType);
    EXPECT_EQ(box->transientFor, owner) << "main " << server.Client(title);
    EXPECT_TRUE(box->OneSizeOnly())
        << "min " << box->minWidth << "x" << box->minHeight << ", max " << box->maxWidth << "x" << box->maxHeight;
    EXPECT_FALSE(box->minimiseButton);
    EXPECT_FALSE(box->maximiseButton);
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(
    MessageBoxes, BoxOnX,
    ::testing::Values(BoxCase{"a plain box over the main window", false, false},
                      BoxCase{"a plain box asked from inside a dialog", false, true},
                      BoxCase{"the program's own box over the main window", true, false},
                      BoxCase{"the program's own box asked from inside a dialog", true, true}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return "Case" + std::to_string(info.index); });

TEST(WindowManagerHints, ModalDialogsUnderAWindowManager)
{
    if (!testsupport::OnPath("Xvfb") || !testsupport::OnPath("openbox"))
        GTEST_SKIP() << "Xvfb or openbox is not installed";
    testsupport::TestDesktop desktop(true);
    ASSERT_TRUE(desktop.Ready());
    EXPECT_EQ(desktop.RunTests("ProgramDialogs/ModalOnX.*:TypingOnX.*:AddGroup/FirstFieldOnX.*:MessageBoxes/BoxOnX.*"), 0);
}

TEST(WindowManagerHints, DialogsOnAnXServer)
{
    if (!testsupport::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    testsupport::TestDesktop desktop(false);
    ASSERT_TRUE(desktop.Ready());
    EXPECT_EQ(desktop.RunTests("ProgramDialogs/DialogOnX.*:FrameOnX.*"), 0);
}

} // namespace
