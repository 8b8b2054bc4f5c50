/*
 * Drives the document, view and frame classes through a real application object, mostly by handing
 * them the messages and calls a running program would give. A document template makes the test
 * document, frame and view from their runtime classes, and their handlers write a word to one
 * shared log, which shows who answered a command and in what order. The fixture sets the resource
 * text, clears the log and builds a new application for each test, then takes down the window and
 * the posted quit. Modal boxes are answered by hooks, so no test waits for a user. Command line
 * parsing is tested apart, without the fixture.
 */
#include "platform/core/Modal.h"
#include "UiTestSupport.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Accelerators.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/SingleDocTemplate.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "tests/support/ScopedModalHook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// At file scope because the template creates the objects that write to it, so a test can't hand
// them a log of its own. SetUp empties it, which also drops a "doc deleted" left by the teardown
// before.
std::vector<std::string> g_calls;
constexpr UINT ID_BOTH = 40001;
constexpr UINT ID_FRAME_ONLY = 40002;
constexpr UINT ID_DOC_ONLY = 40003;
// Mapped by none of the three classes, so menu items and buttons with it must come out disabled
// without an update handler.
constexpr UINT ID_NO_HANDLER = 40004;
// The view has a handler for it and an update handler that disables it; "disabled ran" in the log
// would mean the disabling was passed over.
constexpr UINT ID_DISABLED = 40005;

// Answers ID_BOTH as the view and the frame do, and ID_DOC_ONLY alone. Being created by runtime
// class, it needs the dynamic creation macros and a constructor without arguments.
class TestDoc : public CDocument {
    DECLARE_DYNCREATE(TestDoc)

public:
    TestDoc()
    {
        MapCommand(ID_BOTH, &TestDoc::OnBoth);
        MapCommand(ID_DOC_ONLY, &TestDoc::OnDocOnly);
    }
    // Lets the closing test see that the document is really deleted, and just once.
    ~TestDoc() override { g_calls.push_back("doc deleted"); }
    // Goes to 2 when New is chosen again, since the same object is used anew instead of a second
    // one being made.
    int news = 0;
    BOOL OnNewDocument() override
    {
        ++news;
        return CDocument::OnNewDocument();
    }

private:
    void OnBoth() { g_calls.push_back("doc"); }
    void OnDocOnly() { g_calls.push_back("doc"); }
};
IMPLEMENT_DYNCREATE(TestDoc, CDocument)

class TestView : public CView {
    DECLARE_DYNCREATE(TestView)

public:
    TestView()
    {
        MapCommand(ID_BOTH, &TestView::OnBoth);
        MapUpdateCommandUI(ID_DISABLED, &TestView::OnUpdateDisabled);
        MapCommand(ID_DISABLED, &TestView::OnDisabled);
    }
    // Must be 1 after the first document opens: neither left out nor done twice.
    int initialUpdates = 0;
    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override
    {
        ++initialUpdates;
        CView::OnInitialUpdate();
    }

private:
    void OnBoth() { g_calls.push_back("view"); }
    void OnDisabled() { g_calls.push_back("disabled ran"); }
    void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
};
IMPLEMENT_DYNCREATE(TestView, CView)

class TestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(TestFrame)

public:
    TestFrame()
    {
        // Mapped here as well so that the view has a rival: its answer then proves the order of
        // the search, not just that a handler was found.
        MapCommand(ID_BOTH, &TestFrame::OnBoth);
        MapCommand(ID_FRAME_ONLY, &TestFrame::OnFrameOnly);
    }

private:
    void OnBoth() { g_calls.push_back("frame"); }
    void OnFrameOnly() { g_calls.push_back("frame"); }
};
IMPLEMENT_DYNCREATE(TestFrame, CFrameWnd)

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::EnsureApp();
        // The number must be the one given to the template below. The doubled backslash leaves the
        // \n for the resource reader to turn into a line break; the part after it is the name a
        // new document gets.
        platform::SetResourceScriptForTesting("STRINGTABLE\nBEGIN\n    9999 \"Test\\nUntitled\"\nEND\n");
        g_calls.clear();
        app = std::make_unique<CWinApp>("Test");
        tmpl = new CSingleDocTemplate(9999, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame), RUNTIME_CLASS(TestView));
        app->AddDocTemplate(tmpl);
    }
    void TearDown() override
    {
        // A test may have closed the main window itself, which leaves m_pMainWnd null and nothing
        // to destroy.
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) {
            CWnd* main = app->m_pMainWnd;
            app->m_pMainWnd = nullptr;
            // Marked unmodified so that nothing in the teardown has a reason to ask about saving,
            // with no hook left to answer.
            if (auto* doc = dynamic_cast<CFrameWnd*>(main)->GetActiveDocument())
                doc->SetModifiedFlag(FALSE);
            main->DestroyWindow();
        }
        app.reset();
        // The posted quit is kept by the platform, not by the application object, so it would
        // outlive app.reset() and reach the next test.
        platform::ResetQuit();
    }
    // Null while there is no main window, or when it is not a TestFrame.
    TestFrame* Frame() { return dynamic_cast<TestFrame*>(app->m_pMainWnd); }

    std::unique_ptr<CWinApp> app;
    CSingleDocTemplate* tmpl = nullptr;
};

TEST_F(FrameworkTest, NewDocumentMakesFrameViewAndTitle)
{
    // No path means a new, untitled document.
    CDocument* doc = app->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    TestFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<TestView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(view->initialUpdates, 1);
    EXPECT_EQ(doc->GetTitle(), "Untitled");
    EXPECT_FALSE(doc->IsModified());
    // New again reuses the one document.
    app->OnFileNew();
    EXPECT_EQ(tmpl->m_pOnlyDoc, doc);
    EXPECT_EQ(static_cast<TestDoc*>(doc)->news, 2);
    EXPECT_EQ(Frame(), frame);
}

TEST_F(FrameworkTest, CommandsReachTheViewBeforeTheFrame)
{
    ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);
    TestFrame* frame = Frame();
    frame->SendMessage(WM_COMMAND, ID_BOTH);
    frame->SendMessage(WM_COMMAND, ID_FRAME_ONLY);
    frame->SendMessage(WM_COMMAND, ID_DOC_ONLY);
    // The whole log is compared, so ID_BOTH must stop at the view: had it gone on, a further
    // "frame" or "doc" would follow "view".
    EXPECT_EQ(g_calls, (std::vector<std::string>{"view", "frame", "doc"}));
}

TEST_F(FrameworkTest, UpdateHandlersSetMenuItemsBeforeTheMenuOpens)
{
    ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, ID_BOTH, "&Both");
    popup.AppendMenu(MF_SEPARATOR);
    popup.AppendMenu(MF_STRING, ID_NO_HANDLER, "&None");
    popup.AppendMenu(MF_STRING, ID_DISABLED, "&Disabled");
    // Sent straight to the frame, so no menu has to open; the WPARAM carries the CMenu object's
    // address.
    Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(&popup), 0);
    // ID_BOTH has no update handler, yet stays enabled because a command handler exists for it.
    EXPECT_EQ(popup.GetMenuState(ID_BOTH, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(popup.GetMenuState(ID_NO_HANDLER, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(popup.GetMenuState(ID_DISABLED, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // Three commands and the separator, which takes position 1 and answers with the id 0.
    EXPECT_EQ(popup.GetMenuItemCount(), 4);
    EXPECT_EQ(popup.GetMenuItemID(1), 0u);
}

TEST_F(FrameworkTest, AcceleratorsSendCommandsUnlessDisabled)
{
    ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);
    TestFrame* frame = Frame();
    ACCEL table[] = {{FVIRTKEY, static_cast<WORD>(VK_F5), static_cast<WORD>(ID_BOTH)},
                     {FVIRTKEY, static_cast<WORD>(VK_F6), static_cast<WORD>(ID_DISABLED)}};
    frame->m_hAccelTable = CreateAcceleratorTable(table, 2);
    MSG f5{frame->GetActiveView()->m_hWnd, WM_KEYDOWN, VK_F5, 1, 0, {0, 0}};
    EXPECT_TRUE(app->PreTranslateMessage(&f5));
    MSG f6{frame->GetActiveView()->m_hWnd, WM_KEYDOWN, VK_F6, 1, 0, {0, 0}};
    // The key of a disabled command is still used up, so it doesn't reach the view as an ordinary
    // key press; only the command is held back.
    EXPECT_TRUE(app->PreTranslateMessage(&f6));
    MSG f7{frame->GetActiveView()->m_hWnd, WM_KEYDOWN, VK_F7, 1, 0, {0, 0}};
    // F7 is not in the table, so the message is left for normal dispatch.
    EXPECT_FALSE(app->PreTranslateMessage(&f7));
    EXPECT_EQ(g_calls, std::vector<std::string>{"view"});
}

TEST_F(FrameworkTest, ClosingAskesToSaveAndCancelKeepsTheFrame)
{
    CDocument* doc = app->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag();
    std::vector<CString> prompts;
    int answer = IDCANCEL;
    // Captures answer by reference, so the one hook says Cancel to the first close and No to the
    // second.
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        prompts.push_back(step.text);
        return answer;
    });
    // Kept as a handle because the second close destroys the frame; IsWindow can be asked about a
    // handle whose window is gone.
    HWND h = Frame()->m_hWnd;
    ::SendMessage(h, WM_CLOSE);
    EXPECT_TRUE(::IsWindow(h));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], "Save changes to Untitled?");
    answer = IDNO;
    ::SendMessage(h, WM_CLOSE);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_EQ(tmpl->m_pOnlyDoc, nullptr);
    // One entry: Cancel did not delete the document, and No deleted it once.
    EXPECT_EQ(g_calls, std::vector<std::string>{"doc deleted"});
    EXPECT_TRUE(platform::QuitPosted());
}

TEST_F(FrameworkTest, PathNameSetsTitleAndRecentFiles)
{
    // Answers OK to whatever box setting a path may bring up.
    testsupport::ScopedModalHook hook([](platform::ModalStep&) -> std::optional<int> { return IDOK; });
    app->LoadStdProfileSettings(4);
    CDocument* doc = app->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    // With room for four, the fifth path pushes out one.qxc and leaves five, four, three, two.
    // Naming two.qxc again moves it to the front without a second entry: two, five, four, three.
    for (const char* p : {"/a/one.qxc", "/a/two.qxc", "/a/three.qxc", "/a/four.qxc", "/a/five.qxc", "/a/two.qxc"})
        doc->SetPathName(p);
    EXPECT_EQ(doc->GetTitle(), "two.qxc");
    ASSERT_EQ(app->GetRecentFileCount(), 4);
    EXPECT_EQ(app->GetRecentFile(0), "/a/two.qxc");
    EXPECT_EQ(app->GetRecentFile(1), "/a/five.qxc");
    EXPECT_EQ(app->GetRecentFile(3), "/a/three.qxc");
}

TEST_F(FrameworkTest, BarsFollowTheirUpdateHandlers)
{
    ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);
    TestFrame* frame = Frame();
    CStatusBar status;
    ASSERT_TRUE(status.Create(frame));
    // The first pane is the one SetMessageText writes to, as the "Ready" check below shows.
    const UINT panes[] = {ID_SEPARATOR, ID_INDICATOR_CAPS};
    status.SetIndicators(panes, 2);
    status.SetPaneText(0, "Loading");
    EXPECT_EQ(status.GetPaneText(0), "Loading");
    frame->SetMessageText("Ready");
    EXPECT_EQ(status.GetPaneText(0), "Ready");

    CToolBar bar;
    ASSERT_TRUE(bar.Create(frame));
    // The separator counts as a button, so ID_DISABLED is at index 2 and ID_NO_HANDLER at 3.
    const UINT buttons[] = {ID_BOTH, ID_SEPARATOR, ID_DISABLED, ID_NO_HANDLER};
    bar.SetButtons(buttons, 4);
    frame->ShowWindow(SW_SHOW);
    // Called by hand, since no application loop runs here to reach its idle time.
    frame->OnIdleUpdateCmdUI();
    EXPECT_EQ(bar.GetButtonStyle(0) & TBBS_DISABLED, 0u);
    EXPECT_NE(bar.GetButtonStyle(2) & TBBS_DISABLED, 0u);
    EXPECT_NE(bar.GetButtonStyle(3) & TBBS_DISABLED, 0u);
    // The view is laid out below the tool bar and above the status bar.
    CRect viewRect, frameRect;
    // Window rectangles come in screen coordinates; they are turned into the frame's client
    // coordinates before being compared.
    frame->GetActiveView()->GetWindowRect(&viewRect);
    frame->ScreenToClient(&viewRect);
    frame->GetClientRect(&frameRect);
    CRect barRect;
    bar.GetWindowRect(&barRect);
    frame->ScreenToClient(&barRect);
    EXPECT_EQ(viewRect.top, barRect.bottom);
    // The status bar takes the lowest 20 pixels of the client area.
    EXPECT_EQ(viewRect.bottom, frameRect.bottom - 20);
    // Both bars are locals and die before TearDown destroys the frame, so the frame must let go of
    // them first.
    frame->RemoveControlBar(&bar);
    frame->RemoveControlBar(&status);
}

TEST(CommandLineInfo, ParsesFileAndFlags)
{
    struct Case {
        std::vector<const char*> args;
        int command;
        const char* file;
        BOOL splash;
    };
    // A leading slash alone doesn't make a flag: "/p" asks for printing, while
    // "/home/u/course.qxc" is a file to open.
    const Case cases[] = {
        {{}, CCommandLineInfo::FileNew, "", TRUE},
        {{"/home/u/course.qxc"}, CCommandLineInfo::FileOpen, "/home/u/course.qxc", TRUE},
        {{"-nologo", "c.qxc"}, CCommandLineInfo::FileOpen, "c.qxc", FALSE},
        {{"/p", "c.qxc"}, CCommandLineInfo::FilePrint, "c.qxc", TRUE},
        // A folder named beyond ASCII, in the system's UTF-8, comes in the
        // program's own encoding (Windows-1252: Ü is 0xDC).
        {{"/tmp/\xC3\x9C" "bungen/Kurs.QXC"}, CCommandLineInfo::FileOpen, "/tmp/\xDC" "bungen/Kurs.QXC", TRUE},
    };
    for (const Case& c : cases) {
        CWinApp app("T");
        // The first entry is the program's name and is no argument, so "-nologo c.qxc" gives an
        // argc of 3 and the empty case an argc of 1.
        std::vector<char*> argv{const_cast<char*>("prog")};
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        app.m_argc = static_cast<int>(argv.size());
        app.m_argv = argv.data();
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_EQ(info.m_strFileName, c.file);
        EXPECT_EQ(info.m_bShowSplash, c.splash);
    }
}

} // namespace

namespace {

// A dialog that only its own posted command ends, so it needs its loop.
class SelfEndingDialog : public CDialog {
public:
    SelfEndingDialog() : CDialog(9100) {}
    // The command is posted, not sent, so it waits in the queue until the dialog's own loop
    // fetches it. A loop cut short by an old quit would never get to it, and DoModal would not
    // return IDOK.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        ::PostMessage(m_hWnd, WM_COMMAND, IDOK, 0);
        return TRUE;
    }
};

} // namespace

TEST_F(FrameworkTest, AQuitWithoutTheApplicationLoopEndsNoLaterModalLoop)
{
    // The main window closed while nothing ran the application's loop, and
    // the events queued meanwhile were processed.
    ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);
    // Destroying the main window posts the quit, and here no application loop is running to take
    // it.
    Frame()->DestroyWindow();
    EXPECT_TRUE(platform::QuitPosted());
    uitest::PumpRounds(5);
    // The next run starts afresh, and its dialogs run until they end.
    app.reset();
    app = std::make_unique<CWinApp>("Again");
    platform::SetResourceScriptForTesting("9100 DIALOGEX 0, 0, 100, 40\nSTYLE WS_POPUP | WS_CAPTION\n"
                                          "CAPTION \"Later\"\nBEGIN\n    DEFPUSHBUTTON \"OK\", IDOK, 7, 7, 50, 14\nEND\n");
    EXPECT_FALSE(platform::QuitPosted());
    // Gives no answer, so the dialog runs its own loop and the IDOK below comes from its posted
    // command, not from the hook.
    testsupport::ScopedModalHook runs([](platform::ModalStep&) -> std::optional<int> { return std::nullopt; });
    SelfEndingDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
}
