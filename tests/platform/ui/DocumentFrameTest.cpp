// The document commands (New, Open, Save, Save As, Close with the save
// prompt), the recent-file list and its menu, the bar commands of the View
// menu, the update handlers' check marks and texts, the frame's placement,
// full screen and a frame without a menu.
#include "UiTestSupport.h"
#include "platform/core/File.h"
#include "platform/core/Modal.h"
#include "platform/resources/Resources.h"
#include "platform/core/Path.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandIds.h"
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
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Command ids used only by the menu test, one for each thing an update handler can do: TextView
// sets a check mark for the first, replaces the text of the second, and hands the third on to
// TextFrame. They must stay distinct, because the menu is searched by command id.
constexpr UINT ID_MARKED = 41001;
constexpr UINT ID_RENAMED = 41002;
constexpr UINT ID_PASSED_ON = 41003;

// A document of one line of text, written and read through Serialize.
class TextDoc : public CDocument {
    DECLARE_DYNCREATE(TextDoc)

public:
    CString m_text;
    int m_deletes = 0;
    // The one document object is reused from file to file, so old text is cleared here and not in
    // a constructor.
    void DeleteContents() override
    {
        ++m_deletes;
        m_text.Empty();
    }
    void Serialize(CArchive& ar) override
    {
        // No line end is written, so a text of "first" gives a file of exactly those five
        // characters and the tests can compare whole files. Reading takes one line only, so a text
        // with a line break in it would not survive the round trip.
        if (ar.IsStoring()) {
            ar.WriteString(m_text);
        } else {
            CString line;
            ar.ReadString(line);
            m_text = line;
        }
    }
};
IMPLEMENT_DYNCREATE(TextDoc, CDocument)

class TextView : public CView {
    DECLARE_DYNCREATE(TextView)

public:
    TextView()
    {
        MapUpdateCommandUI(ID_MARKED, &TextView::OnUpdateMarked);
        MapUpdateCommandUI(ID_RENAMED, &TextView::OnUpdateRenamed);
        MapUpdateCommandUI(ID_PASSED_ON, &TextView::OnUpdatePassedOn);
        // MFC greys a menu item that has no command handler unless its update handler sets the
        // state itself. The empty handlers give these two commands a target; ID_PASSED_ON has none
        // and relies on the explicit Enable calls in its update handlers.
        MapCommand(ID_MARKED, &TextView::OnNothing);
        MapCommand(ID_RENAMED, &TextView::OnNothing);
    }
    // The destructor is the last moment at which the view's document pointer can be seen. The
    // value is only compared afterwards, never followed, since the document may already be
    // deleted.
    ~TextView() override { documentAtEnd = GetDocument(); }
    void OnDraw(CDC*) override {}
    // Like the program's own view, it runs what was posted before it goes.
    void OnDestroy() override
    {
        // Runs before the base class handles the destruction, so a posted command is carried out
        // while the view is still attached to its frame and document.
        if (pumpWhenDestroyed)
            AfxPumpPendingMessages();
        CView::OnDestroy();
    }
    int checkState = 1;
    // Both are static because the framework creates the view from its runtime class, and the
    // result is read after the view has been deleted. A test that sets the flag must clear it
    // again, or views of later tests would pump too.
    static inline bool pumpWhenDestroyed = false;
    static inline CDocument* documentAtEnd = nullptr;

private:
    void OnNothing() {}
    void OnUpdateMarked(CCmdUI* pCmdUI) { pCmdUI->SetCheck(checkState); }
    void OnUpdateRenamed(CCmdUI* pCmdUI)
    {
        // The tab separates the caption from the shortcut text. Only the text and the enabled
        // state change; the item keeps its command id.
        pCmdUI->SetText("&Renamed\tF9");
        pCmdUI->Enable(FALSE);
    }
    // The view lets the frame decide.
    void OnUpdatePassedOn(CCmdUI* pCmdUI)
    {
        // Disabling first makes the routing visible: if the frame's handler were not reached
        // afterwards, the item would stay grey.
        pCmdUI->Enable(FALSE);
        pCmdUI->ContinueRouting();
    }
};
IMPLEMENT_DYNCREATE(TextView, CView)

class TextFrame : public CFrameWnd {
    DECLARE_DYNCREATE(TextFrame)

public:
    // The view comes before the frame in command routing, so this handler runs only because the
    // view's handler calls ContinueRouting.
    TextFrame() { MapUpdateCommandUI(ID_PASSED_ON, &TextFrame::OnUpdatePassedOn); }
    int frameUpdates = 0;

private:
    void OnUpdatePassedOn(CCmdUI* pCmdUI)
    {
        ++frameUpdates;
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(1);
    }
};
IMPLEMENT_DYNCREATE(TextFrame, CFrameWnd)

std::string Str(const RECT& r)
{
    // Turns a rectangle into text so that a failed comparison prints readable numbers: left 10,
    // top 20, right 310, bottom 270 gives "(10,20)-(310,270)".
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// Binary mode keeps line ends as they are on disk. A missing file gives an empty string, the same
// as an empty file, so callers compare with text that is not empty.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held. The temporary stream is closed at the end of the statement, so
// the file is complete before the next line of the test runs.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Everything modal the framework asks, with the answers given.
struct Asked {
    platform::ModalKind kind;
    CString text;
};

class DocumentFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::EnsureApp();
        // The string that template id 9998 refers to, with its fields separated by line breaks:
        // "Notes" appears after the document name in the caption, "Untitled" names a new document,
        // the third field is empty, then come the file filter and the extension added to names
        // typed without one.
        platform::SetResourceScriptForTesting("STRINGTABLE\nBEGIN\n    9998 \"Notes\\nUntitled\\n\\nText (*.txt)\\n.txt\"\nEND\n");
        app = std::make_unique<CWinApp>("Test");
        app->SetRegistryKey("Veldran Test");
        // The application takes the template over in AddDocTemplate, so the fixture keeps a plain
        // pointer, never deletes it, and must not use it after app has been reset.
        tmpl = new CSingleDocTemplate(9998, RUNTIME_CLASS(TextDoc), RUNTIME_CLASS(TextFrame), RUNTIME_CLASS(TextView));
        app->AddDocTemplate(tmpl);
        m_modalHook.emplace([this](platform::ModalStep& step) -> std::optional<int> {
            // Recorded before step.text is overwritten below, so asked holds what the dialog
            // proposed and not the path handed back to it.
            asked.push_back({step.kind, step.text});
            if (step.kind == platform::ModalKind::FileDialog) {
                // An empty nextPath stands for a cancelled file dialog. Any other value is
                // returned as the chosen path, and it stays set, so the next file dialog gets the
                // same one unless the test changes it.
                if (nextPath.empty())
                    return IDCANCEL;
                step.text = nextPath.c_str();
                return IDOK;
            }
            // Save prompts, replace questions and plain messages all get the same answer, so a
            // test that needs different ones must change it between commands.
            return answer;
        });
    }
    void TearDown() override
    {
        // A test may have closed its frame already, so there may be no main window here. Otherwise
        // the window goes while the application and its template still exist, and the modified
        // flag is cleared first so that leftover changes cannot bring up a save prompt.
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) {
            CWnd* main = app->m_pMainWnd;
            app->m_pMainWnd = nullptr;
            if (auto* doc = dynamic_cast<CFrameWnd*>(main)->GetActiveDocument())
                doc->SetModifiedFlag(FALSE);
            main->DestroyWindow();
        }
        app.reset();
        // A quit request left by the closed main window must not reach the next test.
        platform::ResetQuit();
    }
    TextFrame* Frame() { return dynamic_cast<TextFrame*>(app->m_pMainWnd); }
    // Gives null both when no frame is open and when the frame has no document. Command has no
    // such check and needs an open frame.
    TextDoc* Doc() { return Frame() ? dynamic_cast<TextDoc*>(Frame()->GetActiveDocument()) : nullptr; }
    // Sent rather than posted, so the whole command, including its dialogs, has finished when this
    // returns and the test can check the outcome at once.
    void Command(UINT id) { Frame()->SendMessage(WM_COMMAND, id); }
    std::vector<platform::ModalKind> Kinds() const
    {
        std::vector<platform::ModalKind> k;
        for (const Asked& a : asked)
            k.push_back(a.kind);
        return k;
    }

    // Members are destroyed in reverse order, so the profile and the folder declared before app
    // outlive it.
    testsupport::IsolatedProfile profile;
    testsupport::TempDir dir;
    std::unique_ptr<CWinApp> app;
    CSingleDocTemplate* tmpl = nullptr;
    std::vector<Asked> asked;
    std::string nextPath;
    // By default a save prompt is answered with No, which leaves the files on disk alone.
    int answer = IDNO;
    // Declared last and so destroyed first: the hook uses asked, nextPath and answer through the
    // captured fixture and must not outlive them.
    std::optional<testsupport::ScopedModalHook> m_modalHook;
};

using Kind = platform::ModalKind;

TEST_F(DocumentFrameTest, SaveAsksForANameOnceThenWritesInPlace)
{
    // Sets up the recent-file list with room for four names; the GetRecentFile checks below depend
    // on it.
    app->LoadStdProfileSettings(4);
    ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);
    TextDoc* doc = Doc();
    doc->m_text = "first";
    doc->SetModifiedFlag();

    // A new document has no name: Save asks for one, proposing the title
    // with the template's extension in the user's documents folder; a name
    // typed without one gets it.
    nextPath = dir.file("a");
    Command(ID_FILE_SAVE);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, Kind::FileDialog);
    EXPECT_EQ(asked[0].text, platform::DocumentsFolder() + "/Untitled.txt");
    EXPECT_EQ(ReadFile(dir.file("a.txt")), "first");
    EXPECT_EQ(doc->GetPathName(), dir.file("a.txt").c_str());
    EXPECT_EQ(doc->GetTitle(), "a.txt");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(app->GetRecentFile(0), dir.file("a.txt").c_str());
    CString caption;
    Frame()->GetWindowText(caption);
    EXPECT_EQ(caption, "a.txt - Notes");

    // Named now: Save writes without asking.
    asked.clear();
    doc->m_text = "second";
    doc->SetModifiedFlag();
    Command(ID_FILE_SAVE);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(ReadFile(dir.file("a.txt")), "second");

    // Save As always asks and moves the document to the new name; an
    // existing file is replaced only when the user agrees.
    WriteFile(dir.file("b.txt"), "older");
    answer = IDNO;
    nextPath = dir.file("b.txt");
    Command(ID_FILE_SAVE_AS);
    // Exactly two questions: refusing the replacement ends the command and does not bring the file
    // dialog back. Both the file and the document's name stay as they were.
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::FileDialog, Kind::MessageBox}));
    EXPECT_EQ(asked[0].text, dir.file("a.txt").c_str());
    EXPECT_EQ(ReadFile(dir.file("b.txt")), "older");
    EXPECT_EQ(doc->GetPathName(), dir.file("a.txt").c_str());
    asked.clear();
    answer = IDYES;
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::FileDialog, Kind::MessageBox}));
    EXPECT_EQ(ReadFile(dir.file("b.txt")), "second");
    EXPECT_EQ(doc->GetTitle(), "b.txt");
    EXPECT_EQ(app->GetRecentFile(0), dir.file("b.txt").c_str());
    EXPECT_EQ(app->GetRecentFile(1), dir.file("a.txt").c_str());

    // A cancelled Save As changes nothing.
    asked.clear();
    nextPath.clear();
    // Set so that the check after the cancel means something: a save would have cleared the flag.
    doc->SetModifiedFlag();
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(Kinds(), std::vector<Kind>{Kind::FileDialog});
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), dir.file("b.txt").c_str());
}

TEST_F(DocumentFrameTest, OpenReusesTheDocumentAfterTheSavePrompt)
{
    WriteFile(dir.file("one.txt"), "from one");
    ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);
    TextFrame* frame = Frame();
    TextDoc* doc = Doc();
    doc->m_text = "unsaved";
    doc->SetModifiedFlag();

    // The order of the rows matters. Cancel leaves the document modified, and only because of that
    // does the second row get a save prompt again; No then drops the unsaved text and loads the
    // file.
    struct Row {
        int answer;
        bool opened;
    } rows[] = {{IDCANCEL, false}, {IDNO, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.answer);
        asked.clear();
        answer = r.answer;
        nextPath = dir.file("one.txt");
        Command(ID_FILE_OPEN);
        // The file is chosen first and the save prompt follows, so cancelling the file dialog
        // would never raise the question about unsaved changes.
        EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::FileDialog, Kind::MessageBox}));
        EXPECT_EQ(Frame(), frame);
        EXPECT_EQ(Doc(), doc);
        EXPECT_EQ(doc->m_text, r.opened ? "from one" : "unsaved");
        EXPECT_EQ(doc->IsModified(), r.opened ? FALSE : TRUE);
    }
    EXPECT_EQ(doc->GetTitle(), "one.txt");

    // The open dialog takes only an existing file, and tells what stands
    // where none is.
    ASSERT_EQ(::mkfifo(dir.file("pipe.txt").c_str(), 0600), 0);
    const struct {
        const char* name;
        const char* told;
    } refused[] = {
        {"missing.txt", "\nFile not found.\nCheck the file name and try again."},
        {"pipe.txt", "\nThis is a named pipe, not a file.\nChoose a file and try again."},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        asked.clear();
        nextPath = dir.file(r.name);
        Command(ID_FILE_OPEN);
        // The dialog and one message: the dialog does not come back after a refusal. The document
        // is unmodified by now, so no save prompt is mixed in.
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1].kind, Kind::MessageBox);
        EXPECT_EQ(asked[1].text, CString(dir.file(r.name).c_str()) + r.told);
        EXPECT_EQ(doc->m_text, "from one");
    }

    // A file that cannot be read (named on the command line, say): the
    // message, and the document as it was.
    asked.clear();
    // Called directly, so no file dialog comes first and the message is the only entry.
    EXPECT_EQ(app->OpenDocumentFile(dir.file("missing.txt").c_str()), nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, CString("Failed to open document \"") + dir.file("missing.txt").c_str() + "\".");
    EXPECT_EQ(Doc(), doc);
    EXPECT_EQ(doc->m_text, "from one");
    EXPECT_EQ(doc->GetPathName(), dir.file("one.txt").c_str());
}

TEST_F(DocumentFrameTest, OpenStartsInTheOpenDocumentsFolderThenTheLastOne)
{
    // A second folder is needed to tell the open document's folder from the one used before it.
    testsupport::TempDir other;
    WriteFile(dir.file("one.txt"), "from one");
    WriteFile(other.file("two.txt"), "from two");
    ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);

    // An untitled document and no earlier Open: the user's documents
    // folder, not the folder the program was started from.
    nextPath = dir.file("one.txt");
    Command(ID_FILE_OPEN);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, platform::DocumentsFolder());

    // Each row starts where the step before left off: one.txt from the first folder is open, so
    // the dialog starts there and takes two.txt; the next one starts in the other folder and goes
    // back to one.txt.
    struct Row {
        std::string open;   // the file chosen in the dialog
        std::string folder; // where the dialog started
    } rows[] = {
        {other.file("two.txt"), dir.path()},
        {dir.file("one.txt"), other.path()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.open);
        asked.clear();
        nextPath = r.open;
        Command(ID_FILE_OPEN);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, r.folder.c_str());
        EXPECT_EQ(Doc()->GetPathName(), r.open.c_str());
    }

    // With the document new again, the folder of the last Open.
    Command(ID_FILE_NEW);
    asked.clear();
    // The dialog is cancelled, but its starting folder has already been recorded by then.
    nextPath.clear();
    Command(ID_FILE_OPEN);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, dir.path().c_str());
}

TEST_F(DocumentFrameTest, ClosingAModifiedDocumentAsksOnce)
{
    struct Row {
        int answer;
        bool closed;
        const char* onDisk;
    } rows[] = {
        {IDCANCEL, false, "old"},
        {IDNO, true, "old"},
        {IDYES, true, "changed"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.answer);
        // Written afresh for every row, so that each starts from the same content whatever the row
        // before saved.
        WriteFile(dir.file("c.txt"), "old");
        ASSERT_NE(app->OpenDocumentFile(dir.file("c.txt").c_str()), nullptr);
        Doc()->m_text = "changed";
        Doc()->SetModifiedFlag();
        asked.clear();
        answer = r.answer;
        // The handle is kept because the frame object no longer exists after a successful close;
        // IsWindow can still be asked about the handle.
        HWND frame = Frame()->m_hWnd;
        ::SendMessage(frame, WM_CLOSE);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, CString("Save changes to ") + dir.file("c.txt").c_str() + "?");
        EXPECT_EQ(::IsWindow(frame), r.closed ? FALSE : TRUE);
        EXPECT_EQ(ReadFile(dir.file("c.txt")), r.onDisk);
        // Only the Cancel row gets here. Its window is closed now, so that all rows end with no
        // main window and the next one opens a new frame.
        if (!r.closed) {
            Doc()->SetModifiedFlag(FALSE);
            ::SendMessage(frame, WM_CLOSE);
            EXPECT_EQ(asked.size(), 1u); // an unmodified document closes without a prompt
        }
        EXPECT_EQ(app->m_pMainWnd, nullptr);
        EXPECT_EQ(tmpl->m_pOnlyDoc, nullptr);
        platform::ResetQuit();
    }
}

TEST_F(DocumentFrameTest, FileCloseCommandClosesTheFrameOfTheOneDocument)
{
    ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);
    HWND frame = Frame()->m_hWnd;
    Doc()->SetModifiedFlag();
    answer = IDCANCEL;
    Command(ID_FILE_CLOSE);
    EXPECT_TRUE(::IsWindow(frame));
    answer = IDNO;
    Command(ID_FILE_CLOSE);
    EXPECT_FALSE(::IsWindow(frame));
    EXPECT_EQ(asked.size(), 2u);
    // The frame is gone, so TearDown must not find a main window to destroy.
    app->m_pMainWnd = nullptr;
}

// A File Close still waiting when the window goes runs while the view is
// being destroyed: the document is deleted under the view, which must not
// reach back into it afterwards.
TEST_F(DocumentFrameTest, FileCloseRunWhileTheViewGoesLeavesTheViewNoDocument)
{
    ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);
    TextView::pumpWhenDestroyed = true;
    // Starts as a non-null pointer, so the null expected at the end can only have been written by
    // the view's destructor.
    TextView::documentAtEnd = Doc();
    CView* view = Frame()->GetActiveView();
    ASSERT_NE(view, nullptr);
    // Posted, not sent: the command stays in the queue until the view pumps messages in its
    // OnDestroy.
    view->PostMessage(WM_COMMAND, ID_FILE_CLOSE);
    CWnd* main = app->m_pMainWnd;
    app->m_pMainWnd = nullptr;
    main->DestroyWindow();
    TextView::pumpWhenDestroyed = false;
    EXPECT_EQ(TextView::documentAtEnd, nullptr);
    EXPECT_EQ(tmpl->m_pOnlyDoc, nullptr);
}

TEST_F(DocumentFrameTest, RecentFilesPersistFillTheMenuAndOpen)
{
    // Each file contains its own name, so the document's text shows which one was opened. The
    // ampersand in the third tests the escaping in the menu.
    for (const char* name : {"r1.txt", "r2.txt", "r&3.txt"})
        WriteFile(dir.file(name), name);
    app->LoadStdProfileSettings(4);
    ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);

    CMenu file;
    ASSERT_TRUE(file.CreatePopupMenu());
    file.AppendMenu(MF_STRING, ID_FILE_OPEN, "&Open...");
    file.AppendMenu(MF_SEPARATOR);
    file.AppendMenu(MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, "Recent File");
    file.AppendMenu(MF_SEPARATOR);
    file.AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit");
    auto menuTexts = [&] {
        // Sending the message a popup gets before it is shown makes the frame update the items
        // without displaying a menu. The items are then read by position, because separators have
        // no command id to look up.
        Frame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(&file), 0);
        std::vector<std::string> texts;
        for (int i = 0; i < file.GetMenuItemCount(); ++i) {
            CString t;
            file.GetMenuString(static_cast<UINT>(i), t, MF_BYPOSITION);
            const bool grey = (file.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0;
            texts.push_back(std::string(t.GetString()) + (grey ? " (grey)" : ""));
        }
        return texts;
    };
    // None yet: the placeholder stays, greyed.
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"&Open...", "", "Recent File (grey)", "", "E&xit"}));

    for (const char* name : {"r1.txt", "r2.txt", "r&3.txt"})
        ASSERT_NE(app->OpenDocumentFile(dir.file(name).c_str()), nullptr);
    // The third string is the menu text, not a path: a single ampersand would underline the next
    // character, so the menu shows it doubled.
    const std::string r1 = dir.file("r1.txt"), r2 = dir.file("r2.txt"), r3 = dir.file("r&&3.txt");
    EXPECT_EQ(menuTexts(),
              (std::vector<std::string>{"&Open...", "", "&1 " + r3, "&2 " + r2, "&3 " + r1, "", "E&xit"}));
    // Opening again refreshes the items rather than adding to them.
    EXPECT_EQ(menuTexts().size(), 7u);

    // The second entry opens its file and moves to the top.
    Command(ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(Doc()->m_text, "r2.txt");
    EXPECT_EQ(app->GetRecentFile(0), r2.c_str());

    // Cancelling the save prompt keeps the entry.
    Doc()->SetModifiedFlag();
    answer = IDCANCEL;
    Command(ID_FILE_MRU_FILE1 + 2);
    EXPECT_EQ(app->GetRecentFileCount(), 3);
    EXPECT_EQ(Doc()->m_text, "r2.txt");
    // Cleared so that the next command gets as far as the missing file instead of stopping at a
    // save prompt.
    Doc()->SetModifiedFlag(FALSE);
    answer = IDNO;

    // An entry whose file has gone is dropped when chosen.
    CFile::Remove(dir.file("r1.txt").c_str());
    Command(ID_FILE_MRU_FILE1 + 2);
    EXPECT_EQ(app->GetRecentFileCount(), 2);
    EXPECT_EQ(Doc()->m_text, "r2.txt");

    // The list survives the application through the profile.
    app->SaveStdProfileSettings();
    EXPECT_EQ(app->GetProfileString("Recent File List", "File1"), r2.c_str());
    // The profile holds the real file name with one ampersand; the doubling belongs to the menu
    // text alone.
    EXPECT_EQ(app->GetProfileString("Recent File List", "File2"), dir.file("r&3.txt").c_str());
    EXPECT_EQ(app->GetProfileString("Recent File List", "File3"), "");
    app->LoadStdProfileSettings(4);
    EXPECT_EQ(app->GetRecentFileCount(), 2);
}

TEST_F(DocumentFrameTest, BarCommandsShowAndHideTheirBarsWithACheckMark)
{
    ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);
    TextFrame* frame = Frame();
    CStatusBar status;
    ASSERT_TRUE(status.Create(frame));
    const UINT panes[] = {ID_SEPARATOR};
    status.SetIndicators(panes, 1);
    CToolBar bar;
    // The number is both the bar's window id and the command that shows or hides it, which is how
    // the menu item below finds its bar.
    ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, 59408));
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();

    CMenu view;
    ASSERT_TRUE(view.CreatePopupMenu());
    view.AppendMenu(MF_STRING, ID_VIEW_STATUS_BAR, "&Status Bar");
    view.AppendMenu(MF_STRING, 59408, "&Tools");
    view.AppendMenu(MF_STRING, 59409, "&Missing bar");
    auto state = [&](UINT id) {
        frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(&view), 0);
        return view.GetMenuState(id, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED);
    };
    EXPECT_EQ(state(ID_VIEW_STATUS_BAR), MF_CHECKED);
    EXPECT_EQ(state(59408), MF_CHECKED);
    EXPECT_EQ(state(59409), MF_GRAYED); // no bar of that id

    CRect before;
    frame->GetActiveView()->GetWindowRect(&before);
    frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(status.GetStyle() & WS_VISIBLE);
    EXPECT_EQ(state(ID_VIEW_STATUS_BAR), 0u);
    CRect after;
    frame->GetActiveView()->GetWindowRect(&after);
    EXPECT_GT(after.Height(), before.Height()); // the view took the bar's room

    // Sent twice with a check in between: the first hides the bar and the second brings it back.
    frame->SendMessage(WM_COMMAND, 59408);
    EXPECT_FALSE(bar.GetStyle() & WS_VISIBLE);
    frame->SendMessage(WM_COMMAND, 59408);
    frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(bar.GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(status.GetStyle() & WS_VISIBLE);
    EXPECT_EQ(state(ID_VIEW_STATUS_BAR), MF_CHECKED);
    // The bars are local objects and go at the end of this test, while the frame lives until
    // TearDown, so the frame has to let go of them first.
    frame->RemoveControlBar(&bar);
    frame->RemoveControlBar(&status);
}

TEST_F(DocumentFrameTest, UpdateHandlersCheckRenameAndPassOn)
{
    ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);
    TextFrame* frame = Frame();
    auto* view = dynamic_cast<TextView*>(frame->GetActiveView());
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, ID_MARKED, "&Marked");
    popup.AppendMenu(MF_STRING, ID_RENAMED, "&Old");
    popup.AppendMenu(MF_STRING | MF_GRAYED, ID_PASSED_ON, "&Passed on");

    // On, off and on again shows that the mark follows the view's state each time and is not
    // merely set once. The three rounds also account for the count of three frame updates checked
    // at the end.
    struct Row {
        int check;
        UINT expected;
    } rows[] = {{1, MF_CHECKED}, {0, 0u}, {1, MF_CHECKED}};
    for (const Row& r : rows) {
        view->checkState = r.check;
        frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(&popup), 0);
        EXPECT_EQ(popup.GetMenuState(ID_MARKED, MF_BYCOMMAND) & MF_CHECKED, r.expected);
    }
    CString text;
    popup.GetMenuString(ID_RENAMED, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "&Renamed\tF9");
    EXPECT_NE(popup.GetMenuState(ID_RENAMED, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(popup.GetMenuItemID(1), ID_RENAMED);
    // The view passed the update on; the frame's handler decided.
    EXPECT_EQ(popup.GetMenuState(ID_PASSED_ON, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED), MF_CHECKED);
    EXPECT_EQ(frame->frameUpdates, 3);
}

TEST_F(DocumentFrameTest, ShellCommandOpensTheNamedFileOrFails)
{
    WriteFile(dir.file("start.txt"), "start");
    struct Row {
        std::string arg;
        BOOL result;
        const char* text;
    } rows[] = {{dir.file("start.txt"), TRUE, "start"}, {dir.file("none.txt"), FALSE, nullptr}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.arg);
        // The application gets a pointer into this vector, which lasts for one pass of the loop
        // only; that is why m_argc and m_argv are reset after the loop.
        std::vector<char*> argv{const_cast<char*>("prog"), const_cast<char*>(r.arg.c_str())};
        app->m_argc = 2;
        app->m_argv = argv.data();
        CCommandLineInfo info;
        app->ParseCommandLine(info);
        EXPECT_EQ(app->ProcessShellCommand(info), r.result);
        if (r.text) {
            ASSERT_NE(Doc(), nullptr);
            EXPECT_EQ(Doc()->m_text, r.text);
        } else {
            EXPECT_EQ(app->m_pMainWnd, nullptr);
        }
        // The failing row expects no main window at all, so the frame opened by the row before
        // must be gone by then.
        if (app->m_pMainWnd) {
            app->m_pMainWnd->DestroyWindow();
            app->m_pMainWnd = nullptr;
        }
    }
    app->m_argc = 0;
    app->m_argv = nullptr;
}

TEST_F(DocumentFrameTest, FullScreenTwiceBringsBackPlacementAndBars)
{
    ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);
    TextFrame* frame = Frame();
    CStatusBar status;
    ASSERT_TRUE(status.Create(frame));
    const UINT panes[] = {ID_SEPARATOR};
    status.SetIndicators(panes, 1);
    frame->ShowWindow(SW_SHOW);
    frame->MoveWindow(40, 30, 500, 400);
    WINDOWPLACEMENT before{};
    ASSERT_TRUE(frame->GetWindowPlacement(&before));
    EXPECT_EQ(before.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    CRect windowBefore;
    frame->GetWindowRect(&windowBefore);

    frame->SetFullScreen(TRUE);
    EXPECT_TRUE(frame->IsFullScreen());
    EXPECT_FALSE(status.GetStyle() & WS_VISIBLE);
    CRect client;
    frame->GetClientRect(&client);
    CRect view;
    frame->GetActiveView()->GetWindowRect(&view);
    // With the status bar hidden, nothing else may take height from the client area.
    EXPECT_EQ(view.Height(), client.Height()); // the view has the whole client area

    frame->SetFullScreen(FALSE);
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_TRUE(status.GetStyle() & WS_VISIBLE);
    WINDOWPLACEMENT after{};
    ASSERT_TRUE(frame->GetWindowPlacement(&after));
    // The stored normal position and the actual window rectangle are compared separately, since
    // either could be restored without the other.
    EXPECT_EQ(Str(after.rcNormalPosition), Str(before.rcNormalPosition));
    CRect windowAfter;
    frame->GetWindowRect(&windowAfter);
    EXPECT_EQ(Str(windowAfter), Str(windowBefore));
    frame->RemoveControlBar(&status);
}

TEST_F(DocumentFrameTest, PlacementRoundTripsAndMaximisedIsReported)
{
    ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);
    TextFrame* frame = Frame();
    frame->ShowWindow(SW_SHOW);
    frame->MoveWindow(10, 20, 300, 250);
    WINDOWPLACEMENT saved{};
    ASSERT_TRUE(frame->GetWindowPlacement(&saved));
    // Moved to a different place and size first, so the comparison cannot succeed unless
    // SetWindowPlacement really moves the window back.
    frame->MoveWindow(100, 120, 420, 330);
    ASSERT_TRUE(frame->SetWindowPlacement(&saved));
    WINDOWPLACEMENT now{};
    frame->GetWindowPlacement(&now);
    EXPECT_EQ(Str(now.rcNormalPosition), Str(saved.rcNormalPosition));

    frame->ShowWindow(SW_SHOWMAXIMIZED);
    frame->GetWindowPlacement(&now);
    EXPECT_EQ(now.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_TRUE(frame->IsZoomed());
}

TEST_F(DocumentFrameTest, RemovingTheMenuGivesItsRoomToTheClientArea)
{
    CMenu bar;
    ASSERT_TRUE(bar.CreateMenu());
    CMenu filePopup;
    ASSERT_TRUE(filePopup.CreatePopupMenu());
    filePopup.AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit");
    // Detach hands the popup over to the menu bar; otherwise both filePopup and the bar would own
    // the same handle.
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(filePopup.Detach()), "&File");
    ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);
    TextFrame* frame = Frame();
    frame->SetMenu(&bar);
    frame->ShowWindow(SW_SHOW);
    frame->MoveWindow(0, 0, 400, 300);
    CRect window, client;
    frame->GetWindowRect(&window);
    // Measured before any events are pumped, to be compared with the size after pumping.
    frame->GetClientRect(&client);
    ASSERT_EQ(frame->GetMenu(), &bar);
    // The menu bar takes its room at once, not only after events ran.
    uitest::PumpRounds(5);
    CRect settled;
    frame->GetClientRect(&settled);
    EXPECT_EQ(Str(client), Str(settled));

    // This also makes the frame forget bar, a local object that is gone before TearDown destroys
    // the frame.
    EXPECT_TRUE(frame->SetMenu(nullptr));
    EXPECT_EQ(frame->GetMenu(), nullptr);
    CRect windowAfter, clientAfter, view;
    frame->GetWindowRect(&windowAfter);
    frame->GetClientRect(&clientAfter);
    frame->GetActiveView()->GetWindowRect(&view);
    EXPECT_EQ(windowAfter, window);
    EXPECT_GT(clientAfter.Height(), client.Height());
    EXPECT_EQ(view.Height(), clientAfter.Height());
}

TEST(WindowMetrics, WorkAreaAndAdjustedRectangles)
{
    uitest::EnsureApp();
    RECT work{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_GT(work.right - work.left, 0);
    EXPECT_LE(work.right - work.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_FALSE(SystemParametersInfo(0x1234, 0, &work, 0));

    const int frame = GetSystemMetrics(SM_CXFRAME);
    const int dlg = GetSystemMetrics(SM_CXDLGFRAME);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    const int menu = GetSystemMetrics(SM_CYMENU);
    // Each row grows a client area of 100 by 50 outwards. A thin border adds 1 on every side,
    // giving (-1,-1)-(101,51); the client edge adds 2, giving (-2,-2)-(102,52). Caption and menu
    // add height at the top only, and their sizes are read from the system above.
    struct Row {
        DWORD style;
        BOOL menu;
        DWORD exStyle;
        CRect expected;
    } rows[] = {
        {WS_OVERLAPPEDWINDOW, TRUE, 0, CRect(-frame, -frame - caption - menu, 100 + frame, 50 + frame)},
        {WS_OVERLAPPEDWINDOW, FALSE, 0, CRect(-frame, -frame - caption, 100 + frame, 50 + frame)},
        {WS_POPUP | WS_CAPTION, FALSE, 0, CRect(-dlg, -dlg - caption, 100 + dlg, 50 + dlg)},
        {WS_POPUP | WS_BORDER, FALSE, 0, CRect(-1, -1, 101, 51)},
        {WS_POPUP, FALSE, 0, CRect(0, 0, 100, 50)},
        {WS_CHILD, FALSE, WS_EX_CLIENTEDGE, CRect(-2, -2, 102, 52)},
    };
    for (const Row& r : rows) {
        // A new rectangle for every row, because the call changes it in place.
        CRect rc(0, 0, 100, 50);
        ASSERT_TRUE(AdjustWindowRectEx(&rc, r.style, r.menu, r.exStyle));
        EXPECT_EQ(rc, r.expected) << std::hex << r.style;
    }
}

// A frame whose size the program fixes, as a course with a fixed screen
// size does.
class FixedFrame : public CFrameWnd {
public:
    BOOL fixed = FALSE;
    CSize size{320, 240};
    int asked = 0;

protected:
    void OnGetMinMaxInfo(MINMAXINFO* mmi) override
    {
        ++asked;
        // With minimum and maximum tracking size equal, only one size is left, and ptMaxSize
        // applies the same bound when maximised. While fixed is FALSE, the limits passed in are
        // left untouched.
        if (fixed) {
            mmi->ptMaxSize = POINT{size.cx, size.cy};
            mmi->ptMinTrackSize = POINT{size.cx, size.cy};
            mmi->ptMaxTrackSize = POINT{size.cx, size.cy};
        }
    }
};

TEST(FrameSizeLimits, MinMaxInfoBoundsSizingAndMaximising)
{
    uitest::EnsureApp();
    // Never deleted here: a CFrameWnd deletes itself when its window is destroyed, so the pointer
    // must not be used after DestroyWindow.
    auto* frame = new FixedFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Fixed", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400)));
    frame->ShowWindow(SW_SHOW);
    EXPECT_GT(frame->asked, 0);
    CRect rc;
    frame->MoveWindow(0, 0, 600, 450);
    frame->GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 600); // free while nothing is fixed

    // Fixed: the next sizing asks again and keeps to the size.
    frame->fixed = TRUE;
    // The flags make the zero position and size count for nothing; the call only has the frame
    // recalculated under the new limits.
    frame->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    // One size above the limit, one below and one equal to it: 600 by 450 is cut down and 100 by
    // 80 is raised, so all end at 320 by 240.
    struct Row {
        int cx, cy;
    } rows[] = {{600, 450}, {100, 80}, {320, 240}};
    for (const Row& r : rows) {
        frame->MoveWindow(10, 10, r.cx, r.cy);
        frame->GetWindowRect(&rc);
        EXPECT_EQ(rc.Width(), 320) << r.cx;
        EXPECT_EQ(rc.Height(), 240) << r.cy;
    }
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    uitest::PumpRounds(3);
    frame->GetWindowRect(&rc);
    // An upper bound only: the maximised window may be smaller than the limit but not larger.
    EXPECT_LE(rc.Width(), 320);
    EXPECT_LE(rc.Height(), 240);

    // Freed again.
    frame->ShowWindow(SW_RESTORE);
    // Cleared before the move, because the limits are read from fixed at each sizing. A width of
    // 640 then shows that the old limit of 320 was not remembered.
    frame->fixed = FALSE;
    frame->MoveWindow(10, 10, 640, 480);
    frame->GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 640);
    frame->DestroyWindow();
}

} // namespace
